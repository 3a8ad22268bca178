/*
 * Builds the Gelvo's alarm states from what the loaded interface offers and finds the state an
 * event code stands for. MibSpecAvailable adds the system alarms, the digital inputs and, on
 * devices with channels, the external analog and digital inputs. AddState takes ownership of each
 * state, while four lists keep plain pointers in input order. GetStateForEventCode relies on those
 * lists, so it finds inputs only between MibSpecAvailable and DestroyMibObjects.
 */
#include "devices/ryndo/gelvo/GelvoAlarmElement.h"

#include "core/Translations.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

TRyndoAlarmStateKind GelvoKind(QString state, QString urgency, int offset)
{
    TRyndoAlarmStateKind kind;
    kind.StateName = std::move(state);
    kind.SeverityName = std::move(urgency);
    kind.IdOffset = offset;
    kind.Severity = TRyndoSeverityRule::Urgency;
    kind.Activity = TRyndoGrading::Gelvo;
    return kind;
}

// An input state named by its polled label.
TRyndoAlarmStateKind GelvoInputKind(QString state, QString urgency, QString label, QString group, int offset)
{
    TRyndoAlarmStateKind kind = GelvoKind(std::move(state), std::move(urgency), offset);
    kind.NameName = std::move(label);
    kind.NameEditable = true;
    kind.GroupName = std::move(group);
    return kind;
}

}  // namespace

TGelvoAlarmElement::TGelvoAlarmElement(TGelvo& rps) : TRyndoAlarmElement(rps), Gelvo(rps)
{
    // Each kind of alarm in turn, as the device lists them.
    ReconcileInKeyOrder = false;
}

TGelvoAlarmElement::~TGelvoAlarmElement() = default;

int TGelvoAlarmElement::SpecCount(const QString& name) const
{
    // The count is read from the interface description through a temporary object, not polled; an
    // item the interface lacks gives 0, and so no states.
    if (!HasMibObject(name))
        return 0;
    // An interface form that carries no value for the item gives no inputs.
    const std::unique_ptr<TMibObject> count = Rps.MibSpec->CreateMibObject(name);
    return count->GetValueIsSet() ? count->GetIntegerValue() : 0;
}

void TGelvoAlarmElement::AddTo(std::vector<TRyndoAlarmState*>& list, const TRyndoAlarmStateKind& kind, int count)
{
    // Inputs count from 1 but the list from 0, so input 1 goes to place 0. A null from AddState
    // adds no entry.
    for (int n = 1; n <= count; ++n) {
        if (TRyndoAlarmState* state = AddState(std::make_unique<TRyndoAlarmState>(Rps, kind, n)))
            list.push_back(state);
    }
}

