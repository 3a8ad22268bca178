/*
 * Turns polled alarm tables, digital inputs and analogue states into listed alarms, whose ids are
 * the kind's base plus a position counted from 1. Reconcile walks the kinds and positions, reads
 * the device's view through GetAlarmInfo, lets UpdateExisting fit a listed alarm to changed
 * settings, and lets Apply raise or end it. It runs at registration, after a poll that set
 * NamesChanged or StatesChanged, and after a move between Pontals. During a move, ended alarms are
 * replayed into their new list first, and Moving keeps the raising of alarms quiet.
 */
#include "devices/belko/BelkoAlarmElement.h"

#include "alarms/Alarm.h"
#include "core/Translations.h"
#include "devices/belko/BelkoChannels.h"
#include "devices/belko/BelkoParts.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The internal digital inputs are shared out evenly over the master and three slaves.
constexpr int kControllers = 4;

struct TKindRow {
    int Base;
    const char* Source;
};
// By kind from 1; the external inputs and analogue states name their alarms without a source.
constexpr TKindRow kKinds[kBelkoAlarmKindCount + 1] = {
    {0, nullptr},       {0, "System"},      {1000, "Master"},   {2000, "Slave 1"}, {3000, "Slave 2"},
    {4000, "Slave 3"},  {1500, "Master"},   {2497, "Slave 1"},  {3494, "Slave 2"}, {4491, "Slave 3"},
    {5500, nullptr},    {7000, nullptr},
};

// Rests on the enum's order: the table kinds come first, and a kind less bkSystem is its table.
bool IsTableKind(TBelkoAlarmKind kind)
{
    return kind <= bkSlave3;
}

bool IsInputKind(TBelkoAlarmKind kind)
{
    return kind >= bkMasterInputs && kind <= bkSlave3Inputs;
}

// A missing object or a value not yet polled reads as false, so it cannot raise an alarm.
bool BooleanOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && obj->GetBooleanValue();
}

// What the device's LED mapping asks of an alarm's severity agrees with the alarm.
bool SeverityAgrees(int ledMapping, const TAlarm& alarm)
{
    if (IsUrgentLedMapping(ledMapping))
        return alarm.IsUrgent();
    if (IsNonUrgentLedMapping(ledMapping))
        return !alarm.IsUrgent();
    // A mapping that is neither urgent nor non-urgent asks for no severity, so no alarm disagrees
    // with it.
    return true;
}

// Moving is reset, with the names flag, whatever happens during a move.
class TMoving {
public:
    TMoving(bool& moving, bool& namesChanged) : FMoving(moving), FNamesChanged(namesChanged) { FMoving = true; }
    ~TMoving()
    {
        // MovePontalAlarms sets the names flag for its own pass. Clearing both here keeps an
        // exception from leaving later polls silent.
        FMoving = false;
        FNamesChanged = false;
    }
    TMoving(const TMoving&) = delete;
    TMoving& operator=(const TMoving&) = delete;

private:
    bool& FMoving;
    bool& FNamesChanged;
};

}  // namespace

int BelkoAlarmIdBase(TBelkoAlarmKind kind)
{
    // The kind indexes the table directly and must lie within 1 to kBelkoAlarmKindCount. The first
    // Slave 1 table alarm gets 2000 + 1 = 2001.
    return kKinds[kind].Base;
}

TBelkoAlarmElement::TBelkoAlarmElement(TBelkoParts& rps)
    : TMiniAlarmElement(rps), Belko(rps), Collection(std::make_unique<TBelkoAlarmCollection>(rps))
{
}

TBelkoAlarmElement::~TBelkoAlarmElement()
{
    // Named with its class because a virtual call from a destructor would not reach a derived
    // override anyway.
    TBelkoAlarmElement::DestroyMibObjects();
}

