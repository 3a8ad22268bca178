/*
 * Drives the backup warning and the backup settings dialog with simulated clicks and keys, and
 * checks what they show, answer and store. The BackupWindows fixture supplies a temporary folder,
 * a configuration file and a backup manager with a fake timer, a clock fixed at noon on 10 January
 * 2026 and a fixed amount of free disk space, so that due times and sizes are predictable. The
 * settings dialog works on that manager and on the application's configuration, where the cases
 * read the results. Cases that use the manager write their configuration before they first ask for
 * it.
 */
#include "../FakeWindowTimer.h"
#include "../../core/TempConfigDir.h"
#include "../../core/UserMessageRecorder.h"
#include "../../i18n/forms/MemoryDictionary.h"
#include "../../i18n/forms/ModalSafety.h"
#include "MainWithDictionary.h"

#include "core/VexUtils.h"
#include "db/DBBackup.h"
#include "db/DBUpgrade.h"
#include "db/forms/DataBackupFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {

namespace {

using test::MainWithDictionary;
using TFakeBackupTimer = test::TFakeWindowTimer;

// The width a button must have: its caption without the first ampersand, which marks the shortcut
// key, plus 24 pixels. "&Backup now" is thus measured as "Backup now".
int ButtonWidth(const QPushButton* button)
{
    return button->fontMetrics().horizontalAdvance(StripFirstAmpersand(button->text())) + 24;
}

// Holds what the cases share. The manager is made on first use, so a case can write its settings
// before it exists.
class BackupWindows : public TempConfigDir {
protected:
    // The base class comes first because it provides Dir(). The Datalog folder must exist before a
    // case writes a database, backup or log file into it.
    void SetUp() override
    {
        TempConfigDir::SetUp();
        ASSERT_TRUE(QDir().mkpath(Dir() + QStringLiteral("/Datalog")));
    }
    // The manager goes first, while the configuration and the folder are still there. The warning
    // hook and the main form are global and would otherwise carry over into the next test.
    void TearDown() override
    {
        FManager.reset();
        WaitForServicesToSettle();
        SetBackupWarningHook({});
        SetApplicationMainForm(nullptr);
        TempConfigDir::TearDown();
    }

    // The text is appended to the [DataLog] section, so it has to consist of key=value lines that
    // each end in a newline. Resetting first drops the settings already loaded.
    void Configure(const QByteArray& dataLog)
    {
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + Database().toUtf8() + "\n" + dataLog);
    }
    QString Database() const { return Dir() + QStringLiteral("/Datalog/DataLogv5.fdb"); }

    TDBBackupManager& Manager()
    {
        if (!FManager) {
            // The clock always answers noon on 10 January 2026, so whether a backup is due and
            // when the next one runs does not depend on the day of the test.
            FManager = std::make_unique<TDBBackupManager>(std::make_unique<TFakeBackupTimer>(), [] {
                return EncodeDate(2026, 1, 10) + EncodeTime(12, 0, 0);
            });
            // The first factor is made 64 bits wide because the product, 3221225472, does not fit
            // into a 32-bit int.
            FManager->FreeSpace = [](const QString&) { return std::int64_t(3) * 1024 * 1024 * 1024; };
        }
        return *FManager;
    }

    std::unique_ptr<TDBBackupManager> FManager;
    // Records the messages raised during a case, so that their number, kind and text can be
    // checked.
    TUserMessageRecorder FMessages;
};

}  // namespace

