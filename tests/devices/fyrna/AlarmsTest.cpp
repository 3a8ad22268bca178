// The Fyrna alarm configuration, the system-alarm machine's decisions and the move of grouped alarms
// to and from a Pontal, on devices bound to the project's interfaces without comms: configuration 150
// (four system alarms, one rectifier alarm kind) with real-time 39 (one state object per alarm) or
// 106 (bit fields).

#include "FyrnaWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "devices/framework/PontalChannels.h"
#include "devices/framework/TestModels.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "devices/fyrna/FyrnaAlarmStateElement.h"
#include "devices/fyrna/FyrnaSystemAlarmStates.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace ovd::test {
namespace {

// A Pontal that keeps the alarms its members report to it.
class TAlarmPontal : public IPontal, public IEditableObjectOwner {
public:
    class TDevice : public TTestRps {
    public:
        // reset() sets the pointer to null before it deletes the list, so a call of
        // GetRpsAlarmList() made while the alarms are being destroyed gets null and not a list
        // that is half gone.
        ~TDevice() override { Alarms.reset(); }
        TRpsAlarmList* GetRpsAlarmList() override { return Alarms.get(); }
        std::unique_ptr<TRpsAlarmList> Alarms = std::make_unique<TRpsAlarmList>();
    };
    TAlarmPontal() { Device.RpsId = 900; }
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override {}
    void MemberDestroyed(IPontalChannelSource&) override {}
    void ReleaseMemberChannels(IPontalChannelSource&) override {}
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override {}
    void NotifyValuesChanged() override {}
    TRps* GetPontalRps() override { return &Device; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    bool IsSendingPendingChanges() const override { return false; }
    TDevice Device;
};

class FyrnaAlarms : public FyrnaAlarmWorld {
protected:
    static TFyrnaAlarmConfigElement& Config(TFyrna& rps) { return *rps.AlarmConfig; }
    static TFyrnaAlarmStateElement& State(TFyrna& rps) { return *rps.AlarmState; }
    static int PollCount(TFyrna& rps, int kind) { return rps.PollingManager->PollList(static_cast<std::uint8_t>(kind))->Count(); }
    // Alarm n enabled (or not), named and urgent as a configuration poll would leave it.
    static void Configure(TFyrna& rps, int n, bool enabled, const QString& name = {}, bool urgent = true)
    {
        // Alarm numbers start at 1 and the list at 0: alarm 1 is entry 0.
        TFyrnaSystemAlarmConfig& config = *Config(rps).GetSystemAlarmConfig(n - 1);
        config.Status->SetIntegerValue(enabled ? 20 : 21);
        // Has to follow the new status: this step makes the label and urgency objects of an
        // enabled alarm and drops them for a disabled one. That is why the disabled case returns
        // before touching them.
        rps.Config1Changed();
        if (!enabled)
            return;
        config.Label->SetStringValue(name);
        config.Urgency->SetIntegerValue(urgent ? 210 : 211);
    }
    // The first alarm state only registers; the ones after it run the machines.
    static void FirstAlarmState(TFyrna& rps)
    {
        rps.AlarmStateAvailable();
        // A failed ASSERT returns from this helper only, so the calling test still runs on.
        ASSERT_TRUE(State(rps).Registered);
    }
    static QString SystemStateName(TFyrna& rps) { return QString::fromLatin1(State(rps).SystemState().Name()); }
    static TSystemAlarm& Raise(TFyrna& rps, int id, int group, const QString& name)
    {
        // Not deleted here: the alarm enters the device's alarm list, where the tests find it
        // again by its id. The reference returned is good only until the alarm is removed or
        // moved.
        auto* alarm = new TSystemAlarm(rps, id);
        alarm->SetDescription(name);
        alarm->SetGroupId(group);
        alarm->SetUrgent(true);
        alarm->Activate(false, -1, false);
        return *alarm;
    }
};

TEST_F(FyrnaAlarms, TheConfigurationHasFourSummariesTheInterfacesAlarmsAndReportsAboveRealTime38)
{
    // The first two rows are the two sides of the limit: real-time 38 has no report objects and no
    // rectifier alarm kind, 39 has both.
    struct {
        int RealTime;
        bool Reports;
        int RectifierKinds;
    } const cases[] = {{38, false, 0}, {39, true, 1}, {106, true, 1}};
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, c.RealTime);
        TFyrnaAlarmConfigElement& config = Config(rps);
        ASSERT_EQ(config.Summaries.size(), 4u) << c.RealTime;
        EXPECT_EQ(config.GetSummaryAlarmConfig(0)->GetName(), QStringLiteral("Urgent Summary Alarm"));
        EXPECT_TRUE(config.GetSummaryAlarmConfig(2)->IsUrgent());
        EXPECT_FALSE(config.GetSummaryAlarmConfig(3)->IsUrgent());
        EXPECT_EQ(config.GetSummaryAlarmConfig(0)->GetReportObject() != nullptr, c.Reports) << c.RealTime;
        EXPECT_EQ(config.GetSummaryAlarmConfig(3)->GetReportObject(), nullptr) << "not in the interface";
        // The table of four rows gives the count: the interface file sets no value.
        ASSERT_EQ(config.GetSystemAlarmCount(), 4) << c.RealTime;
        // Entry 3 carries number 4, the offset that Configure relies on.
        EXPECT_EQ(config.GetSystemAlarmConfig(3)->AlarmNumber, 4);
        EXPECT_EQ(config.GetSystemAlarmConfig(0)->Group, nullptr) << "configuration 150 is not above 190";
        ASSERT_EQ(config.GetRectifierAlarmCount(), c.RectifierKinds) << c.RealTime;
        if (c.RectifierKinds) {
            EXPECT_EQ(config.GetRectifierAlarmConfig(0)->GetName(), QStringLiteral("Fail"));
        }
    }
    // Interfaces without the alarm configuration give an empty element and no alarm state.
    TFyrna& old = Bound(130, 39);
    EXPECT_EQ(Config(old).GetSystemAlarmCount(), 0);
    EXPECT_TRUE(Config(old).Summaries.empty());
    EXPECT_EQ(State(Bound(130, 38)).UrgentSummary, nullptr);
}

