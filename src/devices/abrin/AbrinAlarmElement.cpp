/*
 * Compares the alarm slots and digital inputs of the device with the alarms in its own list and
 * brings the list into line. Change notifications only set flags; the work happens in Pass, run at
 * registration and at the end of a poll that brought changes. Pass builds a TSource for each alarm
 * id, lets CheckConfig replace alarms whose settings no longer fit when configuration was read,
 * then lets CheckState raise, reactivate or clear by state. The MIB objects behind the sources are
 * created in MibSpecAvailable and released in DestroyMibObjects.
 */
#include "devices/abrin/AbrinAlarmElement.h"

#include "alarms/Alarm.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibEnumeratedType.h"
#include "devices/abrin/AbrinValues.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

namespace ovd {
namespace {

constexpr int kMainsFailSlot = 8;

}  // namespace

const char* TAbrinAlarmState::ThresholdName(int slot)
{
    switch (slot) {
    case 1:
        return "ca-Low-Float-Threshold";
    case 2:
        return "ca-Low-Load-Threshold";
    case 3:
        return "ca-High-Float-Threshold";
    case 4:
        return "ca-High-Load-Threshold";
    case 5:
        return "ca-High-Current-Threshold";
    case 21:
        return "ca-Batt-Temp-Threshold";
    case 22:
        return "ca-Room-Temp-Threshold";
    case 25:
        return "ca-High-AC-Volts-Threshold";
    case 26:
        return "ca-Low-AC-Volts-Threshold";
    default:
        return nullptr;
    }
}

void TAbrinAlarmState::MibSpecAvailable()
{
    LedMapping = CreateConfigTableObject(QStringLiteral("cat-LED-Mapping"), {Slot}, 1);
    RelayMapping = CreateConfigTableObject(QStringLiteral("cat-Relay-Mapping"), {Slot}, 1);
    Active = CreateRealTimeTableObject(QStringLiteral("rsysa-Active"), {Slot}, 1);
    RegisterRealTime2Object(Active);
    // Slot 21, for example, gets ca-Batt-Temp-Threshold, while slot 6 has no name and its
    // Threshold stays null.
    if (const char* threshold = ThresholdName(Slot))
        Threshold = CreateEditableObject(QString::fromLatin1(threshold));
    ObjectsCreated = true;
}

void TAbrinAlarmState::DestroyMibObjects()
{
    // The destructor calls this again after an explicit release, so a second call must do nothing.
    if (!ObjectsCreated)
        return;
    for (TMibObject** obj : {&LedMapping, &RelayMapping, &Threshold}) {
        // Unregistered before release, so that no registration outlives its object.
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    if (Active)
        UnregisterRealTime2Object(Active);
    ReleaseMibObject(Active);
    ObjectsCreated = false;
}

bool TAbrinAlarmState::IsActive() const
{
    return AbrinFlag(Active);
}

TAbrinAlarmElement::TAbrinAlarmElement(TAbrin& rps) : TMiniAlarmElement(rps), Abrin(rps)
{
    // Slots count from 1 and the array from 0: slot 27 sits at index 26, which GetAlarmState
    // allows for.
    for (int slot = 1; slot <= kSlots; ++slot)
        Slots[static_cast<size_t>(slot - 1)] = std::make_unique<TAbrinAlarmState>(rps, slot);
}

TAbrinAlarmElement::~TAbrinAlarmElement()
{
    // Has to happen here, as the base destructor can no longer reach this override.
    TAbrinAlarmElement::DestroyMibObjects();
    // The slots release their own objects as they go.
    Destroying = true;
}

void TAbrinAlarmElement::MibSpecAvailable()
{
    AlarmNames = CreateConfigTableObject(QStringLiteral("cat-Alarm"), {1}, 1);
    // Both summaries read the same column: row 1 is the urgent one, row 2 the non-urgent one.
    UrgentSummary = CreateRealTimeTableObject(QStringLiteral("rsuma-Active"), {1}, 1);
    NonUrgentSummary = CreateRealTimeTableObject(QStringLiteral("rsuma-Active"), {2}, 1);
    // DestroyMibObjects must unregister both under this same poll kind.
    Rps.RegisterPolledObject(kPollAlarmState, UrgentSummary);
    Rps.RegisterPolledObject(kPollAlarmState, NonUrgentSummary);
    for (auto& slot : Slots)
        slot->MibSpecAvailable();
}

void TAbrinAlarmElement::DestroyMibObjects()
{
    TMiniAlarmElement::DestroyMibObjects();
    if (AlarmNames)
        UnregisterConfig2Object(AlarmNames);
    ReleaseMibObject(AlarmNames);
    for (TMibObject** obj : {&UrgentSummary, &NonUrgentSummary}) {
        if (*obj)
            Rps.UnregisterPolledObject(kPollAlarmState, *obj);
        ReleaseMibObject(*obj);
    }
    if (!Destroying) {
        for (auto& slot : Slots)
            slot->DestroyMibObjects();
    }
    // Drops changes noted for the released objects, so the next PollComplete does not run a pass
    // because of them.
    ConfigRead = RealTimeRead = false;
}

// Goes by the device's own summary rows, whereas HasSystemAlarms goes by the alarm list. The two
// can differ, since a slot mapped to no alarm raises nothing in the list.
bool TAbrinAlarmElement::HasMonitorAlarms()
{
    return AbrinFlag(UrgentSummary) || AbrinFlag(NonUrgentSummary);
}

bool TAbrinAlarmElement::HasSystemAlarms()
{
    return OwnAlarms->HasActiveAlarms();
}

bool TAbrinAlarmElement::IsSlotActive(int slot) const
{
    return GetAlarmState(slot).IsActive();
}

bool TAbrinAlarmElement::IsMainsFailActive() const
{
    return IsSlotActive(kMainsFailSlot);
}

QString TAbrinAlarmElement::GetAlarmName(int slot) const
{
    // Read from the item's type: the polled object keeps the value the device gave it.
    const TMibObjectSpec* spec = AlarmNames ? AlarmNames->GetSpec() : nullptr;
    const TMibEnumeratedType* names = spec ? spec->GetEnumeratedType() : nullptr;
    const TEnumValue* value = names ? names->FindValue(slot) : nullptr;
    // Without a type or a matching value the number itself serves as the name, so slot 12 becomes
    // "12".
    return value ? value->GetDisplayName() : QString::number(slot);
}

TAbrinAlarmElement::TSource TAbrinAlarmElement::SlotSource(int slot) const
{
    const TAbrinAlarmState& state = GetAlarmState(slot);
    return {slot, 0, state.IsActive(), AbrinInteger(state.LedMapping, kLedMappingNoAlarm), GetAlarmName(slot)};
}

TAbrinAlarmElement::TSource TAbrinAlarmElement::InputSource(int input) const
{
    const TAbrinDigitalInput* in = Abrin.DigitalInputs ? &Abrin.DigitalInputs->GetInput(input) : nullptr;
    // Without input elements the source is inactive and mapped to no alarm, so a pass raises
    // nothing for it and clears an active alarm left under its id.
    if (!in)
        return {kSlots + input, input, false, kLedMappingNoAlarm, QString()};
    return {kSlots + input, input, AbrinFlag(in->State), AbrinInteger(in->LedMapping, kLedMappingNoAlarm),
            AbrinIsSet(in->Label) ? in->Label->GetValueAsString() : QString()};
}

void TAbrinAlarmElement::Raise(const TSource& source, TDateTime time)
{
    std::unique_ptr<TSystemAlarm> alarm =
        source.Input > 0 ? std::make_unique<TDigitalInputAlarm>(Rps, source.AlarmId, source.Input)
                         : std::make_unique<TSystemAlarm>(Rps, source.AlarmId);
    // Description, urgency and time are set before Activate, because that is when other parties
    // hear of the alarm.
    alarm->SetDescription(source.Description);
    alarm->SetUrgent(source.LedMapping == kLedMappingUrgent);
    alarm->SetActivationTime(time);
    // The unique_ptr keeps ownership until Activate is through, so an exception before the alarm
    // is listed still frees it. Afterwards the lists own it and the pointer must let go.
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

void TAbrinAlarmElement::CheckState(const TSource& source, TDateTime time)
{
    TSystemAlarm* alarm = OwnAlarms->FindSystemAlarm(source.AlarmId);
    if (source.Active) {
        // An inactive alarm still in the list is activated again instead of getting a twin with
        // the same id. The LED mapping is looked at only when a new alarm would be raised.
        if (alarm && !alarm->IsActive()) {
            alarm->SetActivationTime(time);
            alarm->Activate(true, -1, true);
        } else if (!alarm && source.LedMapping != kLedMappingNoAlarm) {
            Raise(source, time);
        }
    } else if (alarm && alarm->IsActive()) {
        alarm->SetDeactivationTime(time);
        alarm->Deactivate(true, -1);
    }
}

// Deals only with alarms already listed; raising one for a source that has none is left to
// CheckState.
void TAbrinAlarmElement::CheckConfig(const TSource& source, TDateTime time)
{
    TSystemAlarm* alarm = OwnAlarms->FindSystemAlarm(source.AlarmId);
    if (!alarm)
        return;
    // An alarm is replaced when its mapping is now no alarm, its urgency differs or an input's
    // label changed. An urgent alarm whose mapping became non-urgent gives false != true, and so
    // is replaced.
    const bool replace = source.LedMapping == kLedMappingNoAlarm ||
                         (source.LedMapping == kLedMappingUrgent) != alarm->IsUrgent() ||
                         (source.Input > 0 && alarm->DeviceDescription() != source.Description);
    if (!replace)
        return;
    // An inactive alarm kept for its acknowledgement cannot be cleared again: it just goes.
    if (alarm->IsActive()) {
        alarm->SetDeactivationTime(time);
        alarm->Deactivate(true, -1);
    }
    // Looked up afresh because Deactivate may already have removed and freed the alarm, leaving
    // the earlier pointer dangling.
    if (TSystemAlarm* still = OwnAlarms->FindSystemAlarm(source.AlarmId))
        still->RemoveAndFree();
    if (source.LedMapping != kLedMappingNoAlarm)
        Raise(source, time);
}

void TAbrinAlarmElement::Pass(TDateTime time, bool checkConfig)
{
    // Declared outside the loop so that one batch spans the changes of all 34 sources.
    const TAlarmUpdateBatch batch;
    for (int id = 1; id <= kSlots + kInputs; ++id) {
        // Ids 1 to 27 are slots and 28 to 34 inputs; id 30 becomes input 3.
        const TSource source = id <= kSlots ? SlotSource(id) : InputSource(id - kSlots);
        if (checkConfig)
            CheckConfig(source, time);
        // Must come after CheckConfig: a replacement is raised as active without regard to the
        // source's state, and this call clears it again if the source is inactive.
        CheckState(source, time);
    }
}

void TAbrinAlarmElement::RpsRegistered()
{
    // Alarms already active at registration carry the registration time, not the time of this
    // call.
    Pass(Abrin.RegisteredTime, ConfigRead);
    StampAlarmPoll();
}

void TAbrinAlarmElement::PollComplete()
{
    // A poll without changes skips the pass, but is still stamped below.
    if (ConfigRead || RealTimeRead)
        Pass(NowDateTime(), ConfigRead);
    ConfigRead = RealTimeRead = false;
    StampAlarmPoll();
}

void TAbrinAlarmElement::RealTime1Available()
{
    // Alarms kept from before are stale: the registration pass raises the current ones afresh.
    const TAlarmUpdateBatch batch;
    // Runs from the end because each removal shortens the list; counting up would skip the entry
    // that moves into the gap.
    for (int index = OwnAlarms->GetCount() - 1; index >= 0; --index) {
        TAlarm* alarm = OwnAlarms->GetAlarm(index);
        // Slot and input ids start at 1, so alarms with lower ids are left alone.
        if (alarm->AlarmId() >= 1)
            alarm->RemoveAndFree();
    }
}

}  // namespace ovd
