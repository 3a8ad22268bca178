// The Lisko's alarm element over the project's interface file: its table, its binding, the first
// alarm state after enabling, the alarm-poll machine (its reads taken from the device's command
// queue and answered by the test) and the latched-alarm reset.

#include "devices/lisko/LiskoWorld.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoDataAgeElement.h"
#include "mib/EditableMibObject.h"
#include "polling/OvdCommands.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kMainsFail = 15;
constexpr int kBatteryTestFail = 21;

class LiskoAlarmPolling : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        UseAlarmList();
        Enable(QStringLiteral("LK-1"));
    }
    TLiskoAlarms& Alarms() { return *Rps->Alarms; }
    TOvdCommandQueue& Queue() { return Manager().Coordinator->Machine->Queue; }
    // The alarm poll read the summary.
    void AlarmState(int flags)
    {
        Alarms().Summary->SetIntegerValue(flags);
        Manager().AlarmStatePolled();
    }
    // Every queued read, taken from the queue; the column (or item) each reads.
    std::vector<std::unique_ptr<TCGetObjectList>> TakeReads()
    {
        std::vector<std::unique_ptr<TCGetObjectList>> reads;
        while (std::unique_ptr<TOvdCommand> command = Queue().PopFirst()) {
            if (auto* read = dynamic_cast<TCGetObjectList*>(command.get())) {
                command.release();
                EXPECT_EQ(read->SessionKind, skAlarmCommand);
                reads.emplace_back(read);
            }
        }
        return reads;
    }
    static QString ReadOf(const TCGetObjectList& read)
    {
        return read.Objects->Count() > 0 ? read.Objects->GetMibObject(0)->GetSpec()->ComponentName : QString();
    }
    // The queued read of that column; the others are dropped.
    std::unique_ptr<TCGetObjectList> TakeRead(const char* column)
    {
        for (auto& read : TakeReads()) {
            if (ReadOf(*read) == QLatin1String(column))
                return std::move(read);
        }
        return nullptr;
    }
    QStringList QueuedReads()
    {
        QStringList names;
        for (const auto& read : TakeReads())
            names << ReadOf(*read);
        return names;
    }
    // A cell is named after its column's object id and its index.
    static int CellIndex(const TMibObject& cell) { return cell.GetInstanceName().section(QLatin1Char('.'), -1).toInt(); }
    // The read's cells get the values given by their index, or its items the first value.
    static void Answer(TCGetObjectList& read, const std::map<int, int>& values)
    {
        for (int i = 0; i < read.Objects->Count(); ++i) {
            TMibObject* obj = read.Objects->GetMibObject(i);
            if (const auto it = values.find(CellIndex(*obj)); it != values.end())
                obj->SetIntegerValue(it->second);
        }
        read.CommandComplete();
    }
    const char* State() { return Alarms().CurrentState().Name(); }
    ISystemAlarm* Alarm(int code) { return Alarms().AlarmList->FindSystemAlarm(code); }
    // The first reading after enabling found nothing; mains fail is then fitted as the first
    // alarm, an unknown code as the second and battery-test fail as the third, and mains fail is
    // raised.
    void RaiseMainsFail()
    {
        AlarmState(0);
        AlarmState(1);
        auto fitted = TakeRead("rae-Alarm");
        ASSERT_NE(fitted, nullptr);
        ASSERT_EQ(fitted->Objects->Count(), kLiskoAlarmCount);
        Answer(*fitted, {{1, kMainsFail}, {2, 99}, {3, kBatteryTestFail}});
        auto states = TakeRead("rae-Active");
        ASSERT_NE(states, nullptr);
        ASSERT_EQ(states->Objects->Count(), 2);
        Answer(*states, {{1, 1}, {3, 0}});
    }
};

