// The Caspe device: its class, objects and poll groups, data-log row, alarm table and the
// reconciling of its alarms, and its rectifiers.

#include "CaspeWorld.h"

#include "alarms/Alarm.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/framework/RpsClasses.h"
#include "devices/mini/MiniDataAgeElement.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using CaspeDevice = CaspeWorld;

TEST_F(CaspeDevice, TheClassTableMakesACaspeThatAnswersWithItsOwnObjects)
{
    // The model is registered before CreateNew, which is given just an identity built from the
    // monitor type; the cast then checks which class came back.
    RegisterCaspeModel();
    std::unique_ptr<TRps> made = TRps::CreateNew(3, CreateRpsIdentity(TMonitorType::Caspe));
    ASSERT_NE(dynamic_cast<TCaspe*>(made.get()), nullptr);
    // The device made through the class table is destroyed before the fixture builds its own.
    made.reset();

    TTestCaspe& rps = Make();
    TInterfaceVersions versions;
    rps.GetSupportedInterfaceVersions(versions);
    EXPECT_EQ(versions.count(), 1u);
    EXPECT_TRUE(versions.test(6));
    // The set goes in still holding bit 6 from the call above, so none() also requires this call
    // to clear what it was given.
    rps.GetRejectedInterfaceVersions(versions);
    EXPECT_TRUE(versions.none());
    EXPECT_EQ(rps.GetConfigCrcObject()->GetSpec()->ComponentName, "ccc-Configuration-CRC");
    EXPECT_EQ(rps.GetSerialNumberObject()->GetSpec()->ComponentName, "cid-Caspe-Serial-Number");
    EXPECT_EQ(rps.CreateAlarmReportFlagObject(), nullptr);
    EXPECT_EQ(rps.GetCommsEnableObject(), nullptr);
    EXPECT_TRUE(rps.GetDataLogKindFlag());
    EXPECT_EQ(rps.GetRpsAlarmList(), rps.AlarmElement->OwnAlarms.get());

    // The model's elements follow the framework's, in the order they hear every event.
    const int count = rps.GetElementCount();
    // Guards the index below: with fewer than seven elements, count - 7 + i would start negative.
    ASSERT_GE(count, 7);
    const QList<TRpsElement*> own{rps.System.get(), rps.Voltages.get(),   rps.Load.get(),        rps.Batteries.get(),
                                  rps.Monitor.get(), rps.ACMetering.get(), rps.AlarmElement.get()};
    // The seven are counted back from the end, so the number of framework elements in front
    // doesn't matter. With 9 elements, i = 0 looks at element 2 and i = 6 at element 8.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rps.GetElement(count - 7 + i), own[i]) << i;
}

