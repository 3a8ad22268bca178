// The Belko's channels over the project's Belko interface files (three internal inputs and three
// relays per controller, two external analogue inputs, two external digital inputs and two
// external outputs): which exist, their numbers and cells, when their objects are polled, their
// labels and the views a Pontal takes of them.

#include "BelkoWorld.h"

#include "devices/belko/BelkoChannels.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

class BelkoChannels : public BelkoWorld {
protected:
    TBelkoChannelCollection& Channels() const { return *Rps->ChannelCollection; }
    std::uint8_t TypeAt(int index) const { return Rps->GetChannel(index)->GetChannelType(); }
    void Config1Poll()
    {
        Rps->Manager().Config1Polled();
        Rps->Manager().PollComplete();
    }
};

TEST_F(BelkoChannels, AreMadeInOrderFromTheCountsAndOnlyInternalOnesBeforeVersion5)
{
    struct TCase {
        int Version;
        int Count;
    };
    for (const TCase c : {TCase{6, 34}, TCase{4, 24}}) {
        SCOPED_TRACE(c.Version);
        TTestBelko& rps = Make(c.Version);
        ASSERT_EQ(rps.GetChannelCount(), c.Count);
        // Internal inputs, then relays, each the master's first; then the external channels.
        QList<int> numbers;
        for (int i = 0; i < c.Count; ++i)
            numbers << rps.GetChannel(i)->GetChannelNumber();
        QList<int> expected;
        for (int n = 1; n <= 12; ++n)
            expected << n;
        expected += expected;
        if (c.Version == 6)
            expected += QList<int>{1, 2, 1, 2, 3, 4, 1, 2, 1, 2};
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(TypeAt(0), 6);
        EXPECT_EQ(TypeAt(12), 9);
        EXPECT_EQ(Channels().GetIntDigitalInputCount(), 12);
        EXPECT_EQ(Channels().GetRelayCount(), 12);
        if (c.Version == 6) {
            for (auto [index, type] : {std::pair{24, 2}, {26, 4}, {29, 4}, {30, 7}, {32, 10}})
                EXPECT_EQ(TypeAt(index), type) << index;
            EXPECT_TRUE(Channels().GetAnalogState(0).High);
            EXPECT_FALSE(Channels().GetAnalogState(2).High);
            continue;
        }
        // Without channels a relay has no label, group or state to command.
        TBelkoRelayChannel& relay = Channels().GetRelay(0);
        EXPECT_EQ(relay.GetValueObject(), nullptr);
        EXPECT_EQ(relay.GetAlphaLabelObject(), nullptr);
        EXPECT_EQ(relay.GetGroupObject(), nullptr);
        EXPECT_EQ(relay.Pair, nullptr);
        EXPECT_FALSE(relay.CanControl());
        EXPECT_EQ(Channels().GetIntDigitalInput(0).GetGroupObject(), nullptr);
        EXPECT_EQ(Channels().GetIntDigitalInput(0).GetAlphaLabelObject(), &Object("cdi-Alpha-Label", 1));
    }
}

