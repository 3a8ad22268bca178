/*
 * Follows purging from the stored conditions, through the manager's states and queued calls, to
 * the timer of the automatic purge. The database, clock and timer are fakes, so a test moves time
 * by assigning Now, ends a purge with EndOldest and fires the timer by hand. TUser and TMainWindow
 * put themselves into process-wide slots and restore the earlier occupant when destroyed. Times
 * are in days: adding 1 is a day, and 0.75 is six in the evening.
 */
#include "../FakeWindowTimer.h"
#include "../../core/TempConfigDir.h"
#include "FakePurgeDatabase.h"

#include "core/AppConfig.h"
#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"
#include "db/purge/AutoPurger.h"
#include "db/purge/PurgeConditions.h"
#include "db/purge/PurgeManager.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/ShellState.h"
#include "platform/WindowHandle.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace ovd {

namespace {

using TFakeTimer = test::TFakeWindowTimer;

// Supplies a fixed name, which the tests expect to find as the initiator of a manual purge.
class TUser : public IEventLogUser {
public:
    TUser() : FPrevious(SetEventLogUser(this)) {}
    ~TUser() override { SetEventLogUser(FPrevious); }
    QString LoggedOnUserName() const override { return QStringLiteral("Operator"); }

private:
    IEventLogUser* FPrevious;
};

// A receiver for the manager's notices. It counts the event log messages that reach it, which are
// delivered only when the event loop runs.
class TMainWindow : public TMessageWindow, public IDBMainWindow {
public:
    TMainWindow() : FPrevious(SetDBMainWindow(this)) {}
    ~TMainWindow() override { SetDBMainWindow(FPrevious); }
    HWND MainWindowHandle() const override { return FHandle.Get(); }
    void SendToBrowsers(unsigned) override {}
    int Received = 0;

protected:
    // The comparison adds 1 for the awaited message and 0 for another.
    void HandleMessage(TMessage& message) override { Received += message.Msg == WM_EVENT_LOG_CHANGED; }

private:
    // Declared before FPrevious, and members are initialized in that order, so the window handle
    // exists before this object is made known as the main window.
    TWindowHandle FHandle{this};
    IDBMainWindow* FPrevious;
};

// Reads the state back from the manager at each notice, so the list shows both the order of the
// changes and that the state had already changed when the form was told.
class TStateRecorder : public IPurgeForm {
public:
    explicit TStateRecorder(TPurgeManager& manager) : FManager(manager) {}
    void UpdatePurgeState() override { States.push_back(FManager.State()); }
    std::vector<int> States;

private:
    TPurgeManager& FManager;
};

// A fixed moment, so that the intervals to a scheduled time can be worked out by hand.
TDateTime Noon()
{
    return EncodeDate(2026, 3, 10) + EncodeTime(12, 0, 0);
}

class Purges : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
    }
    void TearDown() override
    {
        // The closing flag is process-wide; left set by one test it would suppress the sweeps in
        // the next.
        SetApplicationClosing(false);
        TempConfigDir::TearDown();
    }
    // Writes the [Purging] section and has the configuration read it again.
    void Purging(const QByteArray& lines)
    {
        // The loaded configuration is dropped so that the next access reads the file again. The
        // lines given are the whole content, so a key from an earlier call falls back to its
        // default.
        ResetAppConfig();
        WriteConfig("[Purging]\n" + lines);
    }

    const TDateTime kNoon = Noon();
    TDateTime Now = kNoon;
    test::TFakePurgeDatabase Database;
    // Declared last because it uses the two members above: it holds a pointer to the fake, and its
    // clock reads Now at each call. It is also destroyed first, while both still exist.
    TPurgeManager Manager{&Database, [this] { return Now; }};
};

// The order in which the sweeps are expected once the last deletion has ended.
QStringList AllSweeps()
{
    return {"SweepRps",           "SweepDataLog",       "SweepEventLog",
            "SweepSystemAlarms",  "SweepRectifierAlarms", "SweepControlFunctions",
            "SweepConfigChanges", "SweepLoggedChannelChanges", "SweepPontals"};
}

}  // namespace

