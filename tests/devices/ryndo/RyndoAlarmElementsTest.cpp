// The alarm elements of the Gelvo, Hesta, Kemba and Jarol models over the project's interface files:
// which alarm states each builds, how the device's alarm states become the program's alarm objects
// in the real alarm lists, how alarms move with the device's Pontal, and the comms-lost toggles.

#include "RyndoWorld.h"

#include "alarms/AlarmList.h"
#include "db/facade/DBQueuer.h"
#include "devices/ryndo/gelvo/GelvoAlarmElement.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaAlarmElement.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolAlarmElement.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaAlarmElement.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// A Pontal that keeps its members' alarms in a device of its own and records what it is told.
class TRecordingPontal : public IPontal {
public:
    explicit TRecordingPontal(int id)
    {
        Device.RpsId = id;
        Device.Name = QStringLiteral("Pontal");
    }
    class TDevice : public TTestRps {
    public:
        // reset() sets the pointer to null before it deletes the list, and inside this destructor
        // body the override below is still the one called. Whatever asks the device for its list
        // while the alarms go therefore gets null, not a half-destroyed list.
        ~TDevice() override { AlarmList.reset(); }
        TRpsAlarmList* GetRpsAlarmList() override { return AlarmList.get(); }
        std::unique_ptr<TRpsAlarmList> AlarmList = std::make_unique<TRpsAlarmList>();
    };
    IEditableObjectOwner* GetEditableOwner() override { return nullptr; }
    void MemberRegistered(IPontalChannelSource&) override { Log << "registered"; }
    void MemberDestroyed(IPontalChannelSource&) override { Log << "destroyed"; }
    void ReleaseMemberChannels(IPontalChannelSource&) override {}
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override {}
    void NotifyValuesChanged() override {}
    // Members' alarms reach Device.AlarmList through this device, which is why the tests read the
    // Pontal's alarms from there.
    TRps* GetPontalRps() override { return &Device; }

    TDevice Device;
    QStringList Log;
};

// Hears which alarms are raised with a notification.
class TNotified : public IAlarmNotifier {
public:
    // SetAlarmNotifier hands back the notifier it replaces. It is kept so that the destructor can
    // put it back, and the program's setting is the same after the test as before it.
    TNotified() : FPrevious(SetAlarmNotifier(this)) {}
    ~TNotified() override { SetAlarmNotifier(FPrevious); }
    // A depth, not a total: it is back at 0 only when each begin has had its end, also on paths
    // left by an exception.
    void BeginUpdate() override { ++Batches; }
    void EndUpdate() override { --Batches; }
    void AlarmActivated(TAlarm& a) override { Activated << a.GetDescription(); }
    void AlarmChanged(TAlarm&) override {}
    // The note is copied at the moment of removal, so a test can still read it once the alarm
    // itself is gone.
    void AlarmRemoved(TAlarm& a) override { RemovedNotes << a.Note(); }

    QStringList Activated;
    QStringList RemovedNotes;
    int Batches = 0;

private:
    IAlarmNotifier* FPrevious;
};

// Refuses the alarms added while Fail is set.
class TFailingView : public IAlarmView {
public:
    void BeginAlarmBatch() override {}
    void EndAlarmBatch(bool) override {}
    void AlarmAdded(TAlarm&) override
    {
        // The exception leaves through the alarm list into whatever was raising the alarm, a
        // reconcile or a move into a Pontal, and so tests the clean-up of both.
        if (Fail)
            throw Exception(QStringLiteral("view failed"));
    }
    void AlarmChanged(TAlarm&) override {}
    void AlarmRemoved(TAlarm&) override {}
    bool Fail = false;
};

class RyndoAlarms : public RyndoUnitTest {
protected:
    void SetUp() override
    {
        RyndoUnitTest::SetUp();
        // Any list left from earlier is freed first, so that the one fetched and installed on the
        // next line starts without alarms or registered views.
        FreeGlobalAlarmList();
        FPreviousList = SetAlarmList(&GetGlobalAlarmList());
    }
    void TearDown() override
    {
        // The order matters. The devices go first, while the list their alarms are in is still
        // installed. The Pontal is a member of the fixture and outlives TearDown, so its alarms
        // are cleared by hand before the global list is freed.
        ResetRpsList();
        Pontal.Device.AlarmList->Clear();
        // Put back before the global list is freed, so that the installed pointer does not refer
        // to a deleted list in between.
        SetAlarmList(FPreviousList);
        FreeGlobalAlarmList();
        FreeDBQueuer();
        RyndoUnitTest::TearDown();
    }

