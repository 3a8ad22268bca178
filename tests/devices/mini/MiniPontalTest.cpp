// A Mini device as a Pontal member: what its Pontal hears, its channels' life and notifications,
// their group labels, and the owner of their editable objects. The Pontal model comes later; a
// small recording Pontal stands in for it.

#include "devices/mini/MiniWorld.h"

#include "app/model/GroupNameList.h"
#include "devices/framework/ShellState.h"
#include "devices/mini/MiniChannelCollection.h"
#include "devices/mini/MiniPontal.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibObjectList.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Each call from a member becomes one line in Log with the member's RPS id, so a test can compare
// a whole run of notifications, order included. It is also an owner of editable objects:
// GetEditableOwner returns this same object, and tests compare an item's GetRps with its address.
class TRecordingPontal : public IPontal, public IEditableObjectOwner {
public:
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource& m) override { Log << QStringLiteral("registered %1").arg(m.GetRpsId()); }
    void MemberDestroyed(IPontalChannelSource& m) override { Log << QStringLiteral("destroyed %1").arg(m.GetRpsId()); }
    // The channel count is read during the call, so "release 7 (2 channels)" shows that the member
    // still held both channels when it asked for their release.
    void ReleaseMemberChannels(IPontalChannelSource& m) override
    {
        Log << QStringLiteral("release %1 (%2 channels)").arg(m.GetRpsId()).arg(m.GetChannelCount());
    }
    void SyncMemberChannels(IPontalChannelSource& m) override { Log << QStringLiteral("sync %1").arg(m.GetRpsId()); }
    void LogMemberChannelValues(IPontalChannelSource& m) override { Log << QStringLiteral("log %1").arg(m.GetRpsId()); }
    void NotifyValuesChanged() override { Log << "values"; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    bool IsSendingPendingChanges() const override { return false; }
    QStringList Log;
};

// One channel over the test interface: every channel shares the fixture's two editable items.
class TTestChannel : public TMiniChannel {
public:
    TTestChannel(TMiniPontal& rps, int number, QStringList& log) : TMiniChannel(rps, number), Log(log) {}
    // The qualified call releases the items while this part of the object still exists; a virtual
    // call from a base destructor would no longer reach this override.
    ~TTestChannel() override { TTestChannel::DestroyMibObjects(); }
    void MibSpecAvailable() override
    {
        Hook("MibSpecAvailable");
        // The count item serves here as the channel's group value: a test sets it to 3 to put the
        // channel in group 3.
        GroupObject = CreateEditableObject(QStringLiteral("cid-Rect-Count"));
        AlphaLabelObject = CreateEditableObject(QStringLiteral("cid-Serial-Number"));
    }
    void DestroyMibObjects() override
    {
        // The hook is logged only while there is a group item, so a call on a channel whose
        // interface was never known adds no line.
        if (GroupObject)
            Hook("DestroyMibObjects");
        // Out of the configuration poll that made them, before they may be freed.
        for (TMibObject* obj : {GroupObject, AlphaLabelObject})
            if (obj)
                UnregisterConfig2Object(obj);
        ReleaseMibObject(GroupObject);
        ReleaseMibObject(AlphaLabelObject);
    }
    bool IsFitted() const override { return Fitted; }
    std::uint8_t GetChannelType() const override { return 2; }
    void Config1Changed() override { Hook("Config1Changed"); }
    // Unlike the other hooks here this one also calls the base class, whose Config2Changed writes
    // the group labels and group ids that the grouping test checks.
    void Config2Changed() override
    {
        Hook("Config2Changed");
        TMiniChannel::Config2Changed();
    }
    void RealTime1Available() override { Hook("RealTime1Available"); }
    void RealTime2Available() override { Hook("RealTime2Available"); }
    void RealTime1Changed() override { Hook("RealTime1Changed"); }
    void RealTime2Changed() override { Hook("RealTime2Changed"); }

