// The Pontal device: its elements, what it answers as a device, its members and how their
// channels follow them, saving, pending changes handed to the members, group alarms and teardown.

#include "PontalWorld.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/model/GroupNameList.h"
#include "devices/pontal/PontalAlarmElement.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/PontalPendingChangeElement.h"
#include "polling/RpsPendingChangeList.h"

namespace ovd::test {
namespace {

using PontalDevice = PontalWorld;

// Built from the getters, so a comparison checks both what each getter returns and the position of
// that element in the list.
QList<TRpsElement*> ExpectedElements(const TPontalRps& pontal)
{
    return {pontal.GetGroupElement(), pontal.GetChannelElement(), pontal.GetDatalogElement(),
            pontal.GetAlarmElement(), pontal.GetPendingChangeElement()};
}

TEST_F(PontalDevice, NewAndReadPontalsHaveTheirElementsInOrder)
{
    EXPECT_EQ(Pontal->Elements, ExpectedElements(*Pontal));
    EXPECT_NE(Pontal->GetDataLogManager(), nullptr);
    EXPECT_EQ(Pontal->GetRpsAlarmList(), &Pontal->GetAlarmElement()->GetAlarmList());
    EXPECT_EQ(Pontal->GetPendingChangeList(), &Pontal->GetPendingChangeElement()->GetPendingChangeList());

    // The copy is owned by this test and is not put in the RPS list.
    std::unique_ptr<TRps> read = ReadPontal(WritePontal(*Pontal), TRpsList::kFileVersion);
    auto& copy = dynamic_cast<TPontalRps&>(*read);
    EXPECT_EQ(copy.Elements, ExpectedElements(copy));
    // A getter and its slot that were both null would still compare equal above, so null is ruled
    // out separately.
    for (TRpsElement* element : copy.Elements)
        EXPECT_NE(element, nullptr);
}

TEST_F(PontalDevice, WithoutMembersItIsOnlineSendsNothingAndPollsNothing)
{
    EXPECT_TRUE(Pontal->IsOnline());
    EXPECT_EQ(Pontal->GetAlarmDataAge(), 0);
    EXPECT_EQ(Pontal->GetRealTimeDataAge(), 0);
    // The preset text shows that the call leaves its argument alone instead of clearing it.
    QString serial = QStringLiteral("kept");
    Pontal->GetSerialNumber(serial);
    EXPECT_EQ(serial, QStringLiteral("kept"));
    EXPECT_TRUE(Pontal->CanSendPendingChanges());
    EXPECT_FALSE(Pontal->IsSendingPendingChanges());
    EXPECT_FALSE(Pontal->AnyMemberCommsActive());
    // None of these calls may fail without members. The two checks after them show that
    // EnableComms neither creates a polling manager nor sets the flag.
    Pontal->SendPendingChanges();
    Pontal->PollAlarmsNow();
    Pontal->PollDataNow();
    Pontal->EnableComms();
    EXPECT_EQ(Pontal->PollingManager, nullptr);
    EXPECT_FALSE(Pontal->CommsEnabled);
}

// Take empties the record, so each expectation covers only the messages since the previous Take. A
// k5 comes with a change of channels, and a k4 joins it when a group appears or goes.
TEST_F(PontalDevice, MembersJoinLeaveAndGoWithTheirChannels)
{
    TFakeMember& kemba = AddMember(105);
    kemba.AddChannel(*Spec, 6, 1, 3);
    TFakeMember& gelvo = AddMember(106);
    gelvo.AddChannel(*Spec, 1, 1, 3);
    // This device counts as a member but brings no channels, so the member count reaches 3 while
    // the groups will only ever show the other two.
    TRps& plain = GetRpsList().AddRpsWithId(107, CreateRpsIdentity(TMonitorType::Abrin));

    // Not registered: no channels yet.
    Pontal->AddMember(kemba);
    Pontal->AddMember(gelvo);
    Pontal->AddMember(plain);
    EXPECT_EQ(Pontal->GetMemberCount(), 3);
    EXPECT_EQ(kemba.Calls, (QStringList{"attach"}));
    EXPECT_EQ(Channels().GetChannelCount(), 0);
    EXPECT_TRUE(Observer.Take().isEmpty());

    // The first registration creates group 3 and its channel, giving k4 and k5. The second joins
    // the existing group, so one more k5 is all that follows.
    kemba.Register();
    gelvo.Register();
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN1,R106CT1CN1]"));
    EXPECT_EQ(Observer.Take(), (QStringList{"k4", "k5", "k5"}));
    EXPECT_TRUE(GetRpsList().SavePending());