// With three relays per controller and two external outputs.
TEST_F(BelkoChannels, NumbersAndCellsFollowTheControllerAndTheOtherCounts)
{
    Make(6);
    struct TCase {
        int Relay;  // zero-based in the relay list
        int Number;
        const char* RelayState;
        int Cell;
        int StateCell;
        int NewStateCell;
    };
    const TCase cases[] = {
        {0, 1, "rrt-Relay-State", 1, 5, 61},
        {3, 4, "rrs1t-Relay-State", 1, 8, 68},
        {6, 7, "rrs2t-Relay-State", 1, 11, 75},
        {11, 12, "rrs3t-Relay-State", 3, 16, 84},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Number);
        TBelkoRelayChannel& relay = Channels().GetRelay(c.Relay);
        EXPECT_EQ(relay.GetChannelNumber(), c.Number);
        EXPECT_EQ(relay.RelayState, &Object(c.RelayState, c.Cell));
        EXPECT_EQ(relay.StateObject, &Object("rert-State", c.StateCell));
        EXPECT_EQ(relay.NewStateObject, &Object("rrc-Relay-New-State", c.NewStateCell));
    }
    EXPECT_EQ(Channels().GetRelay(0).GetAlphaLabelObject(), &Object("cirr-Alpha-Label", 1));
    EXPECT_EQ(Channels().GetRelay(9).ActiveStateObject, &Object("cirs3-Active-State", 1));
    EXPECT_EQ(Channels().GetRelay(9).GetGroupObject(), &Object("cirs3-Group-Tag", 1));
    EXPECT_EQ(Channels().GetExtDigitalOutput(0).NewStateObject, &Object("rrc-Relay-New-State", 89));
    EXPECT_EQ(Channels().GetExtDigitalOutput(1).StateObject, &Object("rert-State", 2));
    // The low state of input 1 follows the two high states.
    TBelkoExtAnalogState& low = Channels().GetAnalogState(2);
    EXPECT_EQ(low.GetChannelNumber(), 3);
    EXPECT_EQ(low.StateObject, &Object("reaa-State", 3));
    EXPECT_EQ(low.ThresholdObject, &Object("caie-Threshold-Low", 1));
    EXPECT_EQ(low.LedMapping, &Object("caie-Low-LED-Mapping", 1));
    // A slave's input keeps the table index of its controller.
    EXPECT_EQ(Channels().GetIntDigitalInput(7).GetChannelNumber(), 8);
    EXPECT_EQ(Channels().GetIntDigitalInput(7).StateObject, &Object("rds2t-Digital-Input-State", 2));
}

// Registered when the fitted test changes, and only then: a second registration would keep the
// objects polled after the test turns off again.
TEST_F(BelkoChannels, ObjectsArePolledWhileTheirChannelIsFitted)
{
    Make(6);
    TMibObject& present = Object("ci-Slave-1-Present");
    TMibObject& mapping = Object("cdis1-LED-Mapping", 1);
    TMibObject& state = Object("rds1t-Digital-Input-State", 1);
    TMibObject& relayState = Object("rrs1t-Relay-State", 1);
    present.SetIntegerValue(0);
    Register();
    EXPECT_TRUE(Polled(kPollConfig1, present));
    EXPECT_FALSE(Polled(kPollConfig2, mapping));
    EXPECT_FALSE(Polled(kPollRealTime2, relayState));
    EXPECT_TRUE(Polled(kPollRealTime2, Object("rdt-Digital-Input-State", 1)));
    EXPECT_TRUE(Polled(kPollRealTime2, Object("rrt-Relay-State", 1)));
    present.SetIntegerValue(20);
    Config1Poll();
    Config1Poll();
    EXPECT_TRUE(Polled(kPollConfig2, mapping));
    EXPECT_TRUE(Polled(kPollRealTime2, state));
    EXPECT_TRUE(Polled(kPollRealTime2, relayState));
    present.SetIntegerValue(0);
    Config1Poll();
    EXPECT_FALSE(Polled(kPollConfig2, mapping));
    EXPECT_FALSE(Polled(kPollRealTime2, state));
    EXPECT_FALSE(Polled(kPollRealTime2, relayState));

    // An external input by its status, read with the first configuration list.
    TMibObject& status = Object("cdiet-Status", 2);
    EXPECT_TRUE(Polled(kPollConfig1, status));
    status.SetIntegerValue(20);
    Config1Poll();
    EXPECT_TRUE(Polled(kPollRealTime2, Object("redt-Value", 2)));
    EXPECT_TRUE(Polled(kPollConfig2, Object("cdiet-LED-Mapping", 2)));
    status.SetIntegerValue(1);
    Config1Poll();
    EXPECT_FALSE(Polled(kPollRealTime2, Object("redt-Value", 2)));
}

