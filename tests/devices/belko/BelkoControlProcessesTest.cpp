// The Belko's control processes: the device's state codes, their logged changes, the polling of
// their real-time objects, their commands, and the sampling of a battery test.

#include "BelkoWorld.h"

#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/mini/MiniCommands.h"
#include "platform/Messages.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// EnableAll walks this list, so a process whose enable is not listed keeps its earlier setting,
// and the rows that expect 1 for a disabled process no longer hold for it.
const char* const kEnables[] = {"cme-Manual-Equalise",          "cpe-Periodic-Equalise",      "cbt-Battery-Test",
                                "cfc-Fast-Charge",              "ctc-Temperature-Compensation", "cbcl-Battery-Current-Limit",
                                "cavc-Active-Voltage-Control", "cacm-AC-Metering",             "clvd-Low-Volts-Disconnect",
                                "clvd2-Low-Volts-Disconnect",  "clvds1-Low-Volts-Disconnect",  "clvds2-Low-Volts-Disconnect",
                                "clvds3-Low-Volts-Disconnect"};

// Keeps the battery-test samples the device sends to its observers.
class TSampleObserver : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        // The message carries only a pointer to the sample. It is copied here so that a case can
        // look at it after the notification has returned.
        if (message.Msg == WM_RPS_BATTERY_TEST_SAMPLE)
            Samples.push_back(*reinterpret_cast<const TBelkoBatteryTestResult*>(message.LParam_));
    }
    std::vector<TBelkoBatteryTestResult> Samples;
};

// The helpers are public for the cases' setups.
class BelkoProcessWorld : public BelkoWorld {
public:
    using BelkoWorld::Object;
    // An enable is an integer object holding 20 for on and 21 for off, so writing 1 or 0 here
    // would not be the same thing.
    void Enable(const char* name, bool on) { Object(QString::fromLatin1(name)).SetIntegerValue(on ? 20 : 21); }
    void EnableAll(bool on)
    {
        for (const char* name : kEnables)
            Enable(name, on);
    }
    void Set(const char* name, int value) { Object(QString::fromLatin1(name)).SetIntegerValue(value); }
    void SetReal(const char* name, float value) { Object(QString::fromLatin1(name)).SetRealValue(value); }
    // The alarm number is the row in the table: ramt-Active holds the master's alarms and
    // ras1t-Active those of slave 1.
    void SetAlarm(const char* table, int alarm, bool active)
    {
        Object(QString::fromLatin1(table), alarm).SetBooleanValue(active);
    }
    // Manual equalise, periodic equalise, battery test, fast charge, temperature compensation,
    // battery current limit, active voltage control; the master's two LVDs and slave 1's.
    // Read as the pages read them, through the device's control-state queries.
    std::vector<int> Codes() const
    {
        // GetLvdState counts controllers from 1, the master, so slave 1 is asked for as 2. The
        // order of these ten values is the column order of each expected list in the cases.
        const IBelkoControlStates& r = *Rps;
        return {r.GetManualEqualiseState(),  r.GetPeriodicEqualiseState(),    r.GetBatteryTestState(),
                r.GetFastChargeState(),      r.GetTempCompState(),            r.GetBatteryCurrentLimitState(),
                r.GetActiveVoltageControlState(), r.GetLvdState(1),           r.GetLvd2State(),
                r.GetLvdState(2)};
    }
    // Every process running: the states 30, a known battery temperature, a control voltage off
    // its target and the disconnected alarms active.
    void AllActive()
    {
        // The battery test is enabled here but its state is left alone. A case that needs a
        // running test sets rbt-Battery-Test to 30 itself, which is why the "active" row expects 2
        // in the third place.
        EnableAll(true);
        for (const char* state : {"rme-Manual-Equalise", "rpe-Periodic-Equalise", "rfc-Fast-Charge",
                                  "rbcl-Battery-Current-Limit"})
            Set(state, 30);
        SetReal("rana-Battery-Temperature", 25);
        SetReal("rvc-Control-Voltage", 52.1f);
        SetReal("rvc-Target-Voltage", 53.0f);
        // Row 14 is the master's first LVD and row 16 its second; a slave's LVD uses row 15. The
        // matching failure alarm is one row higher in each case: 15, 17 and 16.
        SetAlarm("ramt-Active", 14, true);
        SetAlarm("ramt-Active", 16, true);
        SetAlarm("ras1t-Active", 15, true);
    }
    // The filter matches part of the text, so "Master LVD" also returns the events of "Master LVD
    // 2".
    QStringList EventsOf(const char* name) const { return Events.Events.filter(QString::fromLatin1(name)); }
};

