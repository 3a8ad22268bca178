// The Fyrna rectifier-alarm machine on devices bound to the project's interfaces without comms:
// configuration 150 (one rectifier alarm kind, rectifiers per unit) with real-time 39 (a summary,
// state cells and registrations) or 106 (the packed tables), and configuration 60 (release 2, its
// sixteen magazines). Reads are completed by hand, the way the alarm session reports them.

#include "FyrnaWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/AppConfig.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAlarmStateElement.h"
#include "devices/fyrna/FyrnaRectifierAlarmStates.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>

#include <set>

namespace ovd::test {
namespace {

using TPair = std::pair<int, int>;

class FyrnaRectifierAlarms : public FyrnaAlarmWorld {
protected:
    void TearDown() override
    {
        FyrnaAlarmWorld::TearDown();
        FOwned.clear();
    }
    static TFyrnaAlarmConfigElement& Config(TFyrna& rps) { return *rps.AlarmConfig; }
    static TFyrnaAlarmStateElement& State(TFyrna& rps) { return *rps.AlarmState; }
    static QString StateName(TFyrna& rps) { return QString::fromLatin1(State(rps).RectifierState().Name()); }
    static TRASingleReadState& Reading(TFyrna& rps) { return dynamic_cast<TRASingleReadState&>(State(rps).RectifierState()); }
    // "rrecta-State.8.1": the item's name and the cell's indexes.
    static QString NameOf(const TMibObject& obj)
    {
        const QString indexes = obj.GetInstanceName().mid(obj.GetSpec()->ObjectId.size());
        return obj.GetSpec()->ComponentName + (indexes == QLatin1String(".0") ? QString() : indexes);
    }
    // The objects of the pending read, sorted.
    static QStringList ReadNames(TFyrna& rps)
    {
        QStringList names;
        const TMibObjectList& list = Reading(rps).Read.Objects;
        for (int i = 0; i < list.Count(); ++i)
            names << NameOf(*list.GetMibObject(i));
        names.sort();
        return names;
    }
    static QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }
    // The pending read answers; the values are whatever the test has put into its objects.
    static void Succeed(TFyrna& rps)
    {
        TRASingleReadState& reading = Reading(rps);
        ASSERT_TRUE(reading.Read.Pending) << reading.Name();
        reading.CommandSucceeded(reading.Read.Handle);
    }
    // Kind 1 (the interface's "Fail") and the rectifier summaries as a configuration poll leaves them.
    static void Enable(TFyrna& rps, bool urgentKind, bool urgentSummary = true, bool nonUrgentSummary = true)
    {
        TFyrnaRectifierAlarmConfig& kind = *Config(rps).GetRectifierAlarmConfig(0);
        kind.UrgentEnable->SetIntegerValue(urgentKind ? 20 : 21);
        kind.NonUrgentEnable->SetIntegerValue(urgentKind ? 21 : 20);
        Config(rps).GetSummaryAlarmConfig(2)->Status->SetIntegerValue(urgentSummary ? 20 : 21);
        Config(rps).GetSummaryAlarmConfig(3)->Status->SetIntegerValue(nonUrgentSummary ? 20 : 21);
    }
    // Kinds 2..count beside the interface's one, each enabled urgent (or not) with enables of its own.
    void AddKinds(TFyrna& rps, int count, const std::set<int>& disabled = {})
    {
        const auto& spec = dynamic_cast<const TMibSpec&>(*rps.GetConfigMibSpec());
        for (int k = 2; k <= count; ++k) {
            auto kind = std::make_unique<TFyrnaRectifierAlarmConfig>(rps, k, QStringLiteral("Kind %1").arg(k));
            kind->IsCopy = true;
            FOwned.push_back(spec.CreateMibObject(QStringLiteral("cuarect-Fail")));
            kind->UrgentEnable = FOwned.back().get();
            FOwned.push_back(spec.CreateMibObject(QStringLiteral("cnarect-Fail")));
            kind->NonUrgentEnable = FOwned.back().get();
            kind->UrgentEnable->SetIntegerValue(disabled.contains(k) ? 21 : 20);
            kind->NonUrgentEnable->SetIntegerValue(21);
            Config(rps).RectifierAlarms.push_back(kind.get());
            Config(rps).AllConfigs.push_back(std::move(kind));
        }
    }
    // Registered, then an alarm state with the rectifier summary reporting and a new event.
    static void Start(TFyrna& rps)
    {
        TFyrnaAlarmStateElement& state = State(rps);
        rps.AlarmStateAvailable();
        ASSERT_TRUE(state.Registered);
    }
    static void OlderAlarmState(TFyrna& rps, int urgent = 2, quint32 event = 1)
    {
        TFyrnaAlarmStateElement& state = State(rps);
        state.UrgentSummary->SetIntegerValue(1);
        state.NonUrgentSummary->SetIntegerValue(1);
        state.RectifierUrgent->SetIntegerValue(urgent);
        state.RectifierNonUrgent->SetIntegerValue(1);
        state.LatestEvent->SetCardinalValue(event);
        rps.AlarmStateAvailable();
    }
    // A packed alarm state whose first table holds these bytes.
    static void PackedAlarmState(TFyrna& rps, const QByteArray& table)
    {
        TFyrnaAlarmStateElement& state = State(rps);
        state.ConfigView().Refresh();
        const char info[] = {0, 0};
        state.ConfigView().ConfigurationInfo()->SetRawValue(info, 2);
        state.SystemAlarmStates->SetRawValue(info, 2);
        state.RectAlarmStates[0]->SetRawValue(table.constData(), static_cast<int>(table.size()));
        rps.AlarmStateAvailable();
    }
    static QByteArray Bytes(std::initializer_list<int> values)
    {
        QByteArray bytes;
        for (int value : values)
            bytes += static_cast<char>(value);
        return bytes;
    }
    static QByteArray Entry(int rectifier, int alarmBits) { return Bytes({rectifier - 1, alarmBits >> 8, alarmBits & 0xFF}); }
    static std::set<TPair> Listed(TFyrna& rps)
    {
        std::set<TPair> pairs;
        TRpsAlarmList& list = *rps.GetRpsAlarmList();
        for (int i = 0; i < list.GetCount(); ++i) {
            if (auto* alarm = dynamic_cast<TRectifierAlarm*>(list.GetAlarm(i)); alarm && alarm->IsActive())
                pairs.insert({alarm->AlarmId(), alarm->RectifierNumber()});
        }
        return pairs;
    }

