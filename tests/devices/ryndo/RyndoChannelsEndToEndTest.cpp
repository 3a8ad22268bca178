// A Kemba's channels polled against the device simulator over loopback TCP: the Pontal sees the
// simulator's labels and values, and an analogue input's value is polled only while the input
// is fitted, as the configuration poll finds it.
// A Gelvo and a Dumar offer the channels their interfaces count, the Dumar its auxiliary
// temperature and that temperature's two alarm states too, as the simulator serves them.
// Channel changes made on a Pontal come back to its Gelvo or Kemba member and are written: labels
// inside the device's database lock, then outputs as pairs the device confirms.

#include "RyndoEndToEndWorld.h"

#include "comms/transactions/HestaTransaction.h"
#include "devices/mini/MiniChannel.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"
#include "devices/ryndo/common/RyndoPontal.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/PendingChangeOwners.h"
#include "mib/MibSpec.h"
#include "simulator/RyndoChannels.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/RyndoDevices.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// A Pontal that keeps its members' channel changes and records what its members tell it.
class TChannelChangesPontal : public IPontal, public IEditableObjectOwner {
public:
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override {}
    void MemberDestroyed(IPontalChannelSource&) override {}
    void ReleaseMemberChannels(IPontalChannelSource&) override { Log << "release"; }
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override { Log << "values"; }
    void NotifyValuesChanged() override {}
    TRpsPendingChangeList* GetPendingChangeList() override { return &List; }
    bool IsSendingPendingChanges() const override { return false; }

    TRpsPendingChangeList List;
    QStringList Log;
};

TEST_F(RyndoEndToEnd, AKembaOffersItsChannelsAndPollsAnInputsValueOnlyWhileItIsFitted)
{
    TMiniRps& rps = Start(Kemba, 56, "KB-0108");
    // Table columns as well as scalar items.
    const auto id = [this](const char* name) {
        const TMibTableColumnSpec* column = Spec->FindMibTableColumn(QString::fromLatin1(name));
        return column ? column->DataId : RyndoDataId(*Spec, QString::fromLatin1(name));
    };
    const QString valueRead = QStringLiteral("Read %1").arg(id("r-AI-Value"));
    const QString stateRead = QStringLiteral("Read %1").arg(id("r-AI-High-State"));
    // A data poll, done when the device was asked for the inputs' high states.
    const auto poll = [&] {
        Device->Log.clear();
        rps.PollDataNow();
        return WaitForIdle(rps, [&] { return Device->Log.contains(stateRead); });
    };
    Device->SetCell(id("cAIConfig-AI-Name"), 1, RyndoText("Fuel"));
    Device->SetCell(id("cAIConfig-AI-Status"), 1, QByteArray(1, '\x01'));
    Device->SetCell(id("r-AI-Value"), 1, QByteArray::fromHex("0123"));
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);

    auto& kemba = dynamic_cast<TRyndoPontal&>(rps);
    ASSERT_EQ(kemba.GetChannelCount(), 12);
    EXPECT_EQ(kemba.GetChannel(0)->GetAlphaLabelObject()->GetStringValue(), "Fuel");
    ASSERT_TRUE(poll()) << Trail(rps);
    EXPECT_EQ(Device->Log.count(valueRead), 1) << Trail(rps);
    EXPECT_EQ(dynamic_cast<IAnalogInputChannel&>(*kemba.GetChannel(0)).GetValueObject()->GetIntegerValue(), 0x123);

    // The configuration comes back with a changed hash; from then on the data poll leaves the
    // value out, until the input is fitted again.
    const auto reconfigure = [&](char status, const char* hash) {
        Device->SetCell(id("cAIConfig-AI-Status"), 1, QByteArray(1, status));
        Device->SetData(id("r-Configuration-Hash"), QByteArray::fromHex(hash));
        EXPECT_TRUE(poll()) << Trail(rps);
        EXPECT_TRUE(poll()) << Trail(rps);
    };
    reconfigure('\x00', "0BADF00D");
    EXPECT_FALSE(Device->Log.contains(valueRead)) << Trail(rps);
    reconfigure('\x01', "0BADF00E");
    EXPECT_EQ(Device->Log.count(valueRead), 1) << Trail(rps);
}

