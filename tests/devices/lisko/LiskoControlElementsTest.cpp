// The Lisko's control elements over the project's interface file: when their settings are polled,
// their control states and the states the pages show, their logging, their commands, the ranges
// each device sets by its system voltage, and the temperature compensation.

#include "devices/lisko/LiskoWorld.h"
#include "devices/mini/DeviceEventRecorder.h"

#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoSystem.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "mib/EditableMibObject.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Sets switches, states and alarms on one device and checks what the control elements make of
// them: which objects are polled, the states shown, the ranges, the commands and the logged
// events. Register writes the settings and runs the first data poll; after it a test changes
// values directly and calls a poll step or element method, or reads a state that is worked out on
// the spot. The equalise switch and state are shared input: fast charge, periodic and manual
// equalise and temperature compensation depend on them, so one change can move several results.
constexpr int kOn = TLiskoControlElement::kEnabledValue;

class LiskoControl : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        UseAlarmList();
        Enable(QStringLiteral("LK-1"));
        // This model has a voltage increment that can be set and is therefore polled, where Lisko
        // 25 and 31 hold a fixed one.
        Rps->System->Model->SetStringValue(QStringLiteral("Lisko 27"));
    }
    TLiskoEqualise& Equalise() { return *Rps->Equalise; }
    TOvdCommandQueue& Queue() { return Manager().Coordinator->Machine->Queue; }
    // The first data poll, the settings as the device holds them: every process enabled, the
    // equalise state and the disconnect's threshold as given.
    void Register(int equaliseState = TLiskoEqualise::esInactive, float threshold = 42.0f)
    {
        // Manual equalise has no entry here because it goes by the equalise switch.
        for (TEditableMibObject* enable : {Equalise().Enable.get(), Rps->PeriodicEqualise->Enable.get(),
                                           Rps->FastCharge->Enable.get(), Rps->LowVoltsDisconnect->Enable.get(),
                                           Rps->TemperatureCompensation->Enable.get()})
            enable->SetIntegerValue(kOn);
        Equalise().EqualiseStateObject->SetIntegerValue(equaliseState);
        // The threshold also tells the system voltage: the default of 42 makes this a 48 V system,
        // which settles the ranges the poll applies.
        Rps->LowVoltsDisconnect->ThresholdVoltage->SetRealValue(threshold);
        // The slope is in millivolts per degree; with the reference of 20 it gives the 720 that
        // later tests expect at 10 degrees.
        Rps->TemperatureCompensation->Slope->SetRealValue(-72.0f);
        Rps->TemperatureCompensation->ReferenceTemperature->SetRealValue(20.0f);
        DataPoll();
        // A fatal assertion leaves only this helper, so the calling test still runs on after a
        // failure here.
        ASSERT_TRUE(Rps->Registered);
    }
    static double MinOf(const TMibObject& obj) { return obj.GetRange()->Minimum; }
    static double MaxOf(const TMibObject& obj) { return obj.GetRange()->Maximum; }
    template <class T>
    std::unique_ptr<T> TakeCommand()
    {
        // Takes the oldest command whatever its kind. One of the wrong type is removed from the
        // queue and destroyed, so a failed take cannot be tried again.
        std::unique_ptr<TOvdCommand> command = Queue().PopFirst();
        // The cast also accepts derived types: a no-error set command passes when a plain set
        // command is asked for.
        if (!dynamic_cast<T*>(command.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(command.release()));
    }
    static QStringList ReadBackNames(const TCLiskoSetCommand& command)
    {
        QStringList names;
        for (int i = 0; i < command.ReadBack.Count(); ++i)
            names << command.ReadBack.GetMibObject(i)->GetSpec()->ComponentName;
        // The list keeps its objects in an order of its own.
        names.sort();
        return names;
    }
    // Alarm 17 fitted as the first alarm, active or not.
    void Disconnected(bool active)
    {
        TLiskoAlarmState& alarm = Rps->Alarms->GetAlarmState(TLiskoLowVoltsDisconnect::kDisconnectAlarm);
        // The position is given once and the alarm then stays fitted for the test; later calls
        // change only whether it is active.
        if (!alarm.IsFitted())
            alarm.SetFittedPosition(1);
        alarm.ActiveObject->SetBooleanValue(active);
    }
};

