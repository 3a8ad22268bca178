/*
 * Creates the alarm states of a Hesta from what its interface offers and finds the state that an
 * uploaded event refers to. UsesSeverities selects between two generations of names, and
 * SupportsChannels adds groups and external inputs. MibSpecAvailable describes each family of
 * alarms once as a TRyndoAlarmStateKind and then adds one state per enumeration value or table
 * row. The id offsets keep the families apart, and FindStateForEvent relies on them to get from an
 * event's type and index to a state.
 */
#include "devices/ryndo/hesta/HestaAlarmElement.h"

#include "devices/ryndo/hesta/HestaRps.h"
#include "mib/MibEnumeratedType.h"

#include <bitset>

namespace ovd {
namespace {

constexpr int kUserInputValues = 256;

// Every Hesta kind shares the same severity rule and grading; callers set names, groups and
// description formats afterwards.
TRyndoAlarmStateKind HestaKind(QString state, int list, QString severity, int offset)
{
    TRyndoAlarmStateKind kind;
    kind.StateName = std::move(state);
    kind.RealTimeList = list;
    kind.SeverityName = std::move(severity);
    kind.IdOffset = offset;
    kind.Severity = TRyndoSeverityRule::Text;
    kind.Activity = TRyndoGrading::Hesta;
    return kind;
}

}  // namespace

THestaAlarmElement::THestaAlarmElement(THesta& rps) : TRyndoAlarmElement(rps), Hesta(rps) {}

THestaAlarmElement::~THestaAlarmElement() = default;

void THestaAlarmElement::MibSpecAvailable()
{
    const bool severities = Hesta.UsesSeverities();
    const TMibEnumeratedType* alarms = FindEnumeration(severities ? QStringLiteral("System-Alarm") : QStringLiteral("Ivorn-Alarm"));
    // An interface that reports no alarm states.
    if (!alarms)
        return;
    // Both generations share these members: the major summary fills UrgentSummary and the minor
    // one NonUrgentSummary. A critical summary exists with severities, or with urgencies where the
    // device reports one.
    UrgentSummary = WatchSummary(CreateRealTimeObject(severities ? QStringLiteral("rStates-Summary-Alarm-Major")
                                                                 : QStringLiteral("rStates-Summary-Alarm-Urgent")));
    NonUrgentSummary = WatchSummary(CreateRealTimeObject(severities ? QStringLiteral("rStates-Summary-Alarm-Minor")
                                                                    : QStringLiteral("rStates-Summary-Alarm-Non-Urgent")));
    if (severities || Hesta.HasCriticalSummaryAlarm())
        CriticalSummary = WatchSummary(CreateRealTimeObject(QStringLiteral("rStates-Summary-Alarm-Critical")));

    // The word completes the item names below, so "c-Alarm-" becomes "c-Alarm-Severity" or
    // "c-Alarm-Urgency".
    const QString grade = severities ? QStringLiteral("Severity") : QStringLiteral("Urgency");
    const bool channels = Hesta.SupportsChannels();

    // Marks the alarm values that are also user digital inputs. If both enumerations contain the
    // value 5, alarm 5 becomes a user alarm. Without the input enumeration the set stays empty and
    // no alarm counts as a user alarm.
    std::bitset<kUserInputValues> userInputs;
    if (const TMibEnumeratedType* inputs = FindEnumeration(QStringLiteral("User-Digital-Input"))) {
        for (int i = 0; i < inputs->GetValueCount(); ++i) {
            const std::int32_t value = inputs->GetValue(i)->Value;
            // A bitset throws on a position outside its size, so values outside 0 to 255 are left
            // out here and tested again before the lookup below.
            if (value >= 0 && value < kUserInputValues)
                userInputs.set(static_cast<std::size_t>(value));
        }
    }
    TRyndoAlarmStateKind system = HestaKind(QStringLiteral("r-Alarm-State"), 1, QStringLiteral("c-Alarm-") + grade, 1);
    system.NameName = QStringLiteral("r-Alarm-Name");
    // The copies are taken after the name is set and before any group is, so all three kinds share
    // the name item while the system kind stays without a group.
    TRyndoAlarmStateKind user = system;
    TRyndoAlarmStateKind auxTemp = system;
    if (channels) {
        user.GroupName = QStringLiteral("c-User-Alarm-Group");
        auxTemp.GroupName = QStringLiteral("cConfigItems-Auxiliary-Temperature-Group");
        // The auxiliary temperature has one group setting for the device, not one per alarm.
        auxTemp.GroupIsTable = false;
    }
    for (int i = 0; i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        // The user test wins over the auxiliary-temperature names, so an alarm that matches both
        // gets the user kind.
        const bool isUser = value.Value >= 0 && value.Value < kUserInputValues && userInputs.test(static_cast<std::size_t>(value.Value));
        const bool isAuxTemp = value.Name == QLatin1String("Auxiliary-Temperature-Low")
                               || value.Name == QLatin1String("Auxiliary-Temperature-High");
        AddState(std::make_unique<TRyndoAlarmState>(Rps, isUser ? user : isAuxTemp ? auxTemp : system, value.Value));
    }

    if (channels) {
        // External analog inputs give two states per table row. The offsets 200 and 300 keep them
        // apart: row 3 gives 203 for high and 303 for low.
        TRyndoAlarmStateKind high = HestaKind(QStringLiteral("r-Ext-AI-High-State"), 2,
                                              QStringLiteral("cExtAIConfig-Ext-AI-High-") + grade, 200);
        high.NameName = QStringLiteral("cExtAIConfig-Ext-AI-Alpha-Label");
        high.NameEditable = true;
        high.DescriptionFormat = QStringLiteral("High %s");
        high.GroupName = QStringLiteral("cExtAIConfig-Ext-AI-Group");
        // Copied once the shared fields are set, so the low kind inherits the label, its
        // editability and the group; only what differs is replaced.
        TRyndoAlarmStateKind low = high;
        low.StateName = QStringLiteral("r-Ext-AI-Low-State");
        low.SeverityName = QStringLiteral("cExtAIConfig-Ext-AI-Low-") + grade;
        low.DescriptionFormat = QStringLiteral("Low %s");
        low.IdOffset = 300;
        for (int index : TableIndexes(QStringLiteral("cr-External-Analog-Input-Table-Index"))) {
            AddState(std::make_unique<TRyndoAlarmState>(Rps, high, index));
            AddState(std::make_unique<TRyndoAlarmState>(Rps, low, index));
        }
        TRyndoAlarmStateKind input = HestaKind(QStringLiteral("r-Ext-DI-State"), 2, QStringLiteral("cExtDIConfig-Ext-DI-") + grade, 400);
        input.NameName = QStringLiteral("cExtDIConfig-Ext-DI-Alpha-Label");
        input.NameEditable = true;
        input.GroupName = QStringLiteral("cExtDIConfig-Ext-DI-Group");
        for (int index : TableIndexes(QStringLiteral("cr-External-Digital-Input-Table-Index")))
            AddState(std::make_unique<TRyndoAlarmState>(Rps, input, index));
    }
    // Combined alarms are graded by severity only, so an interface with urgencies gets none.
    if (severities) {
        TRyndoAlarmStateKind combined = HestaKind(QStringLiteral("r-Combined-Alarm-State"), 1,
                                                  QStringLiteral("c-Combined-Alarm-Severity"), 600);
        combined.NameName = QStringLiteral("cCombinedAlarmConfig-Combined-Alarm-Name");
        combined.GroupName = QStringLiteral("cCombinedAlarmConfig-Combined-Alarm-Group");
        for (int index : TableIndexes(QStringLiteral("cr-Combined-Alarm-Table-Index")))
            AddState(std::make_unique<TRyndoAlarmState>(Rps, combined, index));
    }
    BuildHestaToggle();
}

TRyndoAlarmState* THestaAlarmElement::FindStateForEvent(int eventType, int index) const
{
    // The event's index is relative to its family, and the offset for the event type turns it into
    // the id of a state. The offsets used there must therefore agree with those given to the kinds
    // in MibSpecAvailable.
    return FindState(index + RyndoEventAlarmIdOffset(eventType, false));
}

}  // namespace ovd