// A Gelvo and a Dumar offer the channels their interface counts, labelled and valued as the simulator
// serves them.
TEST_F(RyndoEndToEnd, TheGelvoFamilyOffersTheChannelsItsInterfaceCountsWithTheSimulatorsLabelsAndValues)
{
    const auto label = [](const char* kind, int n) { return QString::fromLatin1(kind) + ' ' + QString::number(n); };
    struct TCase {
        TMonitorType Model;
        const char* Serial;
        QStringList Labels;
    };
    const TCase cases[] = {
        {Gelvo, "GV-0108",
         {label("Input", 1), label("Input", 2), label("Input", 1) + " High", label("Input", 2) + " High",
          label("Input", 1) + " Low", label("Input", 2) + " Low", label("Digital", 1), label("Digital", 2),
          label("Digital", 3), label("Output", 1), label("Relay", 1), label("Relay", 2), label("Internal", 1),
          label("Internal", 2), label("Internal", 3), label("Internal", 4)}},
        {Dumar, "DM-0108",
         {label("Input", 1), label("Input", 1) + " High", label("Input", 1) + " Low", label("Digital", 1),
          label("Internal", 1), "Auxiliary Temperature", "Auxiliary Temperature High", "Auxiliary Temperature Low"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Serial);
        TMiniRps& rps = Start(c.Model, 20, c.Serial);
        FillRyndoGelvoChannels(*Device, *Spec);
        SetRyndoAuxTemperature(*Device, *Spec, {});
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        ASSERT_TRUE(PollData(rps, "raie-Value")) << Trail(rps);

        auto& pontal = dynamic_cast<TRyndoPontal&>(rps);
        QStringList labels;
        for (int i = 0; i < pontal.GetChannelCount(); ++i) {
            labels << pontal.GetChannel(i)->GetAlphaLabelObject()->GetStringValue();
            EXPECT_EQ(pontal.GetChannel(i)->GetGroupObject()->GetIntegerValue(), 1) << i;
        }
        EXPECT_EQ(labels, c.Labels);
        EXPECT_EQ(dynamic_cast<IAnalogInputChannel&>(*pontal.GetChannel(0)).GetValueObject()->GetIntegerValue(), 101);
        EXPECT_TRUE(dynamic_cast<TMiniChannel&>(*pontal.GetChannel(0)).IsFitted());
        // An output in state 170 (off) takes commands.
        if (c.Model == Gelvo) {
            auto& output = dynamic_cast<IDigitalOutputChannel&>(*pontal.GetChannel(9));
            EXPECT_EQ(output.GetValueObject()->GetIntegerValue(), 170);
            EXPECT_TRUE(output.CanControl());
        }
        rps.DisableComms();
    }
}

TEST_F(RyndoEndToEnd, ADumarOffersItsAuxiliaryTemperatureAndItsAlarmStatesAsTheSimulatorHasThem)
{
    TMiniRps& rps = Start(Dumar, 20, "DM-0108");
    TSimAuxTemperature aux{.HighState = 157};
    SetRyndoAuxTemperature(*Device, *Spec, aux);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);

    auto& dumar = dynamic_cast<TRyndoPontal&>(rps);
    // After the Gelvo channels.
    ASSERT_EQ(dumar.GetChannelCount(), 8);
    const int first = dumar.GetChannelCount() - 3;
    auto& temperature = dynamic_cast<IAnalogInputChannel&>(*dumar.GetChannel(first));
    auto& high = dynamic_cast<IAnalogStateAlarmChannel&>(*dumar.GetChannel(first + 1));
    auto& low = dynamic_cast<IAnalogStateAlarmChannel&>(*dumar.GetChannel(first + 2));
    ASSERT_TRUE(PollData(rps, "rana-Auxiliary-Temperature")) << Trail(rps);
    ASSERT_TRUE(PollData(rps, "rana-Auxiliary-Temperature")) << Trail(rps);

    struct Expected {
        IChannel* channel;
        int type, number;
        const char* label;
    };
    for (const Expected& e : {Expected{dumar.GetChannel(first), 1, 500, "Auxiliary Temperature"},
                              Expected{dumar.GetChannel(first + 1), 4, 501, "Auxiliary Temperature High"},
                              Expected{dumar.GetChannel(first + 2), 4, 500, "Auxiliary Temperature Low"}}) {
        SCOPED_TRACE(e.label);
        EXPECT_EQ(e.channel->GetChannelType(), e.type);
        EXPECT_EQ(e.channel->GetChannelNumber(), e.number);
        EXPECT_EQ(e.channel->GetAlphaLabelObject()->GetStringValue(), e.label);
        EXPECT_EQ(e.channel->GetGroupObject()->GetIntegerValue(), aux.Group);
    }
    EXPECT_EQ(temperature.GetValueObject()->GetIntegerValue(), aux.Temperature);
    EXPECT_EQ(dynamic_cast<IAnalogStateChannel&>(high).GetThresholdObject()->GetIntegerValue(), aux.HighThreshold);
    EXPECT_EQ(dynamic_cast<IAnalogStateChannel&>(low).GetThresholdObject()->GetIntegerValue(), aux.LowThreshold);
    EXPECT_TRUE(high.IsActive());
    EXPECT_FALSE(low.IsActive());
    // Urgent (41) and non-urgent (42) as the Pontal's alarm states.
    EXPECT_EQ(high.GetAlarmState(), 6);
    EXPECT_EQ(low.GetAlarmState(), 4);

    // The states follow the device's alarm table at the next data poll.
    aux.HighState = 0;
    aux.LowState = 156;
    aux.Temperature = 3;
    SetRyndoAuxTemperature(*Device, *Spec, aux);
    ASSERT_TRUE(PollData(rps, "rana-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_FALSE(high.IsActive());
    EXPECT_TRUE(low.IsActive());
    EXPECT_EQ(temperature.GetValueObject()->GetIntegerValue(), 3);
}

// A device held by a recording Pontal, whose channel changes the test makes on the Pontal.
class RyndoChannelWriteBack : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        // The Kemba's database polls on the timers the test fires.
        GetCommManager().RegisterTransaction<THestaTransaction>(TMonitorType::Kemba, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<THestaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
    }
    void TearDown() override
    {
        if (Member)
            Member->DetachFromPontal();
        RyndoEndToEnd::TearDown();
    }
    // Registered, polled once, then taken by the Pontal.
    TRyndoPontal& Held(TMiniRps& rps, const char* realTimeItem)
    {
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        EXPECT_TRUE(PollData(rps, realTimeItem)) << Trail(rps);
        Member = &dynamic_cast<TRyndoPontal&>(rps);
        Member->AttachToPontal(&Pontal);
        return *Member;
    }
    // The device notes whether the label was written inside the lock and the output after the
    // update, and drives the output as asked, showing in its state what show makes of the request.
    void Watch(int labelId, int controlId, int stateId, const std::function<QByteArray(const QByteArray&)>& show)
    {
        Device->OnWritten = [=, this](int dataId) {
            if (dataId == labelId)
                LabelInsideLock = Device->Database() == TDeviceSimulator::dbOpen;
            if (dataId == controlId) {
                OutputAfterUpdate = Device->Log.contains(QStringLiteral("Update"));
                Device->SetCell(stateId, 1, show(Device->Cell(controlId, 1)));
            }
        };
    }
    // Hands the Pontal's list back to the member, as the Pontal's download does, and waits until
    // the member has written it and is idle: database polls and output reads are due at once.
    bool HandBack()
    {
        Device->Log.clear();
        TMibObjectList changes;
        for (int i = 0; i < Pontal.List.GetCount(); ++i)
            changes.Add(&Pontal.List.GetItem(i));
        Member->AddPendingChanges(changes);
        return RunUntil(
            [&] {
                return !Member->PontalPendingChange()->IsWriting()
                       && QLatin1String(Machine(*Member).StateName()) == QLatin1String("TPSIdle");
            },
            [&] {
            CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
            Timers.Fire(1000);
        });
    }
    // What the device was asked of the lock, the label and the output, in order.
    QStringList Steps(int labelId, int controlId) const
    {
        return Device->Log.filter(
            QRegularExpression(QStringLiteral("^(Open|Write %1|Update|Close|Write %2)$").arg(labelId).arg(controlId)));
    }
    int Column(const char* name) const { return Spec->FindMibTableColumn(QString::fromLatin1(name))->DataId; }

    TChannelChangesPontal Pontal;
    TRyndoPontal* Member = nullptr;
    bool LabelInsideLock = false;
    bool OutputAfterUpdate = false;
};

// A Gelvo held by a Pontal: a label edited on the Pontal waits in the Pontal's list; handed back
// with an output change, the label is written inside the database lock and read back, and only
// then is the output driven, until the device shows it. Another interface version makes the device
// release its channels to the Pontal and build them again.
TEST_F(RyndoChannelWriteBack, AGelvoWritesItsPontalsLabelInsideTheLockThenItsOutputAndRebuildsItsChannelsForANewInterface)
{
    // Served from the later file, whose items keep the earlier one's data ids.
    TMiniRps& rps = Start(Gelvo, 20, "GV-0109", 29);
    FillRyndoGelvoChannels(*Device, *Spec);
    const int labelId = Column("ceai-Alpha-Label");
    const int stateId = Column("redo-State");
    const int controlId = Column("redo-Remote-Control-State");
    TRyndoPontal& gelvo = Held(rps, "raie-Value");
    ASSERT_FALSE(HasFailure());

    auto& label = dynamic_cast<TEditableMibObject&>(*gelvo.GetChannel(0)->GetAlphaLabelObject());
    auto& output = dynamic_cast<TEditableMibObject&>(*dynamic_cast<IDigitalOutputChannel&>(*gelvo.GetChannel(9)).GetValueObject());
    label.BeginEdit();
    label.SetNewValueAsString(QStringLiteral("Generator"));
    output.BeginEdit();
    // Active.
    output.SetNewIntegerValue(171);
    ASSERT_EQ(Pontal.List.GetCount(), 2);
    EXPECT_EQ(gelvo.GetPendingChangeList()->GetCount(), 0);

    Watch(labelId, controlId, stateId, [](const QByteArray& request) { return request; });
    ASSERT_TRUE(HandBack()) << Trail(rps);
    EXPECT_TRUE(LabelInsideLock) << Trail(rps);
    EXPECT_TRUE(OutputAfterUpdate) << Trail(rps);
    EXPECT_EQ(Steps(labelId, controlId), (QStringList{"Open", QStringLiteral("Write %1").arg(labelId), "Update", "Close",
                                                      QStringLiteral("Write %1").arg(controlId)}))
        << Trail(rps);
    EXPECT_EQ(Device->Cell(labelId, 1), RyndoText("Generator"));
    EXPECT_EQ(Device->Cell(stateId, 1), QByteArray(1, static_cast<char>(171)));
    EXPECT_EQ(label.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(label.GetStringValue(), QStringLiteral("Generator"));
    EXPECT_EQ(output.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(output.GetIntegerValue(), 171);
    EXPECT_EQ(Pontal.List.GetCount(), 0);
    EXPECT_TRUE(Pontal.Log.contains(QStringLiteral("values")));
    // Read back when the configuration is polled again.
    const QString labelRead = QStringLiteral("Read %1").arg(labelId);
    const auto reconfigure = [&](const char* counter) {
        Device->Log.clear();
        Device->SetData(RyndoDataId(*Spec, QStringLiteral("ccc-Config-Write-Counter")), QByteArray::fromHex(counter));
        for (int i = 0; i < 3 && !Device->Log.contains(labelRead); ++i)
            ASSERT_TRUE(PollData(rps, "raie-Value")) << Trail(rps);
    };
    reconfigure("0009");
    EXPECT_TRUE(Device->Log.contains(labelRead)) << Trail(rps);
    EXPECT_EQ(label.GetStringValue(), QStringLiteral("Generator"));

    // Version 29: the channels go to the Pontal's release and come back from the new interface,
    // with the label the device now holds.
    Pontal.Log.clear();
    Device->SetData(kRyndoVersionId, QByteArray::fromHex("001D"));
    for (int i = 0; i < 6 && rps.Identity->Version != 29; ++i)
        ASSERT_TRUE(PollData(rps, "raie-Value")) << Trail(rps);
    ASSERT_EQ(rps.Identity->Version, 29) << Trail(rps);
    EXPECT_EQ(Pontal.Log.count(QStringLiteral("release")), 1) << Pontal.Log.join(", ").toStdString();
    ASSERT_EQ(gelvo.GetChannelCount(), 16);
    reconfigure("000A");
    EXPECT_TRUE(Device->Log.contains(labelRead)) << Trail(rps);
    EXPECT_EQ(gelvo.GetChannel(0)->GetAlphaLabelObject()->GetStringValue(), QStringLiteral("Generator"));
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*gelvo.GetChannel(0)->GetAlphaLabelObject()).GetRps(),
              static_cast<IEditableObjectOwner*>(&Pontal));
}

// A Kemba, whose database status reads as its own transaction expects, writes its Pontal's label
// inside the lock, then switches its multi-state output on: the device confirms it in the output's
// mode.
TEST_F(RyndoChannelWriteBack, AKembaWritesItsPontalsLabelInsideItsLockThenSwitchesItsOutput)
{
    TMiniRps& rps = Start(Kemba, 56, "KB-0109");
    const int labelId = Column("cAIConfig-AI-Name");
    const int stateId = Column("r-DO-State");
    const int controlId = Column("r-DO-Control-State");
    Device->SetCell(labelId, 1, RyndoText("Fuel"));
    Device->SetCell(Column("cAIConfig-AI-Status"), 1, QByteArray(1, '\x01'));
    Device->SetCell(Column("cDOConfig-DO-Status"), 1, QByteArray(1, '\x01'));
    TRyndoPontal& kemba = Held(rps, "r-AI-High-State");
    ASSERT_FALSE(HasFailure());

    auto& label = dynamic_cast<TEditableMibObject&>(*kemba.GetChannel(0)->GetAlphaLabelObject());
    auto& output = dynamic_cast<TEditableMibObject&>(*dynamic_cast<IDigitalOutputChannel&>(*kemba.GetChannel(8)).GetValueObject());
    // Off (output 0, mode 0) until switched on by hand: output 2, confirmed as mode 1.
    EXPECT_EQ(output.GetIntegerValue(), 5);
    label.BeginEdit();
    label.SetNewValueAsString(QStringLiteral("Diesel"));
    output.BeginEdit();
    output.SetNewIntegerValue(6);
    ASSERT_EQ(Pontal.List.GetCount(), 2);

    Watch(labelId, controlId, stateId, [](const QByteArray& request) { return QByteArray(1, request == QByteArray(1, 2) ? 1 : 0); });
    ASSERT_TRUE(HandBack()) << Trail(rps);
    EXPECT_TRUE(LabelInsideLock) << Trail(rps);
    EXPECT_TRUE(OutputAfterUpdate) << Trail(rps);
    // The update unlocks the database of its own.
    EXPECT_EQ(Steps(labelId, controlId),
              (QStringList{"Open", QStringLiteral("Write %1").arg(labelId), "Update", QStringLiteral("Write %1").arg(controlId)}))
        << Trail(rps);
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbClosed);
    EXPECT_EQ(Device->Cell(labelId, 1), RyndoText("Diesel"));
    EXPECT_EQ(label.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(output.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(output.GetIntegerValue(), 6);
    EXPECT_EQ(Pontal.List.GetCount(), 0);
}

}  // namespace
}  // namespace ovd::test