TEST_F(LiskoControl, SettingsAreReadInTheFirstPollThenOnlyWhenTheSwitchChangesOrAFullPollIsAsked)
{
    TMibObject* duration = Equalise().Duration.get();
    TMibObject* slope = Rps->TemperatureCompensation->Slope.get();
    EXPECT_TRUE(Polled(kPollConfig1, Equalise().Enable.get()));
    EXPECT_TRUE(Polled(kPollConfig1, Rps->LowVoltsDisconnect->Enable.get()));
    EXPECT_TRUE(Polled(kPollConfig2, duration));
    EXPECT_TRUE(Polled(kPollConfig2, slope));
    EXPECT_TRUE(Polled(kPollRealTime1, Equalise().MinutesRemaining.get()));
    // The increment joins the first poll's settings where it can be set.
    Manager().Config1Polled();
    EXPECT_TRUE(Polled(kPollConfig2, Equalise().VoltageIncrement.get()));
    // The end of the second configuration poll releases the settings, since they have now been
    // read.
    Manager().Config2Polled();
    EXPECT_FALSE(Polled(kPollConfig2, duration));
    EXPECT_FALSE(Polled(kPollConfig2, Equalise().VoltageIncrement.get()));
    EXPECT_TRUE(Polled(kPollRealTime1, Equalise().EqualiseStateObject.get()));
    Register();

    struct TCase {
        const char* What;
        int EqualiseSwitch;
        bool FullPoll;
        bool SettingsRead;
    };
    // The rows build on each other: each is compared with the switch value left by the row before.
    // Off after on reads the settings again, off after off does not, and going back on counts as
    // another change.
    const TCase cases[] = {
        {"nothing changed", kOn, false, false},
        {"equalise switched off", 0, false, true},
        {"still off", 0, false, false},
        {"a full poll", 0, true, true},
        {"switched on again", kOn, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Equalise().Enable->SetIntegerValue(c.EqualiseSwitch);
        Rps->FullPoll = c.FullPoll;
        Manager().Config1Polled();
        EXPECT_EQ(Polled(kPollConfig2, duration), c.SettingsRead);
        // The slope belongs to temperature compensation, whose own switch does not change here, so
        // only the full poll brings it back.
        EXPECT_EQ(Polled(kPollConfig2, slope), c.FullPoll);
        // The state is polled only while equalise is enabled.
        EXPECT_EQ(Polled(kPollRealTime1, Equalise().EqualiseStateObject.get()), c.EqualiseSwitch == kOn);
        Manager().Config2Polled();
        EXPECT_FALSE(Polled(kPollConfig2, duration));
        EXPECT_FALSE(Polled(kPollConfig2, slope));
    }

    // Rebinding releases everything and polls the settings again.
    Rps->ReloadMibObjects();
    EXPECT_TRUE(Polled(kPollConfig2, Equalise().Duration.get()));
    EXPECT_FALSE(Polled(kPollRealTime1, Equalise().EqualiseStateObject.get()));
}

TEST_F(LiskoControl, ControllersOfVariantsTwoAndThreeHoldAFixedIncrementNeverRead)
{
    for (const char* model : {"Lisko 25", "Lisko 31"}) {
        SCOPED_TRACE(model);
        // Rebinding before each model keeps the increment and the polling of the previous one out
        // of this pass.
        Rps->ReloadMibObjects();
        // The model must be known before the first configuration step ends, because that step
        // decides between the fixed increment and reading it.
        Rps->System->Model->SetStringValue(QLatin1String(model));
        Manager().Config1Polled();
        EXPECT_EQ(Equalise().VoltageIncrement->GetRealValue(), TLiskoEqualise::kFixedVoltageIncrement);
        EXPECT_FALSE(Polled(kPollConfig2, Equalise().VoltageIncrement.get()));
    }
}

TEST_F(LiskoControl, TheThresholdTellsTheSystemVoltageAndEachDeviceKeepsItsOwnRanges)
{
    struct TCase {
        float Threshold;
        TSystemVoltage Voltage;
        double ThresholdMin, ThresholdMax, HysteresisMin, HysteresisMax, SlopeMin, SlopeMax, IncrementMax;
    };
    // The first two rows sit on either side of the limit: 22.5 still means a 24 V system and 22.6
    // already means 48 V.
    const TCase cases[] = {
        {22.5f, sv24VSystem, 19.5, 22.5, 1.0, 60.0, -96.0, 12.0, 1.92},
        {22.6f, sv48VSystem, 38.0, 45.0, 2.0, 12.0, -192.0, -24.0, 3.84},
        {40.0f, sv48VSystem, 38.0, 45.0, 2.0, 12.0, -192.0, -24.0, 3.84},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Threshold);
        // Rebinding drops the ranges of the previous row, so each threshold is judged afresh.
        Rps->ReloadMibObjects();
        Register(TLiskoEqualise::esInactive, c.Threshold);
        EXPECT_EQ(Rps->GetSystemVoltage(), c.Voltage);
        const TLiskoLowVoltsDisconnect& lvd = *Rps->LowVoltsDisconnect;
        EXPECT_EQ(MinOf(*lvd.ThresholdVoltage), c.ThresholdMin);
        EXPECT_EQ(MaxOf(*lvd.ThresholdVoltage), c.ThresholdMax);
        EXPECT_EQ(MinOf(*lvd.Hysteresis), c.HysteresisMin);
        EXPECT_EQ(MaxOf(*lvd.Hysteresis), c.HysteresisMax);
        EXPECT_EQ(MinOf(*Rps->TemperatureCompensation->Slope), c.SlopeMin);
        EXPECT_EQ(MaxOf(*Rps->TemperatureCompensation->Slope), c.SlopeMax);
        EXPECT_EQ(MinOf(*Equalise().VoltageIncrement), 0.0);
        EXPECT_EQ(MaxOf(*Equalise().VoltageIncrement), c.IncrementMax);
        // The interface's own range, which every device of the version shares, stays as it was.
        const TRange& shared = *Rps->InterfaceSpec->GetItemSpec(QStringLiteral("clvd-Threshold-Voltage")).Range;
        EXPECT_EQ(shared.Minimum, 19.5);
        EXPECT_EQ(shared.Maximum, 45.0);
    }
}

