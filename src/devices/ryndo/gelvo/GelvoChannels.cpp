/*
 * Fills the list of channels a Gelvo lends to a Pontal, with an object for each input, alarm
 * state, output and relay that the interface counts. Creation stops at once when the member
 * supports no channels; otherwise each object gets its number and the names of the MIB items it
 * works from. The Dumar collection runs the Gelvo's creation first and then adds its auxiliary
 * temperature channels, numbered from 500. The helpers at the top build the analogue objects, and
 * the digital ones are built in place.
 */
#include "devices/ryndo/gelvo/GelvoChannels.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPontal.h"

namespace ovd {
namespace {

// Goes with the Status item of the external analogue inputs, digital inputs and digital outputs.
// Relays and internal inputs name no Status item, so they are given no such value.
constexpr int kFittedStatus = 20;
// An internal input of this urgency is not fitted.
constexpr int kNotFittedUrgency = 39;
// Output states in which an output takes no command.
const QList<int> kUncontrolledStates{172, 173};

std::unique_ptr<TMiniChannel> ExtAnalogInput(TMiniPontal& rps, int number)
{
    return std::make_unique<TRyndoAnalogInput>(
        rps, number, number, 2, TRyndoGrading::Gelvo,
        TAnalogInputItems{.Label = "ceai-Alpha-Label", .Group = "ceai-Group", .Status = "ceai-Status",
                          .FittedStatus = kFittedStatus, .Units = "ceai-Units", .Value = "raie-Value",
                          .ValueList = kPollRealTime1, .Precision = -1});
}

// The low states are numbered after the high ones.
std::unique_ptr<TMiniChannel> ExtAnalogState(TMiniPontal& rps, int index, bool high, int inputCount)
{
    // The level word completes the item names, as in "ceai-High-Alarm-Threshold" and
    // "reaiat-Low-Alarm", so it must match the interface's spelling exactly.
    const QString level = high ? "High" : "Low";
    // The first number is the channel's own, the second the row of the input it watches. With 4
    // inputs, input 2 gives high state 2 and low state 2 + 4 = 6, both with index 2.
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? index : index + inputCount, index, TRyndoGrading::Gelvo,
        TAnalogStateItems{.Label = "ceai-Alpha-Label", .Group = "ceai-Group", .Status = "ceai-Status",
                          .Threshold = "ceai-" + level + "-Alarm-Threshold", .Grade = "ceai-" + level + "-Alarm-Urgency",
                          .State = "reaiat-" + level + "-Alarm", .StateList = kPollRealTime1, .High = high});
}

std::unique_ptr<TMiniChannel> AuxTempState(TMiniPontal& rps, bool high)
{
    const QString level = high ? "High" : "Low";
    // Both states share the urgency "cat-Urgency" and the state item "rat-State"; the
    // "System-Alarm" value name is what tells high from low there. The thresholds are separate
    // items. No label item is given.
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? 501 : 500, 0, TRyndoGrading::Gelvo,
        TAnalogStateItems{.Group = "cia-Auxiliary-Temperature-Group",
                          .Threshold = "ca-Auxiliary-Temperature-" + level + "-Threshold", .Grade = "cat-Urgency",
                          .State = "rat-State", .StateList = kPollRealTime1, .AlarmEnumeration = "System-Alarm",
                          .AlarmValue = high ? "aux-temp-high" : "aux-temp-low", .High = high});
}

}  // namespace

void TGelvoChannelCollection::CreateChannels()
{
    if (!Member.SupportsChannels())
        return;
    // Kept in a variable because the low states need it as their offset as well as the loops
    // needing it as their bound.
    const int inputs = Count(QStringLiteral("cia-Num-Of-External-Analog-Inputs"));
    for (int n = 1; n <= inputs; ++n)
        Add(ExtAnalogInput(Member, n));
    // The high states of all inputs come before the low ones, so the states are added in number
    // order: with 3 inputs, 1 to 3 are high and 4 to 6 low.
    for (bool high : {true, false})
        for (int n = 1; n <= inputs; ++n)
            Add(ExtAnalogState(Member, n, high, inputs));
    for (int n = 1; n <= Count(QStringLiteral("cd-Num-Of-External-Digital-Inputs")); ++n)
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, n, n, 7, TRyndoGrading::Gelvo,
            TDigitalInputItems{.Label = "cedi-Alpha-Label", .Group = "cedi-Group", .Status = "cedi-Status",
                               .FittedStatus = kFittedStatus, .ActiveState = "cedi-Active-State",
                               .Grade = "cedi-Urgency", .State = "rediat-Alarm", .StateList = kPollRealTime1}));
    // Active is commanded as 171 and inactive as 170; both must stay distinct from the states in
    // kUncontrolledStates.
    for (int n = 1; n <= Count(QStringLiteral("cr-Num-Of-External-Digital-Outputs")); ++n)
        Add(std::make_unique<TRyndoDigitalOutput>(
            Member, n, n,
            TDigitalOutputItems{.Label = "ceo-Alpha-Label", .Group = "ceo-Group", .Status = "ceo-Status",
                                .FittedStatus = kFittedStatus, .ActiveState = "ceo-Active-State", .State = "redo-State",
                                .StateList = kPollRealTime1, .Control = "redo-Remote-Control-State",
                                .StatesWithoutControl = kUncontrolledStates, .ActiveValue = 171, .InactiveValue = 170}));
    // Relays use the same output class and control values as the external outputs, but have no
    // Status item to show whether they are fitted.
    for (int n = 1; n <= Count(QStringLiteral("cr-Num-Of-Relays")); ++n)
        Add(std::make_unique<TRyndoDigitalOutput>(
            Member, n, n,
            TDigitalOutputItems{.Label = "cir-Alpha-Label", .Group = "cir-Group", .ActiveState = "cir-Active-State",
                                .State = "rrt-State", .StateList = kPollRealTime1, .Control = "rrt-Remote-Control-State",
                                .StatesWithoutControl = kUncontrolledStates, .ActiveValue = 171, .InactiveValue = 170,
                                .LabelToPending = false}));
    // An internal input has no Status item either, so its urgency decides: kNotFittedUrgency there
    // marks it as not fitted.
    for (int n = 1; n <= Count(QStringLiteral("cd-Num-Of-Digital-Inputs")); ++n)
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, n, n, 6, TRyndoGrading::Gelvo,
            TDigitalInputItems{.Label = "cdi-Alpha-Label", .Group = "cdi-Group", .NotFittedGrade = kNotFittedUrgency,
                               .ActiveState = "cdi-Active-State", .Grade = "cdi-Urgency", .State = "rdt-State",
                               .StateList = kPollRealTime1}));
}

void TDumarChannelCollection::CreateChannels()
{
    TGelvoChannelCollection::CreateChannels();
    // Needed again here, because the return in the base method ends only that method and the
    // additions below would still run.
    if (!Member.SupportsChannels())
        return;
    // A single scalar item rather than a table row, hence index 0. It has no label item, so
    // LabelKind selects the label.
    Add(std::make_unique<TRyndoAnalogInput>(
        Member, 500, 0, 1, TRyndoGrading::Gelvo,
        TAnalogInputItems{.Group = "cia-Auxiliary-Temperature-Group", .Value = "rana-Auxiliary-Temperature",
                          .ValueList = kPollRealTime1, .Scalar = true, .LabelKind = TAnalogInputItems::lbAuxTemp}));
    Add(AuxTempState(Member, true));
    Add(AuxTempState(Member, false));
}

}  // namespace ovd