    // Finds the element by its type, so it works for any model without knowing its class. A device
    // without one throws, which fails the test with a message instead of dereferencing null.
    static TRyndoAlarmElement& AlarmsOf(TRps& rps)
    {
        for (int i = 0; i < rps.GetElementCount(); ++i) {
            if (auto* element = dynamic_cast<TRyndoAlarmElement*>(rps.GetElement(i)))
                return *element;
        }
        throw std::logic_error("no alarm element");
    }
    // The keys of the element's states, in reconcile order.
    static QString Keys(const TRyndoAlarmElement& element)
    {
        // Keys are hexadecimal while the tests look states up by decimal id: 201 is 00C9, 301 is
        // 012D and 401 is 0191. An element without states gives an empty text.
        QStringList keys;
        for (const TRyndoAlarmState* state : element.GetStates())
            keys << RyndoAlarmStateKey(state->GetAlarmId());
        return keys.join(' ');
    }
    // Keeps apart two cases that are easily confused: "no state" when the id was not built at all,
    // and "none" when the state exists but has no group object.
    static QString GroupOf(const TRyndoAlarmElement& element, int alarmId)
    {
        const TRyndoAlarmState* state = element.FindState(alarmId);
        if (!state)
            return QStringLiteral("no state");
        return state->GroupObject ? state->GroupObject->GetSpec()->ComponentName : QStringLiteral("none");
    }
    // "<id> <active|inactive> s<severity> g<group> <description>" of each alarm of the list but the
    // comms-lost alarm.
    static QStringList Listing(TRpsAlarmList& list)
    {
        QStringList rows;
        for (int i = 0; i < list.GetCount(); ++i) {
            const TAlarm& a = *list.GetAlarm(i);
            // The comms-lost alarm has an id below 1; ids from the device's alarm states start at
            // 1. Leaving it out keeps the expected rows independent of the connection.
            if (a.AlarmId() < 1)
                continue;
            rows << QStringLiteral("%1 %2 s%3 g%4 %5")
                        .arg(a.AlarmId())
                        .arg(a.IsActive() ? "active" : "inactive")
                        .arg(a.Severity())
                        .arg(a.GroupId())
                        .arg(a.GetDescription());
        }
        return rows;
    }
    // Changes only the value held in the object. The tests call PollComplete afterwards to have
    // the alarm element act on it, so several objects can be set first and are then seen together.
    static void Set(TMibObject* obj, int value) { obj->SetIntegerValue(value); }
    static void SetText(TMibObject* obj, const char* text) { obj->SetStringValue(QString::fromLatin1(text)); }

    TRecordingPontal Pontal{900};
    TNotified Notified;
    // Outlives the global list.
    TFailingView FailingView;

private:
    IAlarmList* FPreviousList = nullptr;
};