TEST_F(LiskoControl, TheCompensationFollowsTheTemperatureTenDegreesEitherWayInMillivolts)
{
    Register();
    const TLiskoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
    // At 25 degrees the result is -72 times 5, or -360. Beyond ten degrees from the reference the
    // temperature is held at the limit, so 45 counts as 30 and gives -720, and -5 counts as 10 and
    // gives 720. A missing temperature (NaN) is treated like the lower limit.
    const std::pair<float, float> cases[] = {
        {20.0f, 0.0f},    {25.0f, -360.0f}, {30.0f, -720.0f}, {45.0f, -720.0f},
        {10.0f, 720.0f},  {-5.0f, 720.0f},  {std::numeric_limits<float>::quiet_NaN(), 720.0f},
    };
    for (const auto& [temperature, millivolts] : cases)
        EXPECT_FLOAT_EQ(tc.CompensationVoltage(temperature), millivolts) << temperature;
    EXPECT_EQ(tc.TMax(), 30.0f);
    EXPECT_EQ(tc.TMin(), 10.0f);
    EXPECT_EQ(tc.DisplayTMax(), 30.0f);
}

TEST_F(LiskoControl, TheFastChargeStateFollowsTheEqualiseStateOnceBothAreEnabled)
{
    Register();
    // Each pair is an equalise state and the fast charge state shown for it with both switches on;
    // states 5 and 6 share one result.
    const std::pair<int, std::uint8_t> cases[] = {{0, 7}, {1, 15}, {2, 14}, {3, 16}, {4, 8}, {5, 9}, {6, 9}, {7, 1}};
    for (const auto& [state, shown] : cases) {
        Equalise().EqualiseStateObject->SetIntegerValue(state);
        EXPECT_EQ(Rps->GetFastChargeState(), shown) << state;
    }
    Rps->FastCharge->Enable->SetIntegerValue(0);
    EXPECT_EQ(Rps->GetFastChargeState(), 1);
    Rps->FastCharge->Enable->SetIntegerValue(kOn);
    Equalise().Enable->SetIntegerValue(0);
    EXPECT_EQ(Rps->GetFastChargeState(), 1);
}

