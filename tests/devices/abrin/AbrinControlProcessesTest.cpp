// The Abrin's control processes: their state codes, their logged changes, the polling of their
// real-time objects and the fast-charge and manual-equalise commands.

#include "AbrinWorld.h"

#include "devices/mini/MiniCommands.h"

#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The settings EnableAll switches together. There are seven of them for the six entries of
// Codes(): cacm-AC-Metering has no entry there, and its effect shows only in the polling and
// logging cases.
const char* const kEnables[] = {"cacm-AC-Metering",           "cavc-Active-Voltage-Control",
                                "ctc-Temperature-Compensation", "clvd-Low-Volts-Disconnect",
                                "cbcl-Battery-Current-Limit", "cfc-Fast-Charge",
                                "cme-Manual-Equalise"};

// The helpers are public for the cases' setups.
class AbrinProcessWorld : public AbrinWorld {
public:
    using AbrinWorld::Object;
    // Writes the raw setting values, 20 for on and 21 for off. Only the item changes here: the
    // state getters see it at once, while log lines and polling lists follow at a poll.
    void Enable(const char* name, bool on) { Object(QString::fromLatin1(name)).SetIntegerValue(on ? 20 : 21); }
    void EnableAll(bool on)
    {
        for (const char* name : kEnables)
            Enable(name, on);
    }
    // Takes the raw running state as the device would report it. With the process enabled, 30
    // reads as active (code 8) and 0 as idle (code 2); for fast charge, 32 gives code 3 or 4
    // depending on the start time.
    void SetState(const char* name, int value) { Object(QString::fromLatin1(name)).SetIntegerValue(value); }
    // The six codes: manual equalise, fast charge, temperature compensation, battery current
    // limit, active voltage control, LVD.
    std::vector<int> Codes() const
    {
        const TAbrin& r = *Rps;
        return {r.GetManualEqualiseState(),    r.GetFastChargeState(),           r.GetTempCompState(),
                r.GetBatteryCurrentLimitState(), r.GetActiveVoltageControlState(), r.GetLowVoltsDisconnectState()};
    }
};

using AbrinProcessStates = AbrinProcessWorld;