TEST_F(CaspeDevice, ObjectsJoinTheirPollGroups)
{
    // Index is the row of a table object, counted from 1, and 0 for an object without rows. The
    // row can decide the group: raledt-Active is read with real-time group 2 in row 1, but with
    // the alarm state in row 2.
    struct TCase {
        const char* Name;
        int Index;
        std::uint8_t Kind;
    };
    const TCase cases[] = {
        {"csv-Float-Voltage", 0, kPollConfig2},         {"rana-Bus-Voltage", 0, kPollRealTime2},
        {"rana-Load-Current", 0, kPollRealTime2},       {"cb-Cells-Per-String", 0, kPollConfig2},
        {"cbcl-C10-Battery-Capacity", 0, kPollConfig2}, {"csys-Host-Data", 0, kPollConfig2},
        {"ci-Battery-Kind-Flag", 0, kPollConfig2},      {"cid-Console-Port-Baud-Rate", 0, kPollConfig2},
        {"csys-Software-Version", 0, kPollRealTime2},   {"rsv-Seconds-On", 0, kPollRealTime2},
        {"rana-Aux-Temp", 0, kPollRealTime2},           {"cacm-AC-Metering", 0, kPollConfig2},
        {"rana-AC-Voltage", 0, kPollRealTime2},         {"rana-AC-Current", 0, kPollRealTime2},
        {"raledt-Active", 1, kPollRealTime2},           {"raledt-Active", 2, kPollAlarmState},
        {"crect-Rated-Rectifier-Current", 0, kPollConfig2}, {"rrectct-Shutdown", 6, kPollRealTime1},
        {"rrectt-Rectifier-Phase-Failed", 3, kPollRealTime1}, {"cat-LED-Mapping", 40, kPollConfig2},
        {"rat-Active", 40, kPollRealTime2},             {"cdi-Alpha-Label", 4, kPollConfig2},
        {"cdi-LED-Mapping", 1, kPollConfig2},           {"rdt-Digital-Input-State", 4, kPollRealTime2},
    };
    TTestCaspe& rps = Make();
    // Checks that each object is in the group named for it, not that it is absent from the others.
    for (const TCase& c : cases)
        EXPECT_TRUE(Polled(c.Kind, Object(QLatin1String(c.Name), c.Index))) << c.Name << " " << c.Index;

    // The battery's values wait for the first reading of real-time group 1.
    const QList<TMibObject*> battery = rps.Batteries->RealTimeObjects();
    ASSERT_EQ(battery.size(), 7);
    for (TMibObject* obj : battery)
        EXPECT_FALSE(Polled(kPollRealTime2, *obj)) << obj->GetInstanceName().toStdString();
    // Registration brings the first real-time reading. The same seven objects are checked on both
    // sides of it, so joining the group too early fails as surely as not joining at all.
    Register();
    for (TMibObject* obj : battery)
        EXPECT_TRUE(Polled(kPollRealTime2, *obj)) << obj->GetInstanceName().toStdString();
    // Compares addresses: the element must hold the very object found under that name, not another
    // with an equal value.
    EXPECT_EQ(rps.Batteries->NumberOfTrays, &Object("rdt-Number-Of-Registered-BatteryTrays"));
}

TEST_F(CaspeDevice, TheFlagsTellTheBatteryKindAndTheMetering)
{
    TTestCaspe& rps = Make();
    // Asked before the test gives either flag a value: both answers must be no.
    EXPECT_FALSE(rps.System->IsBatteryString());
    EXPECT_FALSE(rps.ACMetering->IsFitted());
    // Of these values 20 alone means yes. 21 is there to catch a plain non-zero test, which would
    // take it for yes.
    for (auto [value, fitted] : {std::pair{20, true}, std::pair{21, false}, std::pair{0, false}}) {
        rps.System->BatteryKindFlag->SetIntegerValue(value);
        rps.ACMetering->MeteringFlag->SetIntegerValue(value);
        EXPECT_EQ(rps.System->IsBatteryString(), fitted) << value;
        EXPECT_EQ(rps.ACMetering->IsFitted(), fitted) << value;
    }
}

// Seconds-on is unsigned: a count above the signed range still lies in the past.
TEST_F(CaspeDevice, TheStartTimeIsNowLessTheSecondsOnAtEachRealTimeRead)
{
    TTestCaspe& rps = Make();
    // 86400 seconds is one day and times are counted in days, so the expected start is now less 1.
    // The tolerance of 1/86400 is one second, for the time that passes between the poll and the
    // check.
    rps.System->SecondsOn->SetIntegerValue(86400);
    Register();
    EXPECT_NEAR(rps.System->GetStartTime(), NowDateTime() - 1, 1.0 / 86400);
    // 0xFFFFFF00 is 4294967040 seconds, about 49710 days. Read as a signed number it would be -256
    // and put the start some four minutes in the future.
    rps.System->SecondsOn->SetIntegerValue(static_cast<std::int32_t>(0xFFFFFF00u));
    LaterPoll();
    EXPECT_NEAR(rps.System->GetStartTime(), NowDateTime() - 0xFFFFFF00u / 86400.0, 1.0 / 86400);
}