TEST_F(LiskoControl, TheTriggerValuesArePolledOnlyWhileFastChargeMatters)
{
    Register();
    TLiskoFastCharge& fastCharge = *Rps->FastCharge;
    // One entry stands for the group of trigger values in the checks below.
    const TMibObject* value = fastCharge.TriggerValues[1].get();
    EXPECT_TRUE(Polled(kPollRealTime2, value)) << "read in the first poll";
    struct TCase {
        int EqualiseSwitch, FastChargeSwitch, State;
        bool Polled;
    };
    // With both switches on, states 1 to 4 poll the values and states 0 and 5 do not. With either
    // switch off they are not polled, even in a state that otherwise would.
    const TCase cases[] = {
        {kOn, kOn, 0, false}, {kOn, kOn, 1, true},  {kOn, kOn, 2, true}, {kOn, kOn, 3, true},
        {kOn, kOn, 4, true},  {kOn, kOn, 5, false}, {0, kOn, 1, false},  {kOn, 0, 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.EqualiseSwitch << " " << c.FastChargeSwitch << " " << c.State);
        Equalise().Enable->SetIntegerValue(c.EqualiseSwitch);
        fastCharge.Enable->SetIntegerValue(c.FastChargeSwitch);
        Equalise().EqualiseStateObject->SetIntegerValue(c.State);
        // The element decides when this hook runs, so the switches and the state have to be set
        // before it.
        fastCharge.RealTime2Changed();
        EXPECT_EQ(Polled(kPollRealTime2, value), c.Polled);
        // A full poll reads them whatever the state.
        Rps->FullPoll = true;
        fastCharge.RealTime1Changed();
        EXPECT_TRUE(Polled(kPollRealTime2, value));
        // The flag is cleared and the hook run again, so the values fall back to the row's own
        // rule and the next row does not start in a full poll.
        Rps->FullPoll = false;
        fastCharge.RealTime1Changed();
        EXPECT_EQ(Polled(kPollRealTime2, value), c.Polled);
    }
}

