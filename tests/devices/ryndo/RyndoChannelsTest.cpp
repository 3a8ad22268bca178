// The channels Kemba and Jarol devices lend to a Pontal, over the fixture interfaces: which
// channels exist with which numbers, what they answer, and how they follow configuration changes
// and the device's Pontal.

#include "devices/ryndo/RyndoWorld.h"

#include "devices/mini/MiniChannelCollection.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"
#include "devices/ryndo/common/RyndoChannels.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/EditableMibObject.h"
#include "mib/PendingChangeOwners.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A Pontal that only owns its members' editable objects.
class TOwnerPontal : public IPontal, public IEditableObjectOwner {
public:
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource&) override {}
    void MemberDestroyed(IPontalChannelSource&) override {}
    void ReleaseMemberChannels(IPontalChannelSource&) override { ++Released; }
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override {}
    void NotifyValuesChanged() override {}
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    bool IsSendingPendingChanges() const override { return false; }
    int Released = 0;
};

class RyndoChannels : public RyndoUnitTest {
protected:
    // "type:number" of every channel, in order.
    static QStringList Numbers(TRyndoPontal& rps)
    {
        QStringList out;
        for (int i = 0; i < rps.GetChannelCount(); ++i)
            out << QStringLiteral("%1:%2").arg(rps.GetChannel(i)->GetChannelType()).arg(rps.GetChannel(i)->GetChannelNumber());
        return out;
    }
    template <class T>
    static T& ChannelAs(TRyndoPontal& rps, int index)
    {
        return dynamic_cast<T&>(*rps.GetChannel(index));
    }
    static QString Text(const TMibObject* obj) { return obj ? obj->GetStringValue() : QStringLiteral("(none)"); }
};

TEST_F(RyndoChannels, EachModelOffersItsChannelsInOrderWithTheirNumbers)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        QStringList Channels;
    };
    const std::vector<TCase> cases = {
        // Current inputs and outputs from index 0, user inputs from 1, all numbered index + 1; the
        // auxiliary temperature and its low state share 500.
        {TMonitorType::Jarol, 14, {"1:1", "1:2", "6:2", "6:3", "10:1", "10:2", "1:500", "4:501", "4:500"}},
        // High states 2i − 1, low states 2i; multi-state outputs and smart alarms from version 54.
        {TMonitorType::Kemba, 56, {"2:1", "2:2", "4:1", "4:3", "4:2", "4:4", "7:1", "7:2", "10:1", "10:2", "11:1", "11:2"}},
        // External inputs and outputs, the auxiliary temperature, then the combined alarms of a
        // severity-graded interface.
        {TMonitorType::Hesta, 137, {"2:1", "2:2", "4:1", "4:3", "4:2", "4:4", "7:1", "7:2", "10:1", "10:2", "1:500",
                                    "4:501", "4:500", "11:1", "11:2"}},
        // Gelvo counts of 2 analogue inputs, 3 external inputs, 1 output, 2 relays and 4 internal
        // inputs: the low states numbered after the high ones.
        {TMonitorType::Gelvo, 20, {"2:1", "2:2", "4:1", "4:2", "4:3", "4:4", "7:1", "7:2", "7:3", "10:1", "9:1", "9:2",
                                   "6:1", "6:2", "6:3", "6:4"}},
        // Counts of 1, with none of outputs and relays, then the auxiliary temperature and its states.
        {TMonitorType::Dumar, 20, {"2:1", "4:1", "4:2", "7:1", "6:1", "1:500", "4:501", "4:500"}},
        // An interface without the channel tables offers none.
        {TMonitorType::Kemba, 21, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        auto& rps = Bound<TRyndoPontal>(c.Model, c.Version);
        EXPECT_EQ(Numbers(rps), c.Channels);
    }
}