    std::vector<std::unique_ptr<TMibObject>> FOwned;
};

TEST_F(FyrnaRectifierAlarms, PositionTextsFollowTheUnitsAndNeverDivideByNothing)
{
    struct {
        int PerUnit;
        int Rectifier;
        const char* Text;
    } const cases[] = {
        {1, 7, "007"}, {2, 3, "02:1"}, {12, 14, "2:02"}, {3, 8, "03:2"},
        // A controller that reports no rectifiers per unit counts one.
        {0, 5, "005"},
    };
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    state.RectifierObjects().Refresh();
    ASSERT_NE(state.RectifierObjects().PerUnit(), nullptr);
    EXPECT_EQ(state.PositionText(9), QStringLiteral("009")) << "unread: one per unit";
    for (const auto& c : cases) {
        state.RectifierObjects().PerUnit()->SetIntegerValue(c.PerUnit);
        EXPECT_EQ(state.PositionText(c.Rectifier), QString::fromLatin1(c.Text)) << c.PerUnit << "/" << c.Rectifier;
    }
    // Release 2 has three rectifiers in each magazine.
    EXPECT_EQ(State(Bound(60, 39)).PositionText(5), QStringLiteral("02:2"));
}

// The older interface: which state the machine rests in after one alarm state.
TEST_F(FyrnaRectifierAlarms, TheSummaryCheckOfTheOlderInterfaceComparesTheLatestEventOnly)
{
    struct {
        const char* Case;
        bool ActiveAlarm;
        int Urgent;
        bool SameEvent;
        const char* Rests;
        bool StillActive;
    } const cases[] = {
        {"nothing reported", false, 1, false, "TRAIdle", false},
        {"a rectifier alarm reported", false, 2, false, "TRAUploadConfig", false},
        {"active, nothing reported: cleared", true, 1, false, "TRAIdle", false},
        {"active and reported", true, 2, false, "TRAUploadConfig", true},
        // A new configuration CRC alone is no reason to read.
        {"unchanged event, new CRC", true, 2, true, "TRAIdle", true},
    };
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 39);
        TFyrnaAlarmStateElement& state = State(rps);
        Enable(rps, true);
        Start(rps);
        ASSERT_NE(state.RectifierUrgent, nullptr);
        TRectifierAlarm* alarm = nullptr;
        if (c.ActiveAlarm) {
            alarm = new TRectifierAlarm(rps, 1, 8, QStringLiteral("03:2"));
            alarm->SetDescription(QStringLiteral("Fail"));
            alarm->Activate(false, -1, false);
        }
        if (c.SameEvent) {
            state.RectifierLatestEvent = 7;
            Manager(rps).ConfigCrcObject->SetIntegerValue(0x77);
        }
        OlderAlarmState(rps, c.Urgent, 7);
        EXPECT_EQ(StateName(rps), QString::fromLatin1(c.Rests)) << c.Case;
        if (alarm) {
            EXPECT_EQ(rps.GetRpsAlarmList()->FindRectifierAlarm(1, 8) != nullptr && alarm->IsActive(), c.StillActive) << c.Case;
        }
        if (QLatin1String(c.Rests) == QLatin1String("TRAUploadConfig")) {
            // Only the rectifiers per unit: the enables are known.
            EXPECT_EQ(ReadNames(rps), QStringList{"crecta-Rectifiers-Per-Unit"}) << c.Case;
            state.PollingDisabled();
            EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle")) << c.Case;
        }
    }
}