TEST_F(LiskoControl, TheShownStatesTakeTheFirstRuleThatApplies)
{
    Register();
    struct TCase {
        const char* What;
        std::function<void()> Set;
        std::uint8_t Equalise, Periodic, TempComp;
    };
    // Each row changes one thing and keeps what the rows before it set. State 4 from the fast
    // charge row therefore still holds in the last three rows, which is why equalise goes on
    // showing 8 until its own switch is turned off.
    const TCase cases[] = {
        {"idle", [] {}, 7, 7, 8},
        {"periodic equalise runs", [&] { Equalise().EqualiseStateObject->SetIntegerValue(5); }, 8, 8, 4},
        {"manual equalise runs", [&] { Equalise().EqualiseStateObject->SetIntegerValue(6); }, 8, 9, 4},
        {"fast charge runs", [&] { Equalise().EqualiseStateObject->SetIntegerValue(4); }, 8, 9, 4},
        {"periodic equalise disabled", [&] { Rps->PeriodicEqualise->Enable->SetIntegerValue(0); }, 8, 1, 4},
        {"temperature compensation disabled", [&] { Rps->TemperatureCompensation->Enable->SetIntegerValue(0); }, 8, 1, 1},
        {"equalise disabled", [&] { Equalise().Enable->SetIntegerValue(0); }, 1, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        c.Set();
        EXPECT_EQ(Rps->GetEqualiseState(), c.Equalise);
        EXPECT_EQ(Rps->GetPeriodicEqualiseState(), c.Periodic);
        EXPECT_EQ(Rps->GetTempCompState(), c.TempComp);
    }
}

TEST_F(LiskoControl, TheLvdIsActiveByItsAlarmAndTheAdjustmentsOnlyWhileActive)
{
    Register();
    EXPECT_EQ(Rps->GetLvdState(), 7) << "alarm 17 not fitted";
    Disconnected(true);
    EXPECT_EQ(Rps->GetLvdState(), 8);
    // The alarm is still active here, so the 1 shows that the switch is checked before the alarm.
    Rps->LowVoltsDisconnect->Enable->SetIntegerValue(0);
    EXPECT_EQ(Rps->GetLvdState(), 1);

    // The increment is given before equalise runs, so the 0 that follows comes from the state and
    // not from an unset value.
    Equalise().VoltageIncrement->SetRealValue(1.5f);
    EXPECT_EQ(Rps->GetEqualiseAdjustment(), 0.0f) << "enabled, not active";
    Equalise().EqualiseStateObject->SetIntegerValue(TLiskoEqualise::esManualEqualiseActive);
    EXPECT_EQ(Rps->GetEqualiseAdjustment(), 1.5f);
    EXPECT_EQ(Rps->GetTempCompAdjustment(), 0.0f) << "suspended while equalising";
    Equalise().EqualiseStateObject->SetIntegerValue(TLiskoEqualise::esInactive);
    // No battery temperature channel: counted as 10 degrees below the reference.
    EXPECT_FLOAT_EQ(Rps->GetTempCompAdjustment(), 720.0f);
}

TEST_F(LiskoControl, AManualEqualiseStartsAndStopsThroughTheControlSessionAndLogsNoStarting)
{
    // Created before Register, so that an event logged during registration would be caught.
    TEventRecorder events;
    Register();
    EXPECT_TRUE(events.Events.isEmpty()) << "not logged on registration unless so configured";
    TLiskoManualEqualise& manual = *Rps->ManualEqualise;
    EXPECT_EQ(manual.GetControlState(), TLiskoControlElement::csEnabled);

    manual.Start();
    // The starting state shows as soon as Start is called, while its command is still in the
    // queue.
    EXPECT_EQ(manual.GetControlState(), TLiskoControlElement::csStarting);
    EXPECT_EQ(Rps->GetEqualiseState(), 5);
    auto start = TakeCommand<TCLiskoSetCommand>();
    ASSERT_NE(start, nullptr);
    // TakeCommand would also accept the no-error type, so it is ruled out here: a refused start
    // must fail, where a stop ignores the refusal and goes on to its read-back.
    EXPECT_EQ(dynamic_cast<TCLiskoNoErrorSetCommand*>(start.get()), nullptr);
    EXPECT_EQ(start->SessionKind, skConnectNow);
    EXPECT_EQ(start->ValueObject->GetIntegerValue(), kOn);
    // In alphabetical order, because ReadBackNames sorts what it returns.
    const QStringList readBack{"ce-Duration", "re-Equalise-State", "re-Minutes-Remaining", "rpe-Days-Until-Next-Cycle"};
    EXPECT_EQ(ReadBackNames(*start), readBack);
    // The state read back is the device's.
    Equalise().EqualiseStateObject->SetIntegerValue(TLiskoEqualise::esManualEqualiseActive);
    start->CommandComplete();
    EXPECT_EQ(manual.GetControlState(), TLiskoControlElement::csActive);
    // One event in all: the change to starting was not logged, only the change to active.
    EXPECT_EQ(events.Events, QStringList{"7 1 1 -1 Manual Equalise 0"});

    manual.Stop();
    EXPECT_EQ(Rps->GetEqualiseState(), 6);
    auto stop = TakeCommand<TCLiskoNoErrorSetCommand>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->ValueObject->GetIntegerValue(), 0);
    EXPECT_EQ(ReadBackNames(*stop), readBack);
    Equalise().EqualiseStateObject->SetIntegerValue(TLiskoEqualise::esInactive);
    // Even a failed stop clears the pending command. The state object already reads inactive, so
    // the end of the equalise is logged all the same.
    stop->CommandFailed(QString());
    EXPECT_FALSE(manual.IsCommandPending());
    EXPECT_EQ(events.Events.last(), "7 2 1 -1 Manual Equalise 0");
    // Polling disabled: nothing is pending any more.
    manual.Start();
    manual.PollingDisabled();
    EXPECT_EQ(manual.GetControlState(), TLiskoControlElement::csEnabled);

    // A pending edit of the switch counts for manual equalise, not for the others.
    Equalise().Enable->BeginEdit();
    // The edit is not sent, so the polled value is still on; the two checks below differ only in
    // which of the two values they go by.
    Equalise().Enable->SetNewIntegerValue(0);
    EXPECT_FALSE(manual.IsEnabled());
    EXPECT_TRUE(Equalise().IsEnabled());
}

