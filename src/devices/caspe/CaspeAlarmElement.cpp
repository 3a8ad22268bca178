/*
 * Keeps a device's listed system alarms in step with a table of entries, each giving an alarm id,
 * a name, an LED mapping and an active flag. The change hooks only set flags; PollComplete acts on
 * them, while RpsRegistered reconciles regardless. ReconcileAlarms takes a snapshot of an entry,
 * lets CheckConfiguration correct or remove the listed alarm, then lets CheckState raise,
 * reactivate or deactivate it. Alarms are matched to entries by id alone. The table has to be
 * bound and its values read before a pass.
 */
#include "devices/caspe/CaspeAlarmElement.h"

#include "alarms/Alarm.h"
#include "core/Translations.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

namespace ovd {

// Runs twice for a digital input, from the derived class's version and again from this class's
// destructor, so it has to cope with pointers that were already released. Unregistering comes
// first because it needs the live object.
void TCaspeAlarmState::DestroyMibObjects()
{
    if (LedMapping)
        UnregisterConfig2Object(LedMapping);
    if (Active)
        UnregisterRealTime2Object(Active);
    ReleaseMibObject(LedMapping);
    ReleaseMibObject(Active);
}

void TCaspeSystemAlarmState::MibSpecAvailable()
{
    LedMapping = CreateConfigTableObject(QStringLiteral("cat-LED-Mapping"), {Index}, 1);
    Active = CreateRealTimeTableObject(QStringLiteral("rat-Active"), {Index}, 1);
    RegisterRealTime2Object(Active);
}

void TCaspeDigitalInputAlarmState::MibSpecAvailable()
{
    Label = CreateConfigTableObject(QStringLiteral("cdi-Alpha-Label"), {Input}, 1);
    LedMapping = CreateConfigTableObject(QStringLiteral("cdi-LED-Mapping"), {Input}, 1);
    Active = CreateRealTimeTableObject(QStringLiteral("rdt-Digital-Input-State"), {Input}, 1);
    RegisterRealTime2Object(Active);
}

void TCaspeDigitalInputAlarmState::DestroyMibObjects()
{
    if (Label)
        UnregisterConfig2Object(Label);
    ReleaseMibObject(Label);
    TCaspeAlarmState::DestroyMibObjects();
}

void TCaspeDigitalInputAlarmState::GetAlarmName(QString& name) const
{
    // Read from the bound object at every call, so an edited label turns up as a differing name in
    // CheckConfiguration.
    name = Label->GetValueAsString();
}

void TCaspeAlarmCollection::MibSpecAvailable()
{
    if (!Built)
        BuildAlarmStates();
    for (auto& entry : Entries)
        entry->MibSpecAvailable();
}

void TCaspeAlarmCollection::DestroyMibObjects()
{
    // Destroying an entry releases its objects through its destructor, so no separate loop is
    // needed. Clearing Built makes the next MibSpecAvailable build the table anew.
    Entries.clear();
    Built = false;
}

const TMibEnumeratedType* TCaspeAlarmCollection::GetAlarmEnumeration() const
{
    // The type belongs to the specification, not to the cell it is read from.
    const std::unique_ptr<TMibObject> alarm = Rps.MibSpec->CreateTableCell(QStringLiteral("cat-Alarm"), {1});
    return alarm->GetSpec()->GetEnumeratedType();
}

void TCaspeAlarmCollection::BuildAlarmStates()
{
    if (const TMibEnumeratedType* alarms = GetAlarmEnumeration()) {
        // Ids and table positions start at 1 but GetValue at 0. With 40 enumeration values, input
        // 1 is entry 41 and has id 101; the two id ranges stay apart as long as the enumeration
        // has at most 100 values.
        for (int i = 1; i <= alarms->GetValueCount(); ++i) {
            const QString name = alarms->GetValue(i - 1)->GetDisplayName();
            Entries.push_back(std::make_unique<TCaspeSystemAlarmState>(Rps, i, name));
        }
    }
    // The count of inputs is the specification's own value: the device is not asked.
    const int inputs = GetSpecIntegerValue(QStringLiteral("cd-Num-Of-Digital-Inputs"));
    for (int j = 1; j <= inputs; ++j)
        Entries.push_back(std::make_unique<TCaspeDigitalInputAlarmState>(Rps, j));
    Built = true;
}

TCaspeAlarmElement::TCaspeAlarmElement(TMiniRps& rps)
    : TMiniAlarmElement(rps), Collection(std::make_unique<TCaspeAlarmCollection>(rps))
{
}

TCaspeAlarmElement::~TCaspeAlarmElement()
{
    TCaspeAlarmElement::DestroyMibObjects();
}

void TCaspeAlarmElement::MibSpecAvailable()
{
    UrgentSummary = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {1}, 1);
    NonUrgentSummary = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {2}, 1);
    Rps.RegisterPolledObject(kPollAlarmState, UrgentSummary);
    Rps.RegisterPolledObject(kPollAlarmState, NonUrgentSummary);
    Collection->MibSpecAvailable();
}