TEST_F(CaspeDevice, TheDataLogRowTakesTheSystemValuesWithoutACapacity)
{
    TTestCaspe& rps = Make();
    Register();
    // The seven values all differ, so two swapped columns show up in the comparison. They are
    // listed in the order of the row's slots, leaving out slot 5.
    const std::pair<TMibObject*, float> values[] = {
        {rps.ACMetering->ACVoltage, 231},          {rps.Voltages->BusVoltage, 53.5f},
        {rps.Load->LoadCurrent, 20},               {rps.Batteries->BatteryCurrent, -2},
        {rps.Batteries->BatteryTemperature, 25},   {rps.Batteries->DischargeCondition, 3.5f},
        {rps.System->AuxTemperature, 21},
    };
    for (auto [obj, value] : values)
        obj->SetRealValue(value);
    const TDataLogValues row = rps.GetDataLogValues();
    // Slot 5 holds the capacity, which is left as not-a-number. NaN is not equal even to itself,
    // so it is tested apart and left out of the array comparison below, which goes from row[4] to
    // row[6].
    EXPECT_TRUE(std::isnan(row[5]));
    EXPECT_EQ((std::array<float, 7>{row[0], row[1], row[2], row[3], row[4], row[6], row[7]}),
              (std::array<float, 7>{231, 53.5f, 20, -2, 25, 3.5f, 21}));
}

// Forty alarms in the enumeration and a default of four inputs.
TEST_F(CaspeDevice, TheAlarmTableHasOneEntryPerAlarmThenPerInput)
{
    TTestCaspe& rps = Make();
    TCaspeAlarmCollection& table = *rps.AlarmElement->Collection;
    ASSERT_EQ(table.GetCount(), 44);
    EXPECT_TRUE(table.Built);
    // Entries are numbered without a gap but alarm ids are not: entries 1 to 40 keep their number,
    // and the inputs start at 101. Entry 41 is therefore alarm 101 and entry 44 is alarm 104.
    for (int number = 1; number <= 44; ++number)
        EXPECT_EQ(table.GetEntry(number).GetAlarmId(), number <= 40 ? number : 60 + number) << number;
    QString name;
    table.GetEntry(1).GetAlarmName(name);
    EXPECT_EQ(name, "Mains Fail");
    table.GetEntry(32).GetAlarmName(name);
    EXPECT_EQ(name, "Tray Urgent");
    EXPECT_EQ(table.GetEntry(7).LedMapping, &Object("cat-LED-Mapping", 7));
    // Entry 42 is the second input, 42 - 40 = 2, so its mapping and state come from row 2 of the
    // input tables.
    EXPECT_EQ(table.GetEntry(42).LedMapping, &Object("cdi-LED-Mapping", 2));
    EXPECT_EQ(table.GetEntry(42).Active, &Object("rdt-Digital-Input-State", 2));
    // An input's name is its label as it is when asked.
    Object("cdi-Alpha-Label", 2).SetStringValue(QStringLiteral("Door"));
    table.GetEntry(42).GetAlarmName(name);
    EXPECT_EQ(name, "Door");
    Object("cdi-Alpha-Label", 2).SetStringValue(QStringLiteral("Gate"));
    table.GetEntry(42).GetAlarmName(name);
    EXPECT_EQ(name, "Gate");

    // A new interface empties the table and builds it again.
    rps.Reinitialise();
    // Building again without emptying first would give 88 entries here.
    EXPECT_EQ(table.GetCount(), 44);
    EXPECT_EQ(table.GetEntry(44).LedMapping, &Object("cdi-LED-Mapping", 4));
}