TEST_F(RyndoChannels, LabelsUnitsAndPrecisionByClass)
{
    auto& jarol = Bound<TJarol>(TMonitorType::Jarol, 14);
    auto& input = ChannelAs<TRyndoAnalogInput>(jarol, 1);
    EXPECT_EQ(Text(input.GetAlphaLabelObject()), "Current Input 2");
    EXPECT_EQ(input.GetAlphaLabelObject()->GetSpec()->ObjectId, "1.2");
    EXPECT_EQ(input.GetPrecision(), 0);
    EXPECT_NE(dynamic_cast<IAnalogInputUnitsChannel*>(&input), nullptr);
    EXPECT_EQ(Text(jarol.GetChannel(6)->GetAlphaLabelObject()), "Auxiliary Temperature");
    EXPECT_EQ(Text(jarol.GetChannel(7)->GetAlphaLabelObject()), "Auxiliary Temperature High");
    EXPECT_EQ(Text(jarol.GetChannel(8)->GetAlphaLabelObject()), "Auxiliary Temperature Low");

    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    auto& kembaInput = ChannelAs<TRyndoAnalogInput>(kemba, 0);
    EXPECT_EQ(kembaInput.GetPrecision(), -1);
    EXPECT_EQ(dynamic_cast<IAnalogInputUnitsChannel*>(&kembaInput), nullptr);
    // A state's label is its input's label and the state name, kept up to date.
    kembaInput.GetAlphaLabelObject()->SetStringValue(QStringLiteral("Fuel"));
    EXPECT_EQ(Text(kemba.GetChannel(2)->GetAlphaLabelObject()), "Fuel High");
    EXPECT_EQ(Text(kemba.GetChannel(4)->GetAlphaLabelObject()), "Fuel Low");
    // Units 30 means none.
    kembaInput.UnitsObject->SetIntegerValue(30);
    EXPECT_EQ(kembaInput.GetUnitsObject(), nullptr);
    kembaInput.UnitsObject->SetIntegerValue(2);
    EXPECT_EQ(kembaInput.GetUnitsObject(), kembaInput.UnitsObject);
}

// What the Pontal's pending-change list and event log call a state's threshold and an output's state.
TEST_F(RyndoChannels, ThresholdsAndOutputStatesAreNamedAfterTheChannel)
{
    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    kemba.GetChannel(1)->GetAlphaLabelObject()->SetStringValue(QStringLiteral("Fuel"));
    auto& low = ChannelAs<TRyndoAnalogState>(kemba, 5);
    low.UpdateObjectLabels();
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*low.ThresholdObject).GetVariableName(),
              "Threshold of Fuel Low (Analog State[4])");
    // Named when asked: a label that changed since is in the name.
    kemba.GetChannel(1)->GetAlphaLabelObject()->SetStringValue(QStringLiteral("Gas"));
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*low.ThresholdObject).GetVariableName(),
              "Threshold of Gas Low (Analog State[4])");

    auto& jarol = Bound<TJarol>(TMonitorType::Jarol, 14);
    auto& output = ChannelAs<TRyndoDigitalOutput>(jarol, 5);
    output.AlphaLabelObject->SetStringValue(QStringLiteral("Door"));
    output.UpdateObjectLabels();
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*output.StateObject).GetVariableName(),
              "Current State of Door (External Digital Output[2])");
}

TEST_F(RyndoChannels, ActiveStatesAndAlarmStatesByModel)
{
    struct TActive {
        TRyndoGrading Grading;
        int State;
        bool Active;
    };
    const std::vector<TActive> active = {
        {TRyndoGrading::Gelvo, 156, true}, {TRyndoGrading::Gelvo, 158, true}, {TRyndoGrading::Gelvo, 155, false},
        {TRyndoGrading::Jarol, 4, true},   {TRyndoGrading::Jarol, 5, false},  {TRyndoGrading::Hesta, 4, false},
        {TRyndoGrading::Hesta, 5, true},   {TRyndoGrading::Kemba, 4, false},  {TRyndoGrading::Kemba, 5, true},
        {TRyndoGrading::Kemba, 0, false},
    };
    for (const TActive& a : active)
        EXPECT_EQ(RyndoChannelStateIsActive(a.Grading, a.State), a.Active) << static_cast<int>(a.Grading) << " " << a.State;

    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    TMibObject* grade = ChannelAs<TRyndoAlarmChannel>(kemba, 10).GradeObject;
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(RyndoAlarmStateOf(TRyndoGrading::Kemba, grade), 0) << "unset";
    struct TGrade {
        TRyndoGrading Grading;
        int Value;
        int AlarmState;
    };
    const std::vector<TGrade> grades = {
        {TRyndoGrading::Kemba, 1, 8}, {TRyndoGrading::Kemba, 2, 7}, {TRyndoGrading::Kemba, 3, 5},
        {TRyndoGrading::Kemba, 4, 3}, {TRyndoGrading::Kemba, 0, 1}, {TRyndoGrading::Jarol, 5, 0},
        {TRyndoGrading::Gelvo, 40, 2}, {TRyndoGrading::Gelvo, 41, 6}, {TRyndoGrading::Gelvo, 42, 4},
        {TRyndoGrading::Gelvo, 43, 0},
    };
    for (const TGrade& g : grades) {
        grade->SetIntegerValue(g.Value);
        EXPECT_EQ(RyndoAlarmStateOf(g.Grading, grade), g.AlarmState) << g.Value;
    }
    const std::vector<std::pair<QString, int>> texts = {
        {"Critical", 8}, {"MAJOR", 7}, {"non-urgent", 4}, {"Non Urgent", 0}, {"Event", 2}, {"Disabled", 1}, {"", 0},
    };
    for (const auto& [text, state] : texts)
        EXPECT_EQ(RyndoAlarmStateOfSeverityText(text), state) << text.toStdString();
}