using BelkoProcessStates = BelkoProcessWorld;

TEST_F(BelkoProcessStates, EachQueryTakesTheFirstCodeThatApplies)
{
    using W = BelkoProcessWorld;
    struct TCase {
        const char* Name;
        std::function<void(W&, TBelko&)> Setup;
        std::vector<int> Codes;
    };
    // The codes as the rows show them: 1 disabled, 2 idle, 3 waiting to start, 4 suspended, 5
    // starting, 6 stopping, 8 active, 10 failed. Each row sets up several conditions at once where
    // it matters which of them is tested first.
    const TCase cases[] = {
        {"disabled", [](W& w, TBelko&) { w.EnableAll(false); }, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"enabled and idle: no temperature, the control voltage on target",
         [](W& w, TBelko&) {
             w.EnableAll(true);
             // NaN stands for a temperature that is not known, and temperature compensation then
             // reads idle although it is enabled. With 25 degrees, as in AllActive, it reads 8.
             w.SetReal("rana-Battery-Temperature", std::numeric_limits<float>::quiet_NaN());
             // Active voltage control compares these two values: equal at 53.0 it is idle, while
             // 52.1 against 53.0 in AllActive makes it active.
             w.SetReal("rvc-Control-Voltage", 53.0f);
             w.SetReal("rvc-Target-Voltage", 53.0f);
         },
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"active", [](W& w, TBelko&) { w.AllActive(); }, {8, 8, 2, 8, 8, 8, 8, 8, 8, 8}},
        {"active but disabled",
         [](W& w, TBelko&) {
             w.AllActive();
             // The states stay at 30 and the alarms stay active, yet each query gives 1: the
             // enable is tested before the running state.
             w.EnableAll(false);
         },
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a battery test runs: temperature compensation pauses",
         [](W& w, TBelko&) {
             w.AllActive();
             // This one value changes two columns against the "active" row: the battery test goes
             // from 2 to 8 and temperature compensation from 8 to 2.
             w.Set("rbt-Battery-Test", 30);
         },
         {8, 8, 8, 8, 2, 8, 8, 8, 8, 8}},
        {"the battery test failed, fast charge waits to start",
         [](W& w, TBelko&) {
             w.EnableAll(true);
             w.Set("rbt-Battery-Test", 33);
             // State 32 alone does not tell waiting from suspended; the start time does. With a
             // start time of 0 the code is 3, and with 600, as in the next row, it is 4.
             w.Set("rfc-Fast-Charge", 32);
             w.Object(QStringLiteral("rfc-Start-Time")).SetCardinalValue(0);
         },
         {2, 2, 10, 3, 2, 2, 2, 2, 2, 2}},
        {"fast charge suspended after it started",
         [](W& w, TBelko&) {
             w.EnableAll(true);
             w.Set("rfc-Fast-Charge", 32);
             w.Object(QStringLiteral("rfc-Start-Time")).SetCardinalValue(600);
         },
         {2, 2, 2, 4, 2, 2, 2, 2, 2, 2}},
        {"the LVDs failed (master alarms 15 and 17, slave alarm 16), even disabled",
         [](W& w, TBelko& r) {
             // The enables are off and the LVDs still read 10, so a failure is tested before the
             // enable. The other processes show the plain 1.
             w.EnableAll(false);
             // A slave's alarm cells are read while it is reported present.
             w.WithSlavesPresent(r);
             w.SetAlarm("ramt-Active", 15, true);
             w.SetAlarm("ramt-Active", 17, true);
             w.SetAlarm("ras1t-Active", 16, true);
         },
         {1, 1, 1, 1, 1, 1, 1, 10, 10, 10}},
        {"a stop on its way wins over a start",
         [](W& w, TBelko& r) {
             w.AllActive();
             w.Set("rbt-Battery-Test", 30);
             // The flags are set directly, without queueing a command. Manual equalise is running
             // at 30 with both a start and a stop pending and reads 6, so the stop is tested
             // before the start and before the running state.
             r.ManualEqualise->StartSent = r.ManualEqualise->StopSent = true;
             r.BatteryTest->StartSent = r.BatteryTest->StopSent = true;
             r.PeriodicEqualise->StopSent = true;
             r.FastCharge->StopSent = true;
         },
         {6, 6, 6, 6, 2, 8, 8, 8, 8, 8}},
        {"starting",
         [](W& w, TBelko& r) {
             // A pending start is tested before the enable: manual equalise and the battery test
             // read 5 although they are disabled, while their neighbours read 1.
             w.EnableAll(false);
             r.ManualEqualise->StartSent = true;
             r.BatteryTest->StartSent = true;
         },
         {5, 1, 5, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The device is made anew for each row, before the setup writes to its objects. Otherwise
        // a StopSent or an active alarm from one row would decide the codes of the next.
        TTestBelko& rps = Make();
        c.Setup(*this, rps);
        EXPECT_EQ(Codes(), c.Codes);
        // A monitor the device does not have reads disabled.
        EXPECT_EQ(rps.GetLvdState(0), 1);
        // Controllers are numbered 1 to 4, so 0 and 5 are the nearest numbers outside the range on
        // either side.
        EXPECT_EQ(rps.GetLvdState(5), 1);
    }
}

TEST_F(BelkoProcessStates, TheControlStateIsDisabledActiveOrIdleAndNeverUnknown)
{
    TTestBelko& rps = Make();
    // The elements are called through their common base. GetControlState has a coarser scale than
    // the codes above: 1 disabled, 3 active and 4 idle. AllActive sets no state for AC metering,
    // so its enable alone is enough to make it 3.
    TBelkoControlElement* processes[] = {rps.ManualEqualise.get(), rps.FastCharge.get(), rps.ACMetering.get(),
                                         rps.Monitors->GetMonitor(1).Lvd.get()};
    for (TBelkoControlElement* process : processes)
        EXPECT_EQ(process->GetControlState(), 1);
    AllActive();
    for (TBelkoControlElement* process : processes)
        EXPECT_EQ(process->GetControlState(), 3);
    Set("rme-Manual-Equalise", 0);
    // The suspended state 32 has its own code in GetFastChargeState, but on this scale it counts
    // as idle and gives 4.
    Set("rfc-Fast-Charge", 32);
    SetAlarm("ramt-Active", 14, false);
    EXPECT_EQ(rps.ManualEqualise->GetControlState(), 4);
    EXPECT_EQ(rps.FastCharge->GetControlState(), 4);
    EXPECT_EQ(rps.Monitors->GetMonitor(1).Lvd->GetControlState(), 4);
}

TEST_F(BelkoProcessStates, OnlyTheLoggingProcessesWriteTheirChanges)
{
    Make();
    // The processes are enabled before registration, so the state that is remembered is idle and
    // the first later change is from idle to active.
    EnableAll(true);
    Register();
    // Without the setting, registration only remembers the states.
    EXPECT_TRUE(Events.Events.isEmpty()) << Events.Events.join(QLatin1Char(';')).toStdString();
    AllActive();
    LaterPoll();
    // The second number of an event is the new state: 1 active, 2 idle, 5 disabled. The last
    // assertion of this case shows manual equalise going through all three.
    EXPECT_EQ(EventsOf("Manual Equalise"), QStringList{"7 1 1 -1 Manual Equalise 0"});
    EXPECT_EQ(EventsOf("Master LVD"), (QStringList{"7 1 1 -1 Master LVD 0", "7 1 1 -1 Master LVD 2 0"}));
    EXPECT_EQ(EventsOf("Slave 1 LVD"), QStringList{"7 1 1 -1 Slave 1 LVD 0"});
    // These three were made active by AllActive as well, so their missing events show that they do
    // not log and not that nothing happened to them.
    for (const char* silent : {"Temperature", "Current Limit", "Voltage Control"})
        EXPECT_TRUE(EventsOf(silent).isEmpty()) << silent;
    Set("rme-Manual-Equalise", 0);
    LaterPoll();
    Enable("cme-Manual-Equalise", false);
    LaterPoll();
    // This second poll finds no change. It must add no event, since the new state was remembered
    // when the first poll logged it.
    LaterPoll();
    EXPECT_EQ(EventsOf("Manual Equalise"), (QStringList{"7 1 1 -1 Manual Equalise 0", "7 2 1 -1 Manual Equalise 0",
                                                        "7 5 1 -1 Manual Equalise 0"}));
}

// With this setting on, registration writes the states that it otherwise only remembers.
class BelkoProcessesLoggedOnRegistration : public BelkoProcessWorld {
protected:
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(BelkoProcessesLoggedOnRegistration, EveryLoggingProcessWritesItsStateOnce)
{
    Make();
    EnableAll(false);
    // One process is left enabled but idle, so that its event carries a 2 among the 5s and a fixed
    // value for the whole list would be noticed.
    Enable("cfc-Fast-Charge", true);
    Register();
    // The order is that of registration: the five LVDs of the controllers first, then the five
    // other logging processes, ten events in all.
    EXPECT_EQ(Events.Events,
              (QStringList{"7 5 1 -1 Master LVD 0", "7 5 1 -1 Master LVD 2 0", "7 5 1 -1 Slave 1 LVD 0",
                           "7 5 1 -1 Slave 2 LVD 0", "7 5 1 -1 Slave 3 LVD 0", "7 5 1 -1 Manual Equalise 0",
                           "7 5 1 -1 Periodic Equalise 0", "7 5 1 -1 Battery Test 0", "7 2 1 -1 Fast Charge 0",
                           "7 5 1 -1 AC Metering 0"}));
    // The states written at registration were remembered too, so an unchanged poll leaves the
    // count at 10.
    LaterPoll();
    EXPECT_EQ(Events.Events.size(), 10);
}

TEST_F(BelkoProcessStates, RealTimeObjectsArePolledOnlyWhileTheyAreNeeded)
{
    TTestBelko& rps = Make();
    // The references are taken once and used to the end: enabling and disabling moves an object in
    // and out of a poll group but does not replace it.
    const TMibObject& me = *rps.ManualEqualise->StateObject;
    const TMibObject& meStart = *rps.ManualEqualise->StartTime;
    const TMibObject& peStart = *rps.PeriodicEqualise->StartTime;
    const TMibObject& fcStart = *rps.FastCharge->StartTime;
    const TMibObject& bcl = *rps.BatteryCurrentLimit->StateObject;
    const TMibObject& lvd = *rps.Monitors->GetMonitor(4).Lvd->StateObject;
    const TMibObject& bt = *rps.BatteryTest->StateObject;
    const TMibObject& acVoltage = *rps.ACMetering->ACVoltage;
    EnableAll(false);
    for (const char* name : {"cme-Manual-Equalise", "cpe-Periodic-Equalise", "cfc-Fast-Charge",
                             "cbcl-Battery-Current-Limit", "cacm-AC-Metering", "cbt-Battery-Test"})
        Enable(name, true);
    // Manual equalise runs at 30, so its start time is polled; fast charge is idle at 0, so its
    // start time is not. Periodic equalise is given no state, and its start time is polled because
    // it is enabled.
    Set("rme-Manual-Equalise", 30);
    Set("rfc-Fast-Charge", 0);
    Register();
    EXPECT_TRUE(Polled(kPollRealTime1, me));
    EXPECT_TRUE(Polled(kPollRealTime2, meStart));
    EXPECT_TRUE(Polled(kPollRealTime1, peStart));
    EXPECT_FALSE(Polled(kPollRealTime2, fcStart));
    EXPECT_TRUE(Polled(kPollRealTime1, bcl));
    EXPECT_FALSE(Polled(kPollRealTime1, lvd));
    EXPECT_TRUE(Polled(kPollRealTime1, bt));
    EXPECT_TRUE(Polled(kPollRealTime1, *rps.BatteryTest->LockoutRemaining));
    EXPECT_TRUE(Polled(kPollRealTime2, acVoltage));
    EXPECT_TRUE(Polled(kPollRealTime2, *rps.ACMetering->ACCurrent));

    // Disabled on the device, or no longer running: dropped at the next reading of their lists.
    for (const char* name : {"cme-Manual-Equalise", "cpe-Periodic-Equalise", "cbcl-Battery-Current-Limit",
                             "cacm-AC-Metering", "cbt-Battery-Test"})
        Enable(name, false);
    // In state 32 the start time is needed to tell waiting from suspended, so it joins real-time
    // group 2 although fast charge is not running.
    Set("rfc-Fast-Charge", 32);
    // Slave 3 is controller 4, so this enable brings in the LVD state object that was missing from
    // group 1 above.
    Enable("clvds3-Low-Volts-Disconnect", true);
    LaterPoll(true);
    EXPECT_FALSE(Polled(kPollRealTime1, me));
    EXPECT_FALSE(Polled(kPollRealTime2, meStart));
    EXPECT_FALSE(Polled(kPollRealTime1, peStart));
    EXPECT_TRUE(Polled(kPollRealTime2, fcStart));
    EXPECT_FALSE(Polled(kPollRealTime1, bcl));
    EXPECT_TRUE(Polled(kPollRealTime1, lvd));
    EXPECT_FALSE(Polled(kPollRealTime1, bt));
    EXPECT_FALSE(Polled(kPollRealTime2, acVoltage));
}

TEST_F(BelkoProcessStates, TheLockoutTimeExistsOnlyWithChannels)
{
    // Interface version 4 has no channels. The pointer is then null and the name is missing from
    // the object specification as well, so users of LockoutRemaining have to test it first.
    TTestBelko& rps = Make(4);
    EXPECT_EQ(rps.BatteryTest->LockoutRemaining, nullptr);
    EXPECT_FALSE(Rps->MibSpec->FindMibComponent(QStringLiteral("rbt-Lockout-Remaining")));
    Enable("cbt-Battery-Test", true);
    // Registration with the test enabled has to pass over the null lockout object and still poll
    // the state.
    Register();
    EXPECT_TRUE(Polled(kPollRealTime1, *rps.BatteryTest->StateObject));
}

TEST_F(BelkoProcessStates, TheDataLogRowTakesTheMeteredACVoltage)
{
    TTestBelko& rps = Make();
    // An unread voltage is NaN, which is unequal even to itself, so it is tested with isnan and
    // not by comparison. Element 0 of the row is the AC voltage.
    EXPECT_TRUE(std::isnan(rps.GetDataLogValues()[0]));
    SetReal("rana-AC-Voltage", 231.5f);
    EXPECT_EQ(rps.GetDataLogValues()[0], 231.5f);
    EXPECT_TRUE(std::isnan(rps.GetDataLogValues()[5]));
}

// The command the device queued last, as a set-and-wait command.
TCMiniSetProcessState& LastCommand(TCommandKeeper& keeper)
{
    // At least one command must have been kept, because back() on an empty vector is undefined.
    // The keeper goes on owning the command; the caller only borrows it.
    auto* command = dynamic_cast<TCMiniSetProcessState*>(keeper.Kept.back().get());
    EXPECT_NE(command, nullptr);
    return *command;
}

QStringList Names(const TMibObjectList* list)
{
    QStringList names;
    // A null list gives no names, so a command without follow-up objects compares equal to the
    // empty list in the table.
    for (int i = 0; list && i < list->Count(); ++i)
        names << list->GetMibObject(i)->GetSpec()->ComponentName;
    return names;
}

TEST_F(BelkoProcessStates, CommandsWriteTheirControlsAndWaitForTheState)
{
    TTestBelko& rps = Make();
    EnableAll(true);
    // A command is queued only when its state is known, so each state gets a value first. Zero
    // means idle here.
    for (const char* state : {"rme-Manual-Equalise", "rpe-Periodic-Equalise", "rfc-Fast-Charge", "rbt-Battery-Test"})
        Set(state, 0);
    Register();
    // Control and Value are what the command writes, State is the object whose change it waits
    // for, and FollowUps are the objects it names for reading afterwards. Sent is a function
    // because the flag is read twice, once after queueing and once after the failure.
    struct TCase {
        const char* Name;
        std::function<void()> Queue;
        const char* Control;
        bool Value;
        const char* State;
        QStringList FollowUps;
        std::function<bool()> Sent;
    };
    // Manual equalise and the battery test use one control for both directions, written true to
    // start and false to stop. Periodic equalise and fast charge have a stop control of their own,
    // which is written true.
    const TCase cases[] = {
        {"manual equalise start", [&] { rps.ManualEqualise->Start(); }, "rme-Start", true, "rme-Manual-Equalise",
         {"rme-Start-Time", "rsv-Seconds-On"}, [&] { return rps.ManualEqualise->StartSent; }},
        {"manual equalise stop", [&] { rps.ManualEqualise->Stop(); }, "rme-Start", false, "rme-Manual-Equalise", {},
         [&] { return rps.ManualEqualise->StopSent; }},
        // The stop controls are never polled: they hold the interface's default.
        {"periodic equalise stop", [&] { rps.PeriodicEqualise->Stop(); }, "rpe-Stop", true, "rpe-Periodic-Equalise", {},
         [&] { return rps.PeriodicEqualise->StopSent; }},
        {"fast charge stop", [&] { rps.FastCharge->Stop(); }, "rfc-Stop", true, "rfc-Fast-Charge",
         {"rfc-Start-Time", "rsv-Seconds-On"}, [&] { return rps.FastCharge->StopSent; }},
        {"battery test start", [&] { rps.BatteryTest->Start(); }, "rbt-Trigger", true, "rbt-Battery-Test",
         {"rbt-Start-Time", "rsv-Seconds-On"}, [&] { return rps.BatteryTest->StartSent; }},
        {"battery test stop", [&] { rps.BatteryTest->Stop(); }, "rbt-Trigger", false, "rbt-Battery-Test", {},
         [&] { return rps.BatteryTest->StopSent; }},
        {"battery test reset", [&] { rps.BatteryTest->ResetFailed(); }, "rbt-Reset-Failed", true, "rbt-Battery-Test",
         {}, [&] { return rps.BatteryTest->ResetSent; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count runs on through the rows, so each row measures from here: one notice when the
        // command is queued and one more when it fails.
        const int notices = ControlStates.Count;
        c.Queue();
        TCMiniSetProcessState& command = LastCommand(*Keeper);
        EXPECT_EQ(command.SessionKind, skConnectNow);
        EXPECT_EQ(command.ControlObject->GetSpec()->ComponentName, c.Control);
        EXPECT_EQ(command.ControlObject->GetBooleanValue(), c.Value);
        // The addresses are compared: the command must watch the device's own polled object, as a
        // copy would not show the change.
        EXPECT_EQ(command.StateObject, &Object(QString::fromLatin1(c.State)));
        EXPECT_EQ(Names(command.FollowUpObjects.get()), c.FollowUps);
        EXPECT_TRUE(c.Sent());
        EXPECT_EQ(ControlStates.Count, notices + 1);
        // A failure has to clear the flag, or the process would go on reading as starting or
        // stopping with no command on its way.
        command.CommandFailed(QStringLiteral("lost"));
        EXPECT_FALSE(c.Sent());
        EXPECT_EQ(ControlStates.Count, notices + 2);
    }
    // The states stayed at 0 throughout. Queueing or losing a command logs nothing; only a change
    // of state does.
    EXPECT_TRUE(Events.Events.isEmpty());
}

// A command confirms itself by its state's change: before the state is known nothing is queued.
TEST_F(BelkoProcessStates, NoCommandIsQueuedBeforeItsStateIsKnown)
{
    TTestBelko& rps = Make();
    EnableAll(true);
    // The processes are enabled, but no state has been given a value. The calls must leave no
    // trace: no kept command, no notice to observers and no flag.
    rps.ManualEqualise->Start();
    rps.PeriodicEqualise->Stop();
    rps.FastCharge->Stop();
    rps.BatteryTest->Start();
    rps.BatteryTest->ResetFailed();
    EXPECT_TRUE(Keeper->Kept.empty());
    EXPECT_EQ(ControlStates.Count, 0);
    EXPECT_FALSE(rps.ManualEqualise->StartSent || rps.BatteryTest->StartSent || rps.FastCharge->StopSent);
}

TEST_F(BelkoProcessStates, ManualEqualiseStartsAndStopsThroughTheHandshake)
{
    TTestBelko& rps = Make();
    EnableAll(true);
    Set("rme-Manual-Equalise", 0);
    Register();
    const TMibObject& startTime = *rps.ManualEqualise->StartTime;

    rps.ManualEqualise->Start();
    EXPECT_EQ(rps.GetManualEqualiseState(), 5);
    // This is the device's answer. The state is set before CommandComplete, because completion
    // reads it to find the new code, 8 here.
    Set("rme-Manual-Equalise", 30);
    LastCommand(*Keeper).CommandComplete();
    EXPECT_EQ(rps.GetManualEqualiseState(), 8);
    // Completion itself puts the start time into its group; no poll has run since the start.
    EXPECT_TRUE(Polled(kPollRealTime2, startTime));

    rps.ManualEqualise->Stop();
    EXPECT_EQ(rps.GetManualEqualiseState(), 6);
    Set("rme-Manual-Equalise", 0);
    LastCommand(*Keeper).CommandComplete();
    EXPECT_EQ(rps.GetManualEqualiseState(), 2);
    EXPECT_FALSE(Polled(kPollRealTime2, startTime));
    // Both events were written on completion, one for each change of state.
    EXPECT_EQ(Events.Events, (QStringList{"7 1 1 -1 Manual Equalise 0", "7 2 1 -1 Manual Equalise 0"}));
    // Two commands with two notices each, on queueing and on completion, make 4.
    EXPECT_EQ(ControlStates.Count, 4);

    // A stop of fast charge unpolls its start time; polling stopping forgets both processes' commands.
    Set("rfc-Fast-Charge", 30);
    // Fast charge was set to running without a command, so it takes a poll to notice this and to
    // add the start time that the stop is to remove.
    LaterPoll();
    ASSERT_TRUE(Polled(kPollRealTime2, *rps.FastCharge->StartTime));
    rps.FastCharge->Stop();
    Set("rfc-Fast-Charge", 0);
    LastCommand(*Keeper).CommandComplete();
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.FastCharge->StartTime));
    rps.ManualEqualise->Start();
    rps.FastCharge->Stop();
    // Without this reset the two would still read 5 and 6. With the flags forgotten, the codes
    // follow from the enables and the states 0 again.
    rps.ManualEqualise->PollingDisabled();
    rps.FastCharge->PollingDisabled();
    EXPECT_EQ(rps.GetManualEqualiseState(), 2);
    EXPECT_EQ(rps.GetFastChargeState(), 2);
}

class BelkoBatteryTestSampling : public BelkoProcessWorld {
protected:
    QByteArray ConfigBody() const override { return "[Polling]\nBattery Test Poll Interval(sec)=5\n"; }
    void SetUp() override
    {
        BelkoProcessWorld::SetUp();
        TTestBelko& rps = Make();
        rps.AddObserver(&Observer);
        EnableAll(true);
        // The test is already running when the device registers, so registration starts the
        // sampling and each case finds a request waiting.
        Set("rbt-Battery-Test", 30);
        Register();
    }
    void TearDown() override
    {
        // The observer is a member of this fixture and must be taken off before it is destroyed.
        // Rps can be null here, because the last case frees the device itself.
        if (Rps)
            Rps->RemoveObserver(&Observer);
        BelkoProcessWorld::TearDown();
    }
    TRecurringDataRequest* Request() { return Comms.Last<TRecurringDataRequest>(); }
    // One answer: the device's values, then the request's end event.
    void Answer(int state, float busVoltage)
    {
        // The values are set before OnComplete, since the sample is taken from the device's
        // objects when the request completes.
        Set("rbt-Battery-Test", state);
        SetReal("rana-Bus-Voltage", busVoltage);
        Request()->OnComplete();
    }
    bool Cancelled(std::uint32_t id) const
    {
        // Requests are looked up by their id, which the cases save beforehand, so no pointer to a
        // cancelled request is needed.
        return std::find(Comms.Cancelled.begin(), Comms.Cancelled.end(), id) != Comms.Cancelled.end();
    }

    TSampleObserver Observer;
};

TEST_F(BelkoBatteryTestSampling, ARunningTestIsSampledUntilASampleShowsItsEnd)
{
    TTestBelko& rps = *Rps;
    TRecurringDataRequest* request = Request();
    ASSERT_NE(request, nullptr);
    const std::uint32_t id = request->RequestId();
    EXPECT_EQ(request->Priority, kPriorityUser);
    // The setting is in seconds and the request counts milliseconds: 5 becomes 5000.
    EXPECT_EQ(request->IntervalMs(), 5000);
    // The names are sorted because only the set of sampled objects matters, not their order in the
    // request.
    QStringList sampled = Names(&request->Objects());
    sampled.sort();
    EXPECT_EQ(sampled, (QStringList{"rana-Battery-Current", "rana-Battery-Temperature", "rana-Bus-Voltage",
                                    "rana-Load-Current", "rbt-Battery-Test"}));
    EXPECT_EQ(rps.GetTempCompState(), 2);

    Answer(30, 52.0f);
    Answer(30, 51.5f);
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 2);
    const int notices = ControlStates.Count;
    // The answer that shows state 0 is still kept as the third sample, 51.0 V. Only then is the
    // request cancelled, with one notice to the observers.
    Answer(0, 51.0f);
    ASSERT_EQ(Observer.Samples.size(), 3u);
    EXPECT_EQ(Observer.Samples[2].BusVoltage, 51.0f);
    EXPECT_TRUE(Cancelled(id));
    EXPECT_FALSE(rps.BatteryTest->IsSampling());
    EXPECT_EQ(ControlStates.Count, notices + 1);
    // The results stay until the next test's first sample.
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 3);
    // Results are counted from 0, so 1 is the second sample.
    EXPECT_EQ(rps.BatteryTest->GetResult(1).BusVoltage, 51.5f);

    Set("rbt-Battery-Test", 30);
    LaterPoll();
    ASSERT_TRUE(rps.BatteryTest->IsSampling());
    EXPECT_NE(Request()->RequestId(), id);
    // The new request has its own id but has not answered yet, so the three old results are still
    // there. Its first answer clears them and leaves a count of 1.
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 3);
    Answer(30, 50.0f);
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 1);
}

