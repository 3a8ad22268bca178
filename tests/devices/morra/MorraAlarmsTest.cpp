// The Morra's alarms: the states of its four collections made from the interface, whether a raised
// state counts, the reconciling with the device's and the program's alarm lists, the worst states
// of strings and blocs, and the clearing of the unit's latched alarms.

#include "MorraWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "devices/framework/ShellState.h"
#include "devices/mini/MiniDataAgeElement.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraAlarms.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The tests set the flag objects that a collection's states are bound to and look at the outcome
// in two ways. Counts() and GetWorstState() judge the flags as they stand, while the alarm objects
// in the device's and the global list change only when a later poll reconciles them. Start() has
// to come first, since it makes the unit, its strings and blocs, and the configuration that lets
// raised states count. Strings and blocs are indexed from 0 in the collections but numbered from 1
// in cells and alarms.
constexpr std::uint32_t kClearSession = 42;

class MorraAlarms : public MorraWorld {
protected:
    // Registered with 2 strings of 3 blocs and every alarm type configured to raise alarms.
    TTestMorra& Start()
    {
        TTestMorra& rps = Make();
        // The counts and the alarm types are given before Register(), so the device is registered
        // with its layout and configuration already in place.
        Report(2, 3);
        // 3 is the configured value at which a raised state counts; the values 0, 1 and 2 tried
        // further down make it count for nothing.
        for (TMibObject* type : rps.AlarmElement->UrgentTypeStates)
            type->SetIntegerValue(3);
        for (TMibObject* type : rps.AlarmElement->NonUrgentTypeStates)
            type->SetIntegerValue(3);
        Register();
        return rps;
    }
    // The id alone is not enough, since one collection can hold an urgent and a non-urgent state
    // with the same id. The result is a reference, so a state that is missing throws and fails the
    // test at once.
    static TMorraAlarmState& State(TMorraAlarmCollection& collection, int alarmId, bool urgent)
    {
        for (TMorraAlarmState& state : collection.States)
            if (state.AlarmId() == alarmId && state.Urgent() == urgent)
                return state;
        throw std::runtime_error("no such state");
    }
    // The flag of that state raised or cleared at the unit, then a later poll.
    void SetFlag(TMorraAlarmState& state, bool raised)
    {
        state.StateObject->SetBooleanValue(raised);
        // Setting the flag changes no alarm by itself; the poll carries it into the alarm lists.
        LaterPoll();
    }
    // The alarms are compared by address, so this is true only if the global list holds the very
    // object found in the device's list, not an equal one.
    static bool GloballyListed(const TAlarm* alarm)
    {
        const TAlarmList& list = GetGlobalAlarmList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetAlarm(i) == alarm)
                return true;
        return false;
    }
};