    // Channel 2 writes "2.Config1Changed", for example. The number tells the channels apart in the
    // one list they share.
    void Hook(const char* name) { Log << QStringLiteral("%1.%2").arg(ChannelNumber).arg(QLatin1String(name)); }
    // This refers to the member's list, so lines of the channels and of the member stand in the
    // order of the calls. The list must outlive the channel, because its destructor may still log.
    QStringList& Log;
    bool Fitted = true;
};

// A collection whose size comes from the interface: its channels are numbered from 1, while their
// indexes start at 0. It owns them through Channels.
class TTestCollection : public TMiniChannelCollection {
public:
    TTestCollection(TMiniPontal& rps, QStringList& log) : TMiniChannelCollection(rps), Log(log) {}
    ~TTestCollection() override { TTestCollection::DestroyMibObjects(); }
    void CreateChannels() override
    {
        // The fixture's count item has a value only once the test gives it one.
        if (!CountGiven)
            return;
        // With a count of 2 the loop makes channels 1 and 2 at indexes 0 and 1; a count of 0 makes
        // none.
        const int count = FindSpecValue(QStringLiteral("cid-Rect-Count"));
        for (int number = 1; number <= count; ++number)
            Channels.push_back(std::make_unique<TTestChannel>(Member, number, Log));
    }
    // The static cast holds because CreateChannels puts nothing but TTestChannel into Channels. An
    // index past the end makes at() throw, unlike GetChannel, which returns null.
    TTestChannel& Channel(int index) { return static_cast<TTestChannel&>(*Channels.at(static_cast<std::size_t>(index))); }
    QStringList& Log;
    bool CountGiven = false;
};

// A Pontal member with one channel collection, which it owns itself. It logs a change of Pontal
// and the destruction of its elements, and answers the remaining device questions with fixed
// values or items from its interface.
class TTestMember : public TMiniPontal {
public:
    explicit TTestMember(const TPollingServices& services)
    {
        // The id is set first because the comms settings below are made with it. The whole
        // constructor must be done before Initialise, which the fixture calls next.
        RpsId = 7;
        Identity = CreateRpsIdentity(TMonitorType::Belko);
        CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Belko, RpsId);
        CommsSettings->IpHost = QStringLiteral("device");
        Services = services;
    }
    ~TTestMember() override
    {
        // The pending change element lets go of its objects before the member's elements free
        // them.
        if (PendingChangeElement)
            PendingChangeElement->DestroyMibObjects();
        // Called here and not left to a base destructor, where a virtual call would no longer
        // reach DestroyElements below.
        DestroyMember();
    }
    void Initialise() override
    {
        TMiniPontal::Initialise();
        Collection = std::make_unique<TTestCollection>(*this, Log);
        // AddElement gets a plain pointer and ownership stays with Collection, so DestroyElements
        // has to remove it from the element list before it frees it.
        AddElement(Collection.get());
    }
    void DestroyElements() override
    {
        Log << "DestroyElements";
        if (Collection) {
            RemoveElement(Collection.get());
            Collection.reset();
        }
    }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*PollingManager); }

    // The argument is the Pontal before the change: attaching a free member logs "none", detaching
    // it logs "old".
    void PontalChanged(IPontal* old) override { Log << QStringLiteral("PontalChanged %1").arg(old ? "old" : "none"); }
    bool SupportsChannels() const override { return Supports; }
    // Before Initialise and after DestroyElements there is no collection; the member then reports
    // zero channels, and GetChannel gives null.
    int GetChannelCount() const override { return Collection ? Collection->GetChannelCount() : 0; }
    IChannel* GetChannel(int index) const override { return Collection ? Collection->GetChannel(index) : nullptr; }

    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    // Must agree with kMiniVersion, the version under which the fixture installs and enables the
    // interface.
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override { versions.set(4); }
    std::unique_ptr<TMibObject> GetConfigCrcObject() override { return MibSpec->CreateMibObject("cid-Config-Crc"); }
    std::unique_ptr<TMibObject> GetSerialNumberObject() override { return MibSpec->CreateMibObject("cid-Serial-Number"); }
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override { return MibSpec->CreateMibObject("rid-Alarm-Report"); }
    std::unique_ptr<TMibObject> GetCommsEnableObject() override { return nullptr; }
    void LogRealTimeValues() override {}

    // Declared before Collection and so destroyed after it, since the channels write to this list.
    QStringList Log;
    std::unique_ptr<TTestCollection> Collection;
    bool Supports = true;
};

