/*
 * Drives the Data Logging dialog, its purge conditions form and the automatic purge warning
 * against a fake database and a clock that stands still unless a test moves it. The fixture joins
 * one manager to both, gives the same manager to the purger, and opens the dialog on the two of
 * them. Reads and purges stay pending until a test answers, fails or ends them through the fake
 * database, so the states in between can be checked. Settings go into a temporary configuration
 * file and have to be written before the window that reads them is created. Modal windows block
 * their caller, so whatever answers one is queued beforehand.
 */
#include "../../core/TempConfigDir.h"
#include "../../core/UserMessageRecorder.h"
#include "../../i18n/forms/MemoryDictionary.h"
#include "../../i18n/forms/ModalSafety.h"
#include "MainWithDictionary.h"
#include "../FakeWindowTimer.h"
#include "../purge/FakePurgeDatabase.h"

#include "db/forms/AutoPurgeWarningFrm.h"
#include "db/forms/DataPurgeConditionsFrm.h"
#include "db/forms/DataPurgeFrm.h"
#include "db/forms/IntegerEdits.h"
#include "db/purge/AutoPurger.h"
#include "db/purge/PurgeConditions.h"
#include "i18n/forms/HelpContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {

namespace {

using test::MainWithDictionary;
using test::TFakePurgeDatabase;
using S = TPurgeStatistic;

// Noon of a fixed day leaves half a day on either side, so a test can choose times where elapsed
// days and calendar days differ.
TDateTime Noon()
{
    return EncodeDate(2026, 3, 10) + EncodeTime(12, 0, 0);
}

// Clicks the button of the message box that is about to open.
void AnswerNextBox(const char* button)
{
    // Call this before the click that opens the box: the click returns only after the box has
    // closed, and the queued lambda runs in the box's own event loop.
    QTimer::singleShot(0, [button] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The lookup goes by object name, so a translated caption does not matter.
        auto* b = box->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    });
}

// Holds the whole chain from clock and fake database to dialog. Each test begins with an empty
// [Purging] section, that is, with the default settings.
class PurgeWindows : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        Configure("");
    }
    void TearDown() override
    {
        // The dialog goes first, while the manager, the purger and the configuration folder it
        // works with still exist.
        Form.reset();
        // The main windows in these tests are locals of the test body and are destroyed by now, so
        // the global pointer must not keep their address.
        SetApplicationMainForm(nullptr);
        TempConfigDir::TearDown();
    }
    // Replaces the settings as a whole: nothing from an earlier call remains, and an empty
    // argument brings back the defaults. Windows that are already open are not told.
    void Configure(const QByteArray& purging)
    {
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + Dir().toUtf8() + "/DataLogv5.fdb\n[Purging]\n" + purging);
    }
    // The returned reference is good until Form is reset or Open is called again. With the timer
    // stopped, the queue fields change only when a test calls CheckQueue itself.
    TDataPurgeForm& Open()
    {
        Form = CreateForm<TDataPurgeForm>(Manager, Purger);
        Form->show();
        Form->ChkQTimer->stop();
        return *Form;
    }
    // Gives the latest message only, or an empty text when there is none. Tests that check several
    // cases clear Messages.Entries before each, or an old message would count for the new case.
    QString Warning() const { return Messages.Entries.empty() ? QString() : Messages.Entries.back().Text; }

    // The order of these members matters. The manager takes the address of the database and reads
    // Now, the purger takes the manager, and the dialog refers to both; destruction runs the other
    // way, so the dialog goes first.
    TDateTime Now = Noon();
    TFakePurgeDatabase Database;
    TPurgeManager Manager{&Database, [this] { return Now; }};
    TAutoPurger Purger{Manager, std::make_unique<test::TFakeWindowTimer>()};
    TUserMessageRecorder Messages;
    std::unique_ptr<TDataPurgeForm> Form;
};

}  // namespace

