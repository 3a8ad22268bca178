// A release-4 Fyrna's channels as a Pontal sees them: the collections sized from the interface
// and numbered across kinds, a channel's life with its status and group, the resolution and the
// external-module check, and the Pontal hooks. The Pontal model comes later; a small recording
// Pontal stands in for it. The test interface 201 gives the external analogue inputs the
// analogue states' rows, so both kinds have four channels and every other kind none; the test
// interface 203 does the same for the analogue outputs, analogue states, digital inputs,
// frequency inputs, digital outputs, digital states and system alarms.

#include "FyrnaWorld.h"

#include "devices/framework/PollingManager.h"
#include "devices/framework/ShellState.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/Fyrnar4PendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibObjectList.h"
#include "mib/PendingChangeOwners.h"
#include "mib/PrecisionMibObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovd::test {
namespace {

class TRecordingPontal : public IPontal, public IEditableObjectOwner {
public:
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override { Log << "registered"; }
    void MemberDestroyed(IPontalChannelSource&) override { Log << "destroyed"; }
    void ReleaseMemberChannels(IPontalChannelSource& m) override
    {
        Log << QStringLiteral("release %1").arg(m.GetChannelCount());
    }
    void SyncMemberChannels(IPontalChannelSource&) override { Log << "sync"; }
    void LogMemberChannelValues(IPontalChannelSource&) override { Log << "log"; }
    void NotifyValuesChanged() override { Log << "values"; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    bool IsSendingPendingChanges() const override { return false; }
    QStringList Log;
};

class FyrnaChannels : public FyrnaWorld {
protected:
    TFyrnar4& Release4(int configVersion = 201) { return dynamic_cast<TFyrnar4&>(Bound(configVersion, 106)); }
    static int RealTime2Count(TFyrna& rps) { return rps.PollingManager->PollList(kPollRealTime2)->Count(); }
    static TFyrnaChannel& Channel(TFyrnar4& rps, int index) { return dynamic_cast<TFyrnaChannel&>(*rps.GetChannel(index)); }
    // Status, group and module number of a channel as a configuration poll would leave them.
    static void Configure(TFyrnaChannel& channel, int status, int group)
    {
        channel.StatusObject->SetIntegerValue(status);
        channel.GroupObject->SetIntegerValue(group);
    }
};

TEST_F(FyrnaChannels, ChannelsAreNumberedAcrossKindsSkippingEmptyOnes)
{
    TFyrnar4& rps = Release4();
    ASSERT_NE(rps.Channels, nullptr);
    EXPECT_EQ(rps.GetChannelCount(), 8);
    // External analogue inputs come first, then (after the empty summations and outputs) the
    // analogue states.
    const int expected[][2] = {{2, 1}, {2, 4}, {4, 1}, {4, 4}};
    const int indexes[] = {0, 3, 4, 7};
    for (int i = 0; i < 4; ++i) {
        IChannel* channel = rps.GetChannel(indexes[i]);
        ASSERT_NE(channel, nullptr) << indexes[i];
        EXPECT_EQ(channel->GetChannelType(), expected[i][0]) << indexes[i];
        EXPECT_EQ(channel->GetChannelNumber(), expected[i][1]) << indexes[i];
        EXPECT_EQ(channel->GetRpsId(), rps.RpsId);
    }
    EXPECT_EQ(rps.GetChannel(8), nullptr);
    EXPECT_EQ(rps.GetChannel(-1), nullptr);
    ASSERT_EQ(rps.Channels->Collections.size(), 12u);
    const int order[] = {2, 0, 3, 4, 1, 6, 7, 8, 9, 10, 5, 11};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rps.Channels->Collections[static_cast<std::size_t>(i)]->ChannelType, order[i]) << i;
    // Three module rows in the real-time interface.
    ASSERT_NE(rps.VarelStatus, nullptr);
    EXPECT_EQ(rps.VarelStatus->GetModuleCount(), 3);
    EXPECT_EQ(rps.VarelStatus->GetModule(2).ModuleNumber, 3);