TEST_F(FyrnaAlarms, ObjectsTheAlarmConfigurationFreesLeaveThePendingChangeListsAndRulesFirst)
{
    TFyrna& rps = Bound(150, 39);
    const TPendingChangeWriter& writer = rps.PendingChange->Writer;
    ASSERT_TRUE(writer.Rules);
    // Gathers every pointer the writer keeps, from its rules as well as from its editable list, so
    // that one comparison covers both holders.
    const auto held = [&writer] {
        std::vector<const TMibObject*> objects;
        for (const TMibObject* obj : writer.Rules->GetMibObjects())
            objects.push_back(obj);
        for (int i = 0; i < writer.EditableList.Count(); ++i)
            objects.push_back(writer.EditableList.GetMibObject(i));
        return objects;
    };
    const std::size_t before = held().size();
    Config(rps).DestroyMibObjects();
    // Compared as addresses only: a freed object is not read.
    std::set<const TMibObject*> live;
    // Built after the destruction, so the set holds just the objects the device still has.
    for (int i = 0; i < rps.MibObjects.Count(); ++i)
        live.insert(rps.MibObjects.GetMibObject(i));
    const std::vector<const TMibObject*> after = held();
    // Without this the loop below would also pass if nothing had been let go.
    EXPECT_LT(after.size(), before);
    for (const TMibObject* obj : after)
        EXPECT_TRUE(live.contains(obj)) << "a freed object is still held";
}

TEST_F(FyrnaAlarms, EnablingMakesUrgencyLabelAndReportAndGroup2RebuildsTheReportedList)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmConfigElement& config = Config(rps);
    TFyrnaSystemAlarmConfig& alarm = *config.GetSystemAlarmConfig(0);
    // The counts further down are relative to this one, so the test does not depend on how many
    // other objects the interface puts in the list.
    const int list2 = PollCount(rps, kPollConfig2);
    EXPECT_EQ(alarm.Label, nullptr);

    Configure(rps, 1, true, QStringLiteral("Mains Fail"));
    ASSERT_NE(alarm.Report, nullptr);
    EXPECT_TRUE(alarm.Config2Created);
    EXPECT_EQ(PollCount(rps, kPollConfig2), list2 + 3);
    EXPECT_TRUE(alarm.IsUrgent());

    // The summaries have a status of their own, again 20 for enabled. The first and the last are
    // switched on, to show where each kind lands in the reported list.
    config.GetSummaryAlarmConfig(0)->Status->SetIntegerValue(20);
    config.GetSummaryAlarmConfig(3)->Status->SetIntegerValue(20);
    Configure(rps, 3, true, QStringLiteral("Door"), false);
    // The reported list and the names of the report objects come from this step, not from the
    // group 1 step inside Configure.
    rps.Config2Changed();
    // The name is put together from the alarm number in brackets and the label: 1 and Mains Fail.
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*alarm.Report).GetVariableName(), QStringLiteral("Alarm Report[1] Mains Fail"));
    QStringList reported;
    for (int i = 0; i < config.GetReportedCount(); ++i)
        reported << config.GetReportedAlarmConfig(i)->GetName();
    // The urgent summary comes first, then the system alarms by number, then the rectifier
    // summary. Door is non-urgent and listed all the same, and the two summaries left off are
    // missing.
    EXPECT_EQ(reported, (QStringList{"Urgent Summary Alarm", "Mains Fail", "Door", "Non Urgent Rectifier Summary Alarm"}));

    // Disabled again: the three objects go out of poll list 2 at the next group 1 poll.
    Configure(rps, 1, false);
    Configure(rps, 3, false);
    EXPECT_EQ(alarm.Report, nullptr);
    EXPECT_EQ(alarm.Urgency, nullptr);
    EXPECT_FALSE(alarm.Config2Created);
    EXPECT_EQ(PollCount(rps, kPollConfig2), list2);
    rps.Config2Changed();
    // What remains are the two summaries switched on above.
    EXPECT_EQ(config.GetReportedCount(), 2);
}