TEST_F(PurgeWindows, WarningCountsDownAndSizesToItsCaptions)
{
    // One minute is the case that needs the singular caption; the default delay below gives the
    // plural.
    Configure("Auto Purge Simultaneous Execution Delay(min)=1\n");
    auto one = CreateForm<TAutoPurgeWarningFM>();
    EXPECT_EQ(one->DelayBtn->text(), QStringLiteral("&Delay by 1 minute"));
    Configure("");
    auto form = CreateForm<TAutoPurgeWarningFM>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Automatic Purge Warning"));
    EXPECT_EQ(form->DelayBtn->text(), QStringLiteral("&Delay by 20 minutes"));
    EXPECT_EQ(form->SecondsLabel->text(), QStringLiteral("30"));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1; the other 2 are the
    // gap. A label at x = 10 with width 20 has right() = 29, and the units start at 32.
    EXPECT_EQ(form->UnitsLabel->x(), form->SecondsLabel->geometry().right() + 1 + 2);
    int buttons = 0;
    for (QPushButton* button : {form->PurgeNowBtn, form->DelayBtn, form->CancelBtn}) {
        EXPECT_EQ(button->width(), WarningButtonWidth(button));
        buttons += button->width();
    }
    // The window takes the wider of two needs: the line of text with a margin of 50, or the three
    // buttons with 92 for the space around them.
    EXPECT_EQ(form->width(), std::max(form->UnitsLabel->geometry().right() + 1 + 50, buttons + 92));
    form->show();
    form->grab().save(QStringLiteral("/tmp/ovd-purge-warning.png"));
    // Stops at 2, the last value with a plural unit. The next tick shows 1 and the singular, and
    // the one after reaches 0, which closes the window with the result "purge now".
    while (form->SecondsLeft > 2)
        form->Tick();
    EXPECT_EQ(form->UnitsLabel->text(), QStringLiteral("seconds."));
    form->Tick();
    EXPECT_EQ(form->UnitsLabel->text(), QStringLiteral("second."));
    form->Tick();
    EXPECT_EQ(form->result(), kAutoPurgeWarningPurgeNow);
    EXPECT_FALSE(form->isVisible());

    // Every way for the user to leave without purging. Closing by the system menu or Escape has to
    // count as Cancel, not as a delay or as consent to the purge.
    struct TCase {
        const char* Name;
        std::function<void(TAutoPurgeWarningFM&)> Act;
        int Result;
    } cases[] = {
        {"delay", [](TAutoPurgeWarningFM& f) { QTest::mouseClick(f.DelayBtn, Qt::LeftButton); }, kAutoPurgeWarningDelay},
        {"cancel", [](TAutoPurgeWarningFM& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); },
         kAutoPurgeWarningCancel},
        {"system menu", [](TAutoPurgeWarningFM& f) { f.close(); }, kAutoPurgeWarningCancel},
        {"escape", [](TAutoPurgeWarningFM& f) { QTest::keyClick(&f, Qt::Key_Escape); }, kAutoPurgeWarningCancel},
    };
    for (const TCase& c : cases) {
        auto w = CreateForm<TAutoPurgeWarningFM>();
        w->show();
        c.Act(*w);
        EXPECT_EQ(w->result(), c.Result) << c.Name;
    }

    // Translated captions size the buttons.
    auto dictionary = test::OpenDictionary({test::Row("Automatic Purge Warning", "Avertissement de purge"),
                                            test::Row("&Purge now", "&Purger maintenant tout de suite")},
                                           test::kFrench);
    MainWithDictionary main(dictionary.get());
    // Has to come before CreateForm for the new window to get the French texts. The earlier window
    // keeps its English ones, which makes the two widths comparable at the end.
    SetApplicationMainForm(&main);
    auto french = CreateForm<TAutoPurgeWarningFM>();
    EXPECT_EQ(french->windowTitle(), QStringLiteral("Avertissement de purge"));
    EXPECT_EQ(french->PurgeNowBtn->text(), QStringLiteral("&Purger maintenant tout de suite"));
    EXPECT_EQ(french->PurgeNowBtn->width(), WarningButtonWidth(french->PurgeNowBtn));
    EXPECT_GT(french->width(), form->width());
}