// A cycle that ends without reconciling (its read failed) leaves the alarm state to be read again,
// though the device logged no new event.
TEST_F(FyrnaRectifierAlarms, AnAlarmStateWhoseReadFailedIsReadAgainAtTheNext)
{
    TFyrna& rps = Bound(150, 39);
    Enable(rps, true);
    Start(rps);
    OlderAlarmState(rps, 2, 7);
    TRASingleReadState& reading = Reading(rps);
    ASSERT_TRUE(reading.Read.Pending) << reading.Name();
    reading.CommandFailed(reading.Read.Handle);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    OlderAlarmState(rps, 2, 7);
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAUploadConfig"));
    State(rps).PollingDisabled();
}

// Older interface, one full cycle: the configuration, the fitted positions, the states of the
// enabled kinds, and the alarm named by its position.
TEST_F(FyrnaRectifierAlarms, AnOlderInterfaceCycleReadsConfigurationPositionsAndStates)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    Start(rps);
    OlderAlarmState(rps);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadConfig"));
    // Enables unknown: both summaries and both enables of the kind, with cache 2.
    EXPECT_EQ(ReadNames(rps), Sorted({"crecta-Rectifiers-Per-Unit", "cnarect-Non-Urgent-Alarm", "cuarect-Urgent-Alarm",
                                      "cuarect-Fail", "cnarect-Fail"}));
    state.RectifierObjects().PerUnit()->SetIntegerValue(3);
    Enable(rps, true);
    Succeed(rps);

    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadRegistered"));
    ASSERT_EQ(state.RegistrationObjects.size(), 96u);
    EXPECT_EQ(ReadNames(rps).size(), 96);
    for (const auto& cell : state.RegistrationObjects)
        cell->SetIntegerValue(NameOf(*cell).endsWith(QLatin1String(".8")) ? 2 : 0);
    Succeed(rps);

    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadActive"));
    EXPECT_EQ(ReadNames(rps), QStringList{"rrecta-State.8.1"}) << "the registered position only";
    TFyrnaRectifierAlarmState* cell = state.FindRectifierState(1, 8);
    ASSERT_NE(cell, nullptr);
    cell->State->SetIntegerValue(2);
    Succeed(rps);

    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    TRectifierAlarm* alarm = rps.GetRpsAlarmList()->FindRectifierAlarm(1, 8);
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_FALSE(alarm->Masked());
    EXPECT_EQ(alarm->Position(), QStringLiteral("03:2"));
    EXPECT_EQ(alarm->DeviceDescription(), QStringLiteral("Fail"));
    EXPECT_FALSE(cell->State->GetValueIsSet()) << "unset after processing";

    // A failed read ends the cycle and leaves the alarm alone.
    OlderAlarmState(rps, 2, 2);
    Succeed(rps);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadActive"));
    Reading(rps).CommandFailed(Reading(rps).Read.Handle);
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    EXPECT_TRUE(alarm->IsActive());
}