TEST(BackupWarningForm, LayoutCountdownAndResults)
{
    auto form = CreateForm<TBackupWarningForm>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("OVD2 Automatic Backup"));
    EXPECT_EQ(form->SecondsLabel->text(), QStringLiteral("30"));
    // QRect::right() is the last pixel inside the widget, so 1 is added to get past it, and 2 more
    // are the gap.
    EXPECT_EQ(form->SecondsLabel->x(), form->Label1->geometry().right() + 1 + 2);
    EXPECT_EQ(form->UnitsLabel->x(), form->SecondsLabel->geometry().right() + 1 + 2);
    int buttons = 0;
    for (QPushButton* button : {form->BackupNowBtn, form->DelayBtn, form->CancelBtn}) {
        EXPECT_EQ(button->width(), ButtonWidth(button));
        buttons += button->width();
    }
    EXPECT_EQ(form->DelayBtn->x(), form->BackupNowBtn->geometry().right() + 1 + 6);
    EXPECT_EQ(form->CancelBtn->x(), form->DelayBtn->geometry().right() + 1 + 6);
    // The wider of the two rows decides. The 92 covers two gaps of 6 between the buttons and 80
    // for the margins: with buttons of 300 in all, the form is 392 wide and leaves 40 on each
    // side.
    EXPECT_EQ(form->width(), std::max(form->UnitsLabel->geometry().right() + 1 + 50, buttons + 92));
    // The margins left and right of the buttons may differ by one pixel, as an odd remainder
    // cannot be halved.
    EXPECT_LE(std::abs(form->BackupNowBtn->x() - (form->width() - form->CancelBtn->geometry().right() - 1)), 1);
    form->show();
    form->grab().save(QStringLiteral("/tmp/ovd-backup-warning.png"));

    // The countdown, driven second by second.
    while (form->SecondsLeft > 2)
        form->Tick();
    // The loop stops with two seconds left, the last number that takes the plural.
    EXPECT_EQ(form->UnitsLabel->text(), QStringLiteral("seconds."));
    form->Tick();
    EXPECT_EQ(form->SecondsLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(form->UnitsLabel->text(), QStringLiteral("second."));
    form->Tick();
    // When the countdown runs out unanswered, the form closes with the same result as a click on
    // the backup button.
    EXPECT_EQ(form->result(), kBackupWarningBackupNow);
    EXPECT_FALSE(form->isVisible());
}

TEST(BackupWarningForm, ButtonsAndEscape)
{
    // One way of leaving the form and the result it must give. Escape and closing the window count
    // as a delay, not as a cancel, so only the Cancel button gives the cancel result.
    struct TCase {
        const char* Name;
        std::function<void(TBackupWarningForm&)> Act;
        int Result;
    } cases[] = {
        {"backup now", [](TBackupWarningForm& f) { QTest::mouseClick(f.BackupNowBtn, Qt::LeftButton); },
         kBackupWarningBackupNow},
        {"delay", [](TBackupWarningForm& f) { QTest::mouseClick(f.DelayBtn, Qt::LeftButton); }, kBackupWarningDelay},
        {"cancel", [](TBackupWarningForm& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); }, kBackupWarningCancel},
        {"escape", [](TBackupWarningForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, kBackupWarningDelay},
        {"close", [](TBackupWarningForm& f) { f.close(); }, kBackupWarningDelay},
    };
    for (const TCase& c : cases) {
        // A new form for each case, so that no result or hidden state of the case before can
        // satisfy the checks.
        auto form = CreateForm<TBackupWarningForm>();
        form->show();
        c.Act(*form);
        EXPECT_EQ(form->result(), c.Result) << c.Name;
        EXPECT_FALSE(form->isVisible()) << c.Name;
    }
}

// The registered warning is what an automatic backup shows; delaying it re-arms the timer.
TEST_F(BackupWindows, RegisteredWarningDelaysTheAutomaticBackup)
{
    // Day 46032 is 10 January 2026 and the half is noon, so the run is due exactly at the
    // fixture's clock time.
    Configure("BackupNextRunTime=46032.5\n");
    RegisterBackupWindows();
    test::TModalSafety safety;
    // The click is queued beforehand because TimerFired() does not return while the warning is
    // open. The modal form's own event loop then runs this function, which finds the form as the
    // active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TBackupWarningForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->DelayBtn, Qt::LeftButton);
    });
    Manager().TimerFired();
    // The delay is visible in two places: the manager's state and the timer, which is set to the
    // delay period.
    EXPECT_EQ(Manager().State(), bsDelayed);
    EXPECT_EQ(Manager().Timer().Interval(), kBackupDelayMs);
}

