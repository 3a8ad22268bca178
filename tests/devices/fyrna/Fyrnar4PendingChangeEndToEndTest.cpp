// Channel changes of a release-4 Fyrna held by a Pontal, against the device simulator
// (configuration 200): an edited label sits in the Pontal's list, comes back with an output
// change, is written inside the controller's database lock, and only then is the output driven
// as a real-time pair; removing a channel from its group, outputs alone and cancelling.

#include "FyrnaWorld.h"

#include "app/model/GroupNameList.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/fyrna/FyrnaChannel.h"
#include "devices/fyrna/Fyrnar4PendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/PendingChangeOwners.h"
#include "polling/RpsPendingChangeList.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// "rac-Report-Dial-Out" of real-time interface 106, a writable byte: the output of the tests.
const QString kOutput = QStringLiteral("rac-Report-Dial-Out");
constexpr int kOutputId = 16488;
constexpr int kOneSecond = 1000;
// Configuration 204 gives the digital outputs the analogue states' commands; real-time 106 has
// their output's value and the value asked of it.
constexpr int kRelayValueId = 16533;
constexpr int kRelayRequestId = 16534;
// The counts of relay outputs and of external digital outputs, one byte each.
constexpr int kRelayCountsId = 16410;
constexpr quint32 kRelayIdle = 152;

// A Pontal that keeps its members' changes and records what its member tells it.
class TListPontal : public IPontal, public IEditableObjectOwner {
public:
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override { Log << "registered"; }
    void MemberDestroyed(IPontalChannelSource&) override { Log << "destroyed"; }
    void ReleaseMemberChannels(IPontalChannelSource&) override { Log << "release"; }
    void SyncMemberChannels(IPontalChannelSource&) override { Log << "sync"; }
    void LogMemberChannelValues(IPontalChannelSource&) override { Log << "log"; }
    void NotifyValuesChanged() override { Log << "changed"; }
    TRpsPendingChangeList* GetPendingChangeList() override { return &List; }
    bool IsSendingPendingChanges() const override { return false; }
    int Index(const QString& entry, int from = 0) const { return static_cast<int>(Log.indexOf(entry, from)); }

    TRpsPendingChangeList List;
    QStringList Log;
};

class TChangeLog : public IDeviceEventLog {
public:
    TChangeLog() : FPrevious(SetDeviceEventLog(this)) {}
    ~TChangeLog() override { SetDeviceEventLog(FPrevious); }
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int rpsId, std::uint8_t from, TDateTime, const QString& item, const QString& oldValue,
                        const QString& newValue, int groupId, TSystemAlarm*, int record, bool latest) override
    {
        Events << QStringLiteral("config %1|%2|%3|%4|%5|%6|%7|%8")
                      .arg(rpsId)
                      .arg(from)
                      .arg(item, oldValue, newValue)
                      .arg(groupId)
                      .arg(record)
                      .arg(latest);
        return 1;
    }
    int LogRealtimeChange(int rpsId, TDateTime, const QString& item, const QString& oldValue, const QString& newValue,
                          int groupId, int record, bool latest) override
    {
        Events << QStringLiteral("realtime %1|%2|%3|%4|%5|%6|%7")
                      .arg(rpsId)
                      .arg(item, oldValue, newValue)
                      .arg(groupId)
                      .arg(record)
                      .arg(latest);
        return 1;
    }
    QStringList Events;

private:
    IDeviceEventLog* FPrevious;
};

// The controller shows the output set once it holds the value asked for.
class TOutputPair : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    bool CanSet() override { return true; }
    bool IsSet() override { return GetRealTime().GetIntegerValue() == GetEditable().GetIntegerValue(); }
};