// An analogue state is fitted while its input's status is 20 and its threshold a number.
TEST_F(BelkoChannels, AnAnalogueStateNeedsItsStatusAndAFiniteThreshold)
{
    Make(6);
    Register();
    TBelkoExtAnalogState& high = Channels().GetAnalogState(1);
    TMibObject& state = Object("reaa-State", 2);
    struct TCase {
        int Status;
        float Threshold;
        bool Fitted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TCase cases[] = {{20, 48.0f, true}, {19, 48.0f, false}, {20, nan, false}, {20, INFINITY, false}, {20, 0.0f, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Status << " " << c.Threshold);
        Object("caie-Status", 2).SetIntegerValue(c.Status);
        Object("caie-Threshold-High", 2).SetRealValue(c.Threshold);
        LaterPoll(true);
        EXPECT_EQ(high.IsFitted(), c.Fitted);
        EXPECT_EQ(Polled(kPollRealTime2, state), c.Fitted);
    }
}

// The state label is the input's label, a blank and the state word; the threshold and an output's
// state are named after the channel and its group once it is grouped.
TEST_F(BelkoChannels, LabelsAndVariableNamesFollowTheChannel)
{
    Make(6);
    Register();
    TBelkoExtAnalogState& low = Channels().GetAnalogState(3);
    EXPECT_EQ(low.GetAlphaLabelObject()->GetStringValue(), " Low");
    Object("caie-Alpha-Label", 2).SetStringValue(QStringLiteral("Room"));
    EXPECT_EQ(low.GetAlphaLabelObject()->GetStringValue(), "Room Low");
    EXPECT_EQ(Channels().GetAnalogState(1).GetAlphaLabelObject()->GetStringValue(), "Room High");
    // Labels of one length share their item (every device's do), and one label's going leaves
    // the others' item whole.
    TBelkoExtAnalogState& high = Channels().GetAnalogState(0);
    EXPECT_EQ(high.GetAlphaLabelObject()->GetSpec(), Channels().GetAnalogState(1).GetAlphaLabelObject()->GetSpec());
    EXPECT_NE(high.GetAlphaLabelObject()->GetSpec(), low.GetAlphaLabelObject()->GetSpec());
    high.DestroyMibObjects();
    EXPECT_EQ(Channels().GetAnalogState(1).GetAlphaLabelObject()->GetStringValue(), "Room High");
    high.MibSpecAvailable();
    EXPECT_EQ(high.GetAlphaLabelObject()->GetSpec(), Channels().GetAnalogState(1).GetAlphaLabelObject()->GetSpec());
    QString word;
    low.GetThresholdTypeText(word);
    EXPECT_EQ(word, "Low");

    Object("caie-Status", 2).SetIntegerValue(20);
    Object("caie-Threshold-Low", 2).SetRealValue(40.0f);
    Object("caie-Group-Tag", 2).SetIntegerValue(1);
    Object("crext-Status", 1).SetIntegerValue(20);
    Object("crext-Alpha-Label", 1).SetStringValue(QStringLiteral("Fan"));
    Object("crext-Group-Tag", 1).SetIntegerValue(1);
    Object("cirs3-Alpha-Label", 2).SetStringValue(QStringLiteral("Horn"));
    Object("cirs3-Group-Tag", 2).SetIntegerValue(1);
    Object("ci-Slave-3-Present").SetIntegerValue(20);
    Rps->Manager().Config1Polled();
    LaterPoll(true);
    auto variable = [](TMibObject* obj) { return static_cast<TEditableMibObject*>(obj)->GetVariableName(); };
    EXPECT_EQ(variable(low.ThresholdObject), "Threshold of Room Low(Analog State[4]) in group General");
    EXPECT_EQ(variable(Channels().GetExtDigitalOutput(0).StateObject),
              "Current State of Fan(External Digital Output[1]) in group General");
    EXPECT_EQ(variable(Channels().GetRelay(10).StateObject), "Current State of Horn(Digital Output[11]) in group General");
    EXPECT_EQ(static_cast<TEditableMibObject*>(low.ThresholdObject.Get())->GetGroupId(), 1);
    // A grouped output's state is polled; an ungrouped one's is not.
    EXPECT_TRUE(Polled(kPollRealTime2, Object("rert-State", 1)));
    EXPECT_FALSE(Polled(kPollRealTime2, Object("rert-State", 2)));
}

// The relay's state follows its relay state: 35 until read, then 30 or 31; only then can it be
// commanded.
TEST_F(BelkoChannels, ARelayShowsItsRelayStateAndCanBeCommandedOnceRead)
{
    Make(6);
    TBelkoRelayChannel& relay = Channels().GetRelay(1);
    EXPECT_EQ(relay.GetValueObject()->GetIntegerValue(), 35);
    EXPECT_FALSE(relay.CanControl());
    EXPECT_NE(dynamic_cast<TBelkoIntDigOutEditableRealTimeObject*>(relay.Pair.get()), nullptr);
    EXPECT_EQ(relay.GetActiveValue(), 30);
    EXPECT_EQ(relay.GetInactiveValue(), 31);
    Register();
    EXPECT_EQ(relay.GetValueObject()->GetIntegerValue(), 35);
    for (auto [on, shown] : {std::pair{true, 30}, {false, 31}}) {
        Object("rrt-Relay-State", 2).SetBooleanValue(on);
        LaterPoll();
        EXPECT_EQ(relay.GetValueObject()->GetIntegerValue(), shown);
        EXPECT_TRUE(relay.CanControl());
    }
    // The external output can be commanded while the device reports 30 or 31.
    TBelkoExtDigitalOutput& output = Channels().GetExtDigitalOutput(1);
    EXPECT_NE(dynamic_cast<TBelkoExtDigOutEditableRealTimeObject*>(output.Pair.get()), nullptr);
    EXPECT_FALSE(output.CanControl());
    for (auto [value, control] : {std::pair{30, true}, {31, true}, {35, false}}) {
        Object("rert-State", 2).SetIntegerValue(value);
        EXPECT_EQ(output.CanControl(), control) << value;
    }
}

// What a Pontal reads of the inputs and states: severity by LED mapping and the state texts.
TEST_F(BelkoChannels, AlarmViewsTakeTheSeverityFromTheMappingAndTheStateFromItsKind)
{
    Make(6);
    auto& analog = static_cast<IAnalogStateAlarmChannel&>(Channels().GetAnalogState(0));
    auto& external = static_cast<IDigitalInputAlarmChannel&>(Channels().GetExtDigitalInput(0));
    auto& internal = static_cast<IDigitalInputAlarmChannel&>(Channels().GetIntDigitalInput(0));
    for (auto [mapping, severity] : {std::pair{51, 6}, {53, 6}, {55, 6}, {57, 6}, {52, 4}, {54, 4}, {56, 4},
                                     {50, 0}, {58, 0}}) {
        Object("caie-High-LED-Mapping", 1).SetIntegerValue(mapping);
        Object("cdiet-LED-Mapping", 1).SetIntegerValue(mapping);
        Object("cdi-LED-Mapping", 1).SetIntegerValue(mapping);
        EXPECT_EQ(analog.GetAlarmState(), severity) << mapping;
        EXPECT_EQ(external.GetAlarmState(), severity) << mapping;
        EXPECT_EQ(internal.GetAlarmState(), severity) << mapping;
    }
    // An integer input value is active at 30 and shows its own text; a Boolean one shows the word.
    QString text;
    Object("redt-Value", 1).SetIntegerValue(30);
    EXPECT_TRUE(external.IsActive());
    external.GetActiveText(text);
    EXPECT_EQ(text, "30");
    Object("redt-Value", 1).SetIntegerValue(31);
    EXPECT_FALSE(external.IsActive());
    Object("rdt-Digital-Input-State", 1).SetBooleanValue(true);
    EXPECT_TRUE(internal.IsActive());
    internal.GetActiveText(text);
    EXPECT_EQ(text, "Active");
    Channels().GetIntDigitalInput(0).GetActiveStateText(text);
    EXPECT_EQ(text, "N/A");
    Object("reaa-State", 1).SetBooleanValue(true);
    EXPECT_TRUE(analog.IsActive());
}

}  // namespace
}  // namespace ovd::test