TEST_F(FyrnaAlarms, SnapshotCopiesOwnFreshUnregisteredObjects)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmConfigElement& config = Config(rps);
    Configure(rps, 2, true, QStringLiteral("Rect Fail"));
    const int list1 = PollCount(rps, kPollConfig1);
    const int list2 = PollCount(rps, kPollConfig2);

    // The copy belongs to the caller. It has the label object of the enabled alarm but no report
    // object, and its status starts without a value although the original's is 20.
    std::unique_ptr<TFyrnaSystemAlarmConfig> copy = config.GetSystemAlarmConfig(1)->CreateCopy();
    EXPECT_TRUE(copy->IsCopy);
    EXPECT_EQ(copy->AlarmNumber, 2);
    ASSERT_NE(copy->Label, nullptr);
    EXPECT_NE(copy->Status, config.GetSystemAlarmConfig(1)->Status);
    EXPECT_FALSE(copy->Status->GetValueIsSet());
    EXPECT_EQ(copy->Report, nullptr);
    // Written to the copy alone; the original must still answer with its own name, which shows
    // that the two share no label object.
    copy->Label->SetStringValue(QStringLiteral("Other"));
    EXPECT_EQ(config.GetSystemAlarmConfig(1)->GetName(), QStringLiteral("Rect Fail"));
    copy->ClearCopyValues();
    EXPECT_EQ(copy->GetName(), QString());
    // Not every summary can be copied: the first gives null, the third a copy.
    EXPECT_EQ(config.GetSummaryAlarmConfig(0)->CreateCopy(), nullptr);
    EXPECT_NE(config.GetSummaryAlarmConfig(2)->CreateCopy(), nullptr);
    // Unchanged counts in both lists show that none of the copies' objects was registered for
    // polling.
    EXPECT_EQ(PollCount(rps, kPollConfig1), list1);
    EXPECT_EQ(PollCount(rps, kPollConfig2), list2);

    // A rectifier kind is enabled once both enables are read and one is at 20.
    std::unique_ptr<TFyrnaRectifierAlarmConfig> kind = config.GetRectifierAlarmConfig(0)->CreateCopy();
    // Here -1 stands for an enable that was not read. In the second row the urgent enable is 20,
    // so the kind already counts as urgent, yet it is not enabled because the other value is still
    // missing.
    struct {
        int Urgent, NonUrgent;
        bool Enabled, IsUrgent;
    } const cases[] = {{-1, -1, false, false}, {20, -1, false, true}, {20, 21, true, true}, {21, 20, true, false}, {21, 21, false, false}};
    for (const auto& c : cases) {
        // One copy serves all rows, so the values of the row before must go first; otherwise a -1
        // row would see an old value.
        kind->ClearCopyValues();
        if (c.Urgent >= 0)
            kind->UrgentEnable->SetIntegerValue(c.Urgent);
        if (c.NonUrgent >= 0)
            kind->NonUrgentEnable->SetIntegerValue(c.NonUrgent);
        EXPECT_EQ(kind->IsEnabled(), c.Enabled) << c.Urgent << "/" << c.NonUrgent;
        EXPECT_EQ(kind->IsUrgent(), c.IsUrgent) << c.Urgent << "/" << c.NonUrgent;
    }
}