TEST(LiskoAlarmTable, EachCodeHasItsKindAndCaption)
{
    for (int code = 1; code <= kLiskoAlarmCount; ++code)
        EXPECT_EQ(LiskoAlarmKind(code).Code, code);
    EXPECT_STREQ(LiskoAlarmKind(1).Name, "boost-current");
    EXPECT_TRUE(LiskoAlarmKind(kMainsFail).Urgent);
    EXPECT_FALSE(LiskoAlarmKind(kMainsFail).Latched);
    EXPECT_TRUE(LiskoAlarmKind(kBatteryTestFail).Latched);
    EXPECT_FALSE(LiskoAlarmKind(4).Urgent);
    EXPECT_STREQ(LiskoAlarmKind(4).Threshold, "ca-Float-Voltage-High");
}

TEST_F(LiskoAlarmPolling, BindingRegistersTheSummaryAndTheThresholdsAndFitsNothing)
{
    EXPECT_TRUE(Polled(kPollAlarmState, Alarms().Summary.get()));
    for (int code = 1; code <= kLiskoAlarmCount; ++code) {
        TLiskoAlarmState* state = Alarms().FindAlarmStateByCode(code);
        ASSERT_NE(state, nullptr) << code;
        EXPECT_EQ(state->GetAlarmCode(), code);
        EXPECT_FALSE(state->IsFitted());
        EXPECT_EQ(Polled(kPollConfig1, static_cast<TMibObject*>(state->ThresholdObject.get())), code >= 3 && code <= 6) << code;
    }
    EXPECT_EQ(Alarms().FindAlarmStateByCode(0), nullptr);
    EXPECT_EQ(Alarms().FindAlarmStateByCode(25), nullptr);
    EXPECT_EQ(Alarms().GetAlarmState(4).GetDisplayName(), "High Float Voltage");
}

TEST_F(LiskoAlarmPolling, TheFirstReadingAsksForAnAlarmSessionOnlyWhenThereIsSomethingToRead)
{
    struct TCase {
        const char* Name;
        int Flags;
        bool Token;
    };
    const TCase cases[] = {{"no alarm", 0, false}, {"bit 0", 1, true}, {"bit 1", 2, true}, {"only bit 6", 0x40, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Queue().Clear();
        Alarms().PollingDisabled();
        Rps->DataAge->DataAge->AlarmTime = 0;
        AlarmState(c.Flags);
        ASSERT_EQ(Queue().GetCount(), c.Token ? 1 : 0);
        if (c.Token) {
            auto token = Queue().PopFirst();
            EXPECT_NE(dynamic_cast<TCTokenCommand*>(token.get()), nullptr);
            EXPECT_EQ(token->SessionKind, skAlarmCommand);
        }
        EXPECT_EQ(Rps->GetAlarmDataAge() >= 0, !c.Token) << "stamped only when nothing is to be read";
        EXPECT_STREQ(State(), "TLiskoAPSIdle");
    }
}

TEST_F(LiskoAlarmPolling, FittedAlarmsAreReadOnceAndAnActiveOneIsRaisedByTheTable)
{
    RaiseMainsFail();
    EXPECT_STREQ(State(), "TLiskoAPSIdle");
    // Positions count every listed code, one unknown here included.
    EXPECT_EQ(Alarms().GetAlarmState(kMainsFail).FittedPosition, 1);
    EXPECT_EQ(Alarms().GetAlarmState(kBatteryTestFail).FittedPosition, 3);
    EXPECT_EQ(CellIndex(*Alarms().GetAlarmState(kBatteryTestFail).ActiveObject), 3);
    auto* alarm = dynamic_cast<TSystemAlarm*>(Alarm(kMainsFail));
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_EQ(alarm->DeviceDescription(), "Mains Fail");
    EXPECT_EQ(Alarm(kBatteryTestFail), nullptr);
    EXPECT_GE(Rps->GetAlarmDataAge(), 0);

    // A changed state reads only the active flags again.
    AlarmState(0x41);
    auto states = TakeRead("rae-Active");
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->Objects->Count(), 2);
    Answer(*states, {{1, 0}, {3, 1}});
    EXPECT_FALSE(Alarm(kMainsFail)->IsActive());
    ASSERT_NE(Alarm(kBatteryTestFail), nullptr);
    EXPECT_TRUE(Rps->AlarmReset->HasActiveLatchedAlarms());
}