TEST_F(RyndoAlarms, EachModelAndGenerationBuildsItsStatesWithTheirIdsAndGroups)
{
    // Keys is compared as a whole, so a missing, an extra or a misplaced state fails the row.
    // Groups holds only samples, one or two ids of a kind, in decimal.
    struct Row {
        TMonitorType Model;
        int Version;
        const char* Keys;
        // Alarm id -> its group object.
        std::vector<std::pair<int, const char*>> Groups;
    };
    const Row rows[] = {
        {Hesta, 137, "0001 0002 0006 0007 000B 000C 0015 0016 00C9 00CA 012D 012E 0191 0192 0259 025A",
         {{1, "none"}, {11, "cConfigItems-Auxiliary-Temperature-Group"}, {21, "c-User-Alarm-Group"}, {401, "cExtDIConfig-Ext-DI-Group"}}},
        {Hesta, 68, "0001 0002 0006 0007 000B 000C 0015 0016 00C9 00CA 012D 012E 0191 0192",
         {{22, "c-User-Alarm-Group"}, {202, "cExtAIConfig-Ext-AI-Group"}}},
        // An interface without alarm states builds none.
        {Hesta, 21, "", {}},
        {Kemba, 56, "0001 0002 0006 0007 0065 0066 00C9 00CA 012D 012E 0191 0192",
         {{1, "none"}, {101, "cSmartAlarmConfig1-Smart-Alarm-Group"}, {301, "cAIConfig-AI-Group"}}},
        {Jarol, 14, "0001 0002 0008 0065 0066", {{8, "none"}, {102, "cDIConfig-User-DI-Group"}}},
        // In the order built: the enumeration's alarm numbers, then the inputs the counts give.
        {Gelvo, 20, "0001 0002 0005 0007 0008 0020 0065 0066 0067 0068 00C9 012D 00CA 012E 0191 0192 0193",
         {{2, "none"}, {7, "cia-Auxiliary-Temperature-Group"}, {101, "cdi-Group"}, {302, "ceai-Group"}, {403, "cedi-Group"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(static_cast<int>(row.Model)).arg(row.Version).toStdString());
        // Bound under the common base class, since the rows differ in model; the alarm element is
        // then found by type.
        auto& rps = Bound<TRyndoPontal>(row.Model, row.Version);
        const TRyndoAlarmElement& element = AlarmsOf(rps);
        EXPECT_EQ(Keys(element), QLatin1String(row.Keys));
        for (const auto& [id, group] : row.Groups)
            EXPECT_EQ(GroupOf(element, id), QLatin1String(group)) << id;
    }
}

TEST_F(RyndoAlarms, BelowPontalChannelsUserAlarmsHaveNoGroupAndNoExternalInputsExist)
{
    auto& hesta = NewAs<THesta>(Hesta);
    // The interface of version 68 is kept while the identity says 59. The table above shows
    // fourteen states for 68 with this interface, so the eight left here show that the device's
    // version decides too, not the interface alone.
    hesta.MibSpec = &GetMibSpecCatalogue().LoadInterface(Hesta, 68, false);
    hesta.Identity->Version = 59;
    // Must come after both the interface and the version are set, since the states are built from
    // the two together.
    hesta.Reinitialise();
    EXPECT_EQ(Keys(*hesta.AlarmElement), "0001 0002 0006 0007 000B 000C 0015 0016");
    EXPECT_EQ(GroupOf(*hesta.AlarmElement, 21), "none");
    EXPECT_EQ(GroupOf(*hesta.AlarmElement, 11), "none");
}

// The severities form one scale for all models: 0 critical, 1 major, 2 urgent, 3 minor, 4
// non-urgent, 5 disabled. Text is matched without regard to case, and an empty text counts as
// disabled.
TEST_F(RyndoAlarms, SeverityAndActivityReadByModel)
{
    struct Severity {
        const char* Text;
        int Expected;
    };
    for (const Severity& c : std::initializer_list<Severity>{
             {"Critical", 0}, {"major", 1}, {"URGENT", 2}, {"Minor", 3}, {"Non-Urgent", 4}, {"Disabled", 5}, {"", 5}})
        EXPECT_EQ(RyndoSeverityOfText(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    // Numeric levels know no urgent, so level 3 skips to severity 3, minor. Levels outside 1 to 3,
    // such as 0 and 4, give 5.
    const std::pair<int, int> levels[] = {{1, 0}, {2, 1}, {3, 3}, {0, 5}, {4, 5}};
    for (const auto& [level, expected] : levels)
        EXPECT_EQ(RyndoSeverityOfLevel(level), expected) << level;

    // Active and Held list the values for which each question is answered yes; a value in neither
    // list is inactive. Note that 4 and 5 swap roles between the models: 4 is held on a Hesta but
    // active on a Jarol.
    struct Activity {
        TRyndoGrading Rule;
        const char* Active;
        const char* Held;
    };
    // Which of the values 0..6 and 156..160 are active and which held.
    const Activity activities[] = {{TRyndoGrading::Hesta, "2 3 5", "4"},
                                   {TRyndoGrading::Jarol, "2 3 4", "5"},
                                   {TRyndoGrading::Gelvo, "157 158", "159"}};
    for (const Activity& c : activities) {
        QStringList active;
        QStringList held;
        // Each rule is given both ranges, which also shows that the small numbers mean nothing to
        // a Gelvo and the large ones nothing to the other two.
        for (int value : {0, 1, 2, 3, 4, 5, 6, 156, 157, 158, 159, 160}) {
            if (RyndoAlarmStateIsActive(c.Rule, value))
                active << QString::number(value);
            if (RyndoAlarmStateIsHeld(c.Rule, value))
                held << QString::number(value);
        }
        EXPECT_EQ(active.join(' '), QLatin1String(c.Active));
        EXPECT_EQ(held.join(' '), QLatin1String(c.Held));
    }
}

// One step of a device's alarm state, and the device's alarm list after the reconcile.
struct TReconcileStep {
    const char* What;
    int State;
    int Severity;
    const char* Name;
    // Listing of the alarm, empty when none is listed.
    const char* Listed;
    // The same alarm object as at the step before.
    bool Same;
};

// Plays the steps against one state. Each step writes its values through apply, runs one reconcile
// and then compares the listed alarm with the expected text and with the alarm of the step before.
// The steps build on each other, so their order is part of the test.
void RunSteps(TRyndoAlarmElement& element, TRpsAlarmList& list, TRyndoAlarmState& state,
              std::initializer_list<TReconcileStep> steps, const std::function<void(const TReconcileStep&)>& apply)
{
    // 0 stands for no alarm listed, both before the first step and after a step that leaves none.
    std::uint64_t before = 0;
    for (const TReconcileStep& step : steps) {
        SCOPED_TRACE(step.What);
        apply(step);
        element.PollComplete();
        // Looked up anew at each step, because a reconcile may have replaced or removed the alarm
        // found before.
        TAlarm* now = list.FindSystemAlarm(state.GetAlarmId());
        QString listed;
        if (now)
            listed = QStringLiteral("%1 s%2 %3").arg(now->IsActive() ? "active" : "inactive").arg(now->Severity()).arg(now->DeviceDescription());
        EXPECT_EQ(listed, QLatin1String(step.Listed));
        // The handle is compared and not the pointer, since a new alarm may be allocated at the
        // address of one just deleted and would then look like the same object.
        const std::uint64_t handle = now ? now->EventAlarmHandle() : 0;
        // Same also holds when no alarm was listed before or after, 0 against 0. Without Same the
        // handles are compared only if both alarms exist; an alarm that appears or vanishes is
        // already shown by the listed text.
        if (step.Same) {
            EXPECT_EQ(handle, before);
        } else if (now && before) {
            EXPECT_NE(handle, before);
        }
        before = handle;
    }
}

// Severity 2 is listed as s1 and severity 1 as s0. In the last step the change to 3 removes the
// listed alarm, and as state 0 is not active no new one takes its place, so the list ends empty.
TEST_F(RyndoAlarms, AHestaReconcilesItsAlarmBySeverityAndState)
{
    auto& hesta = Bound<THesta>(Hesta, 137);
    TRyndoAlarmState& state = *hesta.AlarmElement->FindState(2);
    // Severities of the interface: 1 critical, 2 major, 3 minor.
    RunSteps(*hesta.AlarmElement, *hesta.AlarmElement->OwnAlarms, state,
             {
                 {"inactive: nothing", 1, 2, "Battery low", "", true},
                 {"held: never raised", 4, 2, "Battery low", "", true},
                 {"active: raised", 2, 2, "Battery low", "active s1 Battery low", false},
                 {"renamed: the text follows", 3, 2, "Low battery", "active s1 Low battery", true},
                 {"held: stays active", 4, 2, "Low battery", "active s1 Low battery", true},
                 {"cleared: listed until acknowledged", 0, 2, "Low battery", "inactive s1 Low battery", true},
                 {"active again: the same alarm", 5, 2, "Low battery", "active s1 Low battery", true},
                 {"severity changed: a new alarm", 5, 1, "Low battery", "active s0 Low battery", false},
                 {"cleared with a new severity: the old one goes", 0, 3, "Low battery", "", false},
             },
             [&](const TReconcileStep& step) {
                 // All three values are written before the reconcile, so a step that changes state
                 // and severity together is seen as one change.
                 Set(state.StateObject, step.State);
                 Set(state.SeverityObject, step.Severity);
                 SetText(state.NameObject, step.Name);
             });
    // A reactivated alarm is no new alarm to the notifier.
    EXPECT_EQ(Notified.Activated, QStringList({"Battery low", "Low battery"}));
    // However many alarms were raised, replaced or removed above, each batch begun has been ended.
    EXPECT_EQ(Notified.Batches, 0);
}

// Urgency 41 is listed as s2 and 42 as s4. The steps leave the name empty and apply does not write
// one, so the text "Battery Low" does not come from a value set here.
TEST_F(RyndoAlarms, AGelvoReconcilesItsAlarmByUrgencyAndState)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    TRyndoAlarmState& state = *gelvo.AlarmElement->FindState(2);
    RunSteps(*gelvo.AlarmElement, *gelvo.AlarmElement->OwnAlarms, state,
             {
                 {"held: never raised", 159, 41, "", "", true},
                 {"active, urgent", 157, 41, "", "active s2 Battery Low", false},
                 {"held: stays active", 159, 41, "", "active s2 Battery Low", true},
                 {"cleared: listed", 0, 41, "", "inactive s2 Battery Low", true},
                 {"active again: the same alarm", 158, 41, "", "active s2 Battery Low", true},
                 // A non-urgent alarm is not kept once cleared.
                 {"non-urgent: a new alarm", 158, 42, "", "active s4 Battery Low", false},
                 {"cleared", 1, 42, "", "", false},
             },
             [&](const TReconcileStep& step) {
                 Set(state.StateObject, step.State);
                 Set(state.SeverityObject, step.Severity);
             });
}

// Two different questions. HasMonitorAlarms answers from the summary values, without any alarm
// having been raised. HasSystemAlarms answers from the alarms a reconcile has raised, wherever
// they are listed.
TEST_F(RyndoAlarms, TheSummariesAndTheRaisedAlarmsAnswerWhetherThereAreAlarms)
{
    auto& urgencies = Bound<THesta>(Hesta, 68);
    THestaAlarmElement& element = *urgencies.AlarmElement;
    // Version 68 has no critical summary.
    EXPECT_EQ(element.CriticalSummary, nullptr);
    EXPECT_FALSE(element.HasMonitorAlarms());
    Set(element.NonUrgentSummary, 1);
    EXPECT_TRUE(element.HasMonitorAlarms());
    // The first summary is put back to 0, so that the answer after the next line can come only
    // from the urgent one.
    Set(element.NonUrgentSummary, 0);
    Set(element.UrgentSummary, 1);
    EXPECT_TRUE(element.HasMonitorAlarms());

    auto& kemba = Bound<TKemba>(Kemba, 56);
    Set(kemba.AlarmElement->CriticalSummary, 1);
    EXPECT_TRUE(kemba.AlarmElement->HasMonitorAlarms());
    EXPECT_EQ(kemba.AlarmElement->UrgentSummary->GetSpec()->ComponentName, "rStates-Summary-Alarm-Urgent");

    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    EXPECT_FALSE(gelvo.AlarmElement->HasMonitorAlarms());
    Set(gelvo.AlarmElement->MonitorAlarm2, 1);
    EXPECT_TRUE(gelvo.AlarmElement->HasMonitorAlarms());

    auto& jarol = Bound<TJarol>(Jarol, 14);
    EXPECT_FALSE(jarol.AlarmElement->HasSystemAlarms());
    TRyndoAlarmState& input = *jarol.AlarmElement->FindState(101);
    Set(input.StateObject, 3);
    Set(input.SeverityObject, 2);
    // Has no effect while the device is on its own, but gives the alarm the group it needs to move
    // when the device joins the Pontal.
    Set(input.GroupObject, 4);
    jarol.AlarmElement->PollComplete();
    EXPECT_TRUE(jarol.AlarmElement->HasSystemAlarms());

    // In a Pontal the member's alarm is the Pontal's.
    jarol.Registered = true;
    jarol.AttachToPontal(&Pontal);
    EXPECT_TRUE(Listing(*jarol.AlarmElement->OwnAlarms).isEmpty());
    EXPECT_TRUE(jarol.AlarmElement->HasSystemAlarms());
}

// One active and one inactive alarm go through the whole round trip, as the two are moved in
// different ways. Both are grouped; outside a Pontal they are still listed with group 0.
TEST_F(RyndoAlarms, AlarmsMoveToAndFromThePontalTheDeviceJoinsAndLeaves)
{
    auto& hesta = Bound<THesta>(Hesta, 137);
    hesta.Registered = true;
    TRyndoAlarmElement& element = *hesta.AlarmElement;
    TRyndoAlarmState& first = *element.FindState(401);
    TRyndoAlarmState& second = *element.FindState(402);
    for (TRyndoAlarmState* state : {&first, &second}) {
        Set(state->StateObject, 2);
        Set(state->SeverityObject, 2);
        SetText(state->NameObject, state == &first ? "Door" : "Fan");
        Set(state->GroupObject, 3);
    }
    element.PollComplete();
    // A major alarm is kept once cleared, which gives the inactive alarm to be moved.
    Set(first.StateObject, 0);
    element.PollComplete();
    EXPECT_EQ(Listing(*element.OwnAlarms), QStringList({"401 inactive s1 g0 Door", "402 active s1 g0 Fan"}));
    // Forgets the alarms raised so far, so that the checks below see only what the moves and the
    // group change report.
    Notified.Activated.clear();

    // Joining: the inactive grouped alarm is replayed on the Pontal, the active one raised there
    // anew, with nobody notified.
    hesta.AttachToPontal(&Pontal);
    EXPECT_TRUE(Listing(*element.OwnAlarms).isEmpty());
    EXPECT_EQ(Listing(*Pontal.Device.AlarmList), QStringList({"401 inactive s1 g3 Door", "402 active s1 g3 Fan"}));
    EXPECT_TRUE(Notified.Activated.isEmpty());
    // The flag covers only the move itself and must be down again by the time AttachToPontal
    // returns.
    EXPECT_FALSE(element.MovingPontalAlarms);

    // A group change inside the Pontal replaces the alarm and notes the change above the old note.
    const std::uint64_t fan = Pontal.Device.AlarmList->FindPontalAlarm(402, hesta.RpsId)->EventAlarmHandle();
    Set(second.GroupObject, 5);
    element.PollComplete();
    EXPECT_EQ(Listing(*Pontal.Device.AlarmList), QStringList({"401 inactive s1 g3 Door", "402 active s1 g5 Fan"}));
    EXPECT_NE(Pontal.Device.AlarmList->FindPontalAlarm(402, hesta.RpsId)->EventAlarmHandle(), fan);
    EXPECT_EQ(Notified.RemovedNotes.last(), "* Alarm group changed to :5\r\n");
    // Unlike the move on joining, a replacement because of a new group is notified, and only for
    // the alarm concerned.
    EXPECT_EQ(Notified.Activated, QStringList({"Fan"}));

    // Leaving: the member's alarms come back to the device.
    hesta.DetachFromPontal();
    EXPECT_TRUE(Listing(*Pontal.Device.AlarmList).isEmpty());
    // Back on the device both alarms are listed without a group, although the group objects still
    // hold 3 and 5.
    EXPECT_EQ(Listing(*element.OwnAlarms), QStringList({"401 inactive s1 g0 Door", "402 active s1 g0 Fan"}));
    EXPECT_EQ(Notified.Batches, 0);
}

TEST_F(RyndoAlarms, TheFirstAlarmStateWithASummarySetQueuesTheTokenThenTheFullPoll)
{
    auto& hesta = Bound<THesta>(Hesta, 137);
    Set(hesta.AlarmElement->CriticalSummary, 1);
    // Binding the device may already have queued commands, so only those added from here on are
    // counted.
    const size_t before = Commands.size();
    hesta.AlarmElement->AlarmStateAvailable();
    hesta.AlarmElement->AlarmStateAvailable();
    // The second call adds nothing: one token and one poll in all. ASSERT, because the lines below
    // index these two entries.
    ASSERT_EQ(Commands.size(), before + 2);
    EXPECT_NE(dynamic_cast<TCTokenCommand*>(Commands[before].get()), nullptr);
    EXPECT_NE(dynamic_cast<TCForceDataPoll*>(Commands[before + 1].get()), nullptr);
}

TEST_F(RyndoAlarms, AFailingReconcileOrMoveStillEndsTheBatchAndTheMove)
{
    TFailingView& view = FailingView;
    GetGlobalAlarmList().RegisterAlarmForm(&view);
    auto& kemba = Bound<TKemba>(Kemba, 56);
    kemba.Registered = true;
    TRyndoAlarmElement& element = *kemba.AlarmElement;
    TRyndoAlarmState& state = *element.FindState(401);
    Set(state.StateObject, 2);
    Set(state.SeverityObject, 1);
    Set(state.GroupObject, 2);
    SetText(state.NameObject, "Door");

    view.Fail = true;
    EXPECT_THROW(element.PollComplete(), Exception);
    EXPECT_EQ(Notified.Batches, 0);
    // With the state at 0 there is nothing to raise, so this reconcile passes although the view
    // still fails. Setting the state to 2 afterwards without a reconcile leaves it to the attach
    // to raise the alarm, and so to meet the exception.
    Set(state.StateObject, 0);
    element.PollComplete();

    Set(state.StateObject, 2);
    EXPECT_THROW(kemba.AttachToPontal(&Pontal), Exception);
    EXPECT_EQ(Notified.Batches, 0);
    // If the flag stayed up after the exception, later alarms would be taken for part of the move
    // and raised without a notification.
    EXPECT_FALSE(element.MovingPontalAlarms);

    // Nothing stuck: the next reconcile raises with a notification again.
    view.Fail = false;
    TRyndoAlarmState& other = *element.FindState(402);
    Set(other.StateObject, 2);
    Set(other.SeverityObject, 1);
    SetText(other.NameObject, "Fan");
    Notified.Activated.clear();
    element.PollComplete();
    EXPECT_EQ(Notified.Activated, QStringList({"Fan"}));
    EXPECT_EQ(Listing(*Pontal.Device.AlarmList), QStringList({"401 active s0 g2 Door"}));
    // The device did join the Pontal in spite of the exception, as Door is listed there. Fan has
    // no group set, so it stays on the device's own list even inside the Pontal.
    EXPECT_EQ(Listing(*element.OwnAlarms), QStringList({"402 active s0 g0 Fan"}));
}

// An event's type picks the kind of state and its number the state. Some types count from 0, so
// type 2 with number 5 gives id 6; the inputs count from 1, so type 14 with number 2 gives 202.
// The same type can be known to one model and not to another, as 23 is to the Kemba but not to the
// Hesta.
TEST_F(RyndoAlarms, EventsAndCodesFindTheirStates)
{
    auto& hesta = Bound<THesta>(Hesta, 137);
    auto& kemba = Bound<TKemba>(Kemba, 56);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    auto key = [](const TRyndoAlarmState* state) { return state ? RyndoAlarmStateKey(state->GetAlarmId()) : QStringLiteral("none"); };
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(2, 5)), "0006");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(3, 0)), "0001");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(14, 2)), "00CA");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(16, 1)), "012D");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(17, 1)), "0191");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(20, 5)), "none");
    EXPECT_EQ(key(hesta.AlarmElement->FindStateForEvent(23, 1)), "none");
    EXPECT_EQ(key(kemba.AlarmElement->FindStateForEvent(23, 1)), "0065");
    EXPECT_EQ(key(kemba.AlarmElement->FindStateForEvent(24, 2)), "0066");
    // Low codes are one below the alarm id, 7 for id 8, while the codes of the inputs equal their
    // ids, as 102 shows.
    EXPECT_EQ(key(jarol.AlarmElement->FindStateForCode(7)), "0008");
    EXPECT_EQ(key(jarol.AlarmElement->FindStateForCode(102)), "0066");
    EXPECT_EQ(key(jarol.AlarmElement->FindStateForCode(105)), "none");
    // A negative id is written as its 32-bit two's complement, which gives eight digits.
    EXPECT_EQ(RyndoAlarmStateKey(-2), "FFFFFFFE");
}