// The older interface: which state the system machine rests in after one alarm state.
TEST_F(FyrnaAlarms, TheSummaryCheckOfTheOlderInterfaceReadsOnlyWhatItMust)
{
    // A summary value of 2 means that something is reported and 1 that nothing is. The non-urgent
    // summary stays at 1 throughout, so the urgent one decides alone.
    struct {
        const char* Case;
        bool ActiveAlarm;
        int Urgent;
        bool SameEventAndCrc;
        const char* Rests;
        bool StillActive;
        // The alarm state counts as reconciled afterwards: only once the machine processed it.
        bool Reconciled;
    } const cases[] = {
        {"nothing reported", false, 1, false, "TSAIdle", false, false},
        {"an urgent alarm reported", false, 2, false, "TSAUploadActive", false, false},
        {"active, nothing reported: cleared", true, 1, false, "TSAIdle", false, true},
        {"active and reported", true, 2, false, "TSAUploadActive", true, false},
        {"unchanged event and CRC", true, 2, true, "TSAIdle", true, true},
    };
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 39);
        TFyrnaAlarmStateElement& state = State(rps);
        Configure(rps, 1, true, QStringLiteral("Mains Fail"));
        FirstAlarmState(rps);
        ASSERT_NE(state.LatestEvent, nullptr);
        // Urgent and non-urgent for both system and rectifier alarms make four objects, and the
        // latest event is the fifth.
        EXPECT_EQ(PollCount(rps, kPollAlarmState), 5) << "the system and rectifier summaries and the latest event";
        state.UrgentSummary->SetIntegerValue(c.Urgent);
        state.NonUrgentSummary->SetIntegerValue(1);
        state.LatestEvent->SetCardinalValue(7);
        // Sets the device up as if an earlier cycle had reconciled event 7 under the present
        // configuration. With both equal the machine stays idle although the summary reports an
        // alarm.
        if (c.SameEventAndCrc) {
            state.SystemLatestEvent = 7;
            state.SystemConfigCrc = state.GetConfigCrc();
        }
        // Raised after the registering state, so the next alarm state is the first that can clear
        // it.
        TSystemAlarm* alarm = c.ActiveAlarm ? &Raise(rps, 1, 0, QStringLiteral("Mains Fail")) : nullptr;
        rps.AlarmStateAvailable();
        EXPECT_EQ(SystemStateName(rps), QString::fromLatin1(c.Rests)) << c.Case;
        if (alarm) {
            EXPECT_EQ(alarm->IsActive(), c.StillActive) << c.Case;
        }
        // Idle does not imply reconciled: in the first row there was no alarm to clear, and event
        // 7 is not taken over. In the third row the active alarm is cleared without reading any
        // cell, and the event is.
        EXPECT_EQ(state.SystemLatestEvent == 7u, c.Reconciled) << c.Case;
        if (QLatin1String(c.Rests) == QLatin1String("TSAUploadActive")) {
            // One read of the enabled alarm's state cell.
            auto& upload = dynamic_cast<TSAUploadActive&>(state.SystemState());
            EXPECT_TRUE(upload.Read.Pending);
            EXPECT_EQ(upload.Read.Objects.Count(), 1) << c.Case;
            // Drops the pending read and the registration. The upload state is left by this call,
            // so the reference above is not used after it.
            state.PollingDisabled();
            EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle")) << c.Case;
            EXPECT_FALSE(state.Registered);
        }
    }
}

TEST_F(FyrnaAlarms, ThePackedInterfaceDecodesStatesAndEnablesFromItsBits)
{
    TFyrna& rps = Bound(150, 106);
    TFyrnaAlarmStateElement& state = State(rps);
    Configure(rps, 2, true, QStringLiteral("Door"), false);
    FirstAlarmState(rps);
    EXPECT_EQ(state.LatestEvent, nullptr);
    // The bit field replaces the latest event object as well, which is null with this interface.
    ASSERT_NE(state.SystemAlarmStates, nullptr);
    // The state bits and the first rectifier bits replace the summaries in the alarm-state poll.
    EXPECT_EQ(PollCount(rps, kPollAlarmState), 2);

    // Bit 1 (alarm 2); the configuration bits are read first, once.
    const char states[] = {0, 2};
    // Two raw bytes with the low bits in the last one: value 2 is bit 1, which is alarm 2.
    state.SystemAlarmStates->SetRawValue(states, 2);
    rps.AlarmStateAvailable();
    EXPECT_TRUE(state.ConfigurationInfoRead.Pending);
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
    // Stopping in the middle of the read clears its pending mark. It also ends the registration,
    // which is why FirstAlarmState has to run again before the machine will work.
    state.PollingDisabled();
    EXPECT_FALSE(state.ConfigurationInfoRead.Pending);
    EXPECT_EQ(PollCount(rps, kPollAlarmState), 2) << "the summaries again";

    FirstAlarmState(rps);
    // Alarm 2 urgent by bit 1; alarms 1 and 3 non-urgent by bits 4 and 6; alarm 4 disabled.
    const char info[] = {0, 0x52};
    state.ConfigView().Refresh();
    // 0x52 is 0101 0010. The low four bits enable alarms 1 to 4 as urgent and the high four as
    // non-urgent, so bit 1 gives alarm 2 and bits 4 and 6 give alarms 1 and 3.
    state.ConfigView().ConfigurationInfo()->SetRawValue(info, 2);
    rps.AlarmStateAvailable();
    // Not in a snapshot: the configuration element's own values count, and nothing is read.
    TSystemAlarm* raised = rps.GetRpsAlarmList()->FindSystemAlarm(2);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->DeviceDescription(), QStringLiteral("Door"));
    EXPECT_FALSE(raised->IsUrgent());
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));

    // A newer configuration: the configuration bits are read again, the enables come from them
    // into the copies, and the copies' names are read.
    Manager(rps).ConfigCrcObject->SetIntegerValue(0x55);
    // The CRC no longer agrees with the one processed, so this state just takes the snapshot and
    // asks for the configuration bits. The machine stays idle until a later state finds them.
    rps.AlarmStateAvailable();
    EXPECT_TRUE(state.ConfigView().IsSnapshot());
    EXPECT_TRUE(state.ConfigurationInfoRead.Pending);
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
    // Supplies the answer of the pending read by hand; the alarm state after it goes on with the
    // copies.
    state.ConfigView().ConfigurationInfo()->SetRawValue(info, 2);
    rps.AlarmStateAvailable();
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAUploadDetails"));
    TFyrnaSystemAlarmConfig& copy = *state.ConfigView().GetSystemAlarmConfig(1);
    EXPECT_TRUE(copy.IsCopy);
    EXPECT_TRUE(copy.IsEnabled());
    // The reverse of the answer before the snapshot: the configuration element still says
    // non-urgent, but the copy takes its urgency from bit 1.
    EXPECT_TRUE(copy.IsUrgent());
    EXPECT_TRUE(state.ConfigView().GetSystemAlarmConfig(0)->IsEnabled());
    EXPECT_FALSE(state.ConfigView().GetSystemAlarmConfig(0)->IsUrgent());
    // Alarm 4 would need bit 3 or bit 7, and 0x52 has neither.
    EXPECT_FALSE(state.ConfigView().GetSystemAlarmConfig(3)->IsEnabled());
    auto& details = dynamic_cast<TSAUploadDetails&>(state.SystemState());
    EXPECT_FALSE(details.Groups.Pending);
    // Three copies are enabled but one label is read; alarm 2 is the one whose state bit is set.
    EXPECT_EQ(details.Labels.Objects.Count(), 1) << "the label; the urgency came from the bits";
    state.PollingDisabled();
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
}