// The registered warning is what the automatic purger shows when its time has come.
TEST_F(PurgeWindows, RegisteredWarningRunsOutAndStartsThePurge)
{
    Configure("Auto Purge EL Condition=1\nAuto Purge EL Days Old=9\n");
    RegisterAutoPurgeWindows();
    test::TModalSafety safety;
    // Queued ahead of TimerFired, which shows the warning modally and comes back only when the
    // ticks have run it out.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TAutoPurgeWarningFM*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->CountdownTimer->stop();
        while (form->isVisible())
            form->Tick();
    });
    Purger.Start();
    // Called directly, so the test needs neither the scheduled time nor the fake timer.
    Purger.TimerFired();
    // The fake database has not ended the purge yet, so the manager is still busy, while the
    // purger has already scheduled its next run.
    EXPECT_EQ(Manager.State(), pmsAutomaticPurge);
    // Only the event log is ticked, so there is one purge call, with 9 days and 0 hours, before
    // the closing call.
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeEventLogByAge(9,0)", "EndDataPurging"}));
    EXPECT_EQ(Purger.State(), apsScheduled);
    // The hook is global, so it is taken back before the next test.
    SetAutoPurgeWarningHook({});
}

// Each kind's days and hours are checked in order; the message names the kind.
TEST_F(PurgeWindows, SaveToConditionRefusesOutOfRangeValues)
{
    // Both limits are inclusive: 0 and 1440 pass for days, 0 and 23 for hours, and the refused
    // values lie one step outside.
    struct TCase {
        int Kind;  // 0 data log, 1 event log, 2 discharge log
        bool Hours;
        const char* Value;
        QString Warning;  // empty when accepted
    } cases[] = {
        {0, false, "1441", "The Manual datalog purging days rate must be between 0 and 1440."},
        {1, false, "1441", "The Manual eventlog purging days rate must be between 0 and 1440."},
        {2, true, "24", "The Manual discharge log purging hours rate must be between 0 and 23."},
        {1, true, "-1", "The Manual eventlog purging hours rate must be between 0 and 23."},
        {2, false, "0", ""},
        {0, true, "0", ""},
        {1, false, "1440", ""},
        {2, true, "23", ""},
    };
    for (const TCase& c : cases) {
        // A fresh condition has 1 in DaysOld, which is how the last check tells a copied value
        // from one never reached.
        TManualPurgeCondition condition;
        auto form = CreateForm<TDataPurgeConditionsForm>();
        form->KindCaption = QStringLiteral("Manual");
        form->SetCondition(&condition);
        // In the order of TCase::Kind, which is used as the index.
        TDataPurgeConditionsForm::TPanel* panels[] = {&form->DatalogPurgePanel, &form->EventlogPurgePanel,
                                                       &form->DischargelogPurgePanel};
        // A good value in the first field checked. If the bad value belongs to a later field, this
        // 7 is already copied when the check fails; in the first case 1441 overwrites it, and
        // DaysOld stays at 1.
        panels[0]->DaysE->setText(QStringLiteral("7"));
        (c.Hours ? panels[c.Kind]->HoursE : panels[c.Kind]->DaysE)->setText(QString::fromLatin1(c.Value));
        Messages.Entries.clear();
        EXPECT_EQ(form->SaveToCondition(), c.Warning.isEmpty()) << c.Value;
        EXPECT_EQ(Warning(), c.Warning) << c.Value;
        // What came before the bad value stays copied.
        EXPECT_EQ(condition.DataLog.DaysOld, c.Kind == 0 && !c.Hours ? 1 : 7) << c.Value;
    }
}

TEST_F(PurgeWindows, IntegerEditsRestoreABadTextWhenLeft)
{
    auto& form = Open();
    form.PurgePC->setCurrentIndex(TDataPurgeForm::pgManualPurge);
    // Qt gives keyboard focus only within the active window, and the check under test runs when an
    // edit loses focus.
    QApplication::setActiveWindow(&form);
    QLineEdit* days = form.ManualForm->DatalogPurgePanel.DaysE;
    form.ManualForm->DatalogPurgePanel.AgeCB->click();
    days->setFocus();
    days->setText(QStringLiteral("12x"));
    // Moving on to another edit triggers the check: the message appears, the last good text comes
    // back and the focus returns to the edit that was wrong.
    form.ManualForm->DatalogPurgePanel.HoursE->setFocus();
    EXPECT_EQ(Warning(), QStringLiteral("'12x' is not a valid integer value."));
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    EXPECT_TRUE(days->hasFocus());

    // Leaving for Cancel spares the check.
    Messages.Entries.clear();
    days->setText(QStringLiteral("zz"));
    // The user who cancels throws the values away, so a bad text must not hold him in the edit; it
    // stays as typed.
    form.CancelBtn->setFocus();
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_EQ(days->text(), QStringLiteral("zz"));
}

