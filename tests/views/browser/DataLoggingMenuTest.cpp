// Options > Data Logging in the real main window, driven by the mouse, over the facade on an
// upgraded database: a purge by age from the Data Logging dialog, "Purge selected" on rows of a
// browser window's event log, and a backup schedule set in its dialog that the next start keeps.

#include "ListViewFixture.h"

#include "app/dialogs/AppDialogs.h"
#include "core/AppConfig.h"
#include "db/DBBackup.h"
#include "db/DBUpgrade.h"
#include "db/forms/DataBackupFrm.h"
#include "db/forms/DataPurgeConditionsFrm.h"
#include "db/forms/DataPurgeFrm.h"
#include "db/purge/AutoPurger.h"
#include "db/purge/PurgeManager.h"
#include "platform/EventWaits.h"
#include "views/EventLogQuery.h"
#include "views/forms/EventLogFrm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace ovd::test {
namespace {

// The caption is compared with its mnemonic marker, so callers pass "&Options", not "Options". A
// miss is recorded as a non-fatal failure and answered with null.
QAction* ActionOf(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (a->text() == caption)
            return a;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
}

// Clicks the button of the modal window over `asking` once there is one; each try queues the next
// one rather than holding itself.
void AnswerQuestionOver(QWidget* asking, const QString& button)
{
    // With no modal window, or only the asking one, the question is not up yet. The zero timer
    // hands control back to the event loop, which the question needs in order to appear. The tries
    // have no limit, so arm this only just before a step that does ask something.
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == asking) {
        QTimer::singleShot(0, [asking, button] { AnswerQuestionOver(asking, button); });
        return;
    }
    // Ampersands are dropped from the button's text before comparing, so "&Yes" and "Yes" both
    // match "Yes".
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) {
            b->click();
            // The click can close the window and take its buttons along, so the loop must not go
            // on to the next one.
            return;
        }
    ADD_FAILURE() << "no button " << button.toStdString();
}

// Answers the next modal window that is not the one open now (a question the window asks).
void AnswerNextQuestion(const QString& button)
{
    // The asking window is noted now, not when the timer fires, so call this while that window is
    // the active modal one. With no modal window open it is null, and the first one to appear is
    // answered.
    QWidget* const asking = QApplication::activeModalWidget();
    QTimer::singleShot(0, [asking, button] { AnswerQuestionOver(asking, button); });
}

