/*
 * Keeps the program's alarms in step with the states the device reports. FStates owns the states
 * by alarm id, while FOrder lists the same objects in the order PollComplete walks them;
 * ReconcileState then compares a state with its listed alarm, if there is one. A move between
 * Pontals uses the same reconcile, with MovingPontalAlarms set to keep it silent and inside the
 * batch already open. The toggles point at MIB objects held in FKept, so they must go before
 * ClearStates releases those.
 */
#include "devices/ryndo/common/RyndoAlarmElement.h"

#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/PontalChannels.h"
#include "devices/mini/MiniPontal.h"
#include "devices/mini/MiniRps.h"
#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateElement.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace ovd {
namespace {

// The batch of the global list ends, and the alarm data age restarts, whatever the reconcile did.
class TReconcileScope {
public:
    // With own false the reconcile runs inside a move: TMoveScope already holds the batch, and the
    // data age stays as it is because no poll has completed.
    TReconcileScope(TMiniAlarmElement& element, bool own) : FElement(element), FOwn(own)
    {
        if (FOwn)
            GetAlarmList().BeginUpdate();
    }
    ~TReconcileScope()
    {
        if (!FOwn)
            return;
        GetAlarmList().EndUpdate();
        FElement.StampAlarmPoll();
    }
    TReconcileScope(const TReconcileScope&) = delete;
    TReconcileScope& operator=(const TReconcileScope&) = delete;

private:
    TMiniAlarmElement& FElement;
    const bool FOwn;
};

// The batch of the global list ends, and the element no longer moves alarms, however the move ends.
class TMoveScope {
public:
    explicit TMoveScope(bool& moving) : FMoving(moving)
    {
        GetAlarmList().BeginUpdate();
        FMoving = true;
    }
    ~TMoveScope()
    {
        FMoving = false;
        GetAlarmList().EndUpdate();
    }
    TMoveScope(const TMoveScope&) = delete;
    TMoveScope& operator=(const TMoveScope&) = delete;

private:
    bool& FMoving;
};

}  // namespace

// The width is a minimum: 26 gives "001A", 65536 gives "10000". A negative id is taken as its
// unsigned 32-bit value, so -1 gives "FFFFFFFF".
QString RyndoAlarmStateKey(int alarmId)
{
    const int width = alarmId < 0 ? 8 : 4;
    return QStringLiteral("%1").arg(static_cast<quint32>(alarmId), width, 16, QLatin1Char('0')).toUpper();
}

namespace {

// The key's text as RyndoAlarmStateKey makes it, short enough to stay off the heap.
std::string KeyText(int alarmId)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", alarmId < 0 ? 8 : 4, static_cast<unsigned>(alarmId));
    return text;
}

}  // namespace

// Compares text, not numbers. Up to 65535 the two orders agree, but 65536 ("10000") comes before
// 4098 ("1002"), and negative ids follow the four-digit keys. Different ids have different keys,
// so the map does not merge two of them.
bool TRyndoAlarmKeyOrder::operator()(int a, int b) const
{
    return KeyText(a) < KeyText(b);
}

// Event types come in pairs that share an offset: index 5 with type 13 or 14 belongs to alarm id
// 205. Types without an entry, and 23 and 24 on a device other than a Kemba, get -400, which takes
// an index up to 400 below id 1.
int RyndoEventAlarmIdOffset(int eventType, bool kemba)
{
    switch (eventType) {
    case 2:
    case 3:
        return 1;
    case 13:
    case 14:
        return 200;
    case 15:
    case 16:
        return 300;
    case 17:
    case 18:
        return 400;
    case 23:
    case 24:
        if (kemba)
            return 100;
        break;
    default:
        break;
    }
    return -400;
}

TRyndoAlarmElement::~TRyndoAlarmElement()
{
    // The toggles hold plain pointers to objects that ClearStates releases, so they are destroyed
    // first.
    HestaToggle.reset();
    GelvoToggle.reset();
    ClearStates();
}