void TGelvoAlarmElement::MibSpecAvailable()
{
    const TMibEnumeratedType* alarms = FindEnumeration(QStringLiteral("System-Alarm"));
    // An interface that reports no alarm states.
    if (!alarms)
        return;
    MonitorAlarm1 = WatchSummary(CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {1}, 1));
    MonitorAlarm2 = WatchSummary(CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {2}, 1));

    const bool channels = Gelvo.SupportsChannels();
    const QString auxTempGroup = QStringLiteral("cia-Auxiliary-Temperature-Group");
    // The two auxiliary temperature alarms get a group only when the device has channels and the
    // interface has the group item; otherwise they are plain system alarms.
    const bool auxTempGrouped = channels && HasMibObject(auxTempGroup);
    const TRyndoAlarmStateKind system = GelvoKind(QStringLiteral("rat-State"), QStringLiteral("cat-Urgency"), 0);
    TRyndoAlarmStateKind auxTemp = system;
    auxTemp.GroupName = auxTempGroup;
    auxTemp.GroupIsTable = false;
    for (int i = 0; i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        const bool isAuxTemp = auxTempGrouped && (value.Name == QLatin1String("aux-temp-high") || value.Name == QLatin1String("aux-temp-low"));
        // The state is numbered by its enumeration value, not by i, and GetStateForEventCode looks
        // it up by a number of that kind.
        AddState(std::make_unique<TRyndoAlarmState>(Rps, isAuxTemp ? auxTemp : system, value.Value, value.GetDisplayName()));
    }

    AddTo(UserStates,
          GelvoInputKind(QStringLiteral("rdt-State"), QStringLiteral("cdi-Urgency"), QStringLiteral("cdi-Alpha-Label"),
                         channels ? QStringLiteral("cdi-Group") : QString(), 100),
          SpecCount(QStringLiteral("cd-Num-Of-Digital-Inputs")));
    if (channels) {
        TRyndoAlarmStateKind high = GelvoInputKind(QStringLiteral("reaiat-High-Alarm"), QStringLiteral("ceai-High-Alarm-Urgency"),
                                                   QStringLiteral("ceai-Alpha-Label"), QStringLiteral("ceai-Group"), 200);
        high.DescriptionFormat = QStringLiteral("High %s");
        TRyndoAlarmStateKind low = high;
        // The low kind starts as a copy of the high one, so just the differences are set. Both use
        // the same input number n, and the offsets 200 and 300 tell them apart.
        low.StateName = QStringLiteral("reaiat-Low-Alarm");
        low.SeverityName = QStringLiteral("ceai-Low-Alarm-Urgency");
        low.DescriptionFormat = QStringLiteral("Low %s");
        low.IdOffset = 300;
        const int analogs = SpecCount(QStringLiteral("cia-Num-Of-External-Analog-Inputs"));
        for (int n = 1; n <= analogs; ++n) {
            // States are added in the order High 1, Low 1, High 2, Low 2, while each list holds
            // one side.
            if (TRyndoAlarmState* state = AddState(std::make_unique<TRyndoAlarmState>(Rps, high, n)))
                ExtAIHighStates.push_back(state);
            if (TRyndoAlarmState* state = AddState(std::make_unique<TRyndoAlarmState>(Rps, low, n)))
                ExtAILowStates.push_back(state);
        }
        AddTo(ExtDIStates,
              GelvoInputKind(QStringLiteral("rediat-Alarm"), QStringLiteral("cedi-Urgency"), QStringLiteral("cedi-Alpha-Label"),
                             QStringLiteral("cedi-Group"), 400),
              SpecCount(QStringLiteral("cd-Num-Of-External-Digital-Inputs")));
    }

    // Reached only when the interface has the System-Alarm enumeration; without it the thresholds
    // stay null and no toggle is built.
    LowFloatThreshold = Keep(CreateEditableObject(QStringLiteral("ca-Low-Float-Threshold")));
    LowLoadThreshold = Keep(CreateEditableObject(QStringLiteral("ca-Low-Load-Threshold")));
    HighFloatThreshold = Keep(CreateEditableObject(QStringLiteral("ca-High-Float-Threshold")));
    HighLoadThreshold = Keep(CreateEditableObject(QStringLiteral("ca-High-Load-Threshold")));
    BuildGelvoToggle(TranslateText(QStringLiteral("clear rectifier comms lost")), QStringLiteral("ra-Reset-Rectifier-Comms-Lost"));
}

void TGelvoAlarmElement::DestroyMibObjects()
{
    // Emptied before the base class call, so that no list is left pointing at states that go with
    // it.
    UserStates.clear();
    ExtAIHighStates.clear();
    ExtAILowStates.clear();
    ExtDIStates.clear();
    LowFloatThreshold = LowLoadThreshold = HighFloatThreshold = HighLoadThreshold = nullptr;
    MonitorAlarm1 = MonitorAlarm2 = nullptr;
    TRyndoAlarmElement::DestroyMibObjects();
}

TRyndoAlarmState* TGelvoAlarmElement::GetStateForEventCode(int code) const
{
    struct TRange {
        int First;
        int Last;
        const std::vector<TRyndoAlarmState*>* List;
    };
    const TRange inputs[] = {{31, 36, &UserStates}, {37, 48, &ExtAIHighStates}, {49, 60, &ExtAILowStates}, {61, 78, &ExtDIStates}};
    // Codes count from 0 and system states from 1: code 0 is state 1 and code 30 is state 31.
    if (code >= 0 && code <= 30)
        return FindState(code + 1);
    // The later system alarms carry on from there: code 79 is state 32 and code 82 is state 35.
    if (code >= 79 && code <= 82)
        return FindState(code - 47);
    for (const TRange& range : inputs) {
        if (code >= range.First && code <= range.Last) {
            // Code 39 gives place 2 in the high list, the third analog input. With two inputs that
            // place does not exist and the answer is null.
            const auto position = static_cast<std::size_t>(code - range.First);
            return position < range.List->size() ? (*range.List)[position] : nullptr;
        }
    }
    return nullptr;
}

}  // namespace ovd