// States are kept in the order of their keys' texts: past four digits and below zero that is not
// the order of the numbers.
TEST(RyndoAlarmKeys, TheStatesOrderIsTheOrderOfTheirKeys)
{
    const int ids[] = {0, 1, 9, 10, 0xF, 0x10, 0xFFF, 0xFFFF, 0x10000, 0xFFFFF, 0x7FFFFFFF, -1, -2, -0x10000};
    // Each id is compared with each, itself included, where both sides must be false as a strict
    // order demands. For example 0x10000 comes before 0xFFFF, since the text "10000" sorts before
    // "FFFF".
    for (int a : ids)
        for (int b : ids)
            EXPECT_EQ(TRyndoAlarmKeyOrder()(a, b), RyndoAlarmStateKey(a) < RyndoAlarmStateKey(b)) << a << " " << b;
}

TEST_F(RyndoAlarms, GelvoEventCodesMapOntoTheStatesOfEachKind)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    TGelvoAlarmElement& element = *gelvo.AlarmElement;
    // Stand-ins for the input states, as many as each range of codes can name, in place of the
    // interface's few.
    std::vector<std::unique_ptr<TRyndoAlarmState>> inputs;
    // Replaces a list by count new states with the ids offset + 1 to offset + count. The lists
    // hold plain pointers, so the states are owned by inputs and live until the end of the test.
    auto fill = [&](std::vector<TRyndoAlarmState*>& list, int offset, int count) {
        list.clear();
        TRyndoAlarmStateKind kind;
        kind.IdOffset = offset;
        for (int n = 1; n <= count; ++n) {
            inputs.push_back(std::make_unique<TRyndoAlarmState>(gelvo, kind, n));
            list.push_back(inputs.back().get());
        }
    };
    // The counts match the widths of the code ranges: 31 to 36 for the user alarms, 37 to 48 and
    // 49 to 50 for the analogue inputs, 61 to 78 for the digital ones. The cases take both ends of
    // each range.
    fill(element.UserStates, 100, 6);
    fill(element.ExtAIHighStates, 200, 12);
    fill(element.ExtAILowStates, 300, 2);
    fill(element.ExtDIStates, 400, 18);
    const std::pair<int, int> cases[] = {{0, 1},    {1, 2},     {4, 5},     {30, 0},   {31, 101}, {36, 106}, {37, 201},
                                         {48, 212}, {49, 301},  {50, 302},  {51, 0},   {61, 401}, {78, 418}, {79, 32},
                                         {82, 0},   {83, 0},    {-1, 0}};
    for (const auto& [code, id] : cases) {
        // Codes from 0 give the id one higher. In the input ranges the first code gives the first
        // state: 37 gives 201 and 48, eleven further, gives 212. Codes between and beyond the
        // ranges, such as 30, 51 and 83, give null, written here as 0.
        const TRyndoAlarmState* state = element.GetStateForEventCode(code);
        EXPECT_EQ(state ? state->GetAlarmId() : 0, id) << code;
    }
    // The device lives until TearDown, but the states made above are deleted when this test
    // returns. Emptying the lists keeps the element from holding pointers to them.
    element.UserStates.clear();
    element.ExtAIHighStates.clear();
    element.ExtAILowStates.clear();
    element.ExtDIStates.clear();
}