TEST_F(BackupWindows, TranslatedByTheFormTranslator)
{
    auto dictionary = test::OpenDictionary(
        {test::Row("OVD2 Automatic Backup", "Sauvegarde automatique"), test::Row("&Backup now", "&Sauvegarder"),
         test::Row("Latest Backup", QStringLiteral("Dernière sauvegarde"))},
        test::kFrench);
    MainWithDictionary main(dictionary.get());
    // The main form carries the dictionary and must be set before the forms are created, since
    // their texts are expected to be translated as soon as CreateForm returns.
    SetApplicationMainForm(&main);
    auto warning = CreateForm<TBackupWarningForm>();
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Sauvegarde automatique"));
    EXPECT_EQ(warning->BackupNowBtn->text(), QStringLiteral("&Sauvegarder"));
    // The button must fit the French caption, so its width has to be worked out after the
    // translation.
    EXPECT_EQ(warning->BackupNowBtn->width(), ButtonWidth(warning->BackupNowBtn));
    Configure("");
    auto dialog = CreateForm<TDataBackupForm>(Manager());
    EXPECT_EQ(dialog->PageControl->tabText(0), QStringLiteral("Dernière sauvegarde"));
}

TEST_F(BackupWindows, LatestBackupPageOnThisComputer)
{
    const QString backup = Dir() + QStringLiteral("/Datalog/DataLogv5.20260103-0400.auto.fbk");
    // Backup and database get different sizes, 2048 and 4096 bytes, so that labels showing the
    // wrong file would be noticed.
    WriteFile(backup, QByteArray(2048, 'b'));
    WriteFile(Dir() + QStringLiteral("/Datalog/DataLogv5.20260103-0400.auto.log"),
              "Backuplog x\nUsing embedded firebird server\ngbak: writing data\n");
    WriteFile(Database(), QByteArray(4096, 'd'));
    // Day 46025 is 3 January 2026 and 0.1666666667 of a day is 4 hours, which agrees with the
    // 20260103-0400 in the file name.
    Configure("LastBackupDateTime=46025.1666666667\nLastBackupFile=" + backup.toUtf8() + "\n");
    auto form = CreateForm<TDataBackupForm>(Manager());
    form->resize(480, 520);
    form->show();
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    EXPECT_TRUE(form->LastBackupDateST->text().startsWith(QStringLiteral("04:00:00 "))) << form->LastBackupDateST->text().toStdString();
    EXPECT_TRUE(form->LastBackupFilenameST->text().endsWith(QStringLiteral("DataLogv5.20260103-0400.auto.fbk")))
        << form->LastBackupFilenameST->text().toStdString();
    // The path shown must fit into its label even if it has to be shortened, so only its end is
    // compared above. The full path is in the tool tip.
    EXPECT_LE(form->LastBackupFilenameST->sizeHint().width(), form->LastBackupFilenameST->width());
    EXPECT_EQ(form->LastBackupFilenameST->toolTip(), backup);
    EXPECT_EQ(form->LastBackupSizeST->text(), FormatFileSize(backup));
    EXPECT_EQ(form->DatabaseReservedSizeST->text(), FormatFileSize(Database()));
    EXPECT_EQ(form->AvailableDiskSpaceST->text(), FormatByteSize(std::int64_t(3) * 1024 * 1024 * 1024));
    EXPECT_TRUE(form->LogMemo->toPlainText().contains(QStringLiteral("gbak: writing data")));
    EXPECT_TRUE(form->BackupNowBtn->isEnabled());
    EXPECT_FALSE(form->ApplyBtn->isEnabled());
    form->grab().save(QStringLiteral("/tmp/ovd-backup-latest.png"));

    // A log that has gone shows why.
    QFile::remove(Dir() + QStringLiteral("/Datalog/DataLogv5.20260103-0400.auto.log"));
    // The form read the log when it was made, so it has to be told to look again after the file
    // was removed.
    form->RefreshLatestBackup();
    EXPECT_TRUE(form->LogMemo->toPlainText().startsWith(
        QStringLiteral("Loading the log file caused the following error:\n")));

    // Unreadable free space, and no latest backup.
    Manager().FreeSpace = [](const QString&) { return std::int64_t(-1); };
    // Without a latest backup the date and size say so, and the log stays empty: no file name
    // means there is no log to look for, and so no loading error either.
    GetAppConfig().SetLastBackupFile(QString());
    form->RefreshLatestBackup();
    EXPECT_EQ(form->AvailableDiskSpaceST->text(), QStringLiteral("Not available"));
    EXPECT_EQ(form->LastBackupDateST->text(), QStringLiteral("Not available"));
    EXPECT_EQ(form->LastBackupSizeST->text(), QStringLiteral("Not available"));
    EXPECT_TRUE(form->LogMemo->toPlainText().isEmpty());
}