TEST_F(PurgeWindows, ApplyChecksTheScheduleAndSavesEverything)
{
    Configure("Auto Purge DL Condition=1\n");
    auto& form = Open();
    // The refused pairs each have one bad field, so the message shows which check failed. The
    // accepted pair must stay last, since the checks after the loop read what it saved.
    struct TCase {
        const char* Frequency;
        const char* Delay;
        QString Warning;
    } cases[] = {
        {"0", "20", "The automatic purge frequency must be between 1 and 14."},
        {"15", "20", "The automatic purge frequency must be between 1 and 14."},
        {"3", "0", "The automatic purge simultaneous execution delay must be between 1 and 1440."},
        {"3", "1441", "The automatic purge simultaneous execution delay must be between 1 and 1440."},
        {"x", "20", "'x' is not a valid integer value."},
        {"14", "1440", ""},
    };
    for (const TCase& c : cases) {
        // Starts each case on another page, so that the page check below shows that Apply itself
        // switched to the faulty field.
        form.PurgePC->setCurrentIndex(TDataPurgeForm::pgStatistics);
        form.FrequencyE->setText(QString::fromLatin1(c.Frequency));
        form.SEDE->setText(QString::fromLatin1(c.Delay));
        Messages.Entries.clear();
        EXPECT_EQ(form.Apply(), c.Warning.isEmpty()) << c.Frequency << " " << c.Delay;
        EXPECT_EQ(Warning(), c.Warning);
        if (!c.Warning.isEmpty()) {
            EXPECT_EQ(form.PurgePC->currentIndex(), TDataPurgeForm::pgAutomaticPurge);
        }
    }
    EXPECT_FALSE(form.ApplyBtn->isEnabled());
    EXPECT_EQ(GetAppConfig().GetAutoPurgeScheduleFrequency(), 14);
    EXPECT_EQ(GetAppConfig().GetAutoPurgeSimultaneousExecutionDelay(), 1440);

    // A manual value out of range shows its page; nothing is written.
    form.ManualForm->EventlogPurgePanel.AgeCB->click();
    // One above the highest hour. The schedule fields still hold the accepted 14 and 1440, so this
    // is the only reason for Apply to refuse.
    form.ManualForm->EventlogPurgePanel.HoursE->setText(QStringLiteral("24"));
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(form.PurgePC->currentIndex(), TDataPurgeForm::pgManualPurge);
    // The box is ticked on the form, but a refused Apply must not let even that valid part reach
    // the configuration.
    EXPECT_FALSE(GetAppConfig().GetManualPurgeELCondition());

    // Accepted: both conditions saved, the time of day too, and the purger rescheduled by them.
    form.ManualForm->EventlogPurgePanel.HoursE->setText(QStringLiteral("5"));
    form.FrequencyE->setText(QStringLiteral("2"));
    form.TimeDTP->setTime(QTime(18, 0));
    ASSERT_TRUE(form.Apply());
    EXPECT_TRUE(GetAppConfig().GetManualPurgeELCondition());
    EXPECT_EQ(GetAppConfig().GetManualPurgeELHoursOld(), 5);
    // 18:00 is 18 / 24 = 0.75 of a day.
    EXPECT_NEAR(GetAppConfig().GetAutoPurgeScheduledTime(), 0.75, 1e-9);
    EXPECT_EQ(Purger.State(), apsScheduled);
    // With a frequency of 2 the run falls on tomorrow at 18:00. Counted from noon that is 24 + 6
    // hours, or 86400000 + 21600000 = 108000000 ms.
    EXPECT_EQ(Purger.Timer().Interval(), kMsPerDay + 6 * 3600000);
}