void TBelkoAlarmElement::MibSpecAvailable()
{
    SummaryActive1 = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {1}, 1);
    SummaryActive2 = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {2}, 1);
    Rps.RegisterPolledObject(kPollAlarmState, SummaryActive1);
    Rps.RegisterPolledObject(kPollAlarmState, SummaryActive2);
    Bound = true;
    Collection->MibSpecAvailable();
}

void TBelkoAlarmElement::DestroyMibObjects()
{
    TMiniAlarmElement::DestroyMibObjects();
    // Objects leave the polling before they are released, so the poller does not keep a pointer to
    // a freed one. Those never created are skipped.
    for (TMibObject** obj : {&SummaryActive1, &SummaryActive2}) {
        if (*obj)
            Rps.UnregisterPolledObject(kPollAlarmState, *obj);
        ReleaseMibObject(*obj);
    }
    if (Collection)
        Collection->DestroyMibObjects();
    // Pending changes are forgotten along with the objects they came from.
    NamesChanged = false;
    StatesChanged = false;
    Bound = false;
}

bool TBelkoAlarmElement::HasMonitorAlarms()
{
    return BooleanOf(SummaryActive1) || BooleanOf(SummaryActive2);
}

bool TBelkoAlarmElement::HasSystemAlarms()
{
    if (OwnAlarms->HasActiveAlarms())
        return true;
    // As a member of a Pontal, the device has alarms in the Pontal's list too; they are picked out
    // by its RpsId.
    TRpsAlarmList* alarms = MemberPontalAlarms();
    return alarms && alarms->HasActiveMemberAlarm(Rps.RpsId);
}

bool TBelkoAlarmElement::IsMainsFail() const
{
    // Alarm numbers count from 1 and states from 0. The count is checked first because the table
    // may be shorter or still empty.
    if (Collection->GetCount(btSystem) < kBelkoMainsFailAlarm)
        return false;
    return BooleanOf(Collection->GetState(btSystem, kBelkoMainsFailAlarm - 1).Active);
}

void TBelkoAlarmElement::RealTime1Available()
{
    // The registration pass raises the current alarms afresh; the system's own (ids 0 and below) stay.
    DropEarlierAlarms(MemberPontalAlarms());
}

void TBelkoAlarmElement::RpsRegistered()
{
    const TAlarmUpdateBatch batch;
    // Alarms already active at registration carry the registration time as their start.
    Reconcile(Rps.RegisteredTime);
}

void TBelkoAlarmElement::PollComplete()
{
    if (!NamesChanged && !StatesChanged)
        return;
    {
        const TAlarmUpdateBatch batch;
        Reconcile(NowDateTime());
    }
    // Cleared after the pass because Reconcile reads NamesChanged. If an exception escapes it, the
    // flags stay set and the next poll tries again.
    NamesChanged = false;
    StatesChanged = false;
}

// Input positions run on across the controllers. With 12 inputs, three each, Slave 1 has positions
// 4 to 6, and its base 2497 turns them into ids 2501 to 2503. The input bases lie 997 apart to
// make up for those three.
int TBelkoAlarmElement::FirstPosition(TBelkoAlarmKind kind) const
{
    if (IsInputKind(kind))
        return (kind - bkMasterInputs) * (Belko.Channels()->GetIntDigitalInputCount() / kControllers) + 1;
    return 1;
}

// The last position is included. With a count of 0 it is 0 while the first is 1, so loops over the
// range do not run.
int TBelkoAlarmElement::LastPosition(TBelkoAlarmKind kind) const
{
    const TBelkoChannelCollection& channels = *Belko.Channels();
    if (IsTableKind(kind))
        return Collection->GetCount(static_cast<TBelkoAlarmTable>(kind - bkSystem));
    if (IsInputKind(kind))
        return (kind - bkMasterInputs + 1) * (channels.GetIntDigitalInputCount() / kControllers);
    if (kind == bkExternalInputs)
        return channels.GetExtDigitalInputCount();
    return channels.GetAnalogStateCount();
}