bool TRyndoAlarmElement::HasMonitorAlarms()
{
    // A summary not yet read counts as no alarm, so the answer is false until the first values
    // arrive.
    for (TMibObject* summary : FSummaries) {
        if (summary->GetValueIsSet() && summary->GetBooleanValue())
            return true;
    }
    return false;
}

bool TRyndoAlarmElement::HasSystemAlarms()
{
    if (OwnAlarms->HasActiveAlarms())
        return true;
    TRps* pontal = PontalRps();
    return pontal && pontal->GetRpsAlarmList() && pontal->GetRpsAlarmList()->HasActiveMemberAlarm(Rps.RpsId);
}

void TRyndoAlarmElement::PollingDisabled()
{
    if (HestaToggle)
        HestaToggle->PollingDisabled();
    if (GelvoToggle)
        GelvoToggle->PollingDisabled();
    TMiniAlarmElement::PollingDisabled();
}

void TRyndoAlarmElement::DestroyMibObjects()
{
    HestaToggle.reset();
    GelvoToggle.reset();
    ClearStates();
    TMiniAlarmElement::DestroyMibObjects();
}

TMibObject* TRyndoAlarmElement::WatchSummary(TMibObject* summary)
{
    if (summary) {
        Rps.RegisterPolledObject(kPollAlarmState, summary);
        FSummaries.push_back(summary);
    }
    return summary;
}

void TRyndoAlarmElement::ClearStates()
{
    // FOrder points into FStates and is emptied first. A second call, as when the destructor
    // follows DestroyMibObjects, finds the lists empty and does nothing more.
    FOrder.clear();
    FStates.clear();
    for (TMibObject*& summary : FSummaries) {
        Rps.UnregisterPolledObject(kPollAlarmState, summary);
        ReleaseMibObject(summary);
    }
    FSummaries.clear();
    for (TMibObject*& obj : FKept)
        ReleaseMibObject(obj);
    FKept.clear();
    // These are the model's names for objects just released above, so they must not keep the old
    // addresses.
    UrgentSummary = NonUrgentSummary = CriticalSummary = nullptr;
}

TRyndoAlarmState* TRyndoAlarmElement::AddState(std::unique_ptr<TRyndoAlarmState> state)
{
    const int key = state->GetAlarmId();
    // Tested before MibSpecAvailable, so a dropped state has created and registered no objects.
    if (FStates.count(key)) {
        Trace.Write(QStringLiteral("Alarm id %1 is reported twice; the second alarm state is left out").arg(state->GetAlarmId()));
        return nullptr;
    }
    state->MibSpecAvailable();
    TRyndoAlarmState* added = state.get();
    const auto it = FStates.emplace(key, std::move(state)).first;
    if (ReconcileInKeyOrder) {
        // The state goes in front of the one with the next higher key, or at the end if there is
        // none. With ids 1 and 201 held, adding 101 finds 201 as next and gives 1, 101, 201.
        const auto next = std::next(it);
        FOrder.insert(next == FStates.end() ? FOrder.end() : std::find(FOrder.begin(), FOrder.end(), next->second.get()),
                      added);
    } else {
        FOrder.push_back(added);
    }
    return added;
}

TRyndoAlarmState* TRyndoAlarmElement::FindState(int alarmId) const
{
    const auto it = FStates.find(alarmId);
    return it == FStates.end() ? nullptr : it->second.get();
}

TMibObject* TRyndoAlarmElement::Keep(TMibObject* obj)
{
    if (obj)
        FKept.push_back(obj);
    return obj;
}

const TMibEnumeratedType* TRyndoAlarmElement::FindEnumeration(const QString& name) const
{
    return Rps.MibSpec ? dynamic_cast<const TMibEnumeratedType*>(Rps.MibSpec->FindMibType(name)) : nullptr;
}