// The fixture gives each test an enabled member with channels 1 and 2, no Pontal attached and an
// empty member log.
class MiniPontal : public MiniWorldOf<TTestMember> {
protected:
    void SetUp() override
    {
        MiniWorldOf<TTestMember>::SetUp();
        // Enabling comes before SetChannelCount, which changes an item of the member's interface.
        // The log is cleared last so that the lines of the set-up don't reach the tests.
        Enable(QStringLiteral("1234"));
        SetChannelCount(2);
        Rps->Log.clear();
    }
    void TearDown() override
    {
        // The closing flag and the group names belong to the whole process, so they are put back
        // here even when a test stops halfway. Otherwise the next test would start with them.
        SetApplicationClosing(false);
        GetGroupNameList().Clear();
        MiniWorldOf<TTestMember>::TearDown();
    }
    // The count the interface gives; the channels are made anew from it.
    void SetChannelCount(int count)
    {
        // The reference changes the member's own interface in place, and CreateChannels then finds
        // the new default. SetChannelCount(1) thus leaves a single channel with number 1.
        TMibObjectSpec& spec = Rps->MibSpec->GetItemSpec(QStringLiteral("cid-Rect-Count"));
        spec.Access = TMibAccess::maUnspecified;
        spec.DefaultValue = count;
        Collection().CountGiven = true;
        // The old channels go before the new ones are made, so references to channels taken
        // earlier are dead after this call. With a Pontal attached, this also sends it a release.
        Collection().DestroyMibObjects();
        Collection().MibSpecAvailable();
    }
    TTestCollection& Collection() { return *Rps->Collection; }
    // The cast to a reference throws when the object is not editable, so a wrong item fails the
    // test instead of giving a null pointer.
    TEditableMibObject& Editable(TMibObject* obj) { return dynamic_cast<TEditableMibObject&>(*obj); }

    // A member of the fixture, so it is still alive when TearDown destroys a member that a test
    // left attached.
    TRecordingPontal Pontal;
};

// Follows one member through attaching, detaching, forgetting and destruction. The two logs are
// compared separately: the Pontal's for what it hears, the member's for PontalChanged.
TEST_F(MiniPontal, TellsItsPontalOfItsLifeAndNotOnceItLeft)
{
    Rps->AttachToPontal(&Pontal);
    Rps->RpsRegistered();
    Rps->NotifyValuesChanged();
    Rps->RealTime2Changed();
    Rps->Config2Changed();  // not online: no sync
    // The sync needs these three flags together; the earlier Config2Changed ran without them,
    // which is why "sync 7" is expected once.
    Rps->CommsEnabled = Rps->Enabled = Rps->Registered = true;
    Rps->Config2Changed();
    Rps->ReleasePontalChannels();
    EXPECT_EQ(Pontal.Log, (QStringList{"registered 7", "values", "log 7", "sync 7", "release 7 (2 channels)"}));
    EXPECT_EQ(Rps->Log.first(), "PontalChanged none");

    Pontal.Log.clear();
    Rps->Log.clear();
    // While the application closes, neither the release nor the detaching is reported to the
    // Pontal, and PontalChanged is not called.
    SetApplicationClosing(true);
    Rps->ReleasePontalChannels();
    Rps->DetachFromPontal();
    EXPECT_TRUE(Rps->Log.isEmpty());
    SetApplicationClosing(false);

    // This logs "none" although the last detaching was silent, so that detaching did drop the
    // Pontal.
    Rps->AttachToPontal(&Pontal);
    Rps->DetachFromPontal();
    Rps->AttachToPontal(&Pontal);
    // Forgetting differs from detaching: it adds no PontalChanged line, yet the two calls after it
    // no longer reach the Pontal.
    Rps->ForgetPontal();
    Rps->NotifyValuesChanged();
    Rps->ReleasePontalChannels();
    EXPECT_EQ(Rps->Log, (QStringList{"PontalChanged none", "PontalChanged old", "PontalChanged none"}));
    EXPECT_TRUE(Pontal.Log.isEmpty());

    Rps->AttachToPontal(&Pontal);
    // The member still has two channels here, but its destruction reports "destroyed 7" alone,
    // with no release before it.
    Rps.reset();
    EXPECT_EQ(Pontal.Log, QStringList{"destroyed 7"});
}