TEST_F(FyrnaRectifierAlarms, PositionsComeFromTheUnitsUpToTheConfiguredLastRectifier)
{
    struct {
        int PerUnit;
        int Last;
        int Positions;
    } const cases[] = {{2, 128, 128}, {3, 128, 96}, {5, 128, 80}, {40, 128, 40}, {2, 50, 50}, {3, 50, 50}, {3, 0, 96}};
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    Enable(rps, true);
    Start(rps);
    quint32 event = 1;
    TMibObject* first = nullptr;
    for (const auto& c : cases) {
        GetAppConfig().GetIniFile().WriteInteger(QStringLiteral("Polling"), QStringLiteral("Last Fyrna Rectifier Number"), c.Last);
        state.RectifierObjects().Refresh();
        state.RectifierObjects().PerUnit()->SetIntegerValue(c.PerUnit);
        OlderAlarmState(rps, 2, ++event);
        ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadRegistered"));
        EXPECT_EQ(static_cast<int>(state.RegistrationObjects.size()), c.Positions) << c.PerUnit << "/" << c.Last;
        EXPECT_EQ(ReadNames(rps).size(), c.Positions);
        EXPECT_TRUE(ReadNames(rps).contains(QStringLiteral("rrectv-Registration-Status.%1").arg(c.Positions)));
        // Grown and shrunk at the end: the first cell stays the same object.
        if (!first)
            first = state.RegistrationObjects.front().get();
        EXPECT_EQ(state.RegistrationObjects.front().get(), first);
        EXPECT_EQ(Reading(rps).Read.Pending, true);
        state.PollingDisabled();
        Start(rps);
    }
}

TEST_F(FyrnaRectifierAlarms, AlarmTwelveIsReadWhereNoRectifierIsRegisteredAndOnlyEnabledKindsAreRead)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    Enable(rps, true);
    AddKinds(rps, 12, {3});
    GetAppConfig().GetIniFile().WriteInteger(QStringLiteral("Polling"), QStringLiteral("Last Fyrna Rectifier Number"), 3);
    Start(rps);
    OlderAlarmState(rps);
    state.RectifierObjects().PerUnit()->SetIntegerValue(1);
    Succeed(rps);
    ASSERT_EQ(state.RegistrationObjects.size(), 3u);
    // Position 1 registered, 2 not, 3 unanswered.
    state.RegistrationObjects[0]->SetIntegerValue(2);
    state.RegistrationObjects[1]->SetIntegerValue(0);
    Succeed(rps);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadActive"));
    QStringList expected;
    for (int kind = 1; kind <= 11; ++kind) {
        if (kind != 3)
            expected << QStringLiteral("rrecta-State.1.%1").arg(kind);
    }
    expected << QStringLiteral("rrecta-State.2.12");
    EXPECT_EQ(ReadNames(rps), Sorted(expected));
}