    // Values: the Pontal's pages repaint.
    kemba.Pontal->NotifyValuesChanged();
    EXPECT_EQ(Observer.Take(), (QStringList{"k0"}));

    // Leaving: detached, its channels dropped; the plain member only leaves the list.
    Pontal->RemoveMember(kemba);
    EXPECT_EQ(kemba.Calls, (QStringList{"attach", "detach"}));
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R106CT1CN1]"));
    EXPECT_EQ(Observer.Take(), (QStringList{"k5"}));
    Pontal->RemoveMember(plain);
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R106CT1CN1]"));
    EXPECT_TRUE(Observer.Take().isEmpty());

    // Destroyed: the group goes with its last channel.
    GetRpsList().DeleteRps(106);
    // The device's destructor reports to the Pontal, which drops it as its last member. The gelvo
    // reference is dead from here on.
    EXPECT_EQ(Pontal->GetMemberCount(), 0);
    EXPECT_EQ(Groups().GetGroupCount(), 0);
    EXPECT_EQ(Observer.Take(), (QStringList{"k4", "k5"}));
}

TEST_F(PontalDevice, ReplacedMemberLosesItsChannelsUntilTheNewObjectRegisters)
{
    TFakeMember& old = AddMember(105);
    old.AddChannel(*Spec, 6, 1, 3);
    old.AddChannel(*Spec, 6, 2, 3);
    Pontal->AddMember(old);
    old.Register();
    // One of the two channels is logged and the other is not, so the replacement below meets both
    // cases.
    Channels().GetChannel(0)->SetLoggedValue(true);
    ASSERT_EQ(Channels().GetChannelCount(), 2);
    // Drops the "attach" entry, leaving only calls that the replacement causes.
    old.Calls.clear();

    auto fresh = TRps::CreateNew(105, CreateRpsIdentity(TMonitorType::Kemba));
    auto& replacement = dynamic_cast<TFakeMember&>(*fresh);
    replacement.AddChannel(*Spec, 6, 1, 3);
    replacement.AddChannel(*Spec, 6, 2, 3);
    // The old device is handed back and stays alive in this pointer, so its recorded calls can
    // still be read.
    std::unique_ptr<TRps> replaced = GetRpsList().ReplaceRps(std::move(fresh));
    EXPECT_EQ(old.Calls, (QStringList{"detach"}));
    EXPECT_EQ(replacement.Calls, (QStringList{"attach"}));
    EXPECT_TRUE(Pontal->IsMember(replacement));
    EXPECT_FALSE(Pontal->IsMember(old));
    // Logged or not, without touching the database.
    EXPECT_EQ(Channels().GetChannelCount(), 0);

    replacement.Register();
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN1,R105CT6CN2]"));
    // Both devices have id 105, so the late end of the old one must not take the new one's
    // channels. Detaching cleared its Pontal pointer, and its destructor therefore reports
    // nothing.
    replaced.reset();
    EXPECT_EQ(Channels().GetChannelCount(), 2);
}

// Records the members whose values it is asked to log.
class TRecordingLog : public TPontalDatalogElement {
public:
    TRecordingLog(TPontalRps& pontal, QList<int>& logged) : TPontalDatalogElement(pontal), Logged(logged) {}
    void LogMemberValues(IPontalChannelSource& member) override { Logged << member.GetRpsId(); }
    // Refers to the list inside TLoggingPontal, which lets a test read the entries from the
    // device.
    QList<int>& Logged;
};

// Swaps in the recording log through the virtual factory method. The override is reached only when
// that method is called after the TPontalRps constructor has finished, since a call from within it
// would get the base version.
class TLoggingPontal : public TPontalRps {
public:
    QList<int> Logged;

protected:
    std::unique_ptr<TPontalDatalogElement> CreateDatalogElement() override
    {
        return std::make_unique<TRecordingLog>(*this, Logged);
    }
};