void TCaspeAlarmElement::DestroyMibObjects()
{
    TMiniAlarmElement::DestroyMibObjects();
    for (TMibObject** obj : {&UrgentSummary, &NonUrgentSummary}) {
        if (*obj)
            Rps.UnregisterPolledObject(kPollAlarmState, *obj);
        ReleaseMibObject(*obj);
    }
    if (Collection)
        Collection->DestroyMibObjects();
    ConfigChanged = false;
    RealTimeChanged = false;
}

void TCaspeAlarmElement::RealTime1Available()
{
    // The registration pass raises the current alarms afresh; the system's own (ids 0 and below) stay.
    DropEarlierAlarms(nullptr);
}

void TCaspeAlarmElement::RpsRegistered()
{
    const TAlarmUpdateBatch batch;
    ReconcileAlarms(Rps.RegisteredTime);
}

void TCaspeAlarmElement::PollComplete()
{
    if (!ConfigChanged && !RealTimeChanged)
        return;
    {
        const TAlarmUpdateBatch batch;
        ReconcileAlarms(NowDateTime());
    }
    // Cleared after the pass, so that an exception leaves them set and the next PollComplete tries
    // again.
    ConfigChanged = false;
    RealTimeChanged = false;
}

bool TCaspeAlarmElement::HasMonitorAlarms()
{
    auto active = [](const TMibObject* obj) { return obj && obj->GetValueIsSet() && obj->GetBooleanValue(); };
    return active(NonUrgentSummary) || active(UrgentSummary);
}

bool TCaspeAlarmElement::HasSystemAlarms()
{
    return OwnAlarms->HasActiveAlarms();
}

bool TCaspeAlarmElement::IsEntryAlarmActive(int number) const
{
    // A table of 30 entries has no tray entry 32, and GetEntry would throw for it.
    if (number > Collection->GetCount())
        return false;
    const TCaspeAlarmState& entry = Collection->GetEntry(number);
    const auto set = [](const TMibObject* obj) { return obj && obj->GetValueIsSet(); };
    return set(entry.LedMapping) && set(entry.Active) && entry.LedMapping->GetIntegerValue() != kLedMappingNoAlarm
        && entry.Active->GetBooleanValue();
}

TCaspeAlarmInfo TCaspeAlarmElement::GetAlarmInfo(int number) const
{
    // Unlike IsEntryAlarmActive this does not test whether the values are set, so the poll must
    // have read them first.
    const TCaspeAlarmState& entry = Collection->GetEntry(number);
    TCaspeAlarmInfo info;
    info.AlarmId = entry.GetAlarmId();
    entry.GetAlarmName(info.Name);
    info.LedMapping = entry.LedMapping->GetIntegerValue();
    info.Active = entry.Active->GetBooleanValue();
    return info;
}