// The position counts from 1 within the kind's range, while the collections count from 0. The
// caller must keep it between FirstPosition and LastPosition.
TBelkoAlarmInfo TBelkoAlarmElement::GetAlarmInfo(TBelkoAlarmKind kind, int position) const
{
    TBelkoAlarmInfo info;
    info.AlarmId = BelkoAlarmIdBase(kind) + position;
    const char* source = kKinds[kind].Source;
    const QString prefix = source ? TranslateText(QString::fromLatin1(source)) + QStringLiteral(", ") : QString();
    const TBelkoChannelCollection& channels = *Belko.Channels();
    if (IsTableKind(kind)) {
        const TBelkoAlarmState& state = Collection->GetState(static_cast<TBelkoAlarmTable>(kind - bkSystem), position - 1);
        info.Present = Collection->IsPresent(state.GetTable());
        info.Name = prefix + state.Name();
        // Until the mapping is polled it reads as no alarm, which keeps Apply from creating one
        // with a guessed severity.
        info.LedMapping = BelkoPolledInteger(state.LedMapping, kLedMappingNoAlarm);
        info.Active = BooleanOf(state.Active);
        info.Group = 0;
    } else if (IsInputKind(kind)) {
        const TBelkoIntDigitalInput& input = channels.GetIntDigitalInput(position - 1);
        info.Present = input.IsFitted();
        info.Name = prefix + BelkoPolledText(input.AlphaLabelObject);
        info.LedMapping = BelkoPolledInteger(input.LedMapping, kLedMappingNoAlarm);
        info.Active = BooleanOf(input.StateObject);
        info.Group = Belko.SupportsChannels() ? BelkoPolledInteger(input.GroupObject, 0) : 0;
    } else if (kind == bkExternalInputs) {
        const TBelkoExtDigitalInput& input = channels.GetExtDigitalInput(position - 1);
        info.Present = input.IsFitted();
        info.Name = BelkoPolledText(input.AlphaLabelObject);
        info.LedMapping = BelkoPolledInteger(input.LedMapping, kLedMappingNoAlarm);
        // An external input reports a number, not a boolean, so it is compared with the active
        // value.
        info.Active = BelkoPolledInteger(input.StateObject, 0) == kBelkoOutputActive;
        info.Group = BelkoPolledInteger(input.GroupObject, 0);
    } else {
        const TBelkoExtAnalogState& state = channels.GetAnalogState(position - 1);
        info.Present = state.IsFitted();
        // The state's label already ends in its word ("Room High"): the word once.
        info.Name = BelkoPolledText(state.GetAlphaLabelObject());
        info.LedMapping = BelkoPolledInteger(state.LedMapping, kLedMappingNoAlarm);
        info.Active = BooleanOf(state.StateObject);
        info.Group = BelkoPolledInteger(state.GroupObject, 0);
    }
    // Overrides whatever was read for a channel that is not there. Active false lets Apply end its
    // alarm, and Present false lets UpdateExisting remove it.
    if (!info.Present) {
        info.Name.clear();
        info.LedMapping = -1;
        info.Active = false;
        info.Group = -1;
    }
    return info;
}

void TBelkoAlarmElement::Reconcile(TDateTime time)
{
    for (int k = 1; k <= kBelkoAlarmKindCount; ++k) {
        const auto kind = static_cast<TBelkoAlarmKind>(k);
        for (int position = FirstPosition(kind); position <= LastPosition(kind); ++position) {
            // Read once and used by both steps. UpdateExisting goes first since it may replace the
            // listed alarm, and Apply then brings the one now listed to the right state.
            const TBelkoAlarmInfo info = GetAlarmInfo(kind, position);
            if (NamesChanged)
                UpdateExisting(info, time);
            Apply(info, time);
        }
    }
    StampAlarmPoll();
}

