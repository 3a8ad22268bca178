/*
 * Creates the Kemba's channels by walking the index range of each table and adding one channel per
 * index, or two more per analogue input for its high and low states. Whether the interface has an
 * LVD table decides two things: which class the digital outputs get, and whether smart alarm
 * channels exist at all. The channels get cell names and the real-time list to read, not values.
 */
#include "devices/ryndo/kemba/KembaChannels.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/kemba/KembaRps.h"

namespace ovd {
namespace {

// Shared by the status cells of analogue inputs, digital inputs and digital outputs.
constexpr int kFittedStatus = 1;

// Makes the high or low state channel of one input. High states take the odd numbers and low
// states the even ones, so that they never collide: input 3 gives 5 for high and 6 for low. The
// level word is also built into the threshold, severity and state names.
std::unique_ptr<TMiniChannel> AnalogState(TMiniPontal& rps, int index, bool high)
{
    const QString level = high ? "High" : "Low";
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? 2 * index - 1 : 2 * index, index, TRyndoGrading::Kemba,
        TAnalogStateItems{.Label = "cAIConfig-AI-Name", .Group = "cAIConfig-AI-Group",
                          .Threshold = "cAIConfig-AI-" + level + "-Threshold", .Grade = "cAIConfig-AI-" + level + "-Severity",
                          .State = "r-AI-" + level + "-State", .StateList = kPollRealTime2, .High = high});
}

}  // namespace

void TKembaChannelCollection::CreateChannels()
{
    if (!Member.SupportsChannels())
        return;
    // The pointer form of the cast gives null for a device that is not a TKemba, which then counts
    // as having no LVD table.
    const auto* kemba = dynamic_cast<const TKemba*>(&Member);
    const bool lvdTable = kemba && kemba->HasLvdTable();
    // Kept in a variable because three passes use it: the inputs, their high states and their low
    // states.
    const std::vector<int> inputs = TableIndexRange(QStringLiteral("cr-Analog-Input-Table-Index"));
    for (int i : inputs)
        Add(std::make_unique<TRyndoAnalogInput>(
            Member, i, i, 2, TRyndoGrading::Kemba,
            TAnalogInputItems{.Label = "cAIConfig-AI-Name", .Group = "cAIConfig-AI-Group", .Status = "cAIConfig-AI-Status",
                              .FittedStatus = kFittedStatus, .Units = "cAIConfig-AI-Units", .Value = "r-AI-Value",
                              .ValueList = kPollRealTime2, .ValueWhileFitted = true, .Precision = -1}));
    // All high states are added before the first low one. Inputs 1 and 2 therefore add state
    // numbers 1, 3, 2, 4 in that order.
    for (bool high : {true, false})
        for (int i : inputs)
            Add(AnalogState(Member, i, high));
    for (int i : TableIndexRange(QStringLiteral("cr-Digital-Input-Table-Index")))
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, i, i, 7, TRyndoGrading::Kemba,
            TDigitalInputItems{.Label = "cDIConfig-DI-Name", .Group = "cDIConfig-DI-Group", .Status = "cDIConfig-DI-Status",
                               .FittedStatus = kFittedStatus, .ActiveState = "cDIConfig-DI-Active-State",
                               .Grade = "cDIConfig-DI-Severity", .State = "r-DI-State", .StateList = kPollRealTime2}));
    for (int i : TableIndexRange(QStringLiteral("cr-Digital-Output-Table-Index"))) {
        // The choice holds for the whole interface, so one device never mixes the two output
        // classes.
        if (lvdTable)
            Add(std::make_unique<TKembaMultiStateDigitalOutput>(Member, i));
        else
            Add(std::make_unique<TRyndoDigitalOutput>(
                Member, i, i,
                TDigitalOutputItems{.Label = "cDOConfig-DO-Name", .Group = "cDOConfig-DO-Group",
                                    .Status = "cDOConfig-DO-Status", .FittedStatus = kFittedStatus,
                                    .ActiveState = "cDOConfig-DO-Active-State", .State = "r-DO-State",
                                    .StateList = kPollRealTime2, .Control = "r-DO-Remote-Control-State",
                                    .StatesWithoutControl = {0, 1}, .ControlOnlyIn = true, .ActiveValue = 0,
                                    .InactiveValue = 1}));
    }
    // Leaves before the smart alarm table is asked for its range on an interface without the LVD
    // table.
    if (!lvdTable)
        return;
    for (int i : TableIndexRange(QStringLiteral("cr-Smart-Alarm-Table-Index")))
        Add(std::make_unique<TRyndoAlarmChannel>(Member, i, TRyndoGrading::Kemba, "cSmartAlarmConfig1-Smart-Alarm-Name",
                                                 "cSmartAlarmConfig1-Smart-Alarm-Group", "c-Smart-Alarm-Severity",
                                                 "r-Smart-Alarm-State", kPollRealTime2));
}

IChannel* TKembaChannelCollection::FindOutputChannel(int, int number) const
{
    return FindChannel(10, number);
}

}  // namespace ovd