TEST_F(RyndoChannels, AKembaInputPollsItsValueOnlyWhileFittedAndRegistersItOnce)
{
    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    auto& input = ChannelAs<TRyndoAnalogInput>(kemba, 0);
    EXPECT_EQ(PollListName(kemba, input.ValueObject), "-");
    input.StatusObject->SetIntegerValue(1);
    input.Config2Changed();
    input.Config2Changed();
    EXPECT_EQ(PollListName(kemba, input.ValueObject), "R2");
    input.StatusObject->SetIntegerValue(0);
    input.Config2Changed();
    EXPECT_EQ(PollListName(kemba, input.ValueObject), "-");
    EXPECT_FALSE(input.IsValueRegistered());
}

TEST_F(RyndoChannels, OutputsControlAndChoices)
{
    auto& jarol = Bound<TJarol>(TMonitorType::Jarol, 14);
    auto& output = ChannelAs<TRyndoDigitalOutput>(jarol, 4);
    EXPECT_EQ(output.GetActiveValue(), 1);
    EXPECT_EQ(output.GetInactiveValue(), 0);
    for (const auto& [state, can] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}}) {
        output.StateObject->SetIntegerValue(state);
        EXPECT_EQ(output.CanControl(), can) << state;
    }
    // A Hesta output takes no command in states 2 and 3.
    auto& hesta = Bound<TRyndoPontal>(TMonitorType::Hesta, 137);
    auto& hestaOutput = ChannelAs<TRyndoDigitalOutput>(hesta, 8);
    for (const auto& [state, can] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}, {3, false}}) {
        hestaOutput.StateObject->SetIntegerValue(state);
        EXPECT_EQ(hestaOutput.CanControl(), can) << state;
    }
    EXPECT_EQ(hestaOutput.GetActiveValue(), 0);
    // Every output's pair reaches the Pontal-aware pending-change element.
    ASSERT_NE(jarol.PontalPendingChange(), nullptr);
    EXPECT_EQ(jarol.PontalPendingChange()->GetPairCount(), 2);

    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    auto& multi = ChannelAs<TKembaMultiStateDigitalOutput>(kemba, 8);
    EXPECT_EQ(dynamic_cast<ITwoStateDigitalOutputChannel*>(&multi), nullptr);
    const auto choices = [&multi](int combined) {
        multi.GetValueObject()->SetIntegerValue(combined);
        QList<QPair<QString, int>> list{{"stale", 9}};
        multi.FillStateChoices(list);
        QStringList out;
        for (const auto& [text, value] : list)
            out << QStringLiteral("%1=%2").arg(text).arg(value);
        return out;
    };
    EXPECT_EQ(choices(0), (QStringList{"Active=0", "Active Manual=5", "Inactive Manual=6"}));
    EXPECT_EQ(choices(5), (QStringList{"Active Manual=5", "Inactive Manual=6", "Automatic=7"}));
    // Every output's combined state has the one item, and each its own cell of it.
    const TMibObject* other = ChannelAs<TKembaMultiStateDigitalOutput>(kemba, 9).GetValueObject();
    EXPECT_EQ(other->GetSpec(), multi.GetValueObject()->GetSpec());
    EXPECT_NE(other->GetInstanceName(), multi.GetValueObject()->GetInstanceName());
}

TEST_F(RyndoChannels, ANewPontalOwnsTheLabelsAndReleasesTheChannelsBeforeTheyAreRebuilt)
{
    auto& kemba = Bound<TKemba>(TMonitorType::Kemba, 56);
    TOwnerPontal pontal;
    kemba.AttachToPontal(&pontal);
    auto* label = dynamic_cast<TEditableMibObject*>(kemba.GetChannel(0)->GetAlphaLabelObject());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetRps(), &pontal);

    kemba.Channels->DestroyMibObjects();
    EXPECT_EQ(pontal.Released, 1);
    EXPECT_EQ(kemba.GetChannelCount(), 0);
    kemba.Channels->MibSpecAvailable();
    EXPECT_EQ(kemba.GetChannelCount(), 12);
    kemba.DetachFromPontal();
    EXPECT_EQ(dynamic_cast<TEditableMibObject*>(kemba.GetChannel(0)->GetAlphaLabelObject())->GetRps(), &kemba);
}

}  // namespace
}  // namespace ovd::test