// "Backup Now" starts a backup; while it runs the page says so and the button waits.
TEST_F(BackupWindows, BackupNowShowsTheBackupActive)
{
    Configure("");  // no database file: the backup fails once started
    auto form = CreateForm<TDataBackupForm>(Manager());
    form->show();
    QTest::mouseClick(form->BackupNowBtn, Qt::LeftButton);
    EXPECT_EQ(Manager().State(), bsRunning);
    EXPECT_EQ(form->LogMemo->toPlainText(), QStringLiteral("Backup Active..."));
    EXPECT_FALSE(form->BackupNowBtn->isEnabled());
    // Waiting for the thread is not enough. The events are processed next so that the end of the
    // backup reaches the manager and the form, which then return to idle and enable the button.
    Manager().WaitForBackupThread();
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager().State(), bsIdle);
    EXPECT_TRUE(form->BackupNowBtn->isEnabled());
    EXPECT_TRUE(form->LogMemo->toPlainText().isEmpty());
    // The failed backup must be reported once, as an error. An assertion guards the index on the
    // next line.
    ASSERT_EQ(FMessages.Entries.size(), 1u);
    EXPECT_EQ(FMessages.Entries[0].Kind, TUserMessageKind::Error);
}

TEST_F(BackupWindows, ServerElsewhereHidesSizesAndPruning)
{
    ResetAppConfig();
    // A server name other than this computer makes the database a remote one, so neither the file
    // sizes nor the free space can be read here.
    WriteConfig("[DataLog]\nDataLog File=/srv/db/DataLogv5.fdb\nDataLog Server=dbhost\n");
    auto form = CreateForm<TDataBackupForm>(Manager());
    form->show();
    for (QLabel* field : {form->LastBackupSizeST, form->DatabaseReservedSizeST, form->AvailableDiskSpaceST}) {
        EXPECT_EQ(field->text(), QStringLiteral("Not available"));
        EXPECT_EQ(field->toolTip(),
                  QStringLiteral("File and disk size information is only available if the database is located on "
                                 "this PC.\n(If the setting 'Datalog Server' is empty or set to Localhost or 127.0.0.1.)"));
    }
    // Scheduling still works with a remote server. Only the number of backups to keep is disabled,
    // because old files there cannot be deleted from here.
    EXPECT_TRUE(form->AutoBackupCb->isChecked());
    EXPECT_TRUE(form->IntervalEd->isEnabled());
    EXPECT_FALSE(form->KeepEd->isEnabled());
    EXPECT_FALSE(form->KeepLabel->isEnabled());
    EXPECT_TRUE(form->KeepPanel->toolTip().startsWith(
        QStringLiteral("OVD2 can only delete old backups if the database is located on this PC.\n")));
}