// Rps.MibSpec must be set before this is called. The limits are rounded to whole numbers, both
// included: a range of 1 to 6 gives six indexes; an item without a range gives none.
std::vector<int> TRyndoAlarmElement::TableIndexes(const QString& indexItem) const
{
    const TMibTableColumnSpec& column = Rps.MibSpec->GetColumnSpec(indexItem);
    std::vector<int> indexes;
    if (!column.Range)
        return indexes;
    const int first = static_cast<int>(std::lround(column.Range->Minimum));
    const int last = static_cast<int>(std::lround(column.Range->Maximum));
    for (int index = first; index <= last; ++index)
        indexes.push_back(index);
    return indexes;
}

void TRyndoAlarmElement::BuildHestaToggle()
{
    TMibObject* state = Keep(CreateRealTimeTableObject(QStringLiteral("r-Alarm-State"), {6}, 1));
    TMibObject* control = Keep(CreateRealTimeObject(QStringLiteral("r-Reset-Rectifier-Comms-Lost-Alarm")));
    HestaToggle = std::make_unique<THestaToggleStateElement>(Rps, state, control);
    // The command ends as soon as a read shows 0, even if the state was already 0 when the action
    // was asked for.
    HestaToggle->SetExpectedState(0);
    HestaToggle->ActionText = TranslateText(QStringLiteral("clear rectifier comms lost"));
    HestaToggle->ProgressText = TranslateText(QStringLiteral("Clearing rectifier comms lost alarms"));
}

void TRyndoAlarmElement::BuildGelvoToggle(const QString& caption, const QString& toggleName)
{
    GelvoToggle = std::make_unique<TGelvoToggleStateCommand>(Rps, caption, Keep(CreateRealTimeObject(toggleName)));
}

void TRyndoAlarmElement::ClearRectifierCommsLost()
{
    if (HestaToggle && !HestaToggle->IsBusy())
        HestaToggle->Execute();
    else if (GelvoToggle && !GelvoToggle->IsBusy())
        GelvoToggle->Execute();
}

TRps* TRyndoAlarmElement::PontalRps() const
{
    return MemberPontalRps();
}

TAlarm* TRyndoAlarmElement::FindAlarmById(int alarmId) const
{
    return FindMemberAlarm(alarmId);
}

TAlarm* TRyndoAlarmElement::FindAlarm(const TRyndoAlarmState& state) const
{
    return FindAlarmById(state.GetAlarmId());
}

std::unique_ptr<TSystemAlarm> TRyndoAlarmElement::CreateAlarm(int alarmId, const QString& description, int severity, int group)
{
    std::unique_ptr<TSystemAlarm> alarm = NewMemberAlarm(alarmId, description, group);
    alarm->SetMasked(false);
    alarm->SetSeverityValue(severity);
    return alarm;
}

void TRyndoAlarmElement::Raise(const TRyndoAlarmState& state)
{
    std::unique_ptr<TSystemAlarm> alarm = CreateAlarm(state.GetAlarmId(), state.GetDescription(), state.GetSeverity(), state.GetGroup());
    alarm->SetActivationTime(NowDateTime());
    // A move raises alarms the user may already know from the previous list, so it notifies
    // nobody.
    Activate(std::move(alarm), !MovingPontalAlarms);
}

TSystemAlarm* TRyndoAlarmElement::Activate(std::unique_ptr<TSystemAlarm> alarm, bool notify)
{
    return ActivateNew(std::move(alarm), notify);
}

void TRyndoAlarmElement::Replay(std::unique_ptr<TSystemAlarm> alarm)
{
    alarm->SetActivationTime(NowDateTime());
    // Ownership passes on here; from now on the alarm is reached through the returned pointer.
    TSystemAlarm* listed = Activate(std::move(alarm), false);
    listed->SetDeactivationTime(NowDateTime());
    listed->Deactivate(true, -1);
}

void TRyndoAlarmElement::PollComplete()
{
    const TReconcileScope scope(*this, !MovingPontalAlarms);
    for (TRyndoAlarmState* state : FOrder) {
        try {
            ReconcileState(*state);
        } catch (const EDeactivateAlarm&) {
            // One inconsistent alarm does not stop the others.
        }
    }
}