TEST_F(RyndoAlarms, TheCommsLostTogglesStartOnlyWhenIdleAndForgetTheirCommandWhenPollingStops)
{
    auto& hesta = Bound<THesta>(Hesta, 68);
    THestaToggleStateElement& toggle = *hesta.AlarmElement->HestaToggle;
    EXPECT_EQ(toggle.StateObject->GetSpec()->ComponentName, "r-Alarm-State");
    // The toggle watches the very object alarm state 7 reads, so the command and the alarm see the
    // same value.
    EXPECT_EQ(toggle.StateObject, hesta.AlarmElement->FindState(7)->StateObject);
    EXPECT_EQ(toggle.ControlObject->GetSpec()->ComponentName, "r-Reset-Rectifier-Comms-Lost-Alarm");
    EXPECT_TRUE(toggle.HasExpectedState);
    EXPECT_EQ(toggle.ExpectedState, 0);
    EXPECT_EQ(toggle.ActionText, "clear rectifier comms lost");
    EXPECT_EQ(toggle.ProgressText, "Clearing rectifier comms lost alarms");
    const size_t before = Commands.size();
    hesta.AlarmElement->ClearRectifierCommsLost();
    hesta.AlarmElement->ClearRectifierCommsLost();
    // The second call finds the toggle busy and queues nothing.
    EXPECT_EQ(Commands.size(), before + 1);
    // Resets both the running toggle and the mark of the first alarm state, so that neither waits
    // for an answer that polling will no longer bring.
    hesta.AlarmElement->PollingDisabled();
    EXPECT_FALSE(toggle.IsBusy());
    EXPECT_FALSE(hesta.AlarmElement->FirstAlarmStateSeen);

    auto& jarol = Bound<TJarol>(Jarol, 14);
    EXPECT_EQ(jarol.AlarmElement->GelvoToggle->ActionCaption, "reset recitifer comms lost");
    // Jarol and Gelvo use the same toggle member, but each binds it to the object its own
    // interface names.
    EXPECT_EQ(jarol.AlarmElement->GelvoToggle->ToggleObject->GetSpec()->ComponentName, "r-Reset-Rectifier-Comms-Lost");
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    EXPECT_EQ(gelvo.AlarmElement->GelvoToggle->ActionCaption, "clear rectifier comms lost");
    EXPECT_EQ(gelvo.AlarmElement->GelvoToggle->ToggleObject->GetSpec()->ComponentName, "ra-Reset-Rectifier-Comms-Lost");
    EXPECT_EQ(gelvo.AlarmElement->LowLoadThreshold->GetSpec()->ComponentName, "ca-Low-Load-Threshold");
}

