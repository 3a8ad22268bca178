/*
 * Fills the collection with channels built from table index ranges, then adds the scalar auxiliary
 * temperature and its high and low states. Each table channel gets the index plus one as its
 * number and keeps the raw index for reading the MIB. Numbers repeat between kinds, since current
 * inputs, digital inputs and digital outputs each count from their own table, so a number
 * identifies a channel only together with its kind.
 */
#include "devices/ryndo/jarol/JarolChannels.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPontal.h"

namespace ovd {
namespace {

// Builds the state for one side of the auxiliary temperature; the flag selects the number, the
// threshold object and the alarm value together, so the three cannot drift apart.
std::unique_ptr<TMiniChannel> AuxTempState(TMiniPontal& rps, bool high)
{
    // With high set, the names become cAlarmConfiguration-Auxiliary-Temperature-High-Threshold and
    // Auxiliary-Temperature-High, and the number is 501.
    const QString level = high ? "High" : "Low";
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? 501 : 500, 0, TRyndoGrading::Jarol,
        TAnalogStateItems{.Group = "c-Auxiliary-Temperature-Group",
                          .Threshold = "cAlarmConfiguration-Auxiliary-Temperature-" + level + "-Threshold",
                          .Grade = "cSystemAlarmUrgency-System-Alarm-Severity", .State = "r-System-Alarm-State",
                          .StateList = kPollRealTime1, .AlarmEnumeration = "System-Alarm",
                          .AlarmValue = "Auxiliary-Temperature-" + level, .High = high});
}

}  // namespace

void TJarolChannelCollection::CreateChannels()
{
    // Index 0 becomes channel 1, index 1 channel 2, and so on.
    for (int i : TableIndexRange(QStringLiteral("cr-Current-Inputs-Index")))
        Add(std::make_unique<TRyndoUnitsAnalogInput>(
            Member, i + 1, i, 1, TRyndoGrading::Jarol,
            TAnalogInputItems{.Group = "cAIConfig-Current-Input-Group", .Value = "r-Current-Value",
                              .ValueList = kPollRealTime2, .LabelKind = TAnalogInputItems::lbCurrentInput}));
    for (int i : TableIndexRange(QStringLiteral("cr-Digital-Input-Table-Index")))
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, i + 1, i, 6, TRyndoGrading::Jarol,
            TDigitalInputItems{.Label = "cDIConfig-User-DI-Name", .Group = "cDIConfig-User-DI-Group",
                               .ActiveState = "cDIConfig-User-DI-Active-State", .Grade = "cDIConfig-User-DI-Severity",
                               .State = "r-User-DI-Alarm-State", .StateList = kPollRealTime2}));
    for (int i : TableIndexRange(QStringLiteral("cr-Digital-Output-Table-Index")))
        Add(std::make_unique<TRyndoDigitalOutput>(
            Member, i + 1, i,
            TDigitalOutputItems{.Label = "cDOConfig-DO-Name", .Group = "cDOConfig-DO-Group",
                                .ActiveState = "cDOConfig-DO-Active-State", .State = "r-DO-State",
                                .StateList = kPollRealTime2, .Control = "r-DO-Remote-Control-State",
                                .StatesWithoutControl = {0, 1}, .ControlOnlyIn = true, .ActiveValue = 1,
                                .InactiveValue = 0}));
    // A single scalar object rather than a table row, hence the fixed number 500 and index 0.
    Add(std::make_unique<TRyndoUnitsAnalogInput>(
        Member, 500, 0, 1, TRyndoGrading::Jarol,
        TAnalogInputItems{.Group = "c-Auxiliary-Temperature-Group", .Value = "rSystemAnalogs-Auxiliary-Temperature",
                          .ValueList = kPollRealTime2, .Scalar = true, .LabelKind = TAnalogInputItems::lbAuxTemp}));
    // The low state shares number 500 with the analog input above; the two differ in class.
    Add(AuxTempState(Member, true));
    Add(AuxTempState(Member, false));
}

}  // namespace ovd