TEST_F(MiniPontal, ChannelsLiveFromTheInterfaceToTheObjectsRelease)
{
    ASSERT_EQ(Collection().GetChannelCount(), 2);
    EXPECT_EQ(Collection().GetChannel(1)->GetChannelNumber(), 2);
    // Index 2 is one past the last channel and gives null.
    EXPECT_EQ(Collection().GetChannel(2), nullptr);
    EXPECT_EQ(Collection().GetChannel(0)->GetRpsId(), 7);
    EXPECT_FALSE(Collection().GetChannel(0)->IsRpsRegistered());

    struct THook {
        // A pointer to a member of TMiniElement, called on the collection as its base class;
        // virtual dispatch still picks the collection's override.
        void (TMiniElement::*Hook)();
        const char* Channels;
    };
    // The configuration's "available" hooks reach the channels as "changed", while the real-time
    // ones keep their names. A channel thus handles first and later configuration values in one
    // place.
    const std::vector<THook> table = {
        {&TMiniElement::Config1Available, "Config1Changed"},
        {&TMiniElement::Config2Available, "Config2Changed"},
        {&TMiniElement::RealTime1Available, "RealTime1Available"},
        {&TMiniElement::RealTime2Available, "RealTime2Available"},
        {&TMiniElement::Config1Changed, "Config1Changed"},
        {&TMiniElement::Config2Changed, "Config2Changed"},
        {&TMiniElement::RealTime1Changed, "RealTime1Changed"},
        {&TMiniElement::RealTime2Changed, "RealTime2Changed"},
    };
    for (const THook& h : table) {
        SCOPED_TRACE(h.Channels);
        Rps->Log.clear();
        (static_cast<TMiniElement&>(Collection()).*h.Hook)();
        EXPECT_EQ(Rps->Log, (QStringList{QStringLiteral("1.%1").arg(QLatin1String(h.Channels)),
                                         QStringLiteral("2.%1").arg(QLatin1String(h.Channels))}));
    }

    // The Pontal lets go before the channels do; an empty collection has nothing to release.
    Rps->AttachToPontal(&Pontal);
    // Attaching wrote a PontalChanged line, which must not mix with the release lines checked
    // below.
    Rps->Log.clear();
    Collection().DestroyMibObjects();
    Collection().DestroyMibObjects();
    EXPECT_EQ(Pontal.Log, QStringList{"release 7 (2 channels)"});
    EXPECT_EQ(Rps->Log, (QStringList{"1.DestroyMibObjects", "2.DestroyMibObjects"}));
    EXPECT_EQ(Collection().GetChannelCount(), 0);
    // Releasing the objects is not final: the interface's next announcement makes both channels
    // again.
    Collection().MibSpecAvailable();
    EXPECT_EQ(Collection().GetChannelCount(), 2);
}