TEST_F(FyrnaAlarms, WithoutSystemAlarmsTheSnapshotGoesStraightToTheActiveStates)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    // The list holds plain pointers, so clearing it deletes no alarm configuration; it only makes
    // the device look as if it had none.
    Config(rps).SystemAlarms.clear();
    FirstAlarmState(rps);
    // An alarm is reported on purpose: with the summaries at rest the machine could finish without
    // getting as far as the snapshot.
    state.UrgentSummary->SetIntegerValue(2);
    Manager(rps).ConfigCrcObject->SetIntegerValue(9);
    rps.AlarmStateAvailable();
    EXPECT_TRUE(state.ConfigView().IsSnapshot());
    // Nothing enabled to read: processed at once.
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
    // The new CRC counts as processed even though there was no alarm to go through.
    EXPECT_EQ(state.SystemConfigCrc, 9);
}

// The first alarm states after a start come before the configuration poll that reads how many
// system alarms there are: such a state is left unprocessed, the alarms listed stay as they are,
// and it is read once the configuration is known, whatever its event and CRC.
TEST_F(FyrnaAlarms, AnAlarmStateBeforeTheSystemAlarmsAreKnownIsReadOnceTheyAre)
{
    for (const int realTime : {39, 106}) {
        SCOPED_TRACE(realTime);
        // With false the device is bound without its alarm count, which ReadFullCounts supplies
        // later.
        TFyrna& rps = Bound(150, realTime, false);
        TFyrnaAlarmStateElement& state = State(rps);
        ASSERT_FALSE(state.SystemAlarmsKnown());
        FirstAlarmState(rps);
        // Alarm 2 is listed but, with the packed interface, not among the reported bits. Were the
        // early state processed, this alarm would be cleared.
        TSystemAlarm& listed = Raise(rps, 2, 0, QStringLiteral("Door"));
        // Called twice with the same event or bits, so the second state is not read because of
        // anything new in it.
        const auto alarmState = [&] {
            if (realTime == 39) {
                state.UrgentSummary->SetIntegerValue(2);
                state.NonUrgentSummary->SetIntegerValue(1);
                state.LatestEvent->SetCardinalValue(7);
            } else {
                // Bit 0: alarm 1; the configuration bits make it urgent.
                const char bits[] = {0, 1};
                state.SystemAlarmStates->SetRawValue(bits, 2);
                state.ConfigView().Refresh();
                state.ConfigView().ConfigurationInfo()->SetRawValue(bits, 2);
            }
            rps.AlarmStateAvailable();
        };
        alarmState();
        EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
        // Still unset, so the same event is not taken for an old one when it comes again.
        EXPECT_FALSE(state.SystemLatestEvent);
        EXPECT_TRUE(listed.IsActive());

        // Must come before Configure, which reaches for the entries of alarms 1 and 2 and finds
        // them only once the count is known.
        ReadFullCounts(rps);
        Configure(rps, 1, true, QStringLiteral("Mains Fail"));
        Configure(rps, 2, true, QStringLiteral("Door"));
        alarmState();
        if (realTime == 39) {
            ASSERT_EQ(SystemStateName(rps), QStringLiteral("TSAUploadActive"));
            // One cell for each of the two enabled alarms.
            EXPECT_EQ(dynamic_cast<TSAUploadActive&>(state.SystemState()).Read.Objects.Count(), 2);
        } else {
            const TSystemAlarm* raised = rps.GetRpsAlarmList()->FindSystemAlarm(1);
            ASSERT_NE(raised, nullptr);
            EXPECT_TRUE(raised->IsActive());
        }
        state.PollingDisabled();
    }
}