void ClickCheckBox(QCheckBox* box)
{
    // The click lands near the left edge, on the box itself; the centre of a check box stretched
    // wider than its text may not count as a hit.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void TypeInto(QLineEdit* edit, const QString& text)
{
    // With the old text selected, the first key replaces it; otherwise "30" would be added to the
    // digits already there.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class DataLoggingMenuTest : public ListViewFixture {
protected:
    void SetUp() override
    {
        ListViewFixture::SetUp();
        // The base SetUp empties MainWindowOpeners(), so an opener registered before it would be
        // lost.
        RegisterAppDialogs();
    }
    void TearDown() override
    {
        // The settling wait stands between the two frees, so the purge manager still exists while
        // work under way finishes. The base comes last because it takes down the main window and
        // its event log.
        FreeDBBackupManager();
        WaitForServicesToSettle();
        FreePurgeManager();
        ListViewFixture::TearDown();
    }

    // Opens Options > Data Logging with the mouse and clicks the item of that caption; false, with
    // the menus closed, when the item is disabled.
    bool ClickDataLoggingItem(const QString& caption)
    {
        QMenuBar* bar = Main->Frame()->menuBar();
        QAction* options = ActionOf(bar->actions(), QStringLiteral("&Options"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(options).center());
        QMenu* menu = options->menu();
        // The item's geometry and the next click need a menu that is really on screen. EXPECT is
        // used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, kEventBoundMs));
        QAction* logging = ActionOf(menu->actions(), QStringLiteral("&Data Logging"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(logging).center());
        QMenu* sub = logging->menu();
        EXPECT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, kEventBoundMs));
        QAction* item = ActionOf(sub->actions(), caption);
        // Clicking a disabled item would leave both menus open, and an open popup catches the
        // mouse clicks meant for other widgets. They are closed by hand, the inner one first.
        if (!item->isEnabled()) {
            sub->close();
            menu->close();
            return false;
        }
        // The item's action is triggered within this click, so the answer to a modal dialog has to
        // be armed before this method is called.
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(item).center());
        return true;
    }

    // Writes the row by SQL, past the program's own event writer, for device 105 with event type
    // 1. The time is cut to whole seconds, and no EventID is given, so a test that needs it must
    // read it back.
    void InsertEvent(TDateTime at)
    {
        RunStatements(FPath, {QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID) VALUES "
                                             "(105, '%1', 1)")
                                  .arg(DateTimeToQDateTime(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
    }
    void InsertDataLog(TDateTime at)
    {
        RunStatements(FPath, {QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES "
                                             "(105, '%1', 1)")
                                  .arg(DateTimeToQDateTime(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
    }
    // TDateTime counts in days: Now() - 40 is forty days ago, and minutes / 1440.0 turns minutes
    // into a part of a day.
    static TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
};

TEST_F(DataLoggingMenuTest, PurgingRemovesTheRowsOlderThanTheManualConditions)
{
    // Against the limit of 30 days set below, the rows aged 90 and 40 days go and the one aged 2
    // days stays, in both tables.
    for (int age : {90, 40, 2}) {
        InsertEvent(Now() - age);
        InsertDataLog(Now() - age);
    }
    // This runs while the dialog is open, after the menu click further down. A failing ASSERT
    // leaves only the lambda, not the test.
    AnswerModal([](QWidget* w) {
        auto* form = qobject_cast<TDataPurgeForm*>(w);
        ASSERT_NE(form, nullptr);
        form->PurgePC->setCurrentIndex(TDataPurgeForm::pgManualPurge);
        // No manual condition is set yet, so there is nothing to purge by. The button comes alive
        // once the age conditions below are filled in.
        EXPECT_FALSE(form->PurgeNowBTN->isEnabled());
        for (const TDataPurgeConditionsForm::TPanel* panel :
             {&form->ManualForm->DatalogPurgePanel, &form->ManualForm->EventlogPurgePanel}) {
            ClickCheckBox(panel->AgeCB);
            TypeInto(panel->DaysE, QStringLiteral("30"));
        }
        ASSERT_TRUE(form->PurgeNowBTN->isEnabled());
        // The changes are applied first, on the dialog's question.
        AnswerNextQuestion(QStringLiteral("Yes"));
        // The question is put inside this click, which is why its answer is queued beforehand.
        // When the click returns the conditions are already in the configuration, but the purge
        // itself may still be running.
        QTest::mouseClick(form->PurgeNowBTN, Qt::LeftButton);
        EXPECT_TRUE(GetAppConfig().GetManualPurgeELCondition());
        EXPECT_TRUE(QTest::qWaitFor([] { return GetPurgeManager().State() == pmsIdle; }, kEventBoundMs));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ClickDataLoggingItem(QStringLiteral("&Purging...")));
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM DataLog")), QStringList{"1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM EventLog WHERE theTimeStamp < CURRENT_TIMESTAMP - 30")),
              QStringList{"0"});
    // Only type 1, the inserted kind, is counted here, so events the program writes itself cannot
    // upset the number. The age check above covers rows of every type.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM EventLog WHERE EventTypeID = 1")), QStringList{"1"});
    EXPECT_GT(GetAppConfig().GetLastManualPurge(), 0);
    // "Olga" is the user the base fixture logs on.
    EXPECT_EQ(GetAppConfig().GetLastManualPurgeInitiator(), QStringLiteral("Olga"));
}

TEST_F(DataLoggingMenuTest, PurgeSelectedRemovesTheThreeSelectedEventRows)
{
    for (int minutes = 5; minutes >= 1; --minutes)
        InsertEvent(Now() - minutes / 1440.0);
    Browser().SetViewType(bvEventLog);
    auto* events = dynamic_cast<TEventLogForm*>(Browser().ViewPage());
    ASSERT_NE(events, nullptr);
    // Rows are picked by position below, so the list must have finished loading and show all five
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return events->Query()->PendingCount == 0 && events->Query()->VisibleCount() == 5;
    }, kEventBoundMs));
    // Nothing selected: nothing to purge.
    EXPECT_FALSE(ClickDataLoggingItem(QStringLiteral("Purge &selected")));

    QStringList purged;
    QStringList kept;
    // Rows 0, 2 and 4 are picked and 1 and 3 left, so a purge of the whole range from first to
    // last would be noticed. The ids come from the records shown; the final comparison also needs
    // the list to show rows 1 and 3 in ascending order of EventID.
    for (int row = 0; row < 5; ++row) {
        const TRowRef shown = events->Query()->VisibleRow(row);
        const auto* record = dynamic_cast<const TEventLogRec*>(&*shown);
        ASSERT_NE(record, nullptr);
        (row == 1 || row == 3 ? kept : purged) << QString::number(record->EventId);
        if (row != 1 && row != 3) {
            const QRect cell = events->EventLogLV->visualRect(events->Query()->Model().index(row, 1));
            // Control adds the row to the selection; a plain click would replace it and leave one
            // row selected.
            QTest::mouseClick(events->EventLogLV->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
    ASSERT_EQ(events->EventLogLV->selectionModel()->selectedRows().size(), 3);

    // "No" keeps them; "Yes" purges exactly them.
    QStringList asked;
    AnswerNextModal(QStringLiteral("No"), &asked);
    ASSERT_TRUE(ClickDataLoggingItem(QStringLiteral("Purge &selected")));
    WaitForWriter();
    EXPECT_EQ(asked, QStringList{"Purge the selected event log records?"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM EventLog")), QStringList{"5"});
    AnswerNextModal(QStringLiteral("Yes"));
    ASSERT_TRUE(ClickDataLoggingItem(QStringLiteral("Purge &selected")));
    ASSERT_TRUE(QTest::qWaitFor([] { return GetPurgeManager().State() == pmsIdle; }, kEventBoundMs));
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT EventID FROM EventLog ORDER BY EventID")), kept);
}

TEST_F(DataLoggingMenuTest, ABackupScheduleSetInTheDialogHoldsAfterARestart)
{
    AnswerModal([](QWidget* w) {
        auto* form = qobject_cast<TDataBackupForm*>(w);
        ASSERT_NE(form, nullptr);
        form->PageControl->setCurrentIndex(1);
        // Automatic backup is expected to be on already, so the test only changes the schedule's
        // values.
        ASSERT_TRUE(form->AutoBackupCb->isChecked());
        form->StartDateDtp->setDate(QDate(2026, 3, 2));
        form->TimeOfDayDtp->setTime(QTime(5, 30));
        TypeInto(form->IntervalEd, QStringLiteral("3"));
        TypeInto(form->KeepEd, QStringLiteral("6"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ClickDataLoggingItem(QStringLiteral("&Backup...")));
    // Taken before the configuration is dropped, to compare with what the restarted program reads.
    const TDateTime next = GetAppConfig().GetBackupNextRunTime();

    // The program ends and starts again on the same configuration file.
    FreeDBBackupManager();
    ResetAppConfig();
    const TDateTime now = Now();
    TDBBackupManager& restarted = GetDBBackupManager();
    const TAppConfig& config = GetAppConfig();
    EXPECT_TRUE(config.GetBackupEnabled());
    EXPECT_EQ(config.GetBackupInterval(), 3);
    EXPECT_EQ(config.GetBackupsToKeep(), 6);
    EXPECT_EQ(DateTimeToQDateTime(config.GetBackupStartDate()).date(), QDate(2026, 3, 2));
    EXPECT_EQ(DateTimeToQDateTime(config.GetBackupTime()).time(), QTime(5, 30));
    // The difference is in days, so 1.0 / 86400 allows one second.
    EXPECT_NEAR(next, FirstRunNotBefore(EncodeDate(2026, 3, 2) + EncodeTime(5, 30, 0), 3, now), 1.0 / 86400);
    EXPECT_DOUBLE_EQ(config.GetBackupNextRunTime(), next);
    EXPECT_EQ(DateTimeToQDateTime(next).time(), QTime(5, 30));
    EXPECT_TRUE(restarted.Timer().Enabled());
    // The days until the next run are turned into milliseconds: half a day gives 43200000. A run
    // that is due sooner than kMinBackupWaitMs waits that long instead. The 5000 allows for the
    // time between reading the clock and setting the timer.
    EXPECT_NEAR(restarted.Timer().Interval(), std::max<double>(kMinBackupWaitMs, (next - now) * 86400000.0), 5000);
}

}  // namespace
}  // namespace ovd::test