    // Interface 200 has no external analogue inputs.
    EXPECT_EQ(Release4(200).GetChannelCount(), 4);
}

TEST_F(FyrnaChannels, KindTable)
{
    struct Row {
        int Type;
        const char* Name;
        const char* Status;
        bool Module;
        const char* Value;
    };
    const Row rows[] = {
        {0, "Analog Summation", "casum-Status", false, "rasum-Value"},
        {1, "Analog Input", "cia-Status", false, "ria-Value"},
        {2, "External Analog Input", "ceai-Status", true, "reai-Value"},
        {3, "External Analog Output", "ceao-Status", true, nullptr},
        {4, "Analog State", "canas-Status", false, "ras-Value"},
        {5, "Digital State", "cds-Status", false, "rds-Value"},
        {6, "Digital Input", "cid-Status", false, "rid-Value"},
        {7, "External Digital Input", "cedi-Status", true, "redi-Value"},
        {8, "Frequency Input", "cefi-Status", true, "refi-Value"},
        {9, "Digital Output", "cir-Status", false, nullptr},
        {10, "External Digital Output", "cedo-Status", false, nullptr},
        {11, "System Alarm", "csa-Status", false, "rsa-State"},
    };
    for (const Row& row : rows) {
        const TFyrnaChannelKind* kind = FyrnaChannelKind(row.Type);
        ASSERT_NE(kind, nullptr) << row.Type;
        EXPECT_EQ(ChannelTypeName(row.Type), QLatin1String(row.Name));
        EXPECT_STREQ(kind->Status, row.Status);
        EXPECT_EQ(kind->ModuleNumber != nullptr, row.Module) << row.Type;
        EXPECT_STREQ(kind->Value ? kind->Value : "", row.Value ? row.Value : "") << row.Type;
    }
    EXPECT_EQ(FyrnaChannelKind(12), nullptr);
    const int resolutions[][2] = {{50, 3}, {51, 2}, {52, 1}, {49, 0}, {53, 0}, {0, 0}};
    for (const auto& [resolution, decimals] : resolutions)
        EXPECT_EQ(FyrnaResolutionDecimals(resolution), decimals) << resolution;
}

TEST_F(FyrnaChannels, ChannelIsActiveWhilePresentAndGrouped)
{
    TFyrnar4& rps = Release4();
    TFyrnaChannel& channel = Channel(rps, 0);
    ASSERT_NE(channel.StatusObject, nullptr);
    ASSERT_NE(channel.GroupObject, nullptr);
    const int pollCount = RealTime2Count(rps);

    // Present but in no group, then grouped but absent: nothing more bound.
    for (auto [status, group] : {std::pair{20, 0}, std::pair{0, 2}}) {
        Configure(channel, status, group);
        rps.Config1Changed();
        EXPECT_EQ(channel.AlphaLabelObject, nullptr);
        EXPECT_EQ(channel.ValueObject, nullptr);
    }
    Configure(channel, 20, 2);
    rps.Config1Changed();
    ASSERT_NE(channel.AlphaLabelObject, nullptr);
    ASSERT_NE(channel.ValueObject, nullptr);
    ASSERT_NE(channel.ModuleNumberObject, nullptr);
    EXPECT_TRUE(channel.IsGrouped());
    EXPECT_EQ(RealTime2Count(rps), pollCount + 1);

    // Resolution 51 gives two decimals at the next real-time read.
    channel.ResolutionObject->SetIntegerValue(51);
    channel.ModuleNumberObject->SetIntegerValue(2);
    rps.VarelStatus->GetModule(1).StatusObject->SetIntegerValue(1);
    channel.ValueObject->SetRealValue(12.345f);
    rps.RealTime2Changed();
    EXPECT_EQ(channel.GetPrecision(), 2);
    EXPECT_EQ(channel.ValueObject->GetValueAsString(), "12.35");

    // The module stops working: no value. A module number beyond the modules counts the same.
    for (auto [module, status] : {std::pair{2, 2}, std::pair{4, 1}}) {
        channel.ModuleNumberObject->SetIntegerValue(module);
        rps.VarelStatus->GetModule(1).StatusObject->SetIntegerValue(status);
        channel.ValueObject->SetRealValue(1);
        rps.RealTime2Changed();
        EXPECT_EQ(channel.ValueObject->GetValueAsString(), "N/A") << module;
    }

    // Out of its group: label and value objects go at the next configuration poll.
    channel.GroupObject->SetIntegerValue(0);
    rps.Config1Changed();
    EXPECT_EQ(channel.AlphaLabelObject, nullptr);
    EXPECT_EQ(channel.ValueObject, nullptr);
    EXPECT_EQ(RealTime2Count(rps), pollCount);
}

TEST_F(FyrnaChannels, PontalHearsOfTheMemberOnlyWhileItHoldsIt)
{
    TFyrnar4& rps = Release4();
    TFyrnaChannel& channel = Channel(rps, 0);
    Configure(channel, 20, 2);
    rps.Config1Changed();
    channel.AlphaLabelObject->SetStringValue(QStringLiteral("Mains"));

    // No Pontal: none of the hooks runs, the device owns the editable objects.
    rps.Config2Changed();
    rps.RealTime2Changed();
    auto* group = dynamic_cast<TEditableMibObject*>(channel.GroupObject);
    auto* label = dynamic_cast<TEditableMibObject*>(channel.AlphaLabelObject);
    ASSERT_TRUE(group && label);
    EXPECT_EQ(group->GetRps(), &rps);
    EXPECT_FALSE(label->GetVariableName().startsWith("Alpha Label"));

    TRecordingPontal pontal;
    rps.Registered = true;
    rps.AttachToPontal(&pontal);
    EXPECT_EQ(group->GetRps(), &pontal);
    EXPECT_EQ(label->GetRps(), &pontal);
    EXPECT_EQ(label->GetRpsId(), rps.RpsId);
    EXPECT_EQ(label->GetGroupId(), 2);
    EXPECT_EQ(label->GetVariableName(), "Alpha Label of Mains(External Analog Input[1]) in group User Specified Group 2");
    EXPECT_EQ(group->GetVariableName(), "Group Value of Mains(External Analog Input[1]) in group User Specified Group 2");

    TMibObject* board = rps.GetConfigObject(MibObjectClassOf<TMibObject>(), QStringLiteral("csv-CPU-Board"));
    board->SetStringValue(QStringLiteral("CPU 4.1"));
    rps.RpsRegistered();
    rps.ReleaseMibObject(board);
    rps.Config2Changed();
    rps.RealTime2Changed();
    rps.NotifyValuesChanged();
    // Not online: no sync.
    EXPECT_EQ(pontal.Log, (QStringList{"registered", "log", "values"}));

    // Detaching while the program closes only clears the reference.
    pontal.Log.clear();
    SetApplicationClosing(true);
    rps.DetachFromPontal();
    rps.ReleasePontalChannels();
    SetApplicationClosing(false);
    EXPECT_EQ(rps.Pontal, nullptr);
    EXPECT_EQ(group->GetRps(), &pontal);
    rps.AttachToPontal(&pontal);
    rps.DetachFromPontal();
    EXPECT_EQ(group->GetRps(), &rps);

    // Rebuilding the objects lets the Pontal drop the channels first; the device going tells it.
    rps.AttachToPontal(&pontal);
    rps.RebuildMibObjects();
    EXPECT_TRUE(pontal.Log.contains("release 8")) << pontal.Log.join(", ").toStdString();
    pontal.Log.clear();
    GetRpsList().DeleteRps(rps.RpsId);
    EXPECT_EQ(pontal.Log, QStringList{"destroyed"});
}

// Each kind binds, while active, its further objects and answers its own interface.
TEST_F(FyrnaChannels, EveryKindAnswersItsInterfaceWhileActive)
{
    TFyrnar4& rps = Release4(203);
    ASSERT_EQ(rps.GetChannelCount(), 28);
    const int pollCount = RealTime2Count(rps);
    struct Row {
        int Index;
        int Type;
        bool Threshold;
        bool Setting;
        bool Pair;
        int RealTime2;
    };
    // Channel 1 of each kind; the real-time group 2 objects it adds (value or the output's value).
    const Row rows[] = {
        {0, 3, false, false, true, 1},   {4, 4, true, false, false, 1},  {8, 6, false, true, false, 1},
        {12, 8, false, false, false, 1}, {16, 9, false, true, true, 1},  {20, 5, false, true, false, 1},
        {24, 11, false, true, false, 1},
    };
    for (const Row& row : rows) {
        TFyrnaChannel& channel = Channel(rps, row.Index);
        ASSERT_EQ(channel.GetChannelType(), row.Type);
        Configure(channel, 20, 2);
    }
    rps.Config1Changed();
    int added = 0;
    for (const Row& row : rows) {
        TFyrnaChannel& channel = Channel(rps, row.Index);
        EXPECT_EQ(channel.ThresholdObject != nullptr, row.Threshold) << row.Type;
        EXPECT_EQ(channel.SettingObject != nullptr, row.Setting) << row.Type;
        EXPECT_EQ(channel.OutputPair != nullptr, row.Pair) << row.Type;
        added += row.RealTime2;
    }
    EXPECT_EQ(RealTime2Count(rps), pollCount + added);
    // Channels bind table cells only.
    EXPECT_EQ(Channel(rps, 0).CreateConfigObject(QStringLiteral("cana-Num-Of-Summations")), nullptr);
    EXPECT_EQ(Channel(rps, 0).GetConfig1Object(QStringLiteral("cana-Num-Of-Summations")), nullptr);

    // Analogue output: a free-ranging value limited by the controller's minimum and maximum at the
    // next real-time read, "N/A" while its module is not working.
    TFyrnaChannel& analogueOut = Channel(rps, 0);
    auto* out = dynamic_cast<IAnalogOutputChannel*>(&analogueOut);
    ASSERT_NE(out, nullptr);
    auto* outValue = dynamic_cast<TFreeRangingEditableMibObject*>(out->GetValueObject());
    ASSERT_NE(outValue, nullptr);
    EXPECT_NE(dynamic_cast<TFyrnaExtAnaOutEditableRealtimeObject*>(analogueOut.OutputPair.get()), nullptr);
    analogueOut.MinimumObject->SetRealValue(-10);
    analogueOut.MaximumObject->SetRealValue(48);
    analogueOut.UnitsObject->SetStringValue(QStringLiteral("mA"));
    analogueOut.ModuleNumberObject->SetIntegerValue(1);
    rps.VarelStatus->GetModule(0).StatusObject->SetIntegerValue(1);
    outValue->SetRealValue(12);
    rps.RealTime2Changed();
    EXPECT_EQ(outValue->GetRange()->Minimum, -10);
    EXPECT_EQ(outValue->GetRange()->Maximum, 48);
    EXPECT_FLOAT_EQ(outValue->GetRealValue(), 12);
    EXPECT_EQ(out->GetUnitsObject(), analogueOut.UnitsObject);
    QString text;
    analogueOut.GetUnits(text);
    EXPECT_EQ(text, "mA");
    rps.VarelStatus->GetModule(0).StatusObject->SetIntegerValue(2);
    rps.RealTime2Changed();
    EXPECT_TRUE(std::isnan(outValue->GetRealValue()));

    // Analogue state: the value, the editable threshold and its type's text.
    auto* state = dynamic_cast<IAnalogStateChannel*>(&Channel(rps, 4));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetValueObject(), Channel(rps, 4).ValueObject);
    EXPECT_NE(dynamic_cast<TEditableMibObject*>(state->GetThresholdObject()), nullptr);
    Channel(rps, 4).ThresholdTypeObject->SetIntegerValue(3);
    state->GetThresholdTypeText(text);
    EXPECT_EQ(text, "3");

