/*
 * Builds the alarm states of a Jarol from its MIB and finds one of them again from an event code.
 * MibSpecAvailable must run first: it adds one state for each value of the System-Alarm
 * enumeration and one for each digital-input index. FindStateForCode then searches those states,
 * so the ids given out in the first step and the code conversion in the second have to agree.
 */
#include "devices/ryndo/jarol/JarolAlarmElement.h"

#include "core/Translations.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "mib/MibEnumeratedType.h"

namespace ovd {
namespace {

// Codes from here up are passed to FindState unchanged; lower ones are raised by one.
constexpr int kFirstInputCode = 100;

}  // namespace

TJarolAlarmElement::TJarolAlarmElement(TJarol& rps) : TRyndoAlarmElement(rps) {}

TJarolAlarmElement::~TJarolAlarmElement() = default;

void TJarolAlarmElement::MibSpecAvailable()
{
    const TMibEnumeratedType* alarms = FindEnumeration(QStringLiteral("System-Alarm"));
    // An interface that reports no alarm states.
    if (!alarms)
        return;
    // Created only after the enumeration was found, so an interface without alarms gets no
    // summaries, states or toggle.
    UrgentSummary = WatchSummary(CreateRealTimeObject(QStringLiteral("rSummaryAlarmStates-Summary-Alarm-Urgent")));
    NonUrgentSummary = WatchSummary(CreateRealTimeObject(QStringLiteral("rSummaryAlarmStates-Summary-Alarm-Non-Urgent")));
    CriticalSummary = WatchSummary(CreateRealTimeObject(QStringLiteral("rSummaryAlarmStates-Summary-Alarm-Critical")));

    TRyndoAlarmStateKind system;
    system.StateName = QStringLiteral("r-System-Alarm-State");
    system.SeverityName = QStringLiteral("cSystemAlarmUrgency-System-Alarm-Severity");
    system.Severity = TRyndoSeverityRule::Level;
    system.Activity = TRyndoGrading::Jarol;
    for (int i = 0; i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        AddState(std::make_unique<TRyndoAlarmState>(Rps, system, value.Value, value.GetDisplayName()));
    }
    // The copy carries over the severity rule and the activity grading; what differs for inputs is
    // set below.
    TRyndoAlarmStateKind input = system;
    input.StateName = QStringLiteral("r-User-DI-Alarm-State");
    input.RealTimeList = 2;
    input.SeverityName = QStringLiteral("cDIConfig-User-DI-Severity");
    input.NameName = QStringLiteral("cDIConfig-User-DI-Name");
    input.NameEditable = true;
    input.GroupName = QStringLiteral("cDIConfig-User-DI-Group");
    // Must match kFirstInputCode, because input codes are looked up without conversion.
    input.IdOffset = 100;
    for (int index : TableIndexes(QStringLiteral("cr-Digital-Input-Table-Index")))
        AddState(std::make_unique<TRyndoAlarmState>(Rps, input, index));
    // Spelt as the translation files know it.
    BuildGelvoToggle(TranslateText(QStringLiteral("reset recitifer comms lost")), QStringLiteral("r-Reset-Rectifier-Comms-Lost"));
}

TRyndoAlarmState* TJarolAlarmElement::FindStateForCode(int code) const
{
    // Code 7 looks up state 8, while code 103 looks up state 103.
    return FindState(code < kFirstInputCode ? code + 1 : code);
}

}  // namespace ovd