// Tests of the alarms start from a table in which nothing is raised, change single entries through
// Set, and let Register or LaterPoll carry the cells into the alarm list. Set and Alarm both take
// alarm ids, not entry numbers, so the third input is 103.
class CaspeAlarms : public CaspeWorld {
protected:
    // Every entry's mapping and state read: none raises an alarm.
    TTestCaspe& MakeQuiet()
    {
        TTestCaspe& rps = Make();
        // Mapping and state are both made quiet. A test that then sets one entry knows that an
        // alarm found after the poll comes from that entry.
        for (int i = 1; i <= 40; ++i) {
            Object("cat-LED-Mapping", i).SetIntegerValue(kLedMappingNoAlarm);
            Object("rat-Active", i).SetBooleanValue(false);
        }
        for (int j = 1; j <= 4; ++j) {
            Object("cdi-LED-Mapping", j).SetIntegerValue(kLedMappingNoAlarm);
            Object("rdt-Digital-Input-State", j).SetBooleanValue(false);
            // These labels become the inputs' alarm descriptions, which later tests compare, such
            // as "Input 3" for alarm 103.
            Object("cdi-Alpha-Label", j).SetStringValue(QStringLiteral("Input %1").arg(j));
        }
        return rps;
    }
    void Set(int entry, int mapping, bool active)
    {
        // Ids above 100 are inputs: 103 gives row 3 of the digital input cells, while 12 stays row
        // 12 of the alarm table.
        const bool input = entry > 100;
        const int index = input ? entry - 100 : entry;
        const QString mappingCell = input ? QStringLiteral("cdi-LED-Mapping") : QStringLiteral("cat-LED-Mapping");
        const QString stateCell = input ? QStringLiteral("rdt-Digital-Input-State") : QStringLiteral("rat-Active");
        // Changes the cells alone. The alarm list follows at the next Register or LaterPoll.
        Object(mappingCell, index).SetIntegerValue(mapping);
        Object(stateCell, index).SetBooleanValue(active);
    }
    // Looks the alarm up afresh in the current device's list, so a replaced alarm gives a new
    // pointer and a missing one gives null.
    TSystemAlarm* Alarm(int id) const { return Rps->AlarmElement->OwnAlarms->FindSystemAlarm(id); }
};

// Urgency by the mapping at registration; 50 raises nothing; a mapping outside the known ones
// raises a non-urgent alarm.
TEST_F(CaspeAlarms, RegistrationRaisesTheActiveEntriesByTheirMapping)
{
    struct TCase {
        int Mapping;
        bool Raised;
        bool Urgent;
    };
    // Among the known mappings the odd ones, 51 to 57, are urgent and the even ones, 52 to 56, are
    // not. 58 and 0 stand for values on either side of the known range.
    const TCase cases[] = {
        {51, true, true},   {53, true, true},  {55, true, true},  {57, true, true}, {52, true, false},
        {54, true, false},  {56, true, false}, {50, false, false}, {58, true, false}, {0, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mapping);
        TTestCaspe& rps = MakeQuiet();
        Set(7, c.Mapping, true);
        Set(103, c.Mapping, true);
        Register();
        // One alarm from the enumeration and one input, since the two kinds read different cells
        // but must follow the same rule.
        for (int id : {7, 103}) {
            TSystemAlarm* alarm = Alarm(id);
            ASSERT_EQ(alarm != nullptr, c.Raised) << id;
            if (!alarm)
                continue;
            EXPECT_TRUE(alarm->IsActive());
            EXPECT_EQ(alarm->IsUrgent(), c.Urgent);
            EXPECT_EQ(alarm->ActivationTime(), rps.RegisteredTime);
            EXPECT_EQ(alarm->GroupId(), 0);
            EXPECT_EQ(alarm->DeviceDescription(), QLatin1String(id == 7 ? "Low Load" : "Input 3"));
        }
        EXPECT_EQ(rps.AlarmElement->HasSystemAlarms(), c.Raised);
        // Frees the alarms of this round, so that the next mapping is judged without them.
        FreeGlobalAlarmList();
    }
}