TEST_F(FyrnaRectifierAlarms, ReleaseTwoReadsPositionsOnlyUnderMagazinesInUse)
{
    TFyrna& rps = Bound(60, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    // Configuration 60 has no rectifier alarm kinds: nothing of a first kind is read.
    ASSERT_EQ(state.ConfigView().GetRectifierAlarmCount(), 0);
    Start(rps);
    OlderAlarmState(rps);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadConfig"));
    ASSERT_EQ(state.RectifierObjects().Count(), 16);
    EXPECT_EQ(state.RectifierObjects().PerUnit(), nullptr);
    QStringList magazines = ReadNames(rps);
    EXPECT_EQ(magazines.size(), 16);
    EXPECT_TRUE(magazines.contains(QStringLiteral("crectm-Status.16")));
    for (int m = 0; m < 16; ++m)
        state.RectifierObjects().GetObject(m)->SetIntegerValue(m == 0 || m == 2 ? 20 : 21);
    Succeed(rps);

    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadRegistered"));
    ASSERT_EQ(state.RegistrationObjects.size(), 48u);
    EXPECT_EQ(NameOf(*state.RegistrationObjects[4]), QStringLiteral("rrectv-Registration-Status.2.2"));
    EXPECT_EQ(ReadNames(rps), (QStringList{"rrectv-Registration-Status.1.1", "rrectv-Registration-Status.1.2",
                                           "rrectv-Registration-Status.1.3", "rrectv-Registration-Status.3.1",
                                           "rrectv-Registration-Status.3.2", "rrectv-Registration-Status.3.3"}));
    for (const auto& cell : state.RegistrationObjects)
        cell->SetIntegerValue(2);
    Succeed(rps);
    // No kinds: nothing to read, processed at once.
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));

    // Magazine 3 is out of use at the next cycle: its positions are unset, so nothing stale stays.
    state.RectifierObjects().GetObject(2)->SetIntegerValue(21);
    OlderAlarmState(rps, 2, 9);
    ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadRegistered"));
    EXPECT_EQ(ReadNames(rps).size(), 3);
    EXPECT_FALSE(state.RegistrationObjects[6]->GetValueIsSet());
    EXPECT_TRUE(state.RegistrationObjects[0]->GetValueIsSet());
}

// Rectifier part of the packed configuration bits, behind N system alarms: the non-urgent summary
// at B1 = 2N with the urgent kinds after it, the urgent summary at B2 = 8 + 2N (one kind) with the
// non-urgent kinds after it.
TEST_F(FyrnaRectifierAlarms, ThePackedConfigurationBitsGiveSummariesAndEnables)
{
    struct {
        int SystemAlarms;
        QList<int> Bits;
        int NonUrgentSummary, UrgentSummary, UrgentEnable, NonUrgentEnable;
    } const cases[] = {
        {0, {}, 21, 21, 21, 21},        {0, {0}, 20, 21, 21, 21},      {0, {8}, 21, 20, 21, 21},
        {0, {1}, 21, 21, 20, 21},       {0, {9}, 21, 21, 21, 20},      {0, {1, 9}, 21, 21, 20, 21},
        {2, {4, 12}, 20, 20, 21, 21},   {2, {5}, 21, 21, 20, 21},      {2, {13}, 21, 21, 21, 20},
        {2, {1, 9}, 21, 21, 21, 21},
    };
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 106);
        TFyrnaAlarmStateElement& state = State(rps);
        Config(rps).SystemAlarms.resize(static_cast<size_t>(c.SystemAlarms));
        Start(rps);
        state.ConfigView().Refresh();
        char info[2] = {0, 0};
        for (int k : c.Bits)
            info[1 - k / 8] = static_cast<char>(info[1 - k / 8] | (1 << (k % 8)));
        state.ConfigView().ConfigurationInfo()->SetRawValue(info, 2);
        state.SystemAlarmStates->SetRawValue(info, 0);
        state.RectAlarmStates[0]->SetRawValue("\0\0", 3);
        rps.AlarmStateAvailable();
        // Nothing read for the enables: only the rectifiers per unit.
        ASSERT_EQ(StateName(rps), QStringLiteral("TRAUploadConfig"));
        EXPECT_EQ(ReadNames(rps), QStringList{"crecta-Rectifiers-Per-Unit"});
        TFyrnaRectifierAlarmConfig& kind = *Config(rps).GetRectifierAlarmConfig(0);
        const QString at = QStringLiteral("N=%1 bits %2").arg(c.SystemAlarms).arg(c.Bits.size() ? c.Bits.front() : -1);
        EXPECT_EQ(Config(rps).GetSummaryAlarmConfig(3)->Status->GetIntegerValue(), c.NonUrgentSummary) << at.toStdString();
        EXPECT_EQ(Config(rps).GetSummaryAlarmConfig(2)->Status->GetIntegerValue(), c.UrgentSummary) << at.toStdString();
        EXPECT_EQ(kind.UrgentEnable->GetIntegerValue(), c.UrgentEnable) << at.toStdString();
        EXPECT_EQ(kind.NonUrgentEnable->GetIntegerValue(), c.NonUrgentEnable) << at.toStdString();
        state.PollingDisabled();
    }
}