void TCaspeAlarmElement::ReconcileAlarms(TDateTime time)
{
    for (int number = 1; number <= Collection->GetCount(); ++number) {
        const TCaspeAlarmInfo info = GetAlarmInfo(number);
        // Configuration goes first because Raise always activates. If an inactive entry still has
        // a listed alarm and its mapping turns from non-urgent to urgent, the alarm is replaced by
        // an active one, which CheckState then deactivates in the same pass; in the reverse order
        // it would stay up.
        if (ConfigChanged)
            CheckConfiguration(info, time);
        CheckState(info, time);
    }
    StampAlarmPoll();
}

void TCaspeAlarmElement::Raise(const TCaspeAlarmInfo& info, TDateTime time)
{
    auto alarm = std::make_unique<TSystemAlarm>(Rps, info.AlarmId);
    alarm->SetDescription(info.Name);
    alarm->SetUrgent(IsUrgentLedMapping(info.LedMapping));
    alarm->SetActivationTime(time);
    TSystemAlarm* listed = alarm.get();
    try {
        listed->Activate(true, -1, true);
    } catch (...) {
        // Once listed, the lists own it even when a party that heard of it failed.
        if (listed->InList())
            (void)alarm.release();
        throw;
    }
    (void)alarm.release();
}

void TCaspeAlarmElement::CheckConfiguration(const TCaspeAlarmInfo& info, TDateTime time)
{
    TSystemAlarm* alarm = OwnAlarms->FindSystemAlarm(info.AlarmId);
    if (!alarm)
        return;
    // A listed alarm is dropped when its entry is mapped to no alarm, and replaced when its
    // urgency no longer fits. A mapping that is neither urgent nor non-urgent leaves it listed,
    // with just the name check.
    const int mapping = info.LedMapping;
    try {
        if (mapping == kLedMappingNoAlarm || (IsUrgentLedMapping(mapping) && !alarm->IsUrgent())
            || (IsNonUrgentLedMapping(mapping) && alarm->IsUrgent())) {
            // The alarm may leave the list in Deactivate, so after that it is found again by id
            // and the old pointer is not used.
            alarm->SetDeactivationTime(time);
            if (alarm->IsActive())
                alarm->Deactivate(true, -1);
            // Still listed when it waits for acknowledgement.
            if (TSystemAlarm* left = OwnAlarms->FindSystemAlarm(info.AlarmId))
                left->RemoveAndFree();
            if (mapping != kLedMappingNoAlarm)
                Raise(info, time);
        } else if (alarm->DeviceDescription() != info.Name) {
            // The newest rename goes on top: after A to B and B to C the note starts with the line
            // for B, then the one for A.
            const QString old = alarm->DeviceDescription();
            const QString line = TranslateFormat(QStringLiteral("* Alarm name changed from :%s"), {old});
            alarm->SetNote(line + QStringLiteral("\r\n") + alarm->Note());
            alarm->SetDescription(info.Name);
        }
    } catch (const EDeactivateAlarm&) {
        // One inconsistent alarm does not stop the others.
    }
}

void TCaspeAlarmElement::CheckState(const TCaspeAlarmInfo& info, TDateTime time)
{
    TSystemAlarm* alarm = OwnAlarms->FindSystemAlarm(info.AlarmId);
    try {
        // A listed but inactive alarm is activated again as the same object with a new time,
        // without a look at the mapping; with none listed, a new one is raised unless the mapping
        // is no alarm. An alarm that is already active is left alone, so its activation time
        // stands.
        if (info.Active) {
            if (alarm && alarm->IsActive())
                return;
            if (alarm) {
                alarm->SetActivationTime(time);
                alarm->Activate(true, -1, true);
            } else if (info.LedMapping != kLedMappingNoAlarm) {
                Raise(info, time);
            }
        } else if (alarm && alarm->IsActive()) {
            alarm->SetDeactivationTime(time);
            alarm->Deactivate(true, -1);
        }
    } catch (const EDeactivateAlarm&) {
        // One inconsistent alarm does not stop the others.
    }
}

}  // namespace ovd
