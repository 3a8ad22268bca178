/*
 * Builds the alarm states that the loaded interface offers and finds one of them again for an
 * uploaded event. Each source of states (system, smart, analogue high, analogue low, digital
 * input) is described once by a kind, which is then used for every value or table index of that
 * source. The kinds carry different id offsets, and an event is matched by its index plus an
 * offset, so the offsets here and those of the event lookup must agree.
 */
#include "devices/ryndo/kemba/KembaAlarmElement.h"

#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibEnumeratedType.h"

namespace ovd {
namespace {

// Fills what all the Kemba's kinds share: severity by level and Hesta grading. The names, the
// polled list and the id offset differ by source.
TRyndoAlarmStateKind KembaKind(QString state, int list, QString severity, int offset)
{
    TRyndoAlarmStateKind kind;
    kind.StateName = std::move(state);
    kind.RealTimeList = list;
    kind.SeverityName = std::move(severity);
    kind.IdOffset = offset;
    kind.Severity = TRyndoSeverityRule::Level;
    kind.Activity = TRyndoGrading::Hesta;
    return kind;
}

// A table state named by its polled name cell and grouped by its group cell.
TRyndoAlarmStateKind KembaTableKind(QString state, QString severity, QString name, QString group, int offset)
{
    // Table states are all read from real-time list 2, while the system states use list 1.
    TRyndoAlarmStateKind kind = KembaKind(std::move(state), 2, std::move(severity), offset);
    kind.NameName = std::move(name);
    kind.NameEditable = true;
    kind.GroupName = std::move(group);
    return kind;
}

}  // namespace

TKembaAlarmElement::TKembaAlarmElement(TKemba& rps) : TRyndoAlarmElement(rps), Kemba(rps) {}

TKembaAlarmElement::~TKembaAlarmElement() = default;

void TKembaAlarmElement::MibSpecAvailable()
{
    const TMibEnumeratedType* alarms = FindEnumeration(QStringLiteral("System-Alarm"));
    // An interface that reports no alarm states.
    if (!alarms)
        return;
    // One test picks both names: an interface with the urgent summary is taken to have the
    // non-urgent one too, otherwise major and minor are used. The critical summary has a single
    // name.
    const bool urgencies = HasMibObject(QStringLiteral("rStates-Summary-Alarm-Urgent"));
    UrgentSummary = WatchSummary(CreateRealTimeObject(urgencies ? QStringLiteral("rStates-Summary-Alarm-Urgent")
                                                                : QStringLiteral("rStates-Summary-Alarm-Major")));
    NonUrgentSummary = WatchSummary(CreateRealTimeObject(urgencies ? QStringLiteral("rStates-Summary-Alarm-Non-Urgent")
                                                                   : QStringLiteral("rStates-Summary-Alarm-Minor")));
    CriticalSummary = WatchSummary(CreateRealTimeObject(QStringLiteral("rStates-Summary-Alarm-Critical")));

    const TRyndoAlarmStateKind system = KembaKind(QStringLiteral("r-Alarm-State"), 1, QStringLiteral("c-Alarm-Severity"), 1);
    for (int i = 0; i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        // The state is keyed by the enumeration's value, not by the position i, so gaps in the
        // enumeration do not shift the ids.
        AddState(std::make_unique<TRyndoAlarmState>(Rps, system, value.Value, value.GetDisplayName()));
    }
    // Smart alarms are built only for interfaces that also have the LVD table; the channel
    // collection applies the same condition.
    if (Kemba.HasLvdTable()) {
        const TRyndoAlarmStateKind smart = KembaTableKind(
            QStringLiteral("r-Smart-Alarm-State"), QStringLiteral("c-Smart-Alarm-Severity"),
            QStringLiteral("cSmartAlarmConfig1-Smart-Alarm-Name"), QStringLiteral("cSmartAlarmConfig1-Smart-Alarm-Group"), 100);
        for (int index : TableIndexes(QStringLiteral("cr-Smart-Alarm-Table-Index")))
            AddState(std::make_unique<TRyndoAlarmState>(Rps, smart, index));
    }
    TRyndoAlarmStateKind high = KembaTableKind(QStringLiteral("r-AI-High-State"), QStringLiteral("cAIConfig-AI-High-Severity"),
                                               QStringLiteral("cAIConfig-AI-Name"), QStringLiteral("cAIConfig-AI-Group"), 200);
    high.DescriptionFormat = QStringLiteral("High %s");
    // A copy of the high kind, so name, group and list stay shared; the four fields that differ
    // are replaced below.
    TRyndoAlarmStateKind low = high;
    low.StateName = QStringLiteral("r-AI-Low-State");
    low.SeverityName = QStringLiteral("cAIConfig-AI-Low-Severity");
    low.DescriptionFormat = QStringLiteral("Low %s");
    low.IdOffset = 300;
    for (int index : TableIndexes(QStringLiteral("cr-Analog-Input-Table-Index"))) {
        // Each input gives two states, kept apart by the offsets 200 and 300.
        AddState(std::make_unique<TRyndoAlarmState>(Rps, high, index));
        AddState(std::make_unique<TRyndoAlarmState>(Rps, low, index));
    }
    const TRyndoAlarmStateKind input = KembaTableKind(QStringLiteral("r-DI-State"), QStringLiteral("cDIConfig-DI-Severity"),
                                                      QStringLiteral("cDIConfig-DI-Name"), QStringLiteral("cDIConfig-DI-Group"), 400);
    for (int index : TableIndexes(QStringLiteral("cr-Digital-Input-Table-Index")))
        AddState(std::make_unique<TRyndoAlarmState>(Rps, input, index));
    // Comes after the last AddState, when the list of states is complete.
    BuildHestaToggle();
}

TRyndoAlarmState* TKembaAlarmElement::FindStateForEvent(int eventType, int index) const
{
    // With an offset of 200, for example, index 3 looks for id 203.
    return FindState(index + RyndoEventAlarmIdOffset(eventType, true));
}

}  // namespace ovd