TEST_F(FyrnaRectifierAlarms, PackedEntriesRaiseTheEnabledKindsOfTheirRectifiers)
{
    TFyrna& rps = Bound(150, 106);
    TFyrnaAlarmStateElement& state = State(rps);
    Enable(rps, true);
    AddKinds(rps, 17, {9});
    Start(rps);
    state.RectifierObjects().Refresh();
    state.RectifierObjects().PerUnit()->SetIntegerValue(3);
    // Rectifier 8 with alarm 1, bit 7 of the rectifier byte ignored, alarm 9 (disabled) and 10;
    // rectifier 3 with alarms 8 and 16; a partial entry at the end.
    const QByteArray table = Entry(8, 0x0001) + Bytes({0x87, 0x03, 0x00}) + Entry(3, 0x8080) + Bytes({4, 0});
    PackedAlarmState(rps, table);
    // 11 bytes: no continuation, nothing read, processed at once.
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    EXPECT_EQ(Listed(rps), (std::set<TPair>{{1, 8}, {10, 8}, {8, 3}, {16, 3}}));
    EXPECT_EQ(rps.GetRpsAlarmList()->FindRectifierAlarm(16, 3)->Position(), QStringLiteral("01:3"));

    // Kind 1 disabled now: its alarm clears; the others stay.
    Config(rps).GetRectifierAlarmConfig(0)->UrgentEnable->SetIntegerValue(21);
    Config(rps).GetRectifierAlarmConfig(0)->NonUrgentEnable->SetIntegerValue(21);
    PackedAlarmState(rps, table);
    EXPECT_EQ(Listed(rps), (std::set<TPair>{{10, 8}, {8, 3}, {16, 3}}));

    // An empty table with alarms still listed: cleared without reading.
    PackedAlarmState(rps, {});
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    EXPECT_TRUE(Listed(rps).empty());
}

TEST_F(FyrnaRectifierAlarms, AFullTableObjectIsContinuedByTheNext)
{
    auto entries = [](int first, int count) {
        QByteArray bytes;
        for (int r = first; r < first + count; ++r)
            bytes += Entry(r, 1);
        return bytes;
    };
    struct {
        int Entries;
        const char* Rests;
    } const cases[] = {{44, "TRAIdle"}, {45, "TRAUploadExtraFastPollObjects"}};
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 106);
        Enable(rps, true);
        Start(rps);
        State(rps).RectifierObjects().Refresh();
        State(rps).RectifierObjects().PerUnit()->SetIntegerValue(1);
        PackedAlarmState(rps, entries(1, c.Entries));
        EXPECT_EQ(StateName(rps), QString::fromLatin1(c.Rests)) << c.Entries;
        EXPECT_EQ(static_cast<int>(Listed(rps).size()), QLatin1String(c.Rests) == QLatin1String("TRAIdle") ? c.Entries : 0);
    }

    // 50 entries: 45 in the first object, 5 in the second, which ends the table.
    TFyrna& rps = Bound(150, 106);
    TFyrnaAlarmStateElement& state = State(rps);
    Enable(rps, true);
    Start(rps);
    state.RectifierObjects().Refresh();
    state.RectifierObjects().PerUnit()->SetIntegerValue(1);
    PackedAlarmState(rps, entries(1, 45));
    EXPECT_EQ(ReadNames(rps), QStringList{"ra-Rect-Alarm-States2"});
    const QByteArray rest = entries(46, 5);
    state.RectAlarmStates[1]->SetRawValue(rest.constData(), static_cast<int>(rest.size()));
    Succeed(rps);
    EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle"));
    EXPECT_EQ(Listed(rps).size(), 50u);
    EXPECT_NE(rps.GetRpsAlarmList()->FindRectifierAlarm(1, 50), nullptr);
}

