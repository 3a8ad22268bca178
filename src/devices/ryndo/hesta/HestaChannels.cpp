/*
 * Fills a Hesta's channel list with its analog and digital inputs, alarm states, outputs and
 * relays, and finds the output channel an event refers to. CreateChannels takes the row numbers
 * from the interface's index tables and describes each channel by the names of its label, group,
 * state and control items. The helpers build those descriptions where high and low variants differ
 * only in part of a name. Whether the device grades by severity or urgency is settled once and
 * passed down. Combined alarms come last because only devices with severities have them.
 */
#include "devices/ryndo/hesta/HestaChannels.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/hesta/HestaRps.h"

namespace ovd {
namespace {

// Given to the external inputs and outputs, which have a status item of their own. User alarms and
// relays name no status item and so pass no fitted value.
constexpr int kFittedStatus = 1;

// The stem has to end in its hyphen: "c-Alarm-" becomes "c-Alarm-Severity" or "c-Alarm-Urgency".
QString Graded(bool severities, const QString& stem)
{
    return stem + (severities ? QStringLiteral("Severity") : QStringLiteral("Urgency"));
}

std::unique_ptr<TMiniChannel> ExtAnalogState(TMiniPontal& rps, int index, bool high, bool severities)
{
    const QString level = high ? "High" : "Low";
    // Each input row yields two channel numbers, odd for high and even for low, so the two can
    // never collide: row 1 gives 1 and 2, row 3 gives 5 and 6. The row index is passed separately,
    // because the items are still read from that row.
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? 2 * index - 1 : 2 * index, index, TRyndoGrading::Hesta,
        TAnalogStateItems{.Label = "cExtAIConfig-Ext-AI-Alpha-Label", .Group = "cExtAIConfig-Ext-AI-Group",
                          .Threshold = "cExtAIConfig-Ext-AI-" + level + "-Threshold",
                          .Grade = Graded(severities, "cExtAIConfig-Ext-AI-" + level + "-"),
                          .State = "r-Ext-AI-" + level + "-State", .StateList = kPollRealTime2, .High = high});
}

std::unique_ptr<TMiniChannel> AuxTempState(TMiniPontal& rps, bool high, bool severities)
{
    const QString level = high ? "High" : "Low";
    // The fixed numbers 500 and 501 stay clear of the external analog states up to row 249, whose
    // low state has number 498. The state comes from the shared alarm table, so the enumeration
    // and the value name have to tell which alarm is meant.
    return std::make_unique<TRyndoAnalogState>(
        rps, high ? 501 : 500, 0, TRyndoGrading::Hesta,
        TAnalogStateItems{.Group = "cConfigItems-Auxiliary-Temperature-Group",
                          .Threshold = "cConfigItems-Auxiliary-Temperature-" + level + "-Threshold",
                          .Grade = Graded(severities, "c-Alarm-"), .State = "r-Alarm-State",
                          .StateList = kPollRealTime1,
                          .AlarmEnumeration = severities ? "System-Alarm" : "Ivorn-Alarm",
                          .AlarmValue = "Auxiliary-Temperature-" + level, .High = high});
}

}  // namespace