// A mapping changed on an active entry: the alarm is replaced when its urgency no longer fits, at
// the poll's time stamp; a mapping outside the known ones is never a reason.
TEST_F(CaspeAlarms, AChangedMappingReplacesTheAlarmOnlyWhenItsUrgencyNoLongerFits)
{
    struct TCase {
        int From;
        int To;
        bool Replaced;
        bool Listed;
        bool Urgent;
    };
    // Two cases show how 58 differs here from registration: an urgent alarm raised under 51 stays
    // urgent when the mapping becomes 58, though 58 at registration raises a non-urgent one. In
    // the last case 50 takes the alarm away, so Replaced is not looked at.
    const TCase cases[] = {
        {52, 55, true, true, true},   {53, 52, true, true, false}, {51, 58, false, true, true},
        {52, 58, false, true, false}, {51, 57, false, true, true}, {53, 50, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        MakeQuiet();
        Set(12, c.From, true);
        Register();
        ASSERT_NE(Alarm(12), nullptr);
        // Marks the alarm raised at registration.
        constexpr TDateTime kOld = 1000.0;
        // The old time tells a kept alarm from a new one. After 52 -> 55 the time must no longer
        // be 1000, while after 51 -> 57 it must still be.
        Alarm(12)->SetActivationTime(kOld);
        Set(12, c.To, true);
        // The mapping belongs to the configuration, so the poll has to include a configuration
        // read for the change to be noticed.
        LaterPoll(true);
        TSystemAlarm* alarm = Alarm(12);
        ASSERT_EQ(alarm != nullptr, c.Listed);
        if (alarm) {
            EXPECT_TRUE(alarm->IsActive());
            EXPECT_EQ(alarm->IsUrgent(), c.Urgent);
            EXPECT_EQ(alarm->ActivationTime() != kOld, c.Replaced);
            // A replacement must take the old alarm out of the list, not stand beside it.
            EXPECT_EQ(Rps->AlarmElement->OwnAlarms->GetCount(), 1);
        }
        FreeGlobalAlarmList();
    }
}

TEST_F(CaspeAlarms, ARenamedInputKeepsItsAlarmWithANote)
{
    MakeQuiet();
    Set(102, 53, true);
    Register();
    TSystemAlarm* alarm = Alarm(102);
    ASSERT_NE(alarm, nullptr);
    // The note is set before the rename so that the test can see the new line put in front of it
    // and the operator's text kept.
    alarm->SetNote(QStringLiteral("checked"));
    Object("cdi-Alpha-Label", 2).SetStringValue(QStringLiteral("Door open"));
    LaterPoll(true);
    // The same object must still be listed: a rename edits the alarm, whereas a change of urgency
    // replaces it.
    ASSERT_EQ(Alarm(102), alarm);
    EXPECT_EQ(alarm->DeviceDescription(), "Door open");
    EXPECT_EQ(alarm->Note(), "* Alarm name changed from :Input 2\r\nchecked");
    EXPECT_TRUE(alarm->IsActive());

    // Without a configuration read the name is not compared.
    Object("cdi-Alpha-Label", 2).SetStringValue(QStringLiteral("Hatch"));
    LaterPoll(false);
    EXPECT_EQ(alarm->DeviceDescription(), "Door open");
}

TEST_F(CaspeAlarms, StatesRaiseClearAndReactivateAfterRegistration)
{
    MakeQuiet();
    // The mapping is urgent but the state is off, so registration has nothing to raise. Each later
    // step changes the state alone.
    Set(3, 51, false);
    Register();
    EXPECT_EQ(Alarm(3), nullptr);
    Set(3, 51, true);
    LaterPoll();
    ASSERT_NE(Alarm(3), nullptr);
    Set(3, 51, false);
    LaterPoll();
    // Cleared, kept until acknowledged, and raised again on the same object.
    TSystemAlarm* kept = Alarm(3);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsActive());
    // The alarm is still in the list but inactive, so this summary must go by active alarms and
    // not by the list's length.
    EXPECT_FALSE(Rps->AlarmElement->HasSystemAlarms());
    Set(3, 51, true);
    LaterPoll();
    EXPECT_EQ(Alarm(3), kept);
    EXPECT_TRUE(kept->IsActive());
}