TEST_F(LiskoControl, TheLvdReconnectsReadingItsAlarmBackOnlyWhenFitted)
{
    Register();
    // Unfitted comes first because the alarm, once fitted by Disconnected, stays fitted for the
    // rest of the test.
    for (const bool fitted : {false, true}) {
        SCOPED_TRACE(fitted);
        if (fitted)
            Disconnected(true);
        Rps->LowVoltsDisconnect->Reconnect();
        auto reset = TakeCommand<TCLiskoSetCommand>();
        ASSERT_NE(reset, nullptr);
        EXPECT_EQ(reset->ValueObject->GetSpec()->ComponentName, "rlvd-Reset");
        EXPECT_EQ(reset->ValueObject->GetIntegerValue(), 1);
        EXPECT_EQ(ReadBackNames(*reset), fitted ? QStringList{"rae-Active"} : QStringList{});
        // The element counts as stopping from the request until the command ends, whether or not
        // the alarm is fitted.
        EXPECT_EQ(Rps->LowVoltsDisconnect->GetControlState(), TLiskoControlElement::csStopping);
        // Ends the pending command, so the second pass starts from an element with nothing
        // outstanding.
        reset->CommandComplete();
    }
}

// Runs the same fixture with a configuration that turns on logging at registration, the setting
// whose absence leaves the event list empty in the manual equalise test.
class LiskoControlLoggedOnRegistration : public LiskoControl {
protected:
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(LiskoControlLoggedOnRegistration, EveryProcessButEqualiseItselfIsLogged)
{
    TEventRecorder events;
    // Periodic equalise is already running at the first poll, so its event has the 1 that a start
    // has in the manual equalise test, while manual equalise, fast charge and the LVD have the 2
    // of a stop.
    Register(TLiskoEqualise::esPeriodicEqualiseActive);
    EXPECT_EQ(events.Events, (QStringList{"7 1 1 -1 Temperature Compensation 0", "7 1 1 -1 Periodic Equalise 0",
                                          "7 2 1 -1 Manual Equalise 0", "7 2 1 -1 Fast Charge 0", "7 2 1 -1 LVD 0"}));
    // Later polls log only changes.
    DataPoll();
    // The second poll finds every state as it was, so the count stays at the five events of
    // registration.
    EXPECT_EQ(events.Events.size(), 5);
}

}  // namespace
}  // namespace ovd::test