    // Digital input: the active state's display text.
    auto* input = dynamic_cast<IDigitalInputChannel*>(&Channel(rps, 8));
    ASSERT_NE(input, nullptr);
    Channel(rps, 8).SettingObject->SetIntegerValue(1);
    input->GetActiveStateText(text);
    EXPECT_EQ(text, "Closed");

    // Frequency input: "Hz".
    auto* frequency = dynamic_cast<IFrequencyInputChannel*>(&Channel(rps, 12));
    ASSERT_NE(frequency, nullptr);
    frequency->GetUnitsText(text);
    EXPECT_EQ(text, "Hz");

    // Digital output: two states 150 and 151, no control while indeterminate (152).
    TFyrnaChannel& relay = Channel(rps, 16);
    auto* output = dynamic_cast<IDigitalOutputChannel*>(&relay);
    auto* twoState = dynamic_cast<ITwoStateDigitalOutputChannel*>(&relay);
    ASSERT_TRUE(output && twoState);
    EXPECT_NE(dynamic_cast<TFyrnaDigOutEditableRealtimeObject*>(relay.OutputPair.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TFreeRangingEditableMibObject*>(output->GetValueObject()), nullptr);
    EXPECT_EQ(twoState->GetActiveValue(), 150);
    EXPECT_EQ(twoState->GetInactiveValue(), 151);
    for (auto [value, control] : {std::pair{150, true}, std::pair{151, true}, std::pair{152, false}}) {
        output->GetValueObject()->SetIntegerValue(value);
        EXPECT_EQ(output->CanControl(), control) << value;
    }

    // Digital state: the input-state object.
    auto* digitalState = dynamic_cast<IDigitalStateChannel*>(&Channel(rps, 20));
    ASSERT_NE(digitalState, nullptr);
    EXPECT_EQ(digitalState->GetInputStateObject(), Channel(rps, 20).SettingObject);
    EXPECT_EQ(digitalState->GetValueObject(), Channel(rps, 20).ValueObject);

    // System alarm: urgent (6) while its urgency reads 210, else non-urgent (4); the urgency stays
    // bound once the channel leaves its group.
    TFyrnaChannel& alarm = Channel(rps, 24);
    auto* alarmChannel = dynamic_cast<IAlarmChannel*>(&alarm);
    ASSERT_NE(alarmChannel, nullptr);
    EXPECT_EQ(dynamic_cast<IAnalogInputChannel*>(&alarm), nullptr);
    for (auto [urgency, severity] : {std::pair{210, 6}, std::pair{211, 4}}) {
        alarm.SettingObject->SetIntegerValue(urgency);
        EXPECT_EQ(alarmChannel->GetSeverity(), severity) << urgency;
    }

    // Out of their groups: the further objects and the output pairs go, the urgency stays.
    for (const Row& row : rows)
        Channel(rps, row.Index).GroupObject->SetIntegerValue(0);
    rps.Config1Changed();
    for (const Row& row : rows) {
        EXPECT_EQ(Channel(rps, row.Index).OutputPair, nullptr) << row.Type;
        EXPECT_EQ(Channel(rps, row.Index).ThresholdObject, nullptr) << row.Type;
    }
    EXPECT_NE(alarm.SettingObject, nullptr);
    EXPECT_EQ(Channel(rps, 8).SettingObject, nullptr);
    EXPECT_EQ(RealTime2Count(rps), pollCount);
}

// A grouped output belongs to the Pontal, is named after its channel, and a change of it goes
// to the real-time download while a label change goes to the channel download.
TEST_F(FyrnaChannels, OutputPairsBelongToThePontalAndGoToTheRealTimeDownload)
{
    TFyrnar4& rps = Release4(203);
    TFyrnaChannel& relay = Channel(rps, 18);
    ASSERT_EQ(relay.GetChannelType(), 9);
    ASSERT_EQ(relay.GetChannelNumber(), 3);
    TFyrnaChannel& state = Channel(rps, 4);
    for (TFyrnaChannel* channel : {&relay, &state})
        Configure(*channel, 20, 2);
    rps.Config1Changed();
    relay.AlphaLabelObject->SetStringValue(QStringLiteral("Door"));
    state.AlphaLabelObject->SetStringValue(QStringLiteral("Mains"));
    TRecordingPontal pontal;
    rps.Registered = true;
    rps.AttachToPontal(&pontal);

    auto* output = dynamic_cast<TEditableMibObject*>(relay.OutputPair ? &relay.OutputPair->GetEditable() : nullptr);
    auto* threshold = dynamic_cast<TEditableMibObject*>(state.ThresholdObject);
    ASSERT_TRUE(output && threshold);
    for (TEditableMibObject* obj : {output, threshold}) {
        EXPECT_EQ(obj->GetRps(), &pontal);
        EXPECT_EQ(obj->GetGroupId(), 2);
    }
    EXPECT_EQ(output->GetVariableName(), "State of Door(Digital Output[3]) in group User Specified Group 2");
    EXPECT_EQ(threshold->GetVariableName(), "Threshold of Mains(Analog State[1]) in group User Specified Group 2");

    // The output alone: the real-time download, no channel download.
    output->SetIntegerValue(151);
    output->BeginEdit();
    output->SetNewIntegerValue(150);
    TMibObjectList changes;
    changes.Add(output);
    rps.AddPendingChanges(changes);
    TFyrnar4PendingChangeElement& element = *rps.ChannelPendingChange();
    EXPECT_TRUE(element.IsRealTimeWriting());
    EXPECT_FALSE(element.IsChannelWriting());
    element.CancelWrite();
    output->CancelChange();
    rps.DetachFromPontal();
    EXPECT_EQ(output->GetRps(), &rps);
}

TEST_F(FyrnaChannels, ChangesHandedBackGoToTheChannelDownload)
{
    TFyrnar4& rps = Release4();
    TFyrnaChannel& channel = Channel(rps, 0);
    auto* group = dynamic_cast<TEditableMibObject*>(channel.GroupObject);
    ASSERT_NE(group, nullptr);
    group->SetIntegerValue(1);
    group->BeginEdit();
    group->SetNewIntegerValue(3);
    ASSERT_EQ(group->GetState(), TEditableItemState::pcsPending);
    TMibObjectList changes;
    changes.Add(group);
    rps.AddPendingChanges(changes);
    EXPECT_EQ(group->GetState(), TEditableItemState::pcsPending);
    ASSERT_NE(rps.ChannelPendingChange(), nullptr);
    EXPECT_TRUE(rps.ChannelPendingChange()->IsChannelWriting());
    EXPECT_TRUE(rps.IsSendingPendingChanges());
    rps.ChannelPendingChange()->CancelWrite();
    EXPECT_FALSE(rps.IsSendingPendingChanges());
    group->CancelChange();
}

}  // namespace
}  // namespace ovd::test