// A controller bound anew (it reports another serial number) has its first alarm state read, though
// its latest event and configuration CRC are those reconciled of the controller before it.
TEST_F(FyrnaAlarms, AControllerBoundAnewHasItsFirstAlarmStateRead)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    // Run once for each controller with identical values, so that event and CRC alone would give
    // no reason for a second read.
    const auto alarmReported = [&] {
        Configure(rps, 1, true, QStringLiteral("Mains Fail"));
        FirstAlarmState(rps);
        state.UrgentSummary->SetIntegerValue(2);
        state.NonUrgentSummary->SetIntegerValue(1);
        state.LatestEvent->SetCardinalValue(7);
        rps.AlarmStateAvailable();
    };
    alarmReported();
    auto& upload = dynamic_cast<TSAUploadActive&>(state.SystemState());
    state.FindSystemState(1)->State->SetIntegerValue(2);
    // Plays the device's answer: the cell of alarm 1 was set to 2, active, and the read's own
    // handle reports success. The machine then raises the alarm and records event 7, as the two
    // checks below confirm.
    upload.CommandSucceeded(upload.Read.Handle);
    ASSERT_NE(rps.GetRpsAlarmList()->FindSystemAlarm(1), nullptr);
    ASSERT_EQ(state.SystemLatestEvent, 7u);

    // The operator takes the new controller's serial number as the device's.
    rps.CommsSettings->ExpectedSerialNumber.clear();
    Manager(rps).SerialNumberObject->SetStringValue(QStringLiteral("FY-0002"));
    Manager(rps).SerialNumberPolled();
    // The new binding needs the alarm count again before the alarms can be configured.
    ReadFullCounts(rps);
    alarmReported();
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAUploadActive"));
    state.PollingDisabled();
}

// A cycle that ends without reconciling (its read failed) leaves the alarm state to be read again,
// though the device logged no new event.
TEST_F(FyrnaAlarms, AnAlarmStateWhoseReadFailedIsReadAgainAtTheNext)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaAlarmStateElement& state = State(rps);
    Configure(rps, 1, true, QStringLiteral("Mains Fail"));
    FirstAlarmState(rps);
    state.UrgentSummary->SetIntegerValue(2);
    state.NonUrgentSummary->SetIntegerValue(1);
    state.LatestEvent->SetCardinalValue(7);
    rps.AlarmStateAvailable();
    auto& upload = dynamic_cast<TSAUploadActive&>(state.SystemState());
    ASSERT_TRUE(upload.Read.Pending);
    // The read is failed by hand. The machine goes idle without recording event 7, so the
    // unchanged state that follows is read again.
    upload.CommandFailed(upload.Read.Handle);
    ASSERT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle"));
    rps.AlarmStateAvailable();
    EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAUploadActive"));
    state.PollingDisabled();
}

// The first alarm state comes before the configuration, whose count binds the system alarms: a
// snapshot taken then holds none of them, and is taken again at the next configuration.
TEST_F(FyrnaAlarms, ASnapshotTakenBeforeTheSystemAlarmsWereBoundIsTakenAgainWithThem)
{
    TFyrna& rps = Bound(150, 106);
    TFyrnaAlarmStateElement& state = State(rps);
    // The pointers are kept aside before the list is cleared, so the very same configurations can
    // be put back later.
    const std::vector<TFyrnaSystemAlarmConfig*> bound = Config(rps).SystemAlarms;
    ASSERT_EQ(bound.size(), 4U);
    Config(rps).SystemAlarms.clear();
    Manager(rps).ConfigCrcObject->SetIntegerValue(0x55);
    state.ConfigView().Refresh();
    ASSERT_TRUE(state.ConfigView().IsSnapshot());
    EXPECT_EQ(state.ConfigView().GetSystemAlarmConfig(0), nullptr);

    Config(rps).SystemAlarms = bound;
    // A different CRC is what makes Refresh take a new snapshot; 0x55 was already used for the
    // empty one.
    Manager(rps).ConfigCrcObject->SetIntegerValue(0x56);
    state.ConfigView().Refresh();
    ASSERT_TRUE(state.ConfigView().IsSnapshot());
    for (int n = 0; n < 4; ++n) {
        const TFyrnaSystemAlarmConfig* copy = state.ConfigView().GetSystemAlarmConfig(n);
        ASSERT_NE(copy, nullptr) << n;
        EXPECT_TRUE(copy->IsCopy);
        // The snapshot must hold objects of its own and not the configurations put back above.
        EXPECT_NE(copy, bound[static_cast<std::size_t>(n)]);
    }
}

// What the notifier hears of one reconciliation, with the notes of the alarms that go.
class TNoteNotifier : public IAlarmNotifier {
public:
    // Takes over as notifier and remembers the one before, which the destructor puts back. An
    // instance therefore has to end before the next is made, as it does at the end of each loop
    // pass.
    TNoteNotifier() : FPrevious(SetAlarmNotifier(this)) {}
    ~TNoteNotifier() override { SetAlarmNotifier(FPrevious); }
    void BeginUpdate() override { Log << "begin"; }
    void EndUpdate() override { Log << "end"; }
    void AlarmActivated(TAlarm& a) override { Log << "activated " + a.GetDescription(); }
    // Left out of the log, so a renamed alarm shows up as an empty batch of begin and end.
    void AlarmChanged(TAlarm&) override {}
    void AlarmRemoved(TAlarm& a) override { Log << "removed " + a.GetDescription() + " | " + a.Note(); }
    QStringList Log;

private:
    IAlarmNotifier* FPrevious;
};