// Stale alarms of an earlier session go at the next registration poll, and the registration pass
// raises the current ones afresh; the system's own stay.
TEST_F(CaspeAlarms, RegistrationDropsTheAlarmsOfEarlierPolls)
{
    TTestCaspe& rps = MakeQuiet();
    constexpr TDateTime kOld = 1000.0;
    // Three fates are tested: 0 is the system's own alarm, 5 is active again at registration, and
    // 101 belongs to an input that is quiet by then.
    for (int id : {0, 5, 101}) {
        auto* alarm = new TSystemAlarm(rps, id);
        alarm->SetActivationTime(kOld);
        alarm->Activate(false, -1, false);
    }
    Set(5, 53, true);
    Register();
    ASSERT_NE(Alarm(5), nullptr);
    EXPECT_TRUE(Alarm(5)->IsUrgent());
    // The time is the registration's and not 1000, which shows that alarm 5 was raised anew and
    // not carried over.
    EXPECT_EQ(Alarm(5)->ActivationTime(), rps.RegisteredTime);
    EXPECT_EQ(Alarm(101), nullptr);
    ASSERT_NE(Alarm(0), nullptr);
    EXPECT_EQ(Alarm(0)->ActivationTime(), kOld);
    // What remains is alarm 0 with its old time and the new alarm 5.
    EXPECT_EQ(rps.AlarmElement->OwnAlarms->GetCount(), 2);
}

TEST_F(CaspeAlarms, APollWithoutTableReadsLeavesAlarmsAndStampAlone)
{
    TTestCaspe& rps = MakeQuiet();
    Register();
    TRpsDataAgeElement& age = *rps.DataAgeElement->DataAge;
    constexpr TDateTime kUnstamped = 1.0;
    // Set after Register, which may have stamped the time itself. Any later stamp shows as a value
    // other than 1.
    age.AlarmTime = kUnstamped;
    Set(9, 53, true);
    // The manager is driven by hand to finish a poll in which only real-time group 1 was read. The
    // alarm states are in group 2, so the active cell of alarm 9 must go unnoticed.
    TMiniPollingManager& m = rps.Manager();
    m.RealTime1Polled();
    m.PollComplete();
    EXPECT_EQ(Alarm(9), nullptr);
    EXPECT_EQ(age.AlarmTime, kUnstamped);
    // The next read of the states raises it and stamps.
    m.RealTime2Polled();
    m.PollComplete();
    EXPECT_NE(Alarm(9), nullptr);
    EXPECT_NE(age.AlarmTime, kUnstamped);
}

TEST_F(CaspeAlarms, SummariesAndTrayLampsFollowTheirCells)
{
    TTestCaspe& rps = MakeQuiet();
    TCaspeAlarmElement& element = *rps.AlarmElement;
    EXPECT_FALSE(element.HasMonitorAlarms());
    // Each cell is switched off before the next is tried, so either one must be enough by itself.
    for (int index : {1, 2}) {
        Object("raledt-Active", index).SetBooleanValue(true);
        EXPECT_TRUE(element.HasMonitorAlarms()) << index;
        Object("raledt-Active", index).SetBooleanValue(false);
    }
    struct TCase {
        int Mapping;
        bool Active;
        bool Lit;
    };
    // The mapping decides whether a lamp can light, not which one: 53 is urgent yet lights the
    // non-urgent lamp through entry 33. 50 keeps both dark, and the unknown 58 does not.
    const TCase cases[] = {{53, true, true}, {50, true, false}, {58, true, true}, {53, false, false}};
    for (const TCase& c : cases) {
        Set(32, c.Mapping, c.Active);
        Set(33, c.Mapping, c.Active);
        EXPECT_EQ(element.IsTrayUrgentAlarmActive(), c.Lit) << c.Mapping << c.Active;
        EXPECT_EQ(element.IsTrayNonUrgentAlarmActive(), c.Lit) << c.Mapping << c.Active;
    }
    // A table too short to have the tray entries leaves both lamps off.
    Set(32, 53, true);
    Set(33, 53, true);
    // Entries count from 1, so 32 of them still include entry 32 but no longer 33. Both cells say
    // active, so a dark lamp can only come from the missing entry.
    element.Collection->Entries.resize(32);
    EXPECT_TRUE(element.IsTrayUrgentAlarmActive());
    EXPECT_FALSE(element.IsTrayNonUrgentAlarmActive());
    element.Collection->Entries.resize(31);
    EXPECT_FALSE(element.IsTrayUrgentAlarmActive());
}