TEST_F(BackupWindows, ScheduleApplyChecksRangesAndRecalculates)
{
    // Day 46023 is 1 January 2026 and a sixth of a day is 4 hours, which the two editors must show
    // as that date and 04:00.
    Configure("BackupStartDate=46023\nBackupTime=0.1666666667\nBackupInterval(days)=7\nBackupsToKeep=4\n");
    auto form = CreateForm<TDataBackupForm>(Manager());
    form->resize(480, 520);
    form->show();
    form->PageControl->setCurrentIndex(1);
    EXPECT_EQ(form->IntervalEd->text(), QStringLiteral("7"));
    EXPECT_EQ(form->KeepEd->text(), QStringLiteral("4"));
    EXPECT_EQ(form->StartDateDtp->date(), QDate(2026, 1, 1));
    EXPECT_EQ(form->TimeOfDayDtp->time(), QTime(4, 0));
    EXPECT_FALSE(form->ApplyBtn->isEnabled());
    form->grab().save(QStringLiteral("/tmp/ovd-backup-schedule.png"));

    // Each case puts one field just outside its range, 1 to 1825 days or 1 to 365 backups, and
    // leaves the other valid, so the warning can only come from that field.
    struct TCase {
        const char* Interval;
        const char* Keep;
        QString Warning;
    } cases[] = {
        {"0", "4", QStringLiteral("The interval cannot be less than 1.")},
        {"1826", "4", QStringLiteral("The interval cannot be greater than 1825.")},
        {"7", "366", QStringLiteral("The backups to keep cannot be greater than 365.")},
        {"7", "0", QStringLiteral("The backups to keep cannot be less than 1.")},
    };
    for (const TCase& c : cases) {
        // Emptied for each case so that exactly one message is expected every time.
        FMessages.Entries.clear();
        form->IntervalEd->clear();
        QTest::keyClicks(form->IntervalEd, QString::fromLatin1(c.Interval));
        form->KeepEd->clear();
        QTest::keyClicks(form->KeepEd, QString::fromLatin1(c.Keep));
        EXPECT_TRUE(form->ApplyBtn->isEnabled());
        QTest::mouseClick(form->ApplyBtn, Qt::LeftButton);
        ASSERT_EQ(FMessages.Entries.size(), 1u) << c.Interval << " " << c.Keep;
        EXPECT_TRUE(FMessages.Entries[0].Modal);
        EXPECT_EQ(FMessages.Entries[0].Text, c.Warning);
        // A refused value must not reach the configuration. The old interval of 7 stays, and Apply
        // remains enabled because the edit is still pending.
        EXPECT_EQ(GetAppConfig().GetBackupInterval(), 7);
        EXPECT_TRUE(form->ApplyBtn->isEnabled());
    }

    FMessages.Entries.clear();
    form->IntervalEd->clear();
    QTest::keyClicks(form->IntervalEd, QStringLiteral("14"));
    form->KeepEd->clear();
    QTest::keyClicks(form->KeepEd, QStringLiteral("5"));
    QTest::mouseClick(form->ApplyBtn, Qt::LeftButton);
    // Valid values are stored without a message.
    EXPECT_TRUE(FMessages.Entries.empty());
    EXPECT_EQ(GetAppConfig().GetBackupInterval(), 14);
    EXPECT_EQ(GetAppConfig().GetBackupsToKeep(), 5);
    // From 1 January 04:00 every 14 days, the first not before 10 January noon.
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), EncodeDate(2026, 1, 15) + EncodeTime(4, 0, 0), 1e-6);
    EXPECT_TRUE(form->NextBackupST->text().startsWith(QStringLiteral("04:00:00 ")));
    EXPECT_FALSE(form->ApplyBtn->isEnabled());

    // Unticked: the schedule controls go grey and the next run shows as not applicable.
    QTest::mouseClick(form->AutoBackupCb, Qt::LeftButton, {}, QPoint(6, form->AutoBackupCb->height() / 2));
    // Switching off only greys the controls and changes the form. Apply becomes available again,
    // and the setting is not stored until OK is clicked.
    EXPECT_FALSE(form->IntervalEd->isEnabled());
    EXPECT_FALSE(form->StartDateDtp->isEnabled());
    EXPECT_EQ(form->NextBackupST->text(), QStringLiteral(" N/A "));
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(GetAppConfig().GetBackupEnabled());
    // OK stores the pending change as Apply does, and it must also stop the manager's timer, or a
    // backup could still start.
    EXPECT_FALSE(Manager().Timer().Enabled());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The manager outlives the dialog, so the closed dialog must have taken its callback back.
    // Otherwise a later change of state would still call it.
    EXPECT_FALSE(Manager().OnChange);

    // The position comes back under its name.
    const QRect bounds = form->geometry();
    TFormPlacement placement;
    GetAppConfig().LoadFormPlacement(QStringLiteral("DBBackupForm"), placement, QApplication::primaryScreen()->size());
    EXPECT_EQ(placement.Left, bounds.left());
    // Bottom is saved as top plus height, which is one more than QRect::bottom() would give.
    EXPECT_EQ(placement.Bottom, bounds.top() + bounds.height());
    auto again = CreateForm<TDataBackupForm>(Manager());
    EXPECT_EQ(again->geometry(), bounds);
}

TEST_F(BackupWindows, CancelKeepsTheSchedule)
{
    Configure("BackupInterval(days)=7\n");
    auto form = CreateForm<TDataBackupForm>(Manager());
    form->show();
    form->IntervalEd->clear();
    QTest::keyClicks(form->IntervalEd, QStringLiteral("30"));
    QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // The 30 was typed but never applied, so Cancel has to leave the stored 7 alone.
    EXPECT_EQ(GetAppConfig().GetBackupInterval(), 7);
}

}  // namespace ovd