TEST_F(LiskoAlarmPolling, TheSummaryDecidesWhatTheAlarmSessionReads)
{
    AlarmState(0);
    // Nothing listed: nothing present needs no read; a present alarm reads the fitted table and
    // the alarm-polled analogues.
    AlarmState(0);
    EXPECT_STREQ(State(), "TLiskoAPSIdle");
    EXPECT_EQ(QueuedReads(), QStringList{});
    AlarmState(2);
    EXPECT_STREQ(State(), "TLiskoAPSGetFittedAlarms");
    EXPECT_EQ(QueuedReads(), (QStringList{"rae-Analogue-Channel", "rae-Alarm"}));
    Alarms().PollingDisabled();

    RaiseMainsFail();
    ASSERT_TRUE(Alarm(kMainsFail)->IsActive());
    // Listed: present but unchanged reads only the alarm-polled analogues; changed reads the
    // active flags too.
    AlarmState(1);
    EXPECT_STREQ(State(), "TLiskoAPSIdle");
    EXPECT_EQ(QueuedReads(), QStringList{"rae-Analogue-Channel"});
    AlarmState(0x41);
    EXPECT_STREQ(State(), "TLiskoAPSGetAlarmStates");
    auto states = TakeRead("rae-Active");
    ASSERT_NE(states, nullptr);
    Answer(*states, {{1, 1}, {3, 0}});
    EXPECT_TRUE(Alarm(kMainsFail)->IsActive());
    // Listed, bits 0 and 1 clear: cleared without a table read.
    AlarmState(0);
    EXPECT_FALSE(QueuedReads().contains("rae-Active"));
    EXPECT_FALSE(Alarm(kMainsFail)->IsActive());
    EXPECT_STREQ(State(), "TLiskoAPSIdle");
}

TEST_F(LiskoAlarmPolling, AFullPollReadsTheFittedTableWhenNoneIsFitted)
{
    AlarmState(0);
    Rps->PollDataNow();
    AlarmState(0);
    EXPECT_STREQ(State(), "TLiskoAPSGetFittedAlarms");
}

TEST_F(LiskoAlarmPolling, AFailedOrCancelledReadGoesBackToIdleWithoutTheStamp)
{
    AlarmState(0);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        Rps->DataAge->DataAge->AlarmTime = 0;
        AlarmState(1);
        ASSERT_STREQ(State(), "TLiskoAPSGetFittedAlarms");
        auto read = TakeRead("rae-Alarm");
        ASSERT_NE(read, nullptr);
        if (cancel)
            Alarms().PollingDisabled();
        else
            read->CommandFailed(QString());
        EXPECT_STREQ(State(), "TLiskoAPSIdle");
        EXPECT_LT(Rps->GetAlarmDataAge(), 0);
        Alarms().PollingStarted = true;
    }
}

// The device's changed flag counts only once the listed alarms were reconciled with what it reported:
// after a read that failed, and for a unit bound anew, an unchanged summary still has its states read.
TEST_F(LiskoAlarmPolling, AnUnchangedSummaryHasTheStatesReadUntilTheyWereReconciled)
{
    constexpr int kPresent = 1;
    constexpr int kPresentChanged = 0x41;
    RaiseMainsFail();
    AlarmState(kPresentChanged);
    ASSERT_STREQ(State(), "TLiskoAPSGetAlarmStates");
    TakeRead("rae-Active")->CommandFailed(QString());
    ASSERT_STREQ(State(), "TLiskoAPSIdle");
    AlarmState(kPresent);
    EXPECT_STREQ(State(), "TLiskoAPSGetAlarmStates");
    auto states = TakeRead("rae-Active");
    ASSERT_NE(states, nullptr);
    Answer(*states, {{1, 1}, {3, 0}});
    AlarmState(kPresent);
    EXPECT_STREQ(State(), "TLiskoAPSIdle");

    Rps->CommsSettings->ExpectedSerialNumber.clear();
    Enable(QStringLiteral("LK-2"));
    Alarms().PollingStarted = true;
    AlarmState(kPresent);
    EXPECT_STREQ(State(), "TLiskoAPSGetFittedAlarms");
    Alarms().PollingDisabled();
}