class Fyrnar4PendingChangeEndToEnd : public FyrnaWorld {
protected:
    void SetUp() override
    {
        FyrnaWorld::SetUp();
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
    }
    void TearDown() override
    {
        for (TEditableMibObject* obj : {Output.get(), Label(), Group()})
            if (obj)
                obj->CancelChange();
        if (Pair && Member())
            Member()->ChannelPendingChange()->RemoveRealTimeObject(*Pair);
        if (Member())
            Member()->DetachFromPontal();
        Pair.reset();
        FyrnaWorld::TearDown();
        Output.reset();
        RealTime.reset();
    }
    // A controller with analogue state 1 present in group 2, held by the Pontal, with an output pair known to its pending-change element.
    void EnableHeldDevice()
    {
        CreateDevice(200, 106);
        Device->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 2));
        // The first session replaces the new device by its release's class: the Pontal takes it
        // once registered.
        Id = EnableRegisteredDevice();
        Member()->AttachToPontal(&Pontal);
        ASSERT_NE(Label(), nullptr) << Trail(Id);
        TMibObjectSpec& spec = Member()->RealTimeSpec->GetItemSpec(kOutput);
        Output = std::make_unique<TEditableMibObject>(spec);
        Output->SetRps(&Pontal);
        Output->SetRpsId(Id);
        // As the device last read it.
        Output->SetIntegerValue(0);
        RealTime = std::make_unique<TMibObject>(spec);
        Pair = std::make_unique<TOutputPair>(*Output, *RealTime);
        Member()->ChannelPendingChange()->AddRealTimeObject(*Pair);
    }
    TFyrnar4* Member() const
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            if (GetRpsList().GetRps(i)->RpsId == Id)
                return dynamic_cast<TFyrnar4*>(GetRpsList().GetRps(i));
        return nullptr;
    }
    TFyrnaChannel* Channel() const
    {
        return Member() && Member()->GetChannelCount() > 0 ? dynamic_cast<TFyrnaChannel*>(Member()->GetChannel(0)) : nullptr;
    }
    TEditableMibObject* Label() const { return Channel() ? dynamic_cast<TEditableMibObject*>(Channel()->AlphaLabelObject) : nullptr; }
    TEditableMibObject* Group() const { return Channel() ? dynamic_cast<TEditableMibObject*>(Channel()->GroupObject) : nullptr; }
    TFyrnar4PendingChangeElement& Element() const { return *Member()->ChannelPendingChange(); }
    // Hands the Pontal's list back to the member, as the Pontal's download does.
    void HandBack()
    {
        TMibObjectList changes;
        for (int i = 0; i < Pontal.List.GetCount(); ++i)
            changes.Add(&Pontal.List.GetItem(i));
        Member()->AddPendingChanges(changes);
    }
    // The database commits at once and the outputs are read again at once.
    bool WaitForDevice(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] {
            CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
            Timers.Fire(kOneSecond);
        });
    }
    int Index(const QString& entry, int from = 0) const { return static_cast<int>(Device->Log.indexOf(entry, from)); }

    int Id = 0;
    TListPontal Pontal;
    TChangeLog Events;
    std::unique_ptr<TEditableMibObject> Output;
    std::unique_ptr<TMibObject> RealTime;
    std::unique_ptr<TOutputPair> Pair;
};