// Each row changes the items of a new device and reads the codes without registering or polling,
// so the getters work from the current values alone. The rows fix the order of precedence: a
// pending stop, then a pending start, come before the setting, an LVD failure also comes before
// it, and the setting comes before the running state.
TEST_F(AbrinProcessStates, EachFunctionTakesTheFirstCodeThatApplies)
{
    struct TCase {
        const char* Name;
        std::function<void(AbrinProcessWorld&, TAbrin&)> Setup;
        std::vector<int> Codes;
    };
    // Shared by three rows, which build on it. Temperature compensation and active voltage control
    // are given no running state here: measured values alone make them active.
    auto active = [](AbrinProcessWorld& w, TAbrin& r) {
        w.EnableAll(true);
        w.SetState("rme-Manual-Equalise", 30);
        w.SetState("rfc-Fast-Charge", 30);
        w.SetState("rbcl-Battery-Current-Limit", 30);
        w.Object(QStringLiteral("rana-Battery-Temperature")).SetRealValue(25.0f);
        // Control and target differ, 52.1 against 53.0, which gives code 8 for active voltage
        // control; the idle row sets both to 53.0 and gets 2.
        w.Object(QStringLiteral("rvc-Control-Voltage")).SetRealValue(52.1f);
        w.Object(QStringLiteral("rvc-Target-Voltage")).SetRealValue(53.0f);
        // Slot 18 stands for an active LVD (code 8), slot 19 for a failed one (code 10).
        r.AlarmElement->GetAlarmState(18).Active->SetBooleanValue(true);
    };
    // The expected lists follow the order of Codes(): in {1, 3, 1, 1, 1, 1} the 3 belongs to fast
    // charge.
    const TCase cases[] = {
        {"disabled", [](AbrinProcessWorld& w, TAbrin&) { w.EnableAll(false); }, {1, 1, 1, 1, 1, 1}},
        {"enabled and idle",
         [](AbrinProcessWorld& w, TAbrin&) {
             w.EnableAll(true);
             w.Object(QStringLiteral("rvc-Control-Voltage")).SetRealValue(53.0f);
             w.Object(QStringLiteral("rvc-Target-Voltage")).SetRealValue(53.0f);
             // NaN means there is no temperature to compensate for, so the enabled function stays
             // at 2 instead of the 8 that 25.0 gives.
             w.Object(QStringLiteral("rana-Battery-Temperature")).SetRealValue(std::numeric_limits<float>::quiet_NaN());
         },
         {2, 2, 2, 2, 2, 2}},
        {"active", active, {8, 8, 8, 8, 8, 8}},
        {"active but disabled",
         [&](AbrinProcessWorld& w, TAbrin& r) {
             // The running states stay at 30 when the settings go off, so the 1s prove that the
             // setting is judged first.
             active(w, r);
             w.EnableAll(false);
         },
         {1, 1, 1, 1, 1, 1}},
        {"fast charge waiting",
         [](AbrinProcessWorld& w, TAbrin&) {
             // Only fast charge is enabled. The other five are expected at 1 although nothing was
             // set for them: untouched items read as disabled.
             w.Enable("cfc-Fast-Charge", true);
             w.SetState("rfc-Fast-Charge", 32);
             // State 32 is split by the start time: 0 gives waiting (3), while the 600 of the next
             // row gives suspended (4).
             w.Object(QStringLiteral("rfc-Start-Time")).SetCardinalValue(0);
         },
         {1, 3, 1, 1, 1, 1}},
        {"fast charge suspended",
         [](AbrinProcessWorld& w, TAbrin&) {
             w.Enable("cfc-Fast-Charge", true);
             w.SetState("rfc-Fast-Charge", 32);
             w.Object(QStringLiteral("rfc-Start-Time")).SetCardinalValue(600);
         },
         {1, 4, 1, 1, 1, 1}},
        {"LVD failed while disabled",
         [](AbrinProcessWorld& w, TAbrin& r) {
             w.EnableAll(false);
             // With every setting off the LVD still shows 10, not 1: a failure is reported even
             // for a disabled function.
             r.AlarmElement->GetAlarmState(19).Active->SetBooleanValue(true);
         },
         {1, 1, 1, 1, 1, 10}},
        {"stopping",
         [&](AbrinProcessWorld& w, TAbrin& r) {
             active(w, r);
             // Both flags are set on manual equalise and the result is 6, not 5, so stopping wins
             // over starting. Both processes would otherwise read 8.
             r.ManualEqualise->StartPending = true;
             r.ManualEqualise->StopPending = true;
             r.FastCharge->StopPending = true;
         },
         {6, 6, 8, 8, 8, 8}},
        {"starting",
         [](AbrinProcessWorld& w, TAbrin& r) {
             w.EnableAll(false);
             // A pending start shows 5 even though the setting is off.
             r.ManualEqualise->StartPending = true;
         },
         {5, 1, 1, 1, 1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new device for each row, so that the values and pending flags of the row before don't
        // carry over.
        TTestAbrin& rps = Make();
        c.Setup(*this, rps);
        EXPECT_EQ(Codes(), c.Codes);
    }
}

TEST_F(AbrinProcessStates, OnlyTheLoggingProcessesWriteTheirChanges)
{
    TTestAbrin& rps = Make();
    EnableAll(true);
    // With the states at 0, registration finds these processes enabled but idle, which is the
    // baseline the later polls are compared with.
    SetState("rme-Manual-Equalise", 0);
    SetState("rfc-Fast-Charge", 0);
    SetState("rbcl-Battery-Current-Limit", 0);
    Register();
    EXPECT_TRUE(Events.Events.isEmpty());
    // Temperature compensation and the battery current limit go active, and so does the LVD.
    Object(QStringLiteral("rana-Battery-Temperature")).SetRealValue(25.0f);
    SetState("rbcl-Battery-Current-Limit", 30);
    rps.AlarmElement->GetAlarmState(18).Active->SetBooleanValue(true);
    LaterPoll();
    EXPECT_EQ(Events.Events, QStringList{"9 1 1 -1 LVD 0"});
    Enable("clvd-Low-Volts-Disconnect", false);
    // Slot 18 is still active, so the logged change comes from the setting alone. The second poll
    // finds nothing new and must not repeat the line.
    LaterPoll();
    LaterPoll();
    EXPECT_EQ(Events.Events, (QStringList{"9 1 1 -1 LVD 0", "9 5 1 -1 LVD 0"}));
}

// Differs from its base only in the configuration, which asks for the process states to be logged
// at registration as well as on a change.
class AbrinProcessesLoggedOnRegistration : public AbrinProcessWorld {
protected:
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(AbrinProcessesLoggedOnRegistration, EveryLoggingProcessWritesItsStateOnce)
{
    Make();
    EnableAll(false);
    Register();
    // The 5 in second place marks a disabled process. Seven settings are off but only four
    // processes log: temperature compensation, the battery current limit and active voltage
    // control write nothing.
    EXPECT_EQ(Events.Events.filter(QStringLiteral(" 5 1 -1 ")),
              (QStringList{"9 5 1 -1 Manual Equalise 0", "9 5 1 -1 Fast Charge 0", "9 5 1 -1 LVD 0",
                           "9 5 1 -1 AC Metering 0"}));
    LaterPoll();
    // The count is taken on the unfiltered list, so it also shows that registration wrote nothing
    // but these four lines.
    EXPECT_EQ(Events.Events.size(), 4);
}

// Two lists are involved: the running states are read on the first real-time list, the start times
// and AC values on the second. An object must join when its process needs it and leave when it
// doesn't.
TEST_F(AbrinProcessStates, RealTimeObjectsArePolledOnlyWhileTheyAreNeeded)
{
    TTestAbrin& rps = Make();
    const TMibObject& lvd = *rps.LowVoltsDisconnect->StateObject;
    const TMibObject& bcl = *rps.BatteryCurrentLimit->StateObject;
    const TMibObject& fastCharge = *rps.FastCharge->StateObject;
    const TMibObject& fastChargeStart = *rps.FastCharge->StartTime;
    const TMibObject& acVoltage = *rps.ACMetering->ACVoltage;
    EXPECT_FALSE(Polled(kPollRealTime1, lvd));
    EnableAll(false);
    Enable("cacm-AC-Metering", true);
    Enable("cbcl-Battery-Current-Limit", true);
    Enable("cfc-Fast-Charge", true);
    // Enabled but idle: the state has to be watched, while the start time is not needed yet.
    SetState("rfc-Fast-Charge", 0);
    Register();
    EXPECT_FALSE(Polled(kPollRealTime1, lvd));
    EXPECT_TRUE(Polled(kPollRealTime1, bcl));
    EXPECT_TRUE(Polled(kPollRealTime1, fastCharge));
    EXPECT_FALSE(Polled(kPollRealTime2, fastChargeStart));
    EXPECT_TRUE(Polled(kPollRealTime2, acVoltage));
    EXPECT_TRUE(Polled(kPollRealTime2, *rps.ACMetering->ACCurrent));

    // Disabled on the device: dropped at the next reading of their own list.
    Enable("cacm-AC-Metering", false);
    Enable("cbcl-Battery-Current-Limit", false);
    // At 32 the start time tells waiting from suspended, so it has to be polled from now on.
    SetState("rfc-Fast-Charge", 32);
    LaterPoll();
    EXPECT_FALSE(Polled(kPollRealTime2, acVoltage));
    EXPECT_FALSE(Polled(kPollRealTime1, bcl));
    EXPECT_TRUE(Polled(kPollRealTime2, fastChargeStart));

    Enable("clvd-Low-Volts-Disconnect", true);
    // The argument makes this poll include a configuration read, the kind that brings in a changed
    // setting.
    LaterPoll(true);
    EXPECT_TRUE(Polled(kPollRealTime1, lvd));
    // The state is still 32, so the setting alone takes both fast-charge objects off their lists.
    Enable("cfc-Fast-Charge", false);
    LaterPoll();
    EXPECT_FALSE(Polled(kPollRealTime1, fastCharge));
    EXPECT_FALSE(Polled(kPollRealTime2, fastChargeStart));
}

// The keeper holds the queued commands, so the case plays the device: it makes the request, checks
// the pending code, sets the state the device would report and completes the command by hand.
TEST_F(AbrinProcessStates, FastChargeStopsAndManualEqualiseStartsAndStopsThroughTheHandshake)
{
    TTestAbrin& rps = Make();
    EnableAll(true);
    SetState("rfc-Fast-Charge", 30);
    SetState("rme-Manual-Equalise", 0);
    Register();
    // A reference, so it keeps following the count as notices arrive.
    const int& notices = ControlStates.Count;

    rps.FastCharge->Stop();
    ASSERT_EQ(Keeper->Kept.size(), 1u);
    auto* stop = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept[0].get());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->SessionKind, skConnectNow);
    EXPECT_EQ(stop->ControlObject->GetSpec()->ComponentName, "rfc-Stop");
    EXPECT_EQ(stop->StateObject, rps.FastCharge->StateObject);
    ASSERT_NE(stop->FollowUpObjects, nullptr);
    EXPECT_EQ(stop->FollowUpObjects->Count(), 2);
    // The state item still holds 30; the pending flag alone turns the code from 8 to 6.
    EXPECT_EQ(rps.GetFastChargeState(), 6);
    EXPECT_EQ(notices, 1);
    // Must come before CommandComplete, which evaluates the state at once: the log line and the
    // end of the start-time polling appear without another poll.
    SetState("rfc-Fast-Charge", 0);
    stop->CommandComplete();
    EXPECT_FALSE(rps.FastCharge->StopPending);
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.FastCharge->StartTime));
    EXPECT_EQ(Events.Events, QStringList{"9 2 1 -1 Fast Charge 0"});
    EXPECT_EQ(notices, 2);

    rps.ManualEqualise->Start();
    // Kept keeps the earlier commands too, so the newest one is at the back.
    auto* start = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept.back().get());
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->ControlObject->GetBooleanValue());
    EXPECT_EQ(start->ControlObject->GetSpec()->ComponentName, "rme-Start");
    EXPECT_EQ(start->StateObject, rps.ManualEqualise->StateObject);
    ASSERT_NE(start->FollowUpObjects, nullptr);
    EXPECT_EQ(start->FollowUpObjects->Count(), 2);
    EXPECT_EQ(rps.GetManualEqualiseState(), 5);
    SetState("rme-Manual-Equalise", 30);
    start->CommandComplete();
    EXPECT_TRUE(Polled(kPollRealTime2, *rps.ManualEqualise->StartTime));
    EXPECT_EQ(rps.GetManualEqualiseState(), 8);

    rps.ManualEqualise->Stop();
    auto* meStop = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept.back().get());
    ASSERT_NE(meStop, nullptr);
    EXPECT_FALSE(meStop->ControlObject->GetBooleanValue());
    // A start brings two follow-up objects with it, a stop of manual equalise none.
    EXPECT_EQ(meStop->FollowUpObjects, nullptr);
    EXPECT_EQ(rps.GetManualEqualiseState(), 6);
    SetState("rme-Manual-Equalise", 0);
    meStop->CommandComplete();
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.ManualEqualise->StartTime));
    EXPECT_EQ(Events.Events, (QStringList{"9 2 1 -1 Fast Charge 0", "9 1 1 -1 Manual Equalise 0",
                                          "9 2 1 -1 Manual Equalise 0"}));
    // Three commands with two notices each, one at the request and one at the completion.
    EXPECT_EQ(notices, 6);

    // A failure, and a polling stop, end the pending states of both processes.
    rps.ManualEqualise->Start();
    Keeper->Kept.back()->CommandFailed(QStringLiteral("lost"));
    // The setting is on and the state is 0, so without the pending start the code falls back to
    // idle.
    EXPECT_EQ(rps.GetManualEqualiseState(), 2);
    rps.ManualEqualise->Start();
    rps.FastCharge->Stop();
    rps.ManualEqualise->PollingDisabled();
    rps.FastCharge->PollingDisabled();
    EXPECT_EQ(rps.GetManualEqualiseState(), 2);
    EXPECT_EQ(rps.GetFastChargeState(), 2);
}

}  // namespace
}  // namespace ovd::test