// A replaced unit leaves no state fitted: its listed alarm clears with the new unit's clear summary.
TEST_F(LiskoAlarmPolling, AnAlarmOfAReplacedUnitClearsWithTheNewUnitsClearSummary)
{
    RaiseMainsFail();
    Rps->CommsSettings->ExpectedSerialNumber.clear();
    Enable(QStringLiteral("LK-2"));
    EXPECT_FALSE(Alarms().AnyFitted());
    Alarms().PollingStarted = true;
    AlarmState(0);
    EXPECT_FALSE(Alarm(kMainsFail)->IsActive());
    EXPECT_STREQ(State(), "TLiskoAPSIdle");
}

TEST_F(LiskoAlarmPolling, TheAlarmPolledAnaloguesReadTheFittedTableUntilAllFourAreKnown)
{
    TLiskoAlarmPolledAnalogues& analogues = *Rps->AlarmPolledAnalogues;
    EXPECT_EQ(analogues.GetAge(), -1);
    // Without a battery-temperature channel the fitted table is read at every start.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        analogues.StartRead();
        auto fitted = TakeRead("rae-Analogue-Channel");
        ASSERT_NE(fitted, nullptr);
        EXPECT_EQ(fitted->Objects->Count(), 7);
        Answer(*fitted, {{1, 1}, {2, 2}, {3, 4}});
        auto values = TakeRead("rana-Float-Voltage");
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->Objects->Count(), 3);
        values->CommandComplete();
        EXPECT_STREQ(analogues.CurrentState().Name(), "TIdle");
        EXPECT_GE(analogues.GetAge(), 0);
        EXPECT_EQ(analogues.BatteryTemperature, nullptr);
    }
    // A failed read keeps the values and their stamp.
    const TDateTime stamp = analogues.TimeStamp;
    analogues.StartRead();
    TakeRead("rae-Analogue-Channel")->CommandFailed(QString());
    EXPECT_STREQ(analogues.CurrentState().Name(), "TIdle");
    EXPECT_EQ(analogues.TimeStamp, stamp);
    // A data poll fills in all four when no alarm poll refreshed them since the alarm state.
    analogues.AlarmStateAvailable();
    analogues.RealTime2Changed();
    EXPECT_TRUE(analogues.HasObjects());
    EXPECT_TRUE(std::isnan(analogues.BatteryTemperature->GetRealValue()));
    analogues.DestroyMibObjects();
    EXPECT_EQ(analogues.GetAge(), -1);
    EXPECT_FALSE(analogues.HasObjects());
}

TEST_F(LiskoAlarmPolling, TheResetWritesTheItemsDefault)
{
    Rps->AlarmReset->ResetLatchedAlarms();
    EXPECT_TRUE(Rps->AlarmReset->IsResetting());
    std::unique_ptr<TOvdCommand> command = Queue().PopFirst();
    auto* set = dynamic_cast<TCLiskoSetCommand*>(command.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->SessionKind, skConnectNow);
    EXPECT_EQ(set->ValueObject->GetIntegerValue(), 1);
    set->CommandFailed(QString());
    EXPECT_FALSE(Rps->AlarmReset->IsResetting());
}

}  // namespace
}  // namespace ovd::test