// Without a listed alarm, an active state raises one and an inactive state needs nothing. With
// one, a new description is applied in place, a new severity or group replaces the alarm, and
// otherwise just the activity is brought in line.
void TRyndoAlarmElement::ReconcileState(const TRyndoAlarmState& state)
{
    TAlarm* alarm = FindAlarm(state);
    if (!alarm) {
        if (state.IsActive())
            Raise(state);
        return;
    }
    const QString description = state.GetDescription();
    if (alarm->DeviceDescription() != description)
        alarm->SetDescription(description);
    // A group counts as changed just for a device in a Pontal; outside one, a different group
    // number does not replace the alarm.
    const bool inPontal = PontalRps() != nullptr;
    const bool groupChanged = inPontal && alarm->GroupId() != state.GetGroup();
    if (alarm->Severity() != state.GetSeverity() || groupChanged) {
        if (groupChanged)
            alarm->SetNote(TranslateFormat(QStringLiteral("* Alarm group changed to :%d"), {state.GetGroup()})
                           + QStringLiteral("\r\n") + alarm->Note());
        // Deactivating may already take the alarm off the list, so it is looked up again below and
        // the old pointer is not used after that.
        alarm->SetDeactivationTime(NowDateTime());
        if (alarm->IsActive())
            alarm->Deactivate(true, -1);
        // Still listed when it waits for acknowledgement.
        if (TAlarm* left = FindAlarm(state))
            left->RemoveAndFree();
        if (state.IsActive())
            Raise(state);
        return;
    }
    if (!alarm->IsActive() && state.IsActive()) {
        alarm->SetActivationTime(NowDateTime());
        // The alarm was still listed as inactive, so the same object becomes active again instead
        // of a second one being raised.
        alarm->Activate(true, -1, !MovingPontalAlarms);
    } else if (alarm->IsActive() && !state.IsActive() && !state.IsHeld()) {
        // A held state leaves an active alarm standing; it is cleared once the state is neither
        // active nor held.
        alarm->SetDeactivationTime(NowDateTime());
        alarm->Deactivate(true, -1);
    }
}

// Called after the change, so PontalRps already gives the new Pontal. The old Pontal's alarms are
// taken over first, then the device's own inactive ones, and the closing reconcile brings the
// result in line with the states. Before registration nothing is moved; RpsRegistered reconciles
// later.
void TRyndoAlarmElement::MovePontalAlarms(IPontal* oldPontal)
{
    if (!Rps.Registered)
        return;
    const TMoveScope scope(MovingPontalAlarms);
    if (TRps* old = oldPontal ? oldPontal->GetPontalRps() : nullptr)
        MoveOldPontalAlarms(*old);
    if (PontalRps())
        MoveOwnInactiveAlarms();
    PollComplete();
}

void TRyndoAlarmElement::MoveOldPontalAlarms(TRps& oldPontal)
{
    if (TRpsAlarmList* list = oldPontal.GetRpsAlarmList())
        TakeAlarmsFromPontal(*list, [this](const TMovedAlarm& moved) {
            Replay(CreateAlarm(moved.AlarmId, moved.Description, moved.Severity, moved.Group));
        });
}

void TRyndoAlarmElement::MoveOwnInactiveAlarms()
{
    // Runs backwards so that a removal does not shift entries still to be visited. The bounds test
    // inside covers a list that shrank by more than one: with 2 left, index 3 is passed over.
    for (int i = OwnAlarms->GetCount() - 1; i >= 0; --i) {
        if (i >= OwnAlarms->GetCount())
            continue;
        TAlarm* alarm = OwnAlarms->GetAlarm(i);
        if (alarm->AlarmId() < 1 || alarm->IsActive())
            continue;
        const TRyndoAlarmState* state = FindState(alarm->AlarmId());
        // GetGroup gives 0 when the group is unknown or unread; such an alarm stays in the
        // device's own list.
        if (!state || state->GetGroup() < 1)
            continue;
        alarm->RemoveAndFree();
        Replay(CreateAlarm(state->GetAlarmId(), state->GetDescription(), state->GetSeverity(), state->GetGroup()));
    }
}

}  // namespace ovd