TEST_F(PontalDevice, RegistrationLogsOnceAndOnlyMembersAreLoggedOrReleased)
{
    // The fixture's Pontal was built before this and plays no part; the one created next is a
    // TLoggingPontal, which the cast confirms.
    RegisterRpsClass(TMonitorType::Pontal, [] { return std::make_unique<TLoggingPontal>(); });
    auto& pontal = dynamic_cast<TLoggingPontal&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Pontal)));
    TFakeMember& member = AddMember(105);
    member.AddChannel(*Spec, 6, 1, 3);
    TFakeMember& stranger = AddMember(106);
    stranger.AddChannel(*Spec, 6, 1, 3);
    pontal.AddMember(member);
    // Registering logs the member once. The direct call for the member then adds a second 105, and
    // the same call for the stranger adds nothing.
    member.Register();
    EXPECT_EQ(pontal.Logged, (QList<int>{105}));
    pontal.LogMemberChannelValues(member);
    pontal.LogMemberChannelValues(stranger);
    EXPECT_EQ(pontal.Logged, (QList<int>{105, 105}));

    TPontalChannel& channel = *pontal.GetChannelElement()->GetChannel(0);
    // The stranger offers the same type and number as the member, so only membership and the
    // device id tell them apart. Releasing the real member unbinds the channel but keeps it in the
    // element, as the final count of 1 shows.
    pontal.ReleaseMemberChannels(stranger);
    EXPECT_TRUE(channel.IsAvailable());
    member.ReleasePontalChannels();
    EXPECT_FALSE(channel.IsBound());
    // A sync of a device that is no member changes nothing.
    stranger.Registered = true;
    pontal.SyncMemberChannels(stranger);
    EXPECT_EQ(pontal.GetChannelElement()->GetChannelCount(), 1);
}

TEST_F(PontalDevice, SavingWaitsForTheMapEditAndStopsAtShutdown)
{
    TFakeMember& member = AddMember(105);
    member.AddChannel(*Spec, 6, 1, 3);
    Pontal->AddMember(member);
    // Clears any save left over from adding the devices, so the next check speaks for the
    // registration alone.
    GetRpsList().FlushSave();

    // Only the save is held back during a map edit; the group is still created.
    SetMapLayoutEditMode(true);
    member.Register();
    EXPECT_FALSE(GetRpsList().SavePending());
    EXPECT_EQ(Groups().GetGroupCount(), 1);
    SetMapLayoutEditMode(false);

    // While closing, the channel still moves from group 3 to group 4, but no save is queued and
    // observers hear nothing.
    SetApplicationClosing(true);
    Observer.Take();
    TFakeMember::SetGroup(*member.Channels[0], 4);
    member.Config2Changed();
    EXPECT_FALSE(GetRpsList().SavePending());
    EXPECT_TRUE(Observer.Take().isEmpty());
    EXPECT_EQ(GroupsText(), QStringLiteral("4[R105CT6CN1]"));
    SetApplicationClosing(false);

    // The channel is already in group 4, yet this sync leaves a save pending now that the closing
    // flag is off.
    member.Config2Changed();
    EXPECT_TRUE(GetRpsList().SavePending());
}