std::unique_ptr<TSystemAlarm> TBelkoAlarmElement::CreateAlarm(int alarmId, const QString& name, int ledMapping,
                                                              int group) const
{
    std::unique_ptr<TSystemAlarm> alarm = NewMemberAlarm(alarmId, name, group);
    alarm->SetUrgent(IsUrgentLedMapping(ledMapping));
    return alarm;
}

// Takes the alarm over and passes it to the list. The returned pointer is the listed alarm, which
// the caller must not delete.
TSystemAlarm* TBelkoAlarmElement::Activate(std::unique_ptr<TSystemAlarm> alarm, TDateTime time, bool notify) const
{
    alarm->SetActivationTime(time);
    return ActivateNew(std::move(alarm), notify);
}

// Lists an alarm without notice and ends it at once, so it arrives as a past one. If its condition
// still holds, the Reconcile that follows a move activates it again.
void TBelkoAlarmElement::Replay(int alarmId, const QString& description, int severity, int group) const
{
    // The mapping 0 is just a filler here: the next line puts the saved severity in its place.
    std::unique_ptr<TSystemAlarm> alarm = CreateAlarm(alarmId, description, 0, group);
    alarm->SetSeverityValue(severity);
    TSystemAlarm* listed = Activate(std::move(alarm), NowDateTime(), false);
    listed->SetDeactivationTime(NowDateTime());
    listed->Deactivate(true, -1);
}

// Acts where list and device differ. An active condition reactivates an ended alarm or creates a
// missing one, and an inactive condition ends an active alarm. When they agree nothing happens, so
// repeated passes do no harm.
void TBelkoAlarmElement::Apply(const TBelkoAlarmInfo& info, TDateTime time)
{
    try {
        TSystemAlarm* alarm = FindMemberAlarm(info.AlarmId);
        if (info.Active) {
            if (alarm && !alarm->IsActive()) {
                alarm->SetActivationTime(time);
                alarm->Activate(true, -1, !Moving);
            } else if (!alarm && info.LedMapping != kLedMappingNoAlarm) {
                Activate(CreateAlarm(info.AlarmId, info.Name, info.LedMapping, info.Group), time, !Moving);
            }
        } else if (alarm && alarm->IsActive()) {
            alarm->SetDeactivationTime(time);
            alarm->Deactivate(true, -1);
        }
    } catch (const EDeactivateAlarm&) {
        // One inconsistent alarm does not stop the others.
    }
}

void TBelkoAlarmElement::UpdateExisting(const TBelkoAlarmInfo& info, TDateTime time)
{
    TSystemAlarm* alarm = FindMemberAlarm(info.AlarmId);
    if (!alarm)
        return;
    // Outside a Pontal every alarm is the device's own, of no group, whatever group its channel has.
    const int placedGroup = MemberPontalRps() && info.Group > 0 ? info.Group : 0;
    // An alarm that is not a Pontal's counts as group 0, to match placedGroup. A channel of group
    // 3 gives 3 inside a Pontal and 0 outside.
    const int alarmGroup = dynamic_cast<TPontalAlarm*>(alarm) ? alarm->GroupId() : 0;
    try {
        // The alarm is kept when its channel is there, may alarm, and has the same severity and
        // group. Then its name alone can differ, and the old one is put in front of the note.
        // Otherwise the alarm is ended and replaced.
        if (info.Present && info.LedMapping != kLedMappingNoAlarm && SeverityAgrees(info.LedMapping, *alarm)
            && alarmGroup == placedGroup) {
            if (alarm->DeviceDescription() != info.Name) {
                const QString line =
                    TranslateFormat(QStringLiteral("* Alarm name changed from :%s"), {alarm->DeviceDescription()});
                alarm->SetNote(line + QStringLiteral("\r\n") + alarm->Note());
                alarm->SetDescription(info.Name);
            }
            return;
        }
        alarm->SetDeactivationTime(time);
        if (alarmGroup != placedGroup)
            alarm->SetNote(TranslateFormat(QStringLiteral("* Alarm group changed to :%d"), {info.Group})
                           + QStringLiteral("\r\n") + alarm->Note());
        if (alarm->IsActive())
            alarm->Deactivate(true, -1);
        // Still listed when it waits for acknowledgement.
        if (TSystemAlarm* left = FindMemberAlarm(info.AlarmId))
            left->RemoveAndFree();
        // The replacement is raised even if the condition is not active. Apply comes next in
        // Reconcile and ends it in that case.
        if (info.Present && info.LedMapping != kLedMappingNoAlarm)
            Activate(CreateAlarm(info.AlarmId, info.Name, info.LedMapping, info.Group), time, !Moving);
    } catch (const EDeactivateAlarm&) {
        // One inconsistent alarm does not stop the others.
    }
}