TEST_F(FyrnaAlarms, ReconcilingKeepsRenamedAlarmsAndRaisesChangedOnesAnewInOneBatch)
{
    struct {
        const char* Case;
        bool Read;
        const char* Name;
        bool Urgent;
        bool Active;
        QStringList Heard;
    } const cases[] = {
        // The same object when nothing is removed (a new one may take the freed one's address).
        {"renamed", true, "Mains Lost", true, true, {"begin", "end"}},
        {"now non-urgent", true, "Mains Fail", false, true,
         {"begin", "removed Mains Fail | * Alarm urgency changed\r\nold note", "activated Mains Fail", "end"}},
        {"not read", false, "Mains Fail", true, false, {"begin", "end"}},
    };
    for (const auto& c : cases) {
        TFyrna& rps = Bound(150, 39);
        TFyrnaAlarmStateElement& state = State(rps);
        Configure(rps, 1, true, QString::fromLatin1(c.Name), c.Urgent);
        TSystemAlarm& alarm = Raise(rps, 1, 0, QStringLiteral("Mains Fail"));
        alarm.SetNote(QStringLiteral("old note"));
        TMibObject* cell = state.FindOrCreateSystemState(1).State;
        ASSERT_NE(cell, nullptr);
        // Without a value the cell counts as not active: the alarm stays in the list but is
        // deactivated, and no removal is heard.
        if (c.Read)
            cell->SetIntegerValue(2);
        // Made after Raise, so the log holds the reconciliation alone and not the first
        // activation.
        TNoteNotifier notifier;
        // Enters the processing state directly, without an alarm state or a read. It does its work
        // on entry and the machine is idle again when the call returns.
        state.ChangeSystemState<TSAProcessAlarms>();
        EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle")) << c.Case;
        EXPECT_EQ(notifier.Log, c.Heard) << c.Case;
        TSystemAlarm* now = rps.GetRpsAlarmList()->FindSystemAlarm(1);
        ASSERT_NE(now, nullptr) << c.Case;
        EXPECT_EQ(now->IsActive(), c.Active) << c.Case;
        EXPECT_EQ(now->DeviceDescription(), QString::fromLatin1(c.Name)) << c.Case;
        EXPECT_EQ(now->IsUrgent(), c.Urgent) << c.Case;
        if (QLatin1String(c.Case) == QLatin1String("renamed")) {
            // Only the renamed row may look at the first alarm: after a change of urgency it has
            // been removed and the reference no longer refers to a live object.
            EXPECT_EQ(now, &alarm);
            EXPECT_EQ(now->Note(), QStringLiteral("* Alarm name changed from :Mains Fail\r\nold note"));
        }
        // The value is used up by the processing, so a later cycle cannot take this reading for a
        // new one.
        EXPECT_FALSE(cell->GetValueIsSet()) << c.Case;
    }
}

TEST_F(FyrnaAlarms, GroupedAlarmsMoveToThePontalAndBackInOneBatch)
{
    TFyrnar4& rps = dynamic_cast<TFyrnar4&>(Bound(200, 106));
    TAlarmPontal pontal;
    TSystemAlarm& grouped = Raise(rps, 3, 5, QStringLiteral("Fuse"));
    Raise(rps, 4, 0, QStringLiteral("Door"));
    TSystemAlarm& cleared = Raise(rps, 6, 2, QStringLiteral("Fan"));
    // Deactivated but still in the list, which gives the move an inactive alarm to carry over.
    cleared.Deactivate(false, -1);
    EXPECT_FALSE(State(rps).HasActiveAlarms(TFyrnaAlarmClass::Rectifier));

    // Alarms with a group leave the device's list here, so the references to Fuse and Fan are not
    // read after this line.
    rps.AttachToPontal(&pontal);
    TRpsAlarmList& own = *rps.GetRpsAlarmList();
    EXPECT_EQ(own.FindSystemAlarm(3), nullptr);
    EXPECT_NE(own.FindSystemAlarm(4), nullptr) << "group 0 stays";
    // On the Pontal an alarm is found by its number together with the member's id, since the
    // number alone does not say whose alarm it is.
    TPontalAlarm* moved = pontal.Device.Alarms->FindPontalAlarm(3, rps.RpsId);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->IsActive());
    EXPECT_EQ(moved->DeviceDescription(), QStringLiteral("Fuse"));
    EXPECT_EQ(moved->GroupId(), 5);
    EXPECT_TRUE(moved->IsUrgent());
    // An inactive alarm moves as a cleared one.
    TPontalAlarm* fan = pontal.Device.Alarms->FindPontalAlarm(6, rps.RpsId);
    ASSERT_NE(fan, nullptr);
    EXPECT_FALSE(fan->IsActive());
    (void)grouped;

    // The member's alarms on the Pontal count as its own.
    own.FindSystemAlarm(4)->Deactivate(false, -1);
    // Door has just been cleared, so the one active system alarm left is Fuse on the Pontal.
    EXPECT_TRUE(State(rps).HasActiveAlarms(TFyrnaAlarmClass::System));

    rps.DetachFromPontal();
    // The inactive Fan leaves the Pontal along with Fuse.
    EXPECT_EQ(pontal.Device.Alarms->GetCount(), 0);
    TSystemAlarm* back = own.FindSystemAlarm(3);
    ASSERT_NE(back, nullptr);
    // The alarm returns as a plain system alarm, not as the Pontal's kind, while its active state
    // and group survive both moves.
    EXPECT_EQ(dynamic_cast<TPontalAlarm*>(back), nullptr);
    EXPECT_TRUE(back->IsActive());
    EXPECT_EQ(back->GroupId(), 5);
    EXPECT_FALSE(State(rps).HasActiveAlarms(TFyrnaAlarmClass::Rectifier));
}