TEST_F(PontalDevice, PendingChangesGoToTheirOwnMembersInMemberOrder)
{
    TFakeMember& first = AddMember(106);
    TFakeChannel& a = first.AddChannel(*Spec, 6, 1, 3);
    TFakeMember& second = AddMember(105);
    TFakeChannel& b = second.AddChannel(*Spec, 6, 2, 3);
    TFakeMember& stranger = AddMember(107);
    TFakeChannel& c = stranger.AddChannel(*Spec, 6, 1, 3);
    Pontal->AddMember(first);
    Pontal->AddMember(second);
    std::vector<TFakeChannel*> edited = {&b, &a, &c};
    for (TFakeChannel* channel : edited) {
        // Naming the Pontal as owner puts the edit in the Pontal's list. The member's id, stored
        // when the TFakeChannel was made, still decides which device the change is meant for.
        channel->Label.SetRps(Pontal->GetEditableOwner());
        channel->Label.BeginEdit();
        channel->Label.SetNewValueAsString(QStringLiteral("new"));
    }
    a.Group.SetRps(Pontal->GetEditableOwner());
    a.Group.BeginEdit();
    a.Group.SetNewIntegerValue(4);
    // Three labels and one group, including the label of a device that is no member.
    ASSERT_EQ(Pontal->GetPendingChangeList()->GetCount(), 4);

    EXPECT_TRUE(Pontal->CanSendPendingChanges());
    Pontal->SendPendingChanges();
    // Both edits of the first member arrive in one call, with the names sorted by the fake. The
    // stranger's edit is in the list but is not delivered.
    EXPECT_EQ(first.Calls.last(), QStringLiteral("changes cDIConfig-DI-Group,cDIConfig-DI-Name"));
    EXPECT_EQ(second.Calls.last(), QStringLiteral("changes cDIConfig-DI-Name"));
    EXPECT_TRUE(stranger.Calls.filter(QStringLiteral("changes")).isEmpty());

    // Either member writing makes the Pontal a sender; an offline owner, or one missing from the
    // list, stops the whole download.
    second.Sending = true;
    EXPECT_TRUE(Pontal->IsSendingPendingChanges());
    EXPECT_FALSE(Pontal->CanSendPendingChanges());
    second.Sending = false;
    // The stranger is no member, but it owns one of the pending changes, so its being offline is
    // enough to block sending.
    stranger.Online = false;
    EXPECT_FALSE(Pontal->CanSendPendingChanges());
    stranger.Online = true;
    EXPECT_TRUE(Pontal->CanSendPendingChanges());
    // No device has id 999, so this change has no owner to be found in the list.
    c.Label.SetRpsId(999);
    EXPECT_FALSE(Pontal->CanSendPendingChanges());
    // The edits are withdrawn while the channels and the Pontal still exist.
    for (TFakeChannel* channel : edited)
        channel->Label.CancelChange();
    a.Group.CancelChange();
}

TEST_F(PontalDevice, GroupAlarmImageIsTheHighestOfTheGroupsAlarms)
{
    // Alarms left by another test would count here, and those raised here refer to this test's
    // Pontal, so the list is freed at both ends.
    FreeGlobalAlarmList();
    // Severity and group are set before Activate, so the alarm is complete when it becomes active.
    // The test does not delete it; afterwards it is found through the Pontal's alarm list.
    auto raise = [this](int alarmId, int group, TAlarmSeverity severity) {
        auto* alarm = new TPontalAlarm(*Pontal, alarmId, 105);
        alarm->SetSeverity(severity);
        alarm->SetGroupId(group);
        alarm->Activate(false, -1, false);
        return alarm;
    };
    raise(1, 3, asMinor);
    // Group 3 holds a minor and a major alarm and must show the major one's image. Group 4 with
    // its critical alarm ranks higher, and group 5, having none, gives 0.
    TPontalAlarm* major = raise(2, 3, asMajor);
    raise(3, 4, asCritical);
    const TPontalAlarmElement& alarms = *Pontal->GetAlarmElement();
    EXPECT_EQ(alarms.GetGroupAlarmImage(3), major->GetStateImageIndex());
    EXPECT_GT(alarms.GetGroupAlarmImage(4), alarms.GetGroupAlarmImage(3));
    EXPECT_EQ(alarms.GetGroupAlarmImage(5), 0);
    EXPECT_EQ(Pontal->GetRpsAlarmList()->FindPontalAlarm(2, 105), major);
    FreeGlobalAlarmList();
}

TEST_F(PontalDevice, GroupNameChangesReachEveryPontalsObservers)
{
    // No group 3 exists here, yet the message still arrives. It is not a WM_RPS_CHANGED, so the
    // observer notes its bare number.
    NotifyPontalsGroupNameChanged(GetRpsList(), 3);
    EXPECT_EQ(Observer.Take(), (QStringList{QString::number(WM_GROUP_NAME_CHANGED)}));
}

TEST_F(PontalDevice, DestroyingThePontalLetsItsMembersForgetIt)
{
    TFakeMember& member = AddMember(105);
    member.AddChannel(*Spec, 6, 1, 3);
    Pontal->AddMember(member);
    member.Register();
    // Has to happen before the deletion, because TearDown removes the observer only while the
    // Pontal pointer is set.
    Pontal->RemoveObserver(&Observer);
    GetRpsList().DeleteRps(Pontal->RpsId);
    Pontal = nullptr;
    EXPECT_EQ(member.Calls.last(), QStringLiteral("forget"));
    // With the pointer cleared, the member's own destructor will not call a Pontal that is gone.
    EXPECT_EQ(member.Pontal, nullptr);
}

}  // namespace
}  // namespace ovd::test