void THestaChannelCollection::CreateChannels()
{
    if (!Member.SupportsChannels())
        return;
    // A member that is not a THesta gives a null cast and is treated as grading by urgency.
    const auto* hesta = dynamic_cast<const THesta*>(&Member);
    const bool severities = hesta && hesta->UsesSeverities();
    const std::vector<int> inputs = TableIndexRange(QStringLiteral("cr-External-Analog-Input-Table-Index"));
    for (int i : inputs)
        Add(std::make_unique<TRyndoAnalogInput>(
            Member, i, i, 2, TRyndoGrading::Hesta,
            TAnalogInputItems{.Label = "cExtAIConfig-Ext-AI-Alpha-Label", .Group = "cExtAIConfig-Ext-AI-Group",
                              .Status = "cExtAIConfig-Ext-AI-Status", .FittedStatus = kFittedStatus,
                              .Units = "cExtAIConfig-Ext-AI-Units", .Value = "r-Ext-AI-Value",
                              .ValueList = kPollRealTime2, .Precision = -1}));
    // All high states are added before the low ones: rows 1 and 2 give the numbers 1, 3, 2, 4 in
    // that order.
    for (bool high : {true, false})
        for (int i : inputs)
            Add(ExtAnalogState(Member, i, high, severities));
    for (int i : TableIndexRange(QStringLiteral("cr-External-Digital-Input-Table-Index")))
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, i, i, 7, TRyndoGrading::Hesta,
            TDigitalInputItems{.Label = "cExtDIConfig-Ext-DI-Alpha-Label", .Group = "cExtDIConfig-Ext-DI-Group",
                               .Status = "cExtDIConfig-Ext-DI-Status", .FittedStatus = kFittedStatus,
                               .ActiveState = "cExtDIConfig-Ext-DI-Active-State",
                               .Grade = Graded(severities, "cExtDIConfig-Ext-DI-"), .State = "r-Ext-DI-State",
                               .StateList = kPollRealTime2}));
    // The control item takes 0 for active and 1 for inactive, the reverse of the usual sense, so
    // the two values are given explicitly.
    for (int i : TableIndexRange(QStringLiteral("cr-External-Digital-Output-Table-Index")))
        Add(std::make_unique<TRyndoDigitalOutput>(
            Member, i, i,
            TDigitalOutputItems{.Label = "cExtDOConfig-Ext-DO-Alpha-Label", .Group = "cExtDOConfig-Ext-DO-Group",
                                .Status = "cExtDOConfig-Ext-DO-Status", .FittedStatus = kFittedStatus,
                                .ActiveState = "cExtDOConfig-Ext-DO-Active-State", .State = "r-Ext-DO-State",
                                .StateList = kPollRealTime2, .Control = "r-Ext-DO-Remote-Control-State",
                                .StatesWithoutControl = {2, 3}, .ActiveValue = 0, .InactiveValue = 1}));
    // These rows need not start at 1, so the channel number counts from the first row while the
    // table index stays as it is: with rows 5 to 8, row 7 becomes channel 3. An empty table never
    // enters the loop, so front() is not called on an empty vector.
    const std::vector<int> userAlarms = TableIndexRange(QStringLiteral("cr-Digital-Input-Table-Index"));
    for (int i : userAlarms)
        Add(std::make_unique<TRyndoDigitalInput>(
            Member, i - userAlarms.front() + 1, i, 6, TRyndoGrading::Hesta,
            TDigitalInputItems{.Label = "c-User-Alarm-Name", .Group = "c-User-Alarm-Group",
                               .ActiveState = "c-User-Alarm-Active-State", .Grade = Graded(severities, "c-Alarm-"),
                               .State = "r-Alarm-State", .StateList = kPollRealTime1}));
    // Numbered from the first row like the user alarms. Only state 2 rules out control here,
    // whereas external outputs exclude 2 and 3.
    const std::vector<int> relays = TableIndexRange(QStringLiteral("cr-Relay-Config-Index"));
    for (int i : relays)
        Add(std::make_unique<TRyndoDigitalOutput>(
            Member, i - relays.front() + 1, i,
            TDigitalOutputItems{.Label = "c-Relay-Name", .Group = "c-Relay-Group", .ActiveState = "c-Relay-Active-State",
                                .State = "r-Relay-State", .StateList = kPollRealTime2, .Control = "r-Relay-Control-State",
                                .StatesWithoutControl = {2}, .ActiveValue = 0, .InactiveValue = 1,
                                .LabelToPending = false}));
    // A single value for the device and not a table row, hence the index 0 and the scalar flag. It
    // shares number 500 with the low temperature state, which is a channel of another class.
    Add(std::make_unique<TRyndoUnitsAnalogInput>(
        Member, 500, 0, 1, TRyndoGrading::Hesta,
        TAnalogInputItems{.Group = "cConfigItems-Auxiliary-Temperature-Group", .Value = "rDynamics-Auxiliary-Temperature",
                          .ValueList = kPollRealTime2, .Scalar = true, .LabelKind = TAnalogInputItems::lbAuxTemp}));
    Add(AuxTempState(Member, true, severities));
    Add(AuxTempState(Member, false, severities));
    // The combined alarms have to stay last, as this return would skip anything added after them.
    if (!severities)
        return;
    for (int i : TableIndexRange(QStringLiteral("cr-Combined-Alarm-Table-Index")))
        Add(std::make_unique<TRyndoAlarmChannel>(Member, i, TRyndoGrading::Hesta,
                                                 "cCombinedAlarmConfig-Combined-Alarm-Name",
                                                 "cCombinedAlarmConfig-Combined-Alarm-Group",
                                                 "c-Combined-Alarm-Severity", "r-Combined-Alarm-State", kPollRealTime1));
}

IChannel* THestaChannelCollection::FindOutputChannel(int eventKind, int number) const
{
    // Event kinds 19 and 20 belong to relays and search under 9; any other kind searches under 10.
    // Kind 19 with number 3 thus looks up 9 and 3, so callers should pass output events only.
    const bool relay = eventKind == 19 || eventKind == 20;
    return FindChannel(relay ? 9 : 10, number);
}

}  // namespace ovd