// Configuration 202: release 4 with grouped system alarms.
TEST_F(FyrnaAlarms, AGroupedAlarmOfAPontalMemberIsRaisedOnThePontalAndFoundThereAgain)
{
    TFyrnar4& rps = dynamic_cast<TFyrnar4&>(Bound(202, 106));
    TFyrnaAlarmConfigElement& config = Config(rps);
    TFyrnaAlarmStateElement& state = State(rps);
    TFyrnaSystemAlarmConfig& alarm = *config.GetSystemAlarmConfig(0);
    ASSERT_NE(alarm.Group, nullptr) << "configuration 202 is above 190";
    alarm.Group->SetIntegerValue(5);
    Configure(rps, 1, true, QStringLiteral("Fuse"));
    Configure(rps, 2, true, QStringLiteral("Door"));
    rps.Config2Changed();
    // Without a Pontal the group does not count.
    EXPECT_EQ(alarm.GetGroup(), 0);
    // Before the device joins a Pontal, Fuse and Door are both reported by the device itself.
    EXPECT_EQ(config.GetReportedCount(), 2);
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*alarm.Report).GetVariableName(), QStringLiteral("Alarm Report[1] Fuse"));

    TAlarmPontal pontal;
    rps.AttachToPontal(&pontal);
    // A marker: the group 2 step gives a reported alarm its name anew, so finding this text
    // unchanged shows that the grouped alarm was passed over.
    dynamic_cast<TEditableMibObject&>(*alarm.Report).SetVariableName(QStringLiteral("kept"));
    rps.Config2Changed();
    EXPECT_EQ(alarm.GetGroup(), 5);
    ASSERT_EQ(config.GetReportedCount(), 1) << "the Pontal reports the grouped alarm";
    EXPECT_EQ(config.GetReportedAlarmConfig(0)->GetName(), QStringLiteral("Door"));
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*alarm.Report).GetVariableName(), QStringLiteral("kept"));

    FirstAlarmState(rps);
    const char states[] = {0, 3};
    const char info[] = {0, 3};
    // 3 is bits 0 and 1: alarms 1 and 2 are active, and by the same bits of the configuration both
    // are enabled as urgent.
    state.SystemAlarmStates->SetRawValue(states, 2);
    state.ConfigView().Refresh();
    state.ConfigView().ConfigurationInfo()->SetRawValue(info, 2);
    // The first cycle raises the alarm on the Pontal. The second sees the same states and has to
    // find it there; looking only in the device's own list it would raise another, and the count
    // would be 2.
    for (int cycle = 0; cycle < 2; ++cycle) {
        rps.AlarmStateAvailable();
        EXPECT_EQ(SystemStateName(rps), QStringLiteral("TSAIdle")) << cycle;
        TPontalAlarm* onPontal = pontal.Device.Alarms->FindPontalAlarm(1, rps.RpsId);
        ASSERT_NE(onPontal, nullptr) << cycle;
        EXPECT_TRUE(onPontal->IsActive());
        EXPECT_EQ(onPontal->GroupId(), 5);
        EXPECT_EQ(onPontal->DeviceDescription(), QStringLiteral("Fuse"));
        EXPECT_EQ(pontal.Device.Alarms->GetCount(), 1) << cycle;
        EXPECT_EQ(rps.GetRpsAlarmList()->FindSystemAlarm(1), nullptr);
        ASSERT_NE(rps.GetRpsAlarmList()->FindSystemAlarm(2), nullptr) << "group 0 stays the device's";
    }
    EXPECT_TRUE(state.HasActiveAlarms(TFyrnaAlarmClass::System));
    // The Pontal is a local object and ends with this test, so the device must let go of it first.
    rps.DetachFromPontal();
}

}  // namespace
}  // namespace ovd::test