TEST_F(MiniPontal, GroupedChannelsLabelTheirObjectsAndGiveThemTheGroup)
{
    GetGroupNameList().SetGroupName(3, QStringLiteral("Boiler Room"));
    TTestChannel& channel = Collection().Channel(0);
    // The alpha label's text becomes part of the names expected below, in front of the channel's
    // own description.
    channel.AlphaLabelObject->SetStringValue(QStringLiteral("Feed A"));

    channel.GroupObject->SetIntegerValue(3);
    EXPECT_TRUE(channel.IsGrouped());
    // Setting the group value already makes IsGrouped true, but names and group ids are written
    // only by this call.
    channel.Config2Changed();
    EXPECT_EQ(Editable(channel.AlphaLabelObject).GetVariableName(),
              "Alpha Label of Feed A(External Analog Input[1]) in group Boiler Room");
    EXPECT_EQ(Editable(channel.GroupObject).GetVariableName(),
              "Group Value of Feed A(External Analog Input[1]) in group Boiler Room");
    EXPECT_EQ(Editable(channel.AlphaLabelObject).GetGroupId(), 3);
    EXPECT_EQ(Editable(channel.GroupObject).GetGroupId(), 3);

    // Group 0: not grouped, the labels stay, the objects still get group 0.
    channel.GroupObject->SetIntegerValue(0);
    // A marker name: labelling would overwrite it, so finding "kept" afterwards proves that group
    // 0 leaves the names alone.
    Editable(channel.GroupObject).SetVariableName(QStringLiteral("kept"));
    EXPECT_FALSE(channel.IsGrouped());
    channel.Config2Changed();
    EXPECT_EQ(Editable(channel.GroupObject).GetVariableName(), "kept");
    EXPECT_EQ(Editable(channel.GroupObject).GetGroupId(), 0);
    EXPECT_EQ(Editable(channel.AlphaLabelObject).GetGroupId(), 0);

    // Not grouped while unfitted or when the device offers no channels; no group given then.
    channel.GroupObject->SetIntegerValue(3);
    // Each condition is broken by itself, with the group value still 3, and the first is restored
    // before the second is tried.
    channel.Fitted = false;
    EXPECT_FALSE(channel.IsGrouped());
    channel.Fitted = true;
    Rps->Supports = false;
    EXPECT_FALSE(channel.IsGrouped());
    channel.Config2Changed();
    // The value is 3 but the id is still the 0 given earlier, so nothing was assigned.
    EXPECT_EQ(Editable(channel.GroupObject).GetGroupId(), 0);
}

TEST_F(MiniPontal, EditableObjectsBelongToThePontalWhenThereIsOne)
{
    TTestChannel& channel = Collection().Channel(0);
    EXPECT_EQ(Editable(channel.GroupObject).GetRps(), Rps.get());

    Rps->AttachToPontal(&Pontal);
    // Hands the present owner to items that exist already; items made later receive it when they
    // are created, as the smaller collection below shows.
    Collection().BindLabelObjects();
    EXPECT_EQ(Editable(channel.GroupObject).GetRps(), &Pontal);
    EXPECT_EQ(Editable(channel.AlphaLabelObject).GetRps(), &Pontal);
    // The owner changes, but the id remains that of the device.
    EXPECT_EQ(Editable(channel.GroupObject).GetRpsId(), 7);
    // Made while in the Pontal.
    SetChannelCount(1);
    // The channel is fetched again because the reference taken at the start died with the old
    // collection.
    EXPECT_EQ(Editable(Collection().Channel(0).AlphaLabelObject).GetRps(), &Pontal);

    Rps->DetachFromPontal();
    Collection().BindLabelObjects();
    EXPECT_EQ(Editable(Collection().Channel(0).GroupObject).GetRps(), Rps.get());
}

// The Pontal's changes for the device: the label by the channel download, the output (a pair over
// the group item here) by the real-time download, which waits for the first to end.
class MiniPontalChanges : public MiniPontal {
protected:
    // Builds one channel change and one output pair on channel 1, and clears the commands queued
    // so far so that tests see just those of their own downloads.
    void SetUp() override
    {
        MiniPontal::SetUp();
        Element = Rps->PontalPendingChange();
        ASSERT_NE(Element, nullptr);
        State = Collection().CreateRealTimeObject(QStringLiteral("rid-Output-Voltage"));
        Pair = std::make_unique<TGelvoDigOutEditableRealtimeObject>(Editable(Channel().GroupObject), *State);
        // Added twice on purpose: the element must keep one entry, which the first test checks
        // with a count of 1.
        Collection().AddToPendingChanges(Channel().AlphaLabelObject);
        Collection().AddToPendingChanges(Channel().AlphaLabelObject);
        Collection().AddRealTimeToPendingChanges(Pair.get());
        Commands.clear();
    }
    void TearDown() override
    {
        // The pair refers to State and to the channel's group item, so it goes before either is
        // freed. State in turn is released while its collection still exists.
        Pair.reset();
        Collection().ReleaseMibObject(State);
        MiniPontal::TearDown();
    }
    TTestChannel& Channel() { return Collection().Channel(0); }
    // Passes the items on as one set of changes, and the download starts within the call. The list
    // lives only that long.
    void Write(std::initializer_list<TMibObject*> objects)
    {
        TMibObjectList changes;
        for (TMibObject* obj : objects)
            changes.Add(obj);
        Rps->AddPendingChanges(changes);
    }