// Reverses the id sum by trying each kind's range. With 12 inputs and shorter tables, 2502 is 502
// in Slave 1's table, which is too high, but 2502 - 2497 = 5 fits its inputs 4 to 6. When nothing
// fits, kind and position keep the last try.
bool TBelkoAlarmElement::FindPosition(int alarmId, TBelkoAlarmKind& kind, int& position) const
{
    for (int k = 1; k <= kBelkoAlarmKindCount; ++k) {
        kind = static_cast<TBelkoAlarmKind>(k);
        position = alarmId - BelkoAlarmIdBase(kind);
        if (position >= FirstPosition(kind) && position <= LastPosition(kind))
            return true;
    }
    return false;
}

void TBelkoAlarmElement::MovePontalAlarms(IPontal* oldPontal)
{
    // Nothing is moved before registration, as that pass raises the current alarms itself.
    if (!Rps.Registered)
        return;
    const TAlarmUpdateBatch batch;
    // Declared after the batch, so the flags are reset before the batch ends.
    const TMoving moving(Moving, NamesChanged);
    if (TRps* old = oldPontal ? oldPontal->GetPontalRps() : nullptr)
        MoveFromOldPontal(*old);
    if (MemberPontalRps())
        MoveOwnToPontal();
    // Makes Reconcile call UpdateExisting for every position, so alarms whose group no longer fits
    // are replaced.
    NamesChanged = true;
    Reconcile(NowDateTime());
}

void TBelkoAlarmElement::MoveFromOldPontal(TRps& oldPontal)
{
    if (TRpsAlarmList* list = oldPontal.GetRpsAlarmList())
        TakeAlarmsFromPontal(*list, [this](const TMovedAlarm& moved) {
            Replay(moved.AlarmId, moved.Description, moved.Severity, moved.Group);
        });
}

void TBelkoAlarmElement::MoveOwnToPontal()
{
    // Runs backwards because removing an alarm shifts those behind it. The index is checked again
    // in case a step shortened the list by more than one.
    for (int i = OwnAlarms->GetCount() - 1; i >= 0; --i) {
        if (i >= OwnAlarms->GetCount())
            continue;
        TAlarm* alarm = OwnAlarms->GetAlarm(i);
        // The system's own alarms stay here, and active ones are left to the Reconcile that
        // follows.
        if (alarm->AlarmId() < 1 || alarm->IsActive())
            continue;
        TBelkoAlarmKind kind = bkSystem;
        int position = 0;
        if (!FindPosition(alarm->AlarmId(), kind, position))
            continue;
        const TBelkoAlarmInfo info = GetAlarmInfo(kind, position);
        // A channel without a group keeps its alarm in the device's own list.
        if (info.Group <= 0)
            continue;
        // Copied first, because RemoveAndFree ends the life of the alarm they are read from.
        const int id = alarm->AlarmId();
        const QString description = alarm->DeviceDescription();
        const int severity = alarm->Severity();
        alarm->RemoveAndFree();
        Replay(id, description, severity, info.Group);
    }
}

}  // namespace ovd