TEST_F(PurgeWindows, StatisticsAreReadAndShown)
{
    auto& form = Open();
    EXPECT_EQ(form.EventlogCountST->text(), QStringLiteral(" ? "));
    QTest::mouseClick(form.RefreshBTN, Qt::LeftButton);
    // One refresh asks for the figures of both statistics pages, ten reads in all, and both
    // buttons stay disabled until the last is answered.
    EXPECT_EQ(form.OutstandingReads(), 10);
    EXPECT_EQ(form.DatalogCountST->text(), QStringLiteral(" Working..."));
    EXPECT_EQ(form.OldestPartialDischargeST->text(), QStringLiteral(" Working..."));
    EXPECT_FALSE(form.RefreshBTN->isEnabled());
    EXPECT_FALSE(form.DischargeRefreshBTN->isEnabled());
    // The second button is disabled, so this click must not add another ten reads.
    QTest::mouseClick(form.DischargeRefreshBTN, Qt::LeftButton);
    EXPECT_EQ(Database.Reads.size(), 10u);

    Database.Answer(S::EventLogCount, 1234);
    // 0.9 of a day is 21:36, only 14.4 hours before the test's noon. Elapsed time would round down
    // to 0 days; the calendar gives 1.
    Database.Answer(S::EarliestEventLog, EncodeDate(2026, 3, 9) + 0.9);  // last evening: a day by the calendar
    Database.Answer(S::EarliestDataLog, Noon() - 2);
    Database.Answer(S::DataLogCount, 0);
    // A date of 0 stands for an empty log and shows as "No entries", while a count of 0 is a real
    // figure and shows as 0.
    Database.Answer(S::OldestFullDischargeLog, 0);
    Database.Answer(S::FullDischargeLogs, 2);
    EXPECT_EQ(form.EventlogCountST->text(), QStringLiteral(" 1234 "));
    EXPECT_EQ(form.EventlogEarliestST->text(), QStringLiteral(" 1 day old "));
    EXPECT_EQ(form.DatalogEarliestST->text(), QStringLiteral(" 2 days old "));
    EXPECT_EQ(form.DatalogCountST->text(), QStringLiteral(" 0 "));
    EXPECT_EQ(form.OldestFullDischargeST->text(), QStringLiteral(" No entries "));
    // Six of the ten reads are answered, so four still hold the buttons back.
    EXPECT_FALSE(form.RefreshBTN->isEnabled());
    // A failure settles a read just as an answer does: the error text takes the place of the
    // figure, and with none outstanding the buttons come back.
    Database.FailAll(QStringLiteral("Table unknown"));
    EXPECT_EQ(form.PartialDischargeLogsST->text(), QStringLiteral("Table unknown"));
    EXPECT_TRUE(form.RefreshBTN->isEnabled());
    EXPECT_TRUE(form.DischargeRefreshBTN->isEnabled());

    // Without the database every read is refused at once: the reason shows and "Refresh" stays usable.
    Database.Ready = false;
    QTest::mouseClick(form.RefreshBTN, Qt::LeftButton);
    EXPECT_EQ(form.OutstandingReads(), 0);
    EXPECT_EQ(form.EventlogCountST->text(), Database.Reason);
    EXPECT_EQ(form.OldestFullDischargeST->text(), Database.Reason);
    EXPECT_TRUE(form.RefreshBTN->isEnabled());
    // Nothing is left to cancel: no -1 reaches the facade.
    form.reject();
    EXPECT_TRUE(Database.Cancelled.empty());
}

// Closing cancels what is outstanding; an answer already on its way finds the dialog gone.
TEST_F(PurgeWindows, ClosingCancelsOutstandingReads)
{
    auto& form = Open();
    form.RefreshStatistics();
    std::vector<int> handles;
    for (const auto& [handle, read] : Database.Reads)
        handles.push_back(handle);
    // Copied out and removed to play a read the database has finished, whose callbacks can still
    // be called from here.
    auto late = Database.Reads.at(handles[0]);
    Database.Reads.erase(handles[0]);
    late.OnData(5);
    EXPECT_EQ(form.OutstandingReads(), 9);
    auto inFlight = Database.Reads.at(handles[1]);
    Database.Reads.erase(handles[1]);  // run, its answer not yet delivered
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    // Nine handles: the answered read is left out, but the one in flight is included, because the
    // dialog has not had its answer and still counts it as outstanding.
    EXPECT_EQ(Database.Cancelled, std::vector<int>(handles.begin() + 1, handles.end()));
    EXPECT_EQ(Manager.PurgeForm(), nullptr);
    Form.reset();
    // The form no longer exists, so these callbacks must do nothing with it. Reaching the end of
    // the test without a crash is the check.
    inFlight.OnData(3);
    inFlight.OnError(QStringLiteral("late"));
}