    TMiniPontalPendingChangeElement* Element = nullptr;
    TMibObject* State = nullptr;
    std::unique_ptr<TEditableRealTimeObject> Pair;
};

TEST_F(MiniPontalChanges, OutputsAloneGoAtOnceAndMixedChangesDeferTheOutputs)
{
    EXPECT_EQ(Element->GetChannelObjectCount(), 1);
    EXPECT_EQ(Element->GetPairCount(), 1);

    Write({Channel().GroupObject});
    EXPECT_TRUE(Element->GetDownload().IsRealTimeWriting());
    EXPECT_FALSE(Element->GetDownload().IsChannelWriting());
    EXPECT_TRUE(Rps->IsSendingPendingChanges());
    // "other" means neither a token nor a forced poll, and 3 is the command's session kind.
    EXPECT_EQ(Commands, QStringList{"other 3"});
    // Ends the first download, so that the mixed write below starts from an idle element.
    Element->CancelWrite();
    EXPECT_FALSE(Rps->IsSendingPendingChanges());

    Write({Channel().AlphaLabelObject, Channel().GroupObject});
    EXPECT_TRUE(Element->GetDownload().IsChannelWriting());
    EXPECT_TRUE(Element->GetDownload().IsRealTimeDeferred());
    EXPECT_FALSE(Element->GetDownload().IsRealTimeWriting());
    // The mixed write adds a single command, for the channel download; the deferred output has
    // none yet.
    EXPECT_EQ(Commands, (QStringList{"other 3", "other 3"}));
}

// A withdrawn channel download takes the outputs that waited for it along: the next download
// carries only its own changes.
TEST_F(MiniPontalChanges, WithdrawingTheChannelDownloadDropsTheWaitingOutputs)
{
    // Both ways to withdraw run in one test on the same element, so the second round also shows
    // that the first left nothing behind.
    const std::vector<std::pair<const char*, void (TMiniPontalPendingChangeElement::*)()>> withdrawals = {
        {"CancelWrite", &TMiniPontalPendingChangeElement::CancelWrite},
        {"PollingDisabled", &TMiniPontalPendingChangeElement::PollingDisabled},
    };
    for (const auto& [name, withdraw] : withdrawals) {
        SCOPED_TRACE(name);
        Write({Channel().AlphaLabelObject, Channel().GroupObject});
        ASSERT_TRUE(Element->GetDownload().IsRealTimeDeferred());
        CoordinatorLog.clear();
        (Element->*withdraw)();
        // 77 is the handle that the recording coordinator returns for each command.
        EXPECT_TRUE(CoordinatorLog.contains("CancelCommand 77"));
        EXPECT_FALSE(Rps->IsSendingPendingChanges());
        EXPECT_EQ(Element->GetDownload().GetRealTimeWriteCount(), 0);

        // A label alone would carry the old output along if it were still waiting, so the count
        // must stay 0.
        Write({Channel().AlphaLabelObject});
        EXPECT_FALSE(Element->GetDownload().IsRealTimeDeferred());
        EXPECT_EQ(Element->GetDownload().GetRealTimeWriteCount(), 0);
        Element->CancelWrite();
    }
}

}  // namespace
}  // namespace ovd::test
