/*
 * Turns the unit's alarm flags into alarms in the device's alarm list. A collection makes its
 * states from the interface's enumerations or tables, then binds them to objects; when the
 * interface goes the objects are released but the states stay. Reconcile compares what Counts says
 * of a state with the alarm FindAlarm returns, and activates, clears or creates to match. Counts
 * also reads the type states held by the alarm element, so a collection with a configuration map
 * raises nothing until that element has its objects. The derived collections supply the flags, the
 * lookup and the alarm class.
 */
#include "devices/morra/MorraAlarms.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "core/DateTime.h"
#include "core/KeptOnce.h"
#include "devices/framework/AlarmServices.h"
#include "devices/mini/MiniAlarmElement.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"


namespace ovd {
namespace {

// The alarm-type state that raises alarms.
constexpr int kAlarmTypeRaises = 3;

// Null without an interface, for a name it lacks and for a type that is not an enumeration;
// callers treat these cases alike.
const TMibEnumeratedType* FindEnumeration(const TMorraParts& morra, const QString& name)
{
    return morra.MibSpec ? dynamic_cast<const TMibEnumeratedType*>(morra.MibSpec->FindMibType(name)) : nullptr;
}

}  // namespace

void TMorraAlarmState::Bind(TMiniElement& owner)
{
    const TMorraStateCell& cell = Fact.Cell;
    // The last argument is the number of indexes: a flag of string 2, bloc 5 is read at {2, 5}
    // with a count of 2.
    StateObject = owner.CreateRealTimeTableObject(cell.Item, cell.Indexes, static_cast<int>(cell.Indexes.size()));
    if (cell.PolledHere)
        owner.RegisterRealTime1Object(StateObject);
}

void TMorraAlarmState::Release(TMiniElement& owner)
{
    // The destructor releases again after an earlier DestroyMibObjects, and a state without an
    // object has no registration to take back. Unregistering comes first because the release may
    // free the object the poll list points to.
    if (StateObject && Fact.Cell.PolledHere)
        owner.UnregisterRealTime1Object(StateObject);
    owner.ReleaseMibObject(StateObject);
}

// An unbound or unread flag is not raised, and Reconcile treats it just like a lowered one.
bool TMorraAlarmState::IsRaised() const
{
    return StateObject && StateObject->GetValueIsSet() && StateObject->GetBooleanValue();
}

TMorraAlarmCollection::TMorraAlarmCollection(TMorraParts& morra, const char* configMapName)
    : TMiniElement(morra), Morra(morra), ConfigMapName(configMapName)
{
}

TMorraAlarmCollection::~TMorraAlarmCollection()
{
    TMorraAlarmCollection::DestroyMibObjects();
}

void TMorraAlarmCollection::MibSpecAvailable()
{
    // Looked up anew with each interface, since DestroyMibObjects drops the pointer.
    ConfigMap = ConfigMapName ? FindEnumeration(Morra, QLatin1String(ConfigMapName)) : nullptr;
    // A later interface only rebinds the states, which keep the ids, descriptions and cells they
    // were made with. If none could be made, the next interface is tried again.
    if (States.empty()) {
        CreateStates();
        States.shrink_to_fit();
    }
    for (TMorraAlarmState& state : States)
        state.Bind(*this);
}

void TMorraAlarmCollection::DestroyMibObjects()
{
    for (TMorraAlarmState& state : States)
        state.Release(*this);
    ConfigMap = nullptr;
}

void TMorraAlarmCollection::AddTableStates(const QString& tableName, bool urgent, int idOffset, const QList<int>& indexes)
{
    const TMibSpec* spec = Morra.MibSpec;
    const TMibType* type = spec ? spec->FindMibType(QStringLiteral("Ra-") + tableName) : nullptr;
    if (spec && !type)
        type = spec->FindMibType(QStringLiteral("cr-") + tableName);
    const auto* table = dynamic_cast<const TMibTableType*>(type);
    if (!table)
        return;
    // The index columns come first and carry no flags, so the loop starts after them. With one
    // index column and idOffset 0, the first flag is column 1 and gets id 1; with two and idOffset
    // 1, it is column 2 and also gets id 1. Counts looks these ids up in the configuration map, so
    // a wrong offset would judge a flag by another alarm's type.
    for (int i = table->IndexColumnCount; i < table->GetColumnCount(); ++i) {
        const TMibTableColumnSpec* column = table->GetColumn(i);
        AddState({.AlarmId = i - idOffset,
                  .Urgent = urgent,
                  .Description = column->GetDisplayName(),
                  .Cell = {.Item = column->ComponentName, .Indexes = indexes}});
    }
}

void TMorraAlarmCollection::AddState(TMorraStateFact fact)
{
    // The state holds only a reference to its fact, so it must be given the kept one: the
    // parameter ends with this call.
    States.emplace_back(KeptOnce(std::move(fact)));
}

bool TMorraAlarmCollection::Counts(const TMorraAlarmState& state) const
{
    if (!state.IsRaised())
        return false;
    if (!ConfigMapName)
        return true;
    // A map value or an alarm type the interface lacks cannot be judged: it raises nothing.
    const TEnumValue* mapped = ConfigMap ? ConfigMap->FindValue(state.AlarmId()) : nullptr;
    // The two enumerations are joined by name, not by number. For a state with id 4, the map's
    // value 4 gives a name; if Alarm-Type has that name as value 2, the type state at index 1
    // decides, and it must read 3.
    const TMibEnumeratedType* types = FindEnumeration(Morra, QStringLiteral("Alarm-Type"));
    const TEnumValue* type = mapped && types ? types->FindValueByName(mapped->Name) : nullptr;
    const TMorraAlarmElement* alarms = Morra.AlarmPart();
    if (!type || !alarms)
        return false;
    const std::vector<TMibObject*>& configured = state.Urgent() ? alarms->UrgentTypeStates : alarms->NonUrgentTypeStates;
    // Type values start at 1 and the list at 0. The check also covers a list that is still empty
    // because the alarm element has no objects yet.
    if (type->Value < 1 || type->Value > static_cast<int>(configured.size()))
        return false;
    const TMibObject* typeState = configured[static_cast<size_t>(type->Value - 1)];
    return typeState->GetValueIsSet() && typeState->GetIntegerValue() == kAlarmTypeRaises;
}

void TMorraAlarmCollection::Reconcile()
{
    for (const TMorraAlarmState& state : States)
        Reconcile(state);
}

// Acts only where flag and alarm disagree, so a flag that stays raised over many polls keeps its
// alarm and its activation time. An inactive alarm still in the list is activated again rather
// than joined by a second one. The caller opens the update batch.
void TMorraAlarmCollection::Reconcile(const TMorraAlarmState& state)
{
    const bool counts = Counts(state);
    try {
        TAlarm* alarm = FindAlarm(state);
        if (alarm && alarm->IsActive() && !counts) {
            alarm->SetDeactivationTime(NowDateTime());
            alarm->Deactivate(true, -1);
        } else if (alarm && !alarm->IsActive() && counts) {
            alarm->SetActivationTime(NowDateTime());
            alarm->Activate(true, -1, true);
        } else if (!alarm && counts) {
            std::unique_ptr<TSystemAlarm> created = CreateAlarm(state);
            created->SetDescription(state.Fact.Description);
            // CreateAlarm is not given the urgency, yet the battery, string and bloc lookups
            // search by it: without this the next poll could miss the alarm and create another.
            created->SetUrgent(state.Urgent());
            created->SetActivationTime(NowDateTime());
            TMiniAlarmElement::ActivateNew(std::move(created), true);
        }
    } catch (const EDeactivateAlarm&) {
        // Cleared already: the next state goes on.
    }
}

// Judged from the flags and the configuration, not from the alarm list, so the result does not
// wait for Reconcile. An urgent state ends the search, as nothing ranks above 2.
int TMorraAlarmCollection::GetWorstState() const
{
    int worst = 0;
    for (const TMorraAlarmState& state : States) {
        if (!Counts(state))
            continue;
        if (state.Urgent())
            return 2;
        worst = 1;
    }
    return worst;
}

// Appends without clearing the list, so one list can gather the alarms of several collections.
void TMorraAlarmCollection::GetActiveAlarms(QList<TAlarm*>& list) const
{
    for (const TMorraAlarmState& state : States) {
        if (TAlarm* alarm = FindAlarm(state))
            list.append(alarm);
    }
}

// The flags are not consulted: a state that still counts gets its alarm back at the next
// Reconcile.
void TMorraAlarmCollection::DeactivateAlarms()
{
    const TAlarmUpdateBatch batch;
    for (const TMorraAlarmState& state : States) {
        TAlarm* alarm = FindAlarm(state);
        if (!alarm || !alarm->IsActive())
            continue;
        alarm->SetDeactivationTime(NowDateTime());
        alarm->Deactivate(true, -1);
    }
}

TMorraBatteryAlarmCollection::TMorraBatteryAlarmCollection(TMorraParts& morra)
    : TMorraAlarmCollection(morra, "Battery-Alarm-Config-Map")
{
}

void TMorraBatteryAlarmCollection::CreateStates()
{
    const TMibEnumeratedType* alarms = FindEnumeration(Morra, QStringLiteral("Battery-Alarms"));
    // The id and the index are the enumeration's value, not the loop position: value 3 gives an
    // urgent and a non-urgent state, both with id 3 and read at {3}.
    for (int i = 0; alarms && i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        for (bool urgent : {true, false}) {
            const QString item = urgent ? QStringLiteral("rbta-Urgent-Active") : QStringLiteral("rbta-NonUrgent-Active");
            AddState({.AlarmId = value.Value,
                      .Urgent = urgent,
                      .Description = value.GetDisplayName(),
                      .Cell = {.Item = item, .Indexes = {value.Value}}});
        }
    }
}

TAlarm* TMorraBatteryAlarmCollection::FindAlarm(const TMorraAlarmState& state) const
{
    TRpsAlarmList* list = Morra.GetRpsAlarmList();
    // Urgency is part of the key because two states share each id.
    return list ? list->FindBatteryAlarm(state.AlarmId(), state.Urgent()) : nullptr;
}

std::unique_ptr<TSystemAlarm> TMorraBatteryAlarmCollection::CreateAlarm(const TMorraAlarmState& state) const
{
    return std::make_unique<TBatteryAlarm>(Morra, state.AlarmId());
}

TMorraSystemAlarmCollection::TMorraSystemAlarmCollection(TMorraParts& morra) : TMorraAlarmCollection(morra, nullptr) {}

void TMorraSystemAlarmCollection::CreateStates()
{
    // This enumeration picks the summary flags that become system alarms; a flag whose value it
    // lacks gets no state here.
    const TMibEnumeratedType* alarms = FindEnumeration(Morra, QStringLiteral("NonUrgent-alarms-from-Summary-Alarms"));
    for (int i = 0; alarms && i < alarms->GetValueCount(); ++i) {
        const TEnumValue& value = *alarms->GetValue(i);
        // The alarm element polls the summary flags with the alarm state.
        AddState({.AlarmId = value.Value,
                  .Urgent = false,
                  .Description = value.GetDisplayName(),
                  .Cell = {.Item = QStringLiteral("rsuma-NonUrgent-Active"), .Indexes = {value.Value}, .PolledHere = false}});
    }
}

TAlarm* TMorraSystemAlarmCollection::FindAlarm(const TMorraAlarmState& state) const
{
    TRpsAlarmList* list = Morra.GetRpsAlarmList();
    // The id alone is enough, since these states are all non-urgent.
    return list ? list->FindSystemAlarm(state.AlarmId()) : nullptr;
}

std::unique_ptr<TSystemAlarm> TMorraSystemAlarmCollection::CreateAlarm(const TMorraAlarmState& state) const
{
    return std::make_unique<TSystemAlarm>(Morra, state.AlarmId());
}

TMorraStringAlarmCollection::TMorraStringAlarmCollection(TMorraParts& morra, int string)
    : TMorraAlarmCollection(morra, "String-Alarm-Config-Map"), String(string)
{
}

void TMorraStringAlarmCollection::CreateStates()
{
    // Both tables number their flags from their own columns, so an id can occur once as urgent and
    // once as non-urgent; the urgency in FindAlarm keeps them apart.
    AddTableStates(QStringLiteral("String-Urgent-Alarm-Entry"), true, 0, {String});
    AddTableStates(QStringLiteral("String-NonUrgent-Alarm-Entry"), false, 0, {String});
}

TAlarm* TMorraStringAlarmCollection::FindAlarm(const TMorraAlarmState& state) const
{
    TRpsAlarmList* list = Morra.GetRpsAlarmList();
    return list ? list->FindStringAlarm(state.AlarmId(), state.Urgent(), String) : nullptr;
}

std::unique_ptr<TSystemAlarm> TMorraStringAlarmCollection::CreateAlarm(const TMorraAlarmState& state) const
{
    return std::make_unique<TStringAlarm>(Morra, state.AlarmId(), String);
}

TMorraBlocAlarmCollection::TMorraBlocAlarmCollection(TMorraParts& morra, int string, int bloc)
    : TMorraAlarmCollection(morra, "Bloc-Alarm-Config-Map"), String(string), Bloc(bloc)
{
}

// All bloc flags are non-urgent, so they are judged by NonUrgentTypeStates and GetWorstState gives
// at most 1.
void TMorraBlocAlarmCollection::CreateStates()
{
    // Numbered from 1 after the two index columns.
    AddTableStates(QStringLiteral("Bloc-Alarm-Entry"), false, 1, {String, Bloc});
}

TAlarm* TMorraBlocAlarmCollection::FindAlarm(const TMorraAlarmState& state) const
{
    TRpsAlarmList* list = Morra.GetRpsAlarmList();
    return list ? list->FindBlocAlarm(state.AlarmId(), state.Urgent(), String, Bloc) : nullptr;
}

// The alarm must carry the same id, string and bloc that FindAlarm searches by, or the next
// Reconcile would not recognise it.
std::unique_ptr<TSystemAlarm> TMorraBlocAlarmCollection::CreateAlarm(const TMorraAlarmState& state) const
{
    return std::make_unique<TBlocAlarm>(Morra, state.AlarmId(), String, Bloc);
}

}  // namespace ovd