TEST_F(Purges, ConditionsReadAndWriteTheirPurgingKeys)
{
    TManualPurgeCondition manual;
    TAutoPurgeCondition automatic;
    // The file is empty here, so the loads must give the defaults: nothing enabled, an age of one
    // day, and a daily run at midnight with a 20 minute delay.
    manual.Load();
    automatic.Load();
    for (const TDataPurgeCondition* condition : {static_cast<const TDataPurgeCondition*>(&manual),
                                                 static_cast<const TDataPurgeCondition*>(&automatic)})
        for (const TPurgeConditionState* state : {&condition->DataLog, &condition->EventLog, &condition->DischargeLog}) {
            EXPECT_FALSE(state->Enabled);
            EXPECT_EQ(state->DaysOld, 1);
            EXPECT_EQ(state->HoursOld, 0);
        }
    EXPECT_EQ(automatic.ScheduleFrequency, 1);
    EXPECT_EQ(automatic.ScheduledTime, 0);
    EXPECT_EQ(automatic.SimultaneousExecutionDelay, 20);

    // The six conditions have different days (11 to 13, 21 to 23) and different hours (1 to 6), so
    // a key read into the wrong condition shows up.
    Purging("Manual Purge DL Condition=1\nManual Purge DL Days Old=11\nManual Purge DL Hours Old=1\n"
            "Manual Purge EL Condition=0\nManual Purge EL Days Old=12\nManual Purge EL Hours Old=2\n"
            "Manual Purge Discharge Log Condition=1\nManual Purge Discharge Log Days Old=13\n"
            "Manual Purge Discharge Log Hours Old=3\n"
            "Auto Purge DL Condition=0\nAuto Purge DL Days Old=21\nAuto Purge DL Hours Old=4\n"
            "Auto Purge EL Condition=1\nAuto Purge EL Days Old=22\nAuto Purge EL Hours Old=5\n"
            "Auto Purge Discharge Log Condition=1\nAuto Purge Discharge Log Days Old=23\n"
            "Auto Purge Discharge Log Hours Old=6\n"
            "Auto Purge Schedule Frequency=3\nAuto Purge Scheduled Time=0.25\n"
            "Auto Purge Simultaneous Execution Delay(min)=45\n");
    manual.Load();
    automatic.Load();
    const auto triple = [](const TPurgeConditionState& s) { return std::tuple(s.Enabled, s.DaysOld, s.HoursOld); };
    EXPECT_EQ(triple(manual.DataLog), std::tuple(true, 11, 1));
    EXPECT_EQ(triple(manual.EventLog), std::tuple(false, 12, 2));
    EXPECT_EQ(triple(manual.DischargeLog), std::tuple(true, 13, 3));
    EXPECT_EQ(triple(automatic.DataLog), std::tuple(false, 21, 4));
    EXPECT_EQ(triple(automatic.EventLog), std::tuple(true, 22, 5));
    EXPECT_EQ(triple(automatic.DischargeLog), std::tuple(true, 23, 6));
    EXPECT_EQ(automatic.ScheduleFrequency, 3);
    EXPECT_EQ(automatic.ScheduledTime, 0.25);
    EXPECT_EQ(automatic.SimultaneousExecutionDelay, 45);

    // Saving one set leaves the other alone.
    manual.EventLog = {true, 1440, 23};
    manual.Save();
    automatic.DischargeLog.Enabled = false;
    automatic.ScheduleFrequency = 14;
    automatic.Save();
    // Dropping the configuration first means the check is on what reached the file, not on values
    // held in memory.
    ResetAppConfig();
    const QByteArray file = ReadFile(InstalledFile());
    for (const char* line : {"Manual Purge EL Condition=1", "Manual Purge EL Days Old=1440",
                             "Manual Purge EL Hours Old=23", "Manual Purge DL Days Old=11",
                             "Auto Purge Discharge Log Condition=0", "Auto Purge Schedule Frequency=14",
                             "Auto Purge EL Days Old=22"})
        EXPECT_TRUE(file.contains(line)) << line;
}