TEST_F(Fyrnar4PendingChangeEndToEnd, ALabelIsWrittenInsideTheLockThenTheOutputAsARealTimePair)
{
    EnableHeldDevice();
    ASSERT_TRUE(Output);
    // Every channel's group, and the label and threshold of the grouped one, are channel objects.
    EXPECT_EQ(Element().GetChannelObjectCount(), Member()->GetChannelCount() + 2);
    TEditableMibObject& label = *Label();
    label.BeginEdit();
    label.SetNewValueAsString(QStringLiteral("Generator"));
    Output->BeginEdit();
    Output->SetNewIntegerValue(1);
    ASSERT_EQ(Pontal.List.GetCount(), 2);
    EXPECT_EQ(Element().GetPendingChangeList().GetCount(), 0);

    bool labelInsideLock = false;
    bool outputAfterCommit = false;
    Device->OnWritten = [&](int dataId) {
        if (dataId == kFyrnaAnalogLabelId)
            labelInsideLock = Device->Database() == TDeviceSimulator::dbOpen;
        if (dataId == kOutputId)
            outputAfterCommit = Device->Log.contains(QStringLiteral("Update")) && !Element().IsChannelWriting();
    };
    Device->Log.clear();
    const QString caption = label.GetVariableCaption();
    const int handedBack = static_cast<int>(Pontal.Log.size());
    HandBack();
    EXPECT_TRUE(Element().IsChannelWriting());
    EXPECT_TRUE(Element().IsRealTimeDeferred());
    EXPECT_FALSE(Element().IsRealTimeWriting());
    EXPECT_TRUE(Member()->IsSendingPendingChanges());
    ASSERT_TRUE(WaitForDevice([&] { return !Element().IsWriting(); })) << Trail(Id);

    EXPECT_TRUE(labelInsideLock) << Trail(Id);
    EXPECT_TRUE(outputAfterCommit) << Trail(Id);
    EXPECT_EQ(Device->Cell(kFyrnaAnalogLabelId, 1), FyrnaText("Generator"));
    EXPECT_EQ(Device->Data(kOutputId), QByteArray(1, 1));
    EXPECT_EQ(label.GetValueAsString(), QStringLiteral("Generator"));
    EXPECT_EQ(Pontal.List.GetCount(), 0);
    ASSERT_EQ(Events.Events.size(), 2) << Events.Events.join("\n").toStdString();
    EXPECT_EQ(Events.Events[0], QStringLiteral("config %1|3|%2|Mains|Generator|2|-1|1").arg(Id).arg(caption));
    EXPECT_EQ(Events.Events[1], QStringLiteral("realtime %1|%2|0|1|0|-1|1").arg(Id).arg(Output->GetVariableCaption()));

    // The member told its Pontal in order: changed, then (the channel download committed) sync,
    // and the next real-time read logs the values.
    Member()->PollDataNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Pontal.Index("log", handedBack) >= 0; })) << Trail(Id);
    const int changed = Pontal.Index("changed", handedBack);
    const int sync = Pontal.Index("sync", handedBack);
    EXPECT_GE(changed, 0) << Pontal.Log.join(", ").toStdString();
    EXPECT_GT(sync, changed) << Pontal.Log.join(", ").toStdString();
    EXPECT_GT(Pontal.Index("log", sync), sync) << Pontal.Log.join(", ").toStdString();
}

TEST_F(Fyrnar4PendingChangeEndToEnd, AChannelTakenOutOfItsGroupIsLoggedAsRemoved)
{
    EnableHeldDevice();
    ASSERT_TRUE(Output);
    TEditableMibObject& group = *Group();
    const QString caption = group.GetVariableCaption();
    group.BeginEdit();
    group.SetNewIntegerValue(0);
    HandBack();
    EXPECT_FALSE(Element().IsRealTimeDeferred());
    ASSERT_TRUE(WaitForDevice([&] { return !Element().IsWriting(); })) << Trail(Id);
    EXPECT_EQ(Device->Cell(kFyrnaAnalogGroupId, 1), QByteArray(1, 0));
    ASSERT_EQ(Events.Events.size(), 1);
    EXPECT_EQ(Events.Events[0], QStringLiteral("config %1|3|%2|%3 (Group Value 2) |Channel removed (Group Value 0)|2|-1|1")
                                    .arg(Id)
                                    .arg(caption, GetGroupNameList().GetGroupName(2)));
}

TEST_F(Fyrnar4PendingChangeEndToEnd, OutputsAloneAreDrivenAtOnceAndCancellingTakesThePontalsChangesForTheDevice)
{
    EnableHeldDevice();
    ASSERT_TRUE(Output);
    Output->BeginEdit();
    Output->SetNewIntegerValue(1);
    Device->Log.clear();
    HandBack();
    EXPECT_FALSE(Element().IsChannelWriting());
    EXPECT_TRUE(Element().IsRealTimeWriting());
    ASSERT_TRUE(WaitForDevice([&] { return !Element().IsWriting(); })) << Trail(Id);
    EXPECT_EQ(Device->Data(kOutputId), QByteArray(1, 1));
    // No configuration download, so nothing committed.
    EXPECT_LT(Index(QStringLiteral("Update")), 0) << Device->Log.join(", ").toStdString();

    // Another member's change in the Pontal's list stays.
    TEditableMibObject other(Member()->RealTimeSpec->GetItemSpec(kOutput));
    other.SetRps(&Pontal);
    other.SetRpsId(Id + 1);
    other.BeginEdit();
    other.SetNewIntegerValue(1);
    TEditableMibObject& label = *Label();
    label.BeginEdit();
    label.SetNewValueAsString(QStringLiteral("Spare"));
    Output->BeginEdit();
    Output->SetNewIntegerValue(0);
    ASSERT_EQ(Pontal.List.GetCount(), 3);
    Element().CancelPendingChanges();
    ASSERT_EQ(Pontal.List.GetCount(), 1);
    EXPECT_EQ(&Pontal.List.GetItem(0), &other);
    other.CancelChange();
}