TEST_F(PurgeWindows, QueueFieldsShowTheirChange)
{
    Database.QueueCount = 4;
    Database.ActiveHandle = 17;
    auto& form = Open();
    // Opening the form makes the first check, with nothing seen before, so the whole 4 counts as
    // change.
    EXPECT_EQ(form.BackgroundQSizeST->text(), QStringLiteral("4  (delta: 4)"));
    form.CheckQueue();
    // An unchanged value shows no delta.
    EXPECT_EQ(form.BackgroundQSizeST->text(), QStringLiteral("4 "));
    EXPECT_EQ(form.LastQEntryST->text(), QStringLiteral("17 "));
    Database.QueueCount = 1;
    Database.ActiveHandle = 20;
    form.CheckQueue();
    // The change is the new value less the one of the previous check: 1 - 4 = -3 for the size and
    // 20 - 17 = 3 for the handle.
    EXPECT_EQ(form.BackgroundQSizeST->text(), QStringLiteral("1  (delta: -3)"));
    EXPECT_EQ(form.LastQEntryST->text(), QStringLiteral("20  (delta: 3)"));
}

TEST_F(PurgeWindows, LastPurgesAndDiskSpace)
{
    auto& form = Open();
    // No purge has been recorded and the configured database file does not exist yet, so these
    // fields have nothing to show.
    EXPECT_EQ(form.LastManPurgeST->text(), QStringLiteral(" Not available "));
    EXPECT_EQ(form.LastManPInitiatorST->text(), QStringLiteral(" Not available "));
    EXPECT_EQ(form.LastAutoPDurationST->text(), QStringLiteral(" Not available "));
    EXPECT_EQ(form.FileSizeST->text(), QStringLiteral(" Not available "));
    // The figures are read on opening, so the form is closed before the file and the settings
    // change.
    Form.reset();

    // 3670016 bytes; divided by 1048576 that is 3.5 MB.
    WriteFile(Dir() + QStringLiteral("/DataLogv5.fdb"), QByteArray(3 * 1048576 + 524288, 'd'));
    // Noon less 3.6 days is 21:36 four calendar days back, so the form says 4 days, not 3. Noon
    // less 0.4 days is 02:24 of the same day and gives 0. Durations are fractions of a day, where
    // one second is about 0.0000116, so they are written with ten decimals.
    Configure("Last Manual Purge=" + QByteArray::number(Noon() - 3.6, 'f', 6)
              + "\nLast Manual Purge Duration=" + QByteArray::number(EncodeTime(1, 2, 3), 'f', 10)
              + "\nLast Manual Purge Initiator=Operator\nLast Automatic Purge=" + QByteArray::number(Noon() - 0.4, 'f', 6)
              + "\nLast Automatic Purge Duration=" + QByteArray::number(EncodeTime(0, 0, 42), 'f', 10) + "\n");
    auto& reopened = Open();
    EXPECT_EQ(reopened.LastManPurgeST->text(), QStringLiteral(" 4 days ago "));
    EXPECT_EQ(reopened.LastManPDurationST->text(), QStringLiteral(" 01:02:03 "));
    EXPECT_EQ(reopened.LastManPInitiatorST->text(), QStringLiteral(" Operator "));
    EXPECT_EQ(reopened.LastAutoPurgeST->text(), QStringLiteral(" 0 days ago "));
    EXPECT_EQ(reopened.LastAutoPDurationST->text(), QStringLiteral(" 00:00:42 "));
    EXPECT_EQ(reopened.FileSizeST->text(), QStringLiteral(" 3.5MB "));
}