// Each purge queues its items in order and ends with the marker; the marker's return, by its
// completion or its error, records the duration and brings the manager back to idle.
TEST_F(Purges, ManualAndAutomaticPurgesQueueTheirItemsInOrder)
{
    TUser user;
    TStateRecorder form(Manager);
    Manager.SetPurgeForm(&form);
    Purging("Manual Purge DL Condition=1\nManual Purge DL Days Old=30\nManual Purge DL Hours Old=6\n"
            "Manual Purge EL Condition=1\nManual Purge EL Days Old=60\n"
            "Manual Purge Discharge Log Condition=1\nManual Purge Discharge Log Days Old=90\n"
            "Manual Purge Discharge Log Hours Old=12\n"
            "Auto Purge DL Condition=1\nAuto Purge DL Days Old=7\nAuto Purge EL Condition=0\n"
            "Auto Purge Discharge Log Condition=1\nAuto Purge Discharge Log Days Old=400\n"
            "Auto Purge Discharge Log Hours Old=5\n");
    Manager.StartManualPurge();
    EXPECT_EQ(Manager.State(), pmsManualPurge);
    // Each ticked condition queues its purge and then the sweeps for that log. The marker has to
    // be last, because its return is what ends the purge. The event log has no hours key, hence
    // the 0.
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeDataLogByAge(30,6)", "SweepDataLog", "SweepPontals",
                                           "PurgeEventLogByAge(60,0)", "SweepEventLog", "SweepSystemAlarms",
                                           "SweepRectifierAlarms", "SweepControlFunctions", "SweepConfigChanges",
                                           "PurgeMorraDischargeLogsByAge(90,12)", "EndDataPurging"}));
    // The time and the initiator are recorded at the start, while the marker is still waiting.
    EXPECT_EQ(GetAppConfig().GetLastManualPurge(), kNoon);
    EXPECT_EQ(GetAppConfig().GetLastManualPurgeInitiator(), QStringLiteral("Operator"));
    // The duration is the clock at the marker's return less the start: two and a half minutes,
    // about 0.0017 of a day. It is compared with a tolerance because it comes from subtracting
    // large floating-point dates.
    Now = kNoon + EncodeTime(0, 2, 30);
    Database.EndOldest();
    EXPECT_EQ(Manager.State(), pmsIdle);
    EXPECT_NEAR(GetAppConfig().GetLastManualPurgeDuration(), EncodeTime(0, 2, 30), 1e-9);

    Database.Calls.clear();
    Now = kNoon + 1;
    Manager.StartAutomaticPurge();
    EXPECT_EQ(Manager.State(), pmsAutomaticPurge);
    // Unlike the manual purge, an automatic one queues no sweeps. The unticked event log adds
    // nothing.
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeDataLogByAge(7,0)", "PurgeMorraDischargeLogsByAge(400,5)",
                                           "EndDataPurging"}));
    EXPECT_EQ(GetAppConfig().GetLastAutomaticPurge(), kNoon + 1);
    Now = kNoon + 1 + EncodeTime(1, 0, 0);
    // Ends through the error callback, which must bring the manager back to idle and record the
    // hour just as a completion does.
    Database.EndOldest(true);
    EXPECT_EQ(Manager.State(), pmsIdle);
    EXPECT_NEAR(GetAppConfig().GetLastAutomaticPurgeDuration(), EncodeTime(1, 0, 0), 1e-9);
    EXPECT_EQ(GetAppConfig().GetLastManualPurge(), kNoon);
    EXPECT_EQ(form.States, (std::vector<int>{pmsManualPurge, pmsIdle, pmsAutomaticPurge, pmsIdle}));
    // The form is a local while the manager belongs to the fixture and lives longer, so its
    // pointer must be cleared here.
    Manager.SetPurgeForm(nullptr);

    // With nothing ticked a manual purge still passes through its state and records itself.
    Purging("");
    Database.Calls.clear();
    Manager.StartManualPurge();
    EXPECT_EQ(Database.Calls, QStringList{"EndDataPurging"});
    EXPECT_NEAR(GetAppConfig().GetLastManualPurge(), Now, 1e-9);
    Database.EndOldest();
    EXPECT_EQ(Manager.State(), pmsIdle);
    // The clock was not moved between start and end, so the difference is exactly zero and needs
    // no tolerance.
    EXPECT_EQ(GetAppConfig().GetLastManualPurgeDuration(), 0);
}