TEST_F(CaspeDevice, OutputCurrentIsPolledOnlyWhilePresent)
{
    TTestCaspe& rps = Make();
    TCaspeRectifier& rectifier = rps.Monitor->Rectifiers->GetRectifier(2);
    EXPECT_EQ(rectifier.Present, &Object("rrectt-Rectifier-Present", 2));
    rectifier.Present->SetBooleanValue(true);
    Register();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    // The change of presence takes effect at the following poll, which takes the current out of
    // its group or puts it back.
    rectifier.Present->SetBooleanValue(false);
    LaterPoll();
    EXPECT_FALSE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    rectifier.Present->SetBooleanValue(true);
    LaterPoll();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    // Rectifier 3 was not set present, so its current must stay out even while that of rectifier 2
    // is polled.
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.Monitor->Rectifiers->GetRectifier(3).OutputCurrent));

    QString name;
    rps.Monitor->GetMonitorName(name);
    EXPECT_EQ(name, "Caspe");
    // A command waiting for its answer is forgotten when polling stops.
    rectifier.Command = TMiniRectifierCommand::Shutdown;
    // Any non-zero handle will do: the check is that stopping clears the command and its handle
    // together.
    rectifier.CommandHandle = 4;
    rps.Monitor->PollingDisabled();
    EXPECT_EQ(rectifier.Command, TMiniRectifierCommand::None);
    EXPECT_EQ(rectifier.CommandHandle, 0);
}

TEST_F(CaspeDevice, ARectifierLogsEachShutdownAndRestart)
{
    TTestCaspe& rps = Make();
    TCaspeRectifier& rectifier = rps.Monitor->Rectifiers->GetRectifier(3);
    rectifier.ShutdownObject->SetBooleanValue(true);
    // Shut down at registration: not logged unless asked for.
    Register();
    EXPECT_TRUE(Events.Events.isEmpty());
    rectifier.ShutdownObject->SetBooleanValue(false);
    // Two polls with the same state give one Restart line in the list below, so the log follows
    // changes and not each reading.
    LaterPoll();
    LaterPoll();
    rectifier.ShutdownObject->SetBooleanValue(true);
    LaterPoll();
    // The shutdown present at registration is missing from the list, which starts with the
    // restart. Code 13 goes with Restart and 14 with Shutdown.
    EXPECT_EQ(Events.Events, (QStringList{"9 13 1 -1 Rectifer 3 Restart 0", "9 14 1 -1 Rectifer 3 Shutdown 0"}));
    EXPECT_EQ(Events.Times.last(), rps.LastPollTime);
}

class CaspeLoggingOnRegistration : public CaspeWorld {
protected:
    // The same device with the configuration entry switched on that makes registration log a
    // rectifier already shut down.
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(CaspeLoggingOnRegistration, ARectifierShutDownAtRegistrationIsLogged)
{
    TTestCaspe& rps = Make();
    rps.Monitor->Rectifiers->GetRectifier(5).ShutdownObject->SetBooleanValue(true);
    Register();
    EXPECT_EQ(Events.Events, QStringList{"9 14 1 -1 Rectifer 5 Shutdown 0"});
    // The event carries the registration time, as no earlier moment of the shutdown is known.
    EXPECT_EQ(Events.Times, QList<TDateTime>{rps.RegisteredTime});
}

}  // namespace
}  // namespace ovd::test