// The table gives the states in the order the collection holds them, since they are compared by
// position. Battery alarms pair urgent and non-urgent under each id, while a string lists its
// urgent states before its warnings.
TEST_F(MorraAlarms, EachCollectionMakesItsStatesFromTheInterface)
{
    TTestMorra& rps = Start();
    struct TState {
        int Id;
        bool Urgent;
        const char* Description;
        const TMibObject* Flag;
        std::uint8_t PollKind;
    };
    struct TCase {
        const char* Name;
        TMorraAlarmCollection* Collection;
        std::vector<TState> States;
    };
    // Index 1 is string number 2 and index 2 is bloc number 3, which is why the expected cells
    // below are {2} and {2, 3}.
    TMorraString& second = rps.Strings->GetString(1);
    TMorraBloc& bloc = second.GetBloc(2);
    const TCase cases[] = {
        {"battery",
         rps.BatteryAlarms.get(),
         {{1, true, "Battery High Voltage", Cell("rbta-Urgent-Active", {1}), kPollRealTime1},
          {1, false, "Battery High Voltage", Cell("rbta-NonUrgent-Active", {1}), kPollRealTime1},
          {2, true, "Battery Low Voltage", Cell("rbta-Urgent-Active", {2}), kPollRealTime1},
          {2, false, "Battery Low Voltage", Cell("rbta-NonUrgent-Active", {2}), kPollRealTime1},
          {3, true, "Battery High Temperature", Cell("rbta-Urgent-Active", {3}), kPollRealTime1},
          {3, false, "Battery High Temperature", Cell("rbta-NonUrgent-Active", {3}), kPollRealTime1},
          {4, true, "Battery Discharge", Cell("rbta-Urgent-Active", {4}), kPollRealTime1},
          {4, false, "Battery Discharge", Cell("rbta-NonUrgent-Active", {4}), kPollRealTime1}}},
        // Polled with the alarm state, not by the collection.
        {"system", rps.SystemAlarms.get(), {{4, false, "System", Cell("rsuma-NonUrgent-Active", {4}), kPollAlarmState}}},
        {"string 2",
         second.StringAlarms.get(),
         {{1, true, "String High Voltage", Cell("rsua-String-High-Voltage", {2}), kPollRealTime1},
          {2, true, "String Low Voltage", Cell("rsua-String-Low-Voltage", {2}), kPollRealTime1},
          {3, true, "String Low Capacity", Cell("rsua-String-Low-Capacity", {2}), kPollRealTime1},
          {1, false, "String High Voltage Warning", Cell("rsuna-String-High-Voltage-Warning", {2}), kPollRealTime1},
          {2, false, "String Low Voltage Warning", Cell("rsuna-String-Low-Voltage-Warning", {2}), kPollRealTime1}}},
        {"bloc 3 of string 2",
         bloc.BlocAlarms.get(),
         {{1, false, "Bloc High Voltage", Cell("rba-Bloc-High-Voltage", {2, 3}), kPollRealTime1},
          {2, false, "Bloc Low Voltage", Cell("rba-Bloc-Low-Voltage", {2, 3}), kPollRealTime1},
          {3, false, "Bloc Low State Of Health", Cell("rba-Bloc-Low-State-Of-Health", {2, 3}), kPollRealTime1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The sizes have to agree before the loop indexes the collection's states by the table's
        // positions.
        ASSERT_EQ(c.Collection->States.size(), c.States.size());
        for (size_t i = 0; i < c.States.size(); ++i) {
            const TMorraAlarmState& state = c.Collection->States[i];
            const TState& expected = c.States[i];
            EXPECT_EQ(state.AlarmId(), expected.Id) << i;
            EXPECT_EQ(state.Urgent(), expected.Urgent) << i;
            EXPECT_EQ(state.Fact.Description, expected.Description) << i;
            // The flag is compared as a pointer to the cell, so a state bound to the right column
            // but the wrong row fails too.
            EXPECT_EQ(state.StateObject, expected.Flag) << i;
            EXPECT_TRUE(Polled(expected.PollKind, *state.StateObject)) << i;
        }
    }
    // The loop has shown that the system flag is in the alarm-state poll; this adds that it is not
    // in the real-time poll as well.
    EXPECT_FALSE(Polled(kPollRealTime1, *rps.SystemAlarms->States[0].StateObject));

    // Made once: a reload of the interface binds the same states again.
    const TMorraAlarmState* first = &rps.BatteryAlarms->States[0];
    rps.BatteryAlarms->DestroyMibObjects();
    EXPECT_EQ(first->StateObject, nullptr);
    rps.BatteryAlarms->MibSpecAvailable();
    EXPECT_EQ(&rps.BatteryAlarms->States[0], first);
    EXPECT_EQ(rps.BatteryAlarms->States.size(), 8u);
    EXPECT_NE(first->StateObject, nullptr);
}

// Whether a raised state counts depends on the type setting of its own urgency. With urgent 3 and
// non-urgent 2 the urgent state counts; with the two swapped it does not.
TEST_F(MorraAlarms, ARaisedStateCountsWhenItsAlarmTypeIsConfiguredThree)
{
    TTestMorra& rps = Start();
    // Battery alarm 3 is of the type "High-Temperature", number 3.
    TMorraAlarmState& urgent = State(*rps.BatteryAlarms, 3, true);
    // The type settings are indexed from 0, so type number 3 is at index 2.
    TMibObject& urgentType = *rps.AlarmElement->UrgentTypeStates[2];
    TMibObject& nonUrgentType = *rps.AlarmElement->NonUrgentTypeStates[2];
    struct TCase {
        bool Raised;
        int UrgentType, NonUrgentType;
        bool Counts;
    };
    for (const TCase c : {TCase{false, 3, 3, false}, TCase{true, 3, 2, true}, TCase{true, 2, 3, false}, TCase{true, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.Raised << " " << c.UrgentType << " " << c.NonUrgentType);
        urgent.StateObject->SetBooleanValue(c.Raised);
        urgentType.SetIntegerValue(c.UrgentType);
        nonUrgentType.SetIntegerValue(c.NonUrgentType);
        EXPECT_EQ(rps.BatteryAlarms->Counts(urgent), c.Counts);
    }

    // Bloc alarm 3 maps to "Low-State-Of-Health", which is alarm type 5.
    TMorraAlarmState& health = State(*rps.Strings->GetString(0).GetBloc(0).BlocAlarms, 3, false);
    health.StateObject->SetBooleanValue(true);
    EXPECT_TRUE(rps.Strings->GetString(0).GetBloc(0).BlocAlarms->Counts(health));
    // Type number 5 is at index 4. Bloc alarm 3 is judged by this setting and not by the one at
    // index 2, so its own id is not the type number.
    rps.AlarmElement->NonUrgentTypeStates[4]->SetIntegerValue(1);
    EXPECT_FALSE(rps.Strings->GetString(0).GetBloc(0).BlocAlarms->Counts(health));

    // String alarms of ids the map lacks cannot be judged: they raise nothing. The system
    // collection has no map: every raised state counts.
    TMorraAlarmCollection& strings = *rps.Strings->GetString(0).StringAlarms;
    TMorraAlarmState& capacity = State(strings, 3, true);
    capacity.StateObject->SetBooleanValue(true);
    // The state counts while the map is there, so the refusal below comes from the missing map
    // alone.
    EXPECT_TRUE(strings.Counts(capacity));
    strings.ConfigMap = nullptr;
    EXPECT_FALSE(strings.Counts(capacity));
    TMorraAlarmState& system = rps.SystemAlarms->States[0];
    system.StateObject->SetBooleanValue(true);
    EXPECT_TRUE(rps.SystemAlarms->Counts(system));
}

// One alarm object serves for the whole life of a state. Clearing makes it inactive but leaves it
// in the list, and raising it again makes the same object active, so pointers held elsewhere go on
// showing the right alarm.
TEST_F(MorraAlarms, AnAlarmIsRaisedClearedAndRaisedAgainOnTheSameObject)
{
    TTestMorra& rps = Start();
    TMorraAlarmState& state = State(*rps.BatteryAlarms, 2, true);
    // The time is taken before the flag is raised, so the activation time must not be earlier than
    // this.
    const TDateTime before = NowDateTime();
    SetFlag(state, true);
    TBatteryAlarm* alarm = rps.GetRpsAlarmList()->FindBatteryAlarm(2, true);
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_EQ(alarm->DeviceDescription(), "Battery Low Voltage");
    EXPECT_GE(alarm->ActivationTime(), before);
    EXPECT_TRUE(GloballyListed(alarm));
    // The non-urgent state with the same id was not raised and must not get an alarm through its
    // urgent partner.
    EXPECT_EQ(rps.GetRpsAlarmList()->FindBatteryAlarm(2, false), nullptr);

    SetFlag(state, false);
    ASSERT_EQ(rps.GetRpsAlarmList()->FindBatteryAlarm(2, true), alarm);
    EXPECT_FALSE(alarm->IsActive());
    EXPECT_GE(alarm->DeactivationTime(), alarm->ActivationTime());
    SetFlag(state, true);
    EXPECT_EQ(rps.GetRpsAlarmList()->FindBatteryAlarm(2, true), alarm);
    EXPECT_TRUE(alarm->IsActive());

    // A string's and a bloc's alarms are of their own kinds, numbered from 1.
    SetFlag(State(*rps.Strings->GetString(1).StringAlarms, 2, false), true);
    // Index 1 and index 2 become string number 2 and bloc number 3 in the alarm, as the lookups
    // below expect.
    SetFlag(State(*rps.Strings->GetString(1).GetBloc(2).BlocAlarms, 1, false), true);
    const TStringAlarm* string = rps.GetRpsAlarmList()->FindStringAlarm(2, false, 2);
    ASSERT_NE(string, nullptr);
    EXPECT_TRUE(string->IsNonUrgent());
    const TBlocAlarm* bloc = rps.GetRpsAlarmList()->FindBlocAlarm(1, false, 2, 3);
    ASSERT_NE(bloc, nullptr);
    EXPECT_EQ(bloc->StringNumber(), 2);
    EXPECT_EQ(bloc->BlocNumber(), 3);
}

// Two flags in different collections are raised ahead of a single poll. The log must show one
// begin and one end, so the whole reconciling is one batch and not one for each collection.
TEST_F(MorraAlarms, EachPollReconcilesInOneBatchOfTheAlarmListAndStampsTheAlarmPoll)
{
    TTestMorra& rps = Start();
    State(*rps.BatteryAlarms, 1, false).StateObject->SetBooleanValue(true);
    State(*rps.Strings->GetString(1).GetBloc(0).BlocAlarms, 2, false).StateObject->SetBooleanValue(true);
    // The recorder is made after Start(), so the polls of the registration are not in its log.
    TFakeAlarms batches;
    // The time is set to 0 so that a stamp made by this poll can be told from one left by an
    // earlier poll.
    rps.DataAgeElement->DataAge->AlarmTime = 0;
    LaterPoll();
    EXPECT_EQ(batches.Log, (QStringList{"begin", "end"}));
    EXPECT_NE(rps.DataAgeElement->DataAge->AlarmTime, 0);
    EXPECT_NE(rps.GetRpsAlarmList()->FindBatteryAlarm(1, false), nullptr);
    EXPECT_NE(rps.GetRpsAlarmList()->FindBlocAlarm(2, false, 2, 1), nullptr);
}

// The worst state is 0 with nothing raised, 1 with a non-urgent state and 2 as soon as an urgent
// one is raised. It follows the flags at once, with no poll between.
TEST_F(MorraAlarms, WorstStatesAndActiveAlarmsOfStringsAndBlocs)
{
    TTestMorra& rps = Start();
    TMorraString& first = rps.Strings->GetString(0);
    EXPECT_EQ(first.StringAlarms->GetWorstState(), 0);
    State(*first.StringAlarms, 1, false).StateObject->SetBooleanValue(true);
    EXPECT_EQ(first.StringAlarms->GetWorstState(), 1);
    State(*first.StringAlarms, 3, true).StateObject->SetBooleanValue(true);
    EXPECT_EQ(first.StringAlarms->GetWorstState(), 2);
    State(*rps.Strings->GetString(1).GetBloc(1).BlocAlarms, 2, false).StateObject->SetBooleanValue(true);
    // The active alarms asked for below are alarm objects, which need this poll; the worst states
    // do not.
    LaterPoll();

    // The first 100 entries are blocs at bloc * 4 + string and the last 4 are strings from 100 on,
    // with indexes from 0. So bloc 4 of string 1 is at 3 * 4 + 0 = 12, and bloc 1 of string 3 is
    // at 0 * 4 + 2 = 2.
    std::array<std::uint8_t, 104> states;
    // 9 is not one of the states, so an entry that still holds it afterwards was left alone, as
    // those of strings and blocs that do not exist must be.
    states.fill(9);
    rps.Strings->GetAlarmStates(states);
    EXPECT_EQ(states[100], 2);
    EXPECT_EQ(states[101], 0);
    // Bloc 2 of string 2 at 1 * 4 + 1; string 3 and bloc 4 do not exist.
    EXPECT_EQ(states[5], 1);
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(states[102], 9);
    EXPECT_EQ(states[3 * 4 + 0], 9);
    EXPECT_EQ(states[2], 9);

    QList<TAlarm*> alarms;
    first.GetActiveAlarms(alarms);
    ASSERT_EQ(alarms.size(), 2);
    // The urgent alarm comes first although its id is higher, in the same order as the
    // collection's states.
    EXPECT_EQ(alarms[0], rps.GetRpsAlarmList()->FindStringAlarm(3, true, 1));
    EXPECT_EQ(alarms[1], rps.GetRpsAlarmList()->FindStringAlarm(1, false, 1));
    alarms.clear();
    rps.Strings->GetString(1).GetBloc(1).GetActiveAlarms(alarms);
    EXPECT_EQ(alarms.size(), 1);
}

// Removed strings and blocs take their active alarms down with them: nothing would clear them.
TEST_F(MorraAlarms, AStringOrBlocThatGoesClearsItsActiveAlarms)
{
    TTestMorra& rps = Start();
    SetFlag(State(*rps.Strings->GetString(0).GetBloc(2).BlocAlarms, 1, false), true);
    SetFlag(State(*rps.Strings->GetString(1).StringAlarms, 1, true), true);
    TBlocAlarm* bloc = rps.GetRpsAlarmList()->FindBlocAlarm(1, false, 1, 3);
    TStringAlarm* string = rps.GetRpsAlarmList()->FindStringAlarm(1, true, 2);
    ASSERT_TRUE(bloc && string);
    ASSERT_TRUE(bloc->IsActive() && string->IsActive());

    // One string with 2 blocs is left, so bloc 3 of string 1 and the whole of string 2 go, and
    // those are the two places with an active alarm.
    Report(1, 2);
    ConfigurationPoll();
    EXPECT_EQ(Layout(), std::vector<int>{2});
    // The alarms are looked up again and not read through the old pointers, since an alarm may
    // have left the list. Being gone and being inactive are both accepted.
    for (const TAlarm* alarm : {static_cast<const TAlarm*>(rps.GetRpsAlarmList()->FindBlocAlarm(1, false, 1, 3)),
                                static_cast<const TAlarm*>(rps.GetRpsAlarmList()->FindStringAlarm(1, true, 2))})
        EXPECT_TRUE(!alarm || !alarm->IsActive());
}

// The command is kept by the keeper and not run, so the test can look at it first, then give it a
// session and execute it by hand.
TEST_F(MorraAlarms, ClearingLatchedAlarmsWritesTheClearItemAndPollsTheAlarmsAgain)
{
    TTestMorra& rps = Start();
    rps.CommsEnabled = true;
    rps.ClearLatchedAlarms();
    ASSERT_EQ(Keeper->Kept.size(), 1u);
    auto* command = dynamic_cast<TMorraClearLatchedAlarms*>(Keeper->Kept.back().get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->SessionKind, skConnectNow);
    EXPECT_TRUE(command->RequestsAlarmPoll);
    EXPECT_EQ(command->ClearObject->GetSpec()->ComponentName, "ra-Clear-All-Cap-and-SoH-Alarms");
    EXPECT_TRUE(command->ClearObject->GetBooleanValue());
    // The command has a clear object of its own, so setting it to true leaves the element's object
    // untouched.
    EXPECT_NE(command->ClearObject.get(), rps.AlarmElement->ClearObject.get());

    // These four lines give the command its settings, session, channel and device, which it needs
    // before Execute().
    command->SessionSettings = rps.CommsSettings.get();
    command->SessionHandle = kClearSession;
    command->Comms = &Comms;
    command->SetRps(&rps);
    QString outcome;
    command->SetOnFailure([&](TCommandHandle, const QString& text) { outcome = "failure " + text; });
    command->Execute();
    auto* request = Comms.Last<TSessionDataRequest>();
    ASSERT_NE(request, nullptr);
    // The request has to write and not read, and it asks for no transaction.
    EXPECT_FALSE(request->IsGet);
    EXPECT_EQ(request->TransactionMode, txmNone);
    // A failure is not shown on the status line.
    const QString status = rps.StatusText;
    Comms.Fail(5, QStringLiteral("No reply"));
    // The callback is still told of the failure, but with an empty text, so "No reply" does not
    // reach it.
    EXPECT_EQ(outcome, "failure ");
    EXPECT_EQ(rps.StatusText, status);

    // Communication is still enabled here, so it is the closing flag alone that stops the command.
    // The flag belongs to the application and not to this device, so it is taken back right after
    // the call.
    SetApplicationClosing(true);
    rps.ClearLatchedAlarms();
    SetApplicationClosing(false);
    rps.CommsEnabled = false;
    rps.ClearLatchedAlarms();
    // Neither call added a command: the one kept is still the one from the start of the test.
    EXPECT_EQ(Keeper->Kept.size(), 1u);
}

}  // namespace
}  // namespace ovd::test