// Deletions may overlap: each queues its own marker and raises the pending count. Only when the
// count is back to zero does the manager go idle and queue the nine sweeps, which have no marker
// of their own.
TEST_F(Purges, DeletionsReturnToIdleAfterTheLastAndSweepOnce)
{
    TMainWindow main;
    Manager.DeleteRpsData(7);
    Manager.DeletePontalData(9);
    EXPECT_EQ(Manager.State(), pmsDeleting);
    EXPECT_EQ(Manager.PendingDeletions(), 2);
    EXPECT_EQ(Database.Calls, (QStringList{"DeleteRps(7)", "EndDataPurging", "DeletePontal(9)", "EndDataPurging"}));
    Database.Calls.clear();
    // One of two markers is back, so a deletion is still pending and it is too early to sweep.
    Database.EndOldest();
    EXPECT_EQ(Manager.State(), pmsDeleting);
    EXPECT_TRUE(Database.Calls.isEmpty());
    Database.EndOldest(true);
    EXPECT_EQ(Manager.State(), pmsIdle);
    EXPECT_EQ(Database.Calls, AllSweeps());
    // The notices are posted, not sent, so they arrive only when events are processed: two for the
    // two deletions.
    QCoreApplication::processEvents();
    EXPECT_EQ(main.Received, 2);

    // Nothing is swept or posted once the application is closing; nothing is deleted without the database.
    Database.Calls.clear();
    Manager.DeleteRpsData(7);
    // Set between the start and the end of the deletion, so it is the end handler that has to
    // notice it.
    SetApplicationClosing(true);
    Database.EndOldest();
    EXPECT_EQ(Manager.State(), pmsIdle);
    EXPECT_EQ(Database.Calls, (QStringList{"DeleteRps(7)", "EndDataPurging"}));
    Database.Ready = false;
    Manager.DeleteRpsData(8);
    EXPECT_EQ(Manager.State(), pmsIdle);
    // The two calls are those of the earlier deletion; the refused one added neither a deletion
    // nor a marker.
    EXPECT_EQ(Database.Calls.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.Received, 2);
}

// Selected rows are purged like a manual purge, in batches of 500, with their log's sweeps.
TEST_F(Purges, SelectedRecordsInBatchesWithTheirSweeps)
{
    TUser user;
    std::vector<TSelectedLogRecord> records;
    std::vector<int> events;
    // The 1200 rows split into 500, 500 and 200, starting at 1, 501 and 1001. The table changes
    // after row 500, right at a batch border, so each batch holds rows of one table and the fake's
    // note of the first row describes it fully.
    for (int i = 1; i <= 1200; ++i) {
        records.push_back({i, i > 500 ? stMorraLifeTimeValues : stDataLog});
        events.push_back(i);
    }
    Manager.PurgeSelectedDataLogRecords(records);
    EXPECT_EQ(Manager.State(), pmsManualPurge);
    EXPECT_EQ(GetAppConfig().GetLastManualPurgeInitiator(), QStringLiteral("Operator"));
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeSelectedDataLog(500 from 1 in 1)", "PurgeSelectedDataLog(500 from 501 in 3)",
                                           "PurgeSelectedDataLog(200 from 1001 in 3)", "SweepDataLog", "SweepPontals",
                                           "EndDataPurging"}));
    Database.Calls.clear();
    // Started while the earlier purge still waits for its marker; the manager accepts it and
    // queues its items behind.
    Manager.PurgeSelectedEventLogRecords(events);
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeSelectedEventLog(500 from 1)", "PurgeSelectedEventLog(500 from 501)",
                                           "PurgeSelectedEventLog(200 from 1001)", "SweepEventLog", "SweepSystemAlarms",
                                           "SweepRectifierAlarms", "SweepControlFunctions", "SweepConfigChanges",
                                           "EndDataPurging"}));
    Database.Calls.clear();
    auto pontal = std::make_unique<TPontalRPurgeData>();
    pontal->TableName = QStringLiteral("PONTAL_7");
    Manager.PurgeSelectedPontalData(std::move(pontal));
    EXPECT_EQ(Database.Calls,
              (QStringList{"PurgeSelectedPontalDataLog(PONTAL_7)", "SweepDataLog", "SweepPontals", "EndDataPurging"}));
    // None of the three purges was ended on the way, so three markers are waiting and all are
    // returned before idle is checked.
    for (int i = 0; i < 3; ++i)
        Database.EndOldest();
    EXPECT_EQ(Manager.State(), pmsIdle);
}

