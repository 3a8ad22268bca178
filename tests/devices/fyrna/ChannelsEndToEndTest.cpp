// A release-4 Fyrna (configuration 200) polled against the device simulator: its analogue-state
// channels bind their labels and values while present and grouped, read the values in real-time
// group 2, and let go of them when the controller's group goes to 0; a Pontal holding the device
// hears of its configuration changes and logs its values.

#include "FyrnaWorld.h"

#include "devices/fyrna/FyrnaChannelElement.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The analogue-state value column of real-time interface 106.
constexpr int kAnalogStateValueId = 16526;
// The digital states' status, group and label columns of configuration interface 203.
constexpr int kDigitalStateStatusId = 16421;
constexpr int kDigitalStateGroupId = 16422;
constexpr int kDigitalStateLabelId = 16423;

class TPlainRecordingPontal : public IPontal {
public:
    IEditableObjectOwner* GetEditableOwner() override { return nullptr; }
    void MemberRegistered(IPontalChannelSource&) override { Log << "registered"; }
    void MemberDestroyed(IPontalChannelSource&) override { Log << "destroyed"; }
    void ReleaseMemberChannels(IPontalChannelSource&) override { Log << "release"; }
    void SyncMemberChannels(IPontalChannelSource&) override { Log << "sync"; }
    void LogMemberChannelValues(IPontalChannelSource&) override { Log << "log"; }
    void NotifyValuesChanged() override { Log << "values"; }
    QStringList Log;
};

class FyrnaChannelsEndToEnd : public FyrnaWorld {
protected:
    static TFyrnaChannel& StateChannel(int id, int index)
    {
        return dynamic_cast<TFyrnaChannel&>(*dynamic_cast<TFyrnar4&>(Listed(id)).GetChannel(index));
    }
    // A configuration change on the controller, then a data poll run until done holds.
    bool ChangeAndPoll(int id, const std::function<bool()>& done)
    {
        static quint32 crc = 0x3000;
        Device->SetData(kFyrnaCrcId, BigEndian32(++crc));
        Listed(id).PollDataNow();
        return WaitForIdle(id, [&](TFyrna&) { return done(); });
    }
};

TEST_F(FyrnaChannelsEndToEnd, GroupedChannelsReadTheirValuesAndUngroupedOnesLetGo)
{
    CreateDevice(200, 106);
    // Four analogue states. Channel 1 present in group 2; channel 2 absent; channel 3 present but
    // in no group.
    Device->SetData(kFyrnaAnalogCountId, QByteArray(1, 4));
    Device->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 2));
    Device->SetCell(kFyrnaAnalogStatusId, 3, QByteArray(1, 20));
    Device->SetCell(kFyrnaAnalogGroupId, 3, QByteArray(1, 0));
    Device->SetCell(kAnalogStateValueId, 1, Single(7.5f));
    const int id = EnableRegisteredDevice();
    ASSERT_EQ(dynamic_cast<TFyrnar4&>(Listed(id)).GetChannelCount(), 4);

    // The value comes from the simulator's cell: the channel read it in real-time group 2.
    Listed(id).PollDataNow();
    ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) {
        TMibObject* value = StateChannel(id, 0).ValueObject;
        return value && value->GetValueIsSet();
    })) << Trail(id);
    {
        TFyrnaChannel& grouped = StateChannel(id, 0);
        ASSERT_NE(grouped.AlphaLabelObject, nullptr);
        EXPECT_EQ(grouped.AlphaLabelObject->GetStringValue(), "Mains");
        EXPECT_FLOAT_EQ(grouped.ValueObject->GetRealValue(), 7.5f);
        for (int index : {1, 2}) {
            EXPECT_EQ(StateChannel(id, index).AlphaLabelObject, nullptr) << index;
            EXPECT_EQ(StateChannel(id, index).ValueObject, nullptr) << index;
        }
    }

    // Held by a Pontal: a configuration change brings a sync, every real-time read a log.
    TPlainRecordingPontal pontal;
    auto& member = dynamic_cast<TFyrnar4&>(Listed(id));
    member.AttachToPontal(&pontal);
    Device->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 0));
    ASSERT_TRUE(ChangeAndPoll(id, [&] { return StateChannel(id, 0).AlphaLabelObject == nullptr; })) << Trail(id);
    EXPECT_EQ(StateChannel(id, 0).ValueObject, nullptr);
    EXPECT_TRUE(pontal.Log.contains("sync")) << pontal.Log.join(", ").toStdString();
    EXPECT_TRUE(pontal.Log.contains("log")) << pontal.Log.join(", ").toStdString();
    member.DetachFromPontal();
}

// Interface 203 gives seven channel kinds the analogue states' data items, each kind in commands of
// its own: the kinds' cells share instance names, yet the controller registers and each kind reads
// its own command's cells.
TEST_F(FyrnaChannelsEndToEnd, ChannelKindsOfOneDataItemRegisterAndReadTheirOwnCells)
{
    CreateDevice(203, 106);
    // Four channels of every kind: the counts of commands 18 and 24 to 27.
    for (const auto& [command, counts] : {std::pair{18, 1}, std::pair{24, 5}, std::pair{25, 3}, std::pair{26, 2},
                                               std::pair{27, 1}})
        Device->SetData(0x4000 + command, QByteArray(counts, 4));
    Device->SetCell(kFyrnaAnalogGroupId, 1, QByteArray(1, 2));
    Device->SetCell(kDigitalStateStatusId, 1, QByteArray(1, 20));
    Device->SetCell(kDigitalStateGroupId, 1, QByteArray(1, 2));
    Device->SetCell(kDigitalStateLabelId, 1, FyrnaText("Door"));
    const int id = EnableRegisteredDevice();
    auto& rps = dynamic_cast<TFyrnar4&>(Listed(id));
    ASSERT_EQ(rps.GetChannelCount(), 28);
    struct TKindRow {
        int Index;
        int Type;
        const char* Label;
    };
    // Channel 1 of the analogue states and of the digital states.
    for (const TKindRow& row : {TKindRow{4, 4, "Mains"}, TKindRow{20, 5, "Door"}}) {
        const auto& channel = dynamic_cast<const TFyrnaChannel&>(*rps.GetChannel(row.Index));
        EXPECT_EQ(channel.GetChannelType(), row.Type);
        ASSERT_NE(channel.AlphaLabelObject, nullptr) << row.Index;
        EXPECT_EQ(channel.AlphaLabelObject->GetStringValue(), row.Label) << row.Index;
    }
}

}  // namespace
}  // namespace ovd::test