TEST_F(PurgeWindows, PurgeButtonsFollowConditionsAndTheManager)
{
    // Sets the days but ticks no condition; without a ticked one both purge buttons start
    // disabled.
    Configure("Manual Purge DL Days Old=30\n");
    // The apply question is a box of the dictionary's language.
    auto dictionary = test::OpenDictionary({}, test::kEnglish);
    MainWithDictionary main(dictionary.get());
    SetApplicationMainForm(&main);
    auto& form = Open();
    EXPECT_FALSE(form.PurgeNowBTN->isEnabled());
    EXPECT_FALSE(form.RunNowBTN->isEnabled());
    form.PurgePC->setCurrentIndex(TDataPurgeForm::pgManualPurge);
    QTest::mouseClick(form.ManualForm->DatalogPurgePanel.AgeCB, Qt::LeftButton);
    EXPECT_TRUE(form.PurgeNowBTN->isEnabled());
    EXPECT_TRUE(form.ApplyBtn->isEnabled());

    // "No" purges with the conditions saved before (none ticked) and leaves the change pending.
    test::TModalSafety safety;
    AnswerNextBox("No");
    QTest::mouseClick(form.PurgeNowBTN, Qt::LeftButton);
    EXPECT_EQ(Manager.State(), pmsManualPurge);
    // With no kind ticked in the saved settings the purge consists of its closing call alone.
    EXPECT_EQ(Database.Calls, QStringList{"EndDataPurging"});
    EXPECT_TRUE(form.ApplyBtn->isEnabled());
    EXPECT_FALSE(form.PurgeNowBTN->isEnabled());

    // The end of the purge enables the button again and refreshes the figures.
    Database.EndOldest();
    EXPECT_TRUE(form.PurgeNowBTN->isEnabled());
    EXPECT_EQ(form.OutstandingReads(), 10);
    EXPECT_EQ(form.EventlogCountST->text(), QStringLiteral(" Working..."));

    // "Yes" applies first, then purges with the new conditions.
    Database.Calls.clear();
    AnswerNextBox("Yes");
    QTest::mouseClick(form.PurgeNowBTN, Qt::LeftButton);
    EXPECT_FALSE(form.ApplyBtn->isEnabled());
    EXPECT_TRUE(GetAppConfig().GetManualPurgeDLCondition());
    // 30 days come from the saved setting and 0 hours from the default. The sweeps follow the
    // deletion, and EndDataPurging stays last.
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeDataLogByAge(30,0)", "SweepDataLog", "SweepPontals", "EndDataPurging"}));

    // While a purge runs, neither purge can be started from here.
    form.PurgePC->setCurrentIndex(TDataPurgeForm::pgAutomaticPurge);
    // Ticking a condition would enable "Run now" if the manager were idle, as the last check shows
    // after the purge has ended.
    QTest::mouseClick(form.AutoForm->EventlogPurgePanel.AgeCB, Qt::LeftButton);
    EXPECT_FALSE(form.RunNowBTN->isEnabled());
    // Settles the reads left from the first purge's refresh.
    Database.FailAll(QStringLiteral("x"));
    Database.EndOldest(true);
    EXPECT_TRUE(form.RunNowBTN->isEnabled());
}

TEST_F(PurgeWindows, PagesRenderWithTheirTexts)
{
    auto dictionary = test::OpenDictionary({}, test::kEnglish);
    MainWithDictionary main(dictionary.get());
    SetApplicationMainForm(&main);
    auto& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Data Logging"));
    EXPECT_EQ(HelpContextOf(&form), 9914);
    EXPECT_EQ(HelpContextOf(form.AutoForm->EventlogPurgePanel.Panel), 1754);
    EXPECT_EQ(form.AutoForm->KindCaption, QStringLiteral("Automatic"));
    const QStringList tabs{"Statistics", "Discharge log Statistics", "Manual Purge", "Automatic Purge"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form.PurgePC->tabText(i), tabs[i]);
        // A page has to be current to be drawn, so each is selected before its picture is taken.
        form.PurgePC->setCurrentIndex(i);
        form.grab().save(QStringLiteral("/tmp/ovd-data-logging-%1.png").arg(i + 1));
    }
    for (QLabel* label : form.findChildren<QLabel*>()) {
        // Labels on pages that are not current are not visible. The loop above ends on "Automatic
        // Purge", so its labels and those outside the tabs are measured: no text may need more
        // width than its label has.
        if (label->isVisible()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
        }
    }
}

}  // namespace ovd