// The node tree asks the program's manager whether a node may be deleted.
TEST_F(Purges, NodeTreeReadsTheProgramsManager)
{
    EXPECT_EQ(GetPurgeManagerState(), psIdle);
    // This is the program's own manager, not the fixture's. It reaches the same fake, which
    // installed itself as the purge database when it was constructed.
    GetPurgeManager().DeleteRpsData(3);
    EXPECT_EQ(GetPurgeManagerState(), psDeletingDevice);
    Database.EndOldest();
    GetPurgeManager().StartManualPurge();
    EXPECT_EQ(GetPurgeManagerState(), psManualPurge);
    GetAutoPurger();
    // Freed while a manual purge is still open. This also removes the automatic purger, and the
    // node tree then reads idle. The waiting marker is not ended afterwards.
    FreePurgeManager();
    EXPECT_FALSE(AutoPurgerExists());
    EXPECT_EQ(GetPurgeManagerState(), psIdle);
}

// The interval runs to the next occurrence of the time of day, plus one day for each step of the
// frequency above 1. With 14 and 11:59:59, seen from noon, the next occurrence is a day less one
// second away; 13 more days give 14 days less 1000 ms. A time equal to now gives 0, not a full
// day.
TEST(AutoPurgeInterval, NextOccurrenceOfTheTimeOfDay)
{
    const TDateTime noon = Noon();
    struct TCase {
        int Frequency;
        TDateTime Scheduled;
        std::int64_t Expected;
    } cases[] = {
        {1, EncodeTime(18, 0, 0), 6 * 3600000LL},                     // later today
        {1, EncodeTime(6, 0, 0), 18 * 3600000LL},                     // earlier today: tomorrow
        {1, EncodeTime(12, 0, 0), 0},                                  // now
        {3, EncodeTime(18, 0, 0), 2 * kMsPerDay + 6 * 3600000LL},    // two whole days more
        {3, EncodeTime(6, 0, 0), 2 * kMsPerDay + 18 * 3600000LL},
        {14, EncodeTime(11, 59, 59), 14 * kMsPerDay - 1000},
        {0, EncodeTime(18, 0, 0), 6 * 3600000LL},                     // a hand-edited 0 counts as 1
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AutoPurgeInterval(c.Frequency, c.Scheduled, noon), c.Expected)
            << c.Frequency << " " << c.Scheduled;
}

TEST_F(Purges, ScheduleNeedsAConditionAndTheDatabase)
{
    // A time alone is not enough: with no condition enabled there is nothing to purge, so the
    // timer stays off.
    Purging("Auto Purge Scheduled Time=0.75\n");
    // The purger owns the fake timer; the test reads it back through Timer().
    TAutoPurger purger(Manager, std::make_unique<TFakeTimer>());
    purger.Schedule();
    EXPECT_EQ(purger.State(), apsNotScheduled);
    EXPECT_FALSE(purger.Timer().Enabled());

    Purging("Auto Purge EL Condition=1\nAuto Purge Scheduled Time=0.75\nAuto Purge Schedule Frequency=3\n");
    purger.Start();
    EXPECT_EQ(purger.State(), apsScheduled);
    EXPECT_TRUE(purger.Timer().Enabled());
    // From noon to six in the evening is 6 hours, and a frequency of 3 adds two whole days.
    EXPECT_EQ(purger.Timer().Interval(), 2 * kMsPerDay + 6 * 3600000);

    Database.Ready = false;
    // Scheduling again without the database also switches off a timer that was already armed.
    purger.Schedule();
    EXPECT_EQ(purger.State(), apsNotScheduled);
    EXPECT_FALSE(purger.Timer().Enabled());
}