// A grouped digital output's own pair: a label and a state changed on the Pontal, the label
// written in the lock, then the state asked of the controller and read back as driven.
TEST_F(Fyrnar4PendingChangeEndToEnd, AGroupedOutputIsDrivenThroughItsOwnPair)
{
    CreateDevice(204, 106);
    // One relay output and no external digital output.
    Device->SetData(kRelayCountsId, QByteArray(2, 0).replace(0, 1, QByteArray(1, 1)));
    // Output 1 present (as the simulator's analogue state 1) in group 2.
    Device->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 2));
    Device->SetCell(kFyrnaAnalogLabelId, 1, FyrnaText("Door"));
    Device->SetCell(kRelayValueId, 1, BigEndian32(151));
    Device->SetCell(kRelayRequestId, 1, BigEndian32(kRelayIdle));
    // The controller drives the output asked for and is ready again.
    bool labelInsideLock = false;
    bool requestAfterCommit = false;
    Device->OnWritten = [&](int dataId) {
        if (dataId == kFyrnaAnalogLabelId)
            labelInsideLock = Device->Database() == TDeviceSimulator::dbOpen;
        if (dataId != kRelayRequestId)
            return;
        requestAfterCommit = Device->Log.contains(QStringLiteral("Update"));
        Device->SetCell(kRelayValueId, 1, Device->Cell(kRelayRequestId, 1));
        Device->SetCell(kRelayRequestId, 1, BigEndian32(kRelayIdle));
    };
    Id = EnableRegisteredDevice();
    Member()->AttachToPontal(&Pontal);
    const auto relay = [this]() -> TFyrnaChannel* {
        for (int i = 0; Member() && i < Member()->GetChannelCount(); ++i)
            if (Member()->GetChannel(i)->GetChannelType() == 9)
                return dynamic_cast<TFyrnaChannel*>(Member()->GetChannel(i));
        return nullptr;
    };
    ASSERT_NE(relay(), nullptr);
    Member()->PollDataNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) {
        TFyrnaChannel* channel = relay();
        return channel && channel->OutputPair && channel->OutputPair->GetEditable().GetValueIsSet();
    })) << Trail(Id);
    TEditableMibObject& state = relay()->OutputPair->GetEditable();
    auto& label = dynamic_cast<TEditableMibObject&>(*relay()->AlphaLabelObject);
    EXPECT_EQ(state.GetIntegerValue(), 151);
    EXPECT_EQ(state.GetRps(), &Pontal);
    label.BeginEdit();
    label.SetNewValueAsString(QStringLiteral("Gate"));
    state.BeginEdit();
    state.SetNewIntegerValue(150);
    ASSERT_EQ(Pontal.List.GetCount(), 2);

    Device->Log.clear();
    const QString labelCaption = label.GetVariableCaption();
    HandBack();
    EXPECT_TRUE(Element().IsRealTimeDeferred());
    ASSERT_TRUE(WaitForDevice([&] { return !Element().IsWriting(); })) << Trail(Id);
    EXPECT_TRUE(labelInsideLock) << Trail(Id);
    EXPECT_TRUE(requestAfterCommit) << Trail(Id);
    EXPECT_EQ(Device->Cell(kFyrnaAnalogLabelId, 1), FyrnaText("Gate"));
    EXPECT_EQ(Device->Cell(kRelayValueId, 1), BigEndian32(150));
    EXPECT_EQ(Pontal.List.GetCount(), 0);
    ASSERT_EQ(Events.Events.size(), 2) << Events.Events.join("\n").toStdString();
    EXPECT_EQ(Events.Events[0], QStringLiteral("config %1|3|%2|Door|Gate|2|-1|1").arg(Id).arg(labelCaption));
    // The output is logged once the label's commit has renamed it.
    EXPECT_EQ(Events.Events[1],
              QStringLiteral("realtime %1|State of Gate(Digital Output[1]) in group User Specified Group 2|151|150|2|-1|1").arg(Id));
    EXPECT_EQ(state.GetIntegerValue(), 150);
}

}  // namespace
}  // namespace ovd::test