// What the notifier hears of one reconciliation.
class TRectifierNotifier : public IAlarmNotifier {
public:
    TRectifierNotifier() : FPrevious(SetAlarmNotifier(this)) {}
    ~TRectifierNotifier() override { SetAlarmNotifier(FPrevious); }
    void BeginUpdate() override { Log << "begin"; }
    void EndUpdate() override { Log << "end"; }
    void AlarmActivated(TAlarm& a) override { Log << "activated " + a.GetDescription(); }
    void AlarmChanged(TAlarm&) override {}
    void AlarmRemoved(TAlarm& a) override { Log << "removed " + a.GetDescription() + " | " + a.Note(); }
    QStringList Log;

private:
    IAlarmNotifier* FPrevious;
};

TEST_F(FyrnaRectifierAlarms, ReconcilingRaisesChangedUrgencyAnewAndListsMaskedAlarmsSilently)
{
    struct {
        const char* Case;
        bool Read;
        bool Urgent;
        bool Masked;
        bool Active;
        QStringList Heard;
    } const cases[] = {
        {"unchanged", true, true, false, true, {"begin", "end"}},
        {"now non-urgent", true, false, false, true,
         {"begin", "removed Rectifier 03:2 Fail | * Alarm urgency changed\r\nold note", "activated Rectifier 03:2 Fail", "end"}},
        {"not read", false, true, false, false, {"begin", "end"}},
        // Both rectifier summaries disabled: the new alarm is listed, unheard.
        {"masked", true, false, true, true, {"begin", "removed Rectifier 03:2 Fail | * Alarm urgency changed\r\nold note", "end"}},
    };
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 39);
        TFyrnaAlarmStateElement& state = State(rps);
        Enable(rps, c.Urgent, !c.Masked, !c.Masked);
        state.RectifierObjects().Refresh();
        state.RectifierObjects().PerUnit()->SetIntegerValue(3);
        auto* alarm = new TRectifierAlarm(rps, 1, 8, QStringLiteral("03:2"));
        alarm->SetDescription(QStringLiteral("Fail"));
        alarm->SetUrgent(true);
        alarm->SetNote(QStringLiteral("old note"));
        alarm->Activate(false, -1, false);
        TMibObject* cell = state.FindOrCreateRectifierState(1, 8).State;
        ASSERT_NE(cell, nullptr);
        if (c.Read)
            cell->SetIntegerValue(2);
        TRectifierNotifier notifier;
        state.ChangeRectifierState<TRAProcessAlarms>();
        EXPECT_EQ(StateName(rps), QStringLiteral("TRAIdle")) << c.Case;
        EXPECT_EQ(notifier.Log, c.Heard) << c.Case;
        TRectifierAlarm* now = rps.GetRpsAlarmList()->FindRectifierAlarm(1, 8);
        if (!c.Active) {
            // Urgent alarms wait for acknowledgement once cleared.
            EXPECT_TRUE(now == nullptr || !now->IsActive()) << c.Case;
            continue;
        }
        ASSERT_NE(now, nullptr) << c.Case;
        EXPECT_TRUE(now->IsActive()) << c.Case;
        EXPECT_EQ(now->IsUrgent(), c.Urgent) << c.Case;
        EXPECT_EQ(now->Masked(), c.Masked) << c.Case;
        EXPECT_EQ(GetGlobalAlarmList().Contains(*now), true) << c.Case;
        EXPECT_FALSE(cell->GetValueIsSet()) << c.Case;
    }
}

}  // namespace
}  // namespace ovd::test