// What the timer does by the manager's state, and what the warning's answers lead to.
TEST_F(Purges, TimerFiredByManagerStateAndWarningResults)
{
    Purging("Auto Purge DL Condition=1\nAuto Purge DL Days Old=5\nAuto Purge Scheduled Time=0.75\n"
            "Auto Purge Simultaneous Execution Delay(min)=15\n");
    int warnings = 0;
    int answer = kAutoPurgeWarningPurgeNow;
    // Takes the place of the warning window: counts the calls and returns the answer the test has
    // set.
    SetAutoPurgeWarningHook([&] {
        ++warnings;
        return answer;
    });
    TAutoPurger purger(Manager, std::make_unique<TFakeTimer>());
    IWindowTimer& timer = purger.Timer();
    // From noon to 18:00. Now is never moved in this test, so each return to the regular schedule
    // gives the same six hours.
    const int sixHours = 6 * 3600000;
    const int delay = 15 * kMsPerMinute;
    purger.Start();

    // The database not ready: nothing, and the timer stays armed.
    Database.Ready = false;
    purger.TimerFired();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(warnings, 0);
    Database.Ready = true;

    // Idle: the warning; the countdown run out starts the automatic purge and schedules the next.
    purger.TimerFired();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Manager.State(), pmsAutomaticPurge);
    EXPECT_EQ(Database.Calls, (QStringList{"PurgeDataLogByAge(5,0)", "EndDataPurging"}));
    EXPECT_EQ(purger.State(), apsScheduled);
    EXPECT_EQ(timer.Interval(), sixHours);
    EXPECT_TRUE(timer.Enabled());

    // During an automatic purge: the next run.
    purger.TimerFired();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(purger.State(), apsScheduled);
    EXPECT_EQ(timer.Interval(), sixHours);
    // Ends the automatic purge, so that the next firing finds the manager idle and warns again.
    Database.EndOldest();

    // Cancel skips this run.
    answer = kAutoPurgeWarningCancel;
    purger.TimerFired();
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(Manager.State(), pmsIdle);
    EXPECT_EQ(purger.State(), apsScheduled);
    EXPECT_EQ(timer.Interval(), sixHours);

    // Delay: the warning again once the delay has passed; a reschedule keeps the delay.
    answer = kAutoPurgeWarningDelay;
    purger.TimerFired();
    EXPECT_EQ(purger.State(), apsDelayed);
    EXPECT_EQ(timer.Interval(), delay);
    EXPECT_TRUE(timer.Enabled());
    purger.Schedule();
    EXPECT_EQ(timer.Interval(), delay);
    EXPECT_EQ(purger.State(), apsDelayed);
    answer = kAutoPurgeWarningCancel;
    purger.TimerFired();
    // The count is four: the run, the cancelled one, the delayed one and the one after the delay.
    EXPECT_EQ(warnings, 4);
    EXPECT_EQ(purger.State(), apsScheduled);

    // During a manual purge: rescheduled, and the delay starts when that purge ends.
    Database.Calls.clear();
    // No manual condition is set, so only the marker is queued, but that is enough to hold the
    // manager in its manual state.
    Manager.StartManualPurge();
    purger.TimerFired();
    EXPECT_EQ(purger.State(), apsWaitingForManualPurge);
    // Until the manual purge ends, the timer is armed for the next regular run; the end replaces
    // that with the 15 minute delay.
    EXPECT_EQ(timer.Interval(), sixHours);
    EXPECT_TRUE(timer.Enabled());
    Database.EndOldest();
    EXPECT_EQ(purger.State(), apsDelayed);
    EXPECT_EQ(timer.Interval(), delay);
    EXPECT_TRUE(timer.Enabled());
    // The callback is used once and must be empty afterwards, so a later manual purge does not
    // start a delay nobody waits for.
    EXPECT_FALSE(Manager.OnManualPurgeEnded);
    // The manager is idle again, so the end of the delay leads to the fifth warning, still
    // answered with Cancel.
    purger.TimerFired();
    EXPECT_EQ(warnings, 5);

    // During a deletion: the delay.
    Manager.DeleteRpsData(4);
    purger.TimerFired();
    EXPECT_EQ(warnings, 5);
    EXPECT_EQ(purger.State(), apsDelayed);
    EXPECT_EQ(timer.Interval(), delay);
    // The hook refers to locals of this test, so it must be removed before they go.
    SetAutoPurgeWarningHook({});
}

}  // namespace ovd