TEST_F(RyndoAlarms, AReloadRebuildsTheStatesAndFindsTheListedAlarmsAgain)
{
    auto& kemba = Bound<TKemba>(Kemba, 56);
    TKembaAlarmElement& element = *kemba.AlarmElement;
    Set(element.FindState(7)->StateObject, 3);
    Set(element.FindState(7)->SeverityObject, 2);
    element.PollComplete();
    TAlarm* raised = element.OwnAlarms->FindSystemAlarm(7);
    ASSERT_NE(raised, nullptr);

    // Drops the states together with their interface objects but leaves the alarm list alone, so
    // the raised alarm is still listed without a state behind it.
    element.DestroyMibObjects();
    EXPECT_TRUE(element.GetStates().empty());
    element.MibSpecAvailable();
    // The state is looked up again and its values set again, because MibSpecAvailable has built
    // new objects. Pointers taken before the reload must not be used here.
    Set(element.FindState(7)->StateObject, 3);
    Set(element.FindState(7)->SeverityObject, 2);
    element.PollComplete();
    // The alarm is found by its id, so the rebuilt state takes over the listed one. Comparing
    // pointers is sound here, as raised would have to have been deleted for another alarm to get
    // its address.
    EXPECT_EQ(element.OwnAlarms->FindSystemAlarm(7), raised);
    EXPECT_EQ(Listing(*element.OwnAlarms), QStringList({"7 active s1 g0 Rectifier Comms Lost"}));
}

TEST_F(RyndoAlarms, ASecondStateOfAnIdAlreadyHeldIsLeftOut)
{
    auto& jarol = Bound<TJarol>(Jarol, 14);
    TRyndoAlarmElement& element = *jarol.AlarmElement;
    const QString keys = Keys(element);
    TRyndoAlarmStateKind kind = element.FindState(101)->Kind;
    // The copied kind with number 1 gives id 101 once more. AddState answers null and the refused
    // state is deleted; the one already held stays in place.
    EXPECT_EQ(element.AddState(std::make_unique<TRyndoAlarmState>(jarol, kind, 1)), nullptr);
    EXPECT_EQ(Keys(element), keys);
}

}  // namespace
}  // namespace ovd::test