// An end the real-time poll sees first has the sample list read once more at once: that read is
// the last sample, and a poll meanwhile asks for no other.
TEST_F(BelkoBatteryTestSampling, AnEndSeenByTheRealTimePollReadsTheLastSampleAtOnceAndAnErrorShows)
{
    TTestBelko& rps = *Rps;
    // An error puts its text into StatusText but does not end the sampling: the answer that
    // follows is taken as the first sample.
    Request()->OnError(QStringLiteral("Line busy"));
    EXPECT_EQ(rps.StatusText, QStringLiteral("Line busy"));
    Answer(30, 52.0f);
    const std::uint32_t id = Request()->RequestId();
    // Only the state changes here, with no answer to the sample request, so the poll is the one to
    // find the end. It replaces the recurring request by a new one for the last read.
    Set("rbt-Battery-Test", 0);
    LaterPoll();
    EXPECT_TRUE(Cancelled(id));
    ASSERT_TRUE(rps.BatteryTest->IsSampling());
    const std::uint32_t last = Request()->RequestId();
    EXPECT_NE(last, id);
    LaterPoll();
    EXPECT_EQ(Request()->RequestId(), last);
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 1);

    // The last read adds 47.5 V as the second sample, and its request is cancelled in turn so that
    // it does not recur.
    Answer(0, 47.5f);
    EXPECT_FALSE(rps.BatteryTest->IsSampling());
    EXPECT_TRUE(Cancelled(last));
    ASSERT_EQ(rps.BatteryTest->GetResultCount(), 2);
    EXPECT_EQ(rps.BatteryTest->GetResult(1).BusVoltage, 47.5f);
}

// The sample objects go when the device's objects are released, or with the device: the request
// must go first, or its next answer would reach them.
TEST_F(BelkoBatteryTestSampling, SamplingStopsBeforeItsObjectsAreReleased)
{
    const std::uint32_t first = Request()->RequestId();
    Rps->Reinitialise();
    EXPECT_TRUE(Cancelled(first));
    EXPECT_FALSE(Rps->BatteryTest->IsSampling());

    // Reinitialise released the objects, so the device has to be set up again before Enable and
    // Set can find any.
    EnableMini(Rps->Manager(), QStringLiteral("BK-0042"), 6);
    EnableAll(true);
    Set("rbt-Battery-Test", 30);
    Register();
    ASSERT_TRUE(Rps->BatteryTest->IsSampling());
    const std::uint32_t second = Request()->RequestId();
    // The observer goes first: once Rps is null, TearDown can no longer remove it.
    Rps->RemoveObserver(&Observer);
    Rps.reset();
    EXPECT_TRUE(Cancelled(second));
}

}  // namespace
}  // namespace ovd::test
