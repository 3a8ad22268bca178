/*
 * Decides from the status summary how much an alarm poll has to do, reads what is needed and
 * reconciles the alarm list with the result. A state's Enter either moves on at once or leaves one
 * read outstanding, whose end comes back through CommandSucceeded or CommandFailed. The states
 * share the Reconciled flag: reconciling sets it, and a failed or cancelled read clears it.
 */
#include "devices/lisko/LiskoAlarmPollStates.h"

#include "devices/framework/AlarmServices.h"
#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoAlarms.h"
#include "mib/MibObject.h"

namespace ovd {

void TLiskoAPSIdle::AlarmStateAvailable()
{
    Alarms.ChangeState<TLiskoAPSCheckSummary>();
}

void TLiskoAPSCheckSummary::Enter()
{
    // With no fitted alarm known, a full poll reads the table whatever the summary says.
    if (Alarms.Device.IsFullPoll() && !Alarms.AnyFitted()) {
        Alarms.ChangeState<TLiskoAPSGetFittedAlarms>();
        return;
    }
    const int flags = Alarms.SummaryFlags();
    const bool present = (flags & kLiskoAlarmPresentBits) != 0;
    enum { nIdle, nFitted, nClear } next = nIdle;
    // An alarm already listed with the present bits set and the changed bit clear needs no read
    // once Reconciled is true. After a failed read the same flags lead to nFitted, which is how
    // the read is retried.
    if (Alarms.HasActiveAlarms()) {
        if (!present)
            next = nClear;
        else if ((flags & kLiskoAlarmChangedBit) != 0 || !Alarms.Reconciled)
            next = nFitted;
    } else if (present) {
        next = nFitted;
    }
    // The other two outcomes report later, from TLiskoAPSProcessAlarms, once the list is up to
    // date.
    if (next == nIdle)
        Alarms.AlarmStateReceived();
    if ((next != nIdle || Alarms.HasActiveAlarms()) && Alarms.OnAlarmPollWork)
        Alarms.OnAlarmPollWork();
    switch (next) {
    case nIdle:
        Alarms.ChangeState<TLiskoAPSIdle>();
        break;
    case nFitted:
        Alarms.ChangeState<TLiskoAPSGetFittedAlarms>();
        break;
    case nClear:
        Alarms.ChangeState<TLiskoAPSClearLocalAlarms>();
        break;
    }
}

TLiskoAlarmReadState::~TLiskoAlarmReadState()
{
    if (CommandActive)
        Alarms.CancelRead(Handle);
}

void TLiskoAlarmReadState::Read()
{
    CommandActive = true;
    Handle = Alarms.QueueRead(Objects);
}

void TLiskoAlarmReadState::CommandSucceeded(TCommandHandle handle)
{
    if (!CommandActive || handle != Handle)
        return;
    CommandActive = false;
    ReadDone();
}

void TLiskoAlarmReadState::CommandFailed(TCommandHandle handle)
{
    if (!CommandActive || handle != Handle)
        return;
    CommandActive = false;
    Alarms.Reconciled = false;
    Alarms.ChangeState<TLiskoAPSIdle>();
}

void TLiskoAlarmReadState::Cancel()
{
    if (CommandActive) {
        // Cleared first, so that the destructor does not cancel the same read again.
        CommandActive = false;
        Alarms.CancelRead(Handle);
        Alarms.Reconciled = false;
    }
    Alarms.ChangeState<TLiskoAPSIdle>();
}

void TLiskoAPSGetFittedAlarms::Enter()
{
    if (Alarms.AnyFitted()) {
        Alarms.ChangeState<TLiskoAPSGetAlarmStates>();
        return;
    }
    for (int index = 1; index <= kLiskoAlarmCount; ++index) {
        Cells.push_back(Alarms.NewRealTimeTableObject(QStringLiteral("rae-Alarm"), {index}));
        Objects.Add(Cells.back().get());
    }
    Read();
}

void TLiskoAPSGetFittedAlarms::ReadDone()
{
    // The n-th code the device lists is the n-th cell of its active table, a code unknown here
    // included.
    int position = 1;
    for (const auto& cell : Cells) {
        // An unset cell takes no position. With codes 7, 99 and 15 read, 7 gets position 1 and 15
        // gets position 3: 99 matches no state but still counts.
        if (!cell->GetValueIsSet())
            continue;
        if (TLiskoAlarmState* state = Alarms.FindAlarmStateByCode(cell->GetIntegerValue()))
            state->SetFittedPosition(position);
        ++position;
    }
    Alarms.ChangeState<TLiskoAPSGetAlarmStates>();
}

void TLiskoAPSGetAlarmStates::Enter()
{
    for (int index = 1; index <= kLiskoAlarmCount; ++index) {
        if (TLiskoAlarmState& state = Alarms.GetAlarmState(index); state.IsFitted())
            Objects.Add(state.ActiveObject.get());
    }
    // Processing still runs with nothing fitted, because an alarm listed earlier may have to be
    // cleared.
    if (Objects.Count() == 0) {
        Alarms.ChangeState<TLiskoAPSProcessAlarms>();
        return;
    }
    Read();
}

void TLiskoAPSGetAlarmStates::ReadDone()
{
    Alarms.ChangeState<TLiskoAPSProcessAlarms>();
}

void TLiskoAPSClearLocalAlarms::Enter()
{
    for (int index = 1; index <= kLiskoAlarmCount; ++index) {
        if (TLiskoAlarmState& state = Alarms.GetAlarmState(index); state.IsFitted())
            state.ActiveObject->SetBooleanValue(false);
    }
    Alarms.ChangeState<TLiskoAPSProcessAlarms>();
}

void TLiskoAPSProcessAlarms::Enter()
{
    bool activated = false;
    try {
        TAlarmUpdateBatch batch;
        // Reconcile stands left of the || so that it runs for each alarm, even after one was
        // activated.
        for (int index = 1; index <= kLiskoAlarmCount; ++index)
            activated = Alarms.Reconcile(Alarms.GetAlarmState(index)) || activated;
    } catch (...) {
        // The machine returns to idle before the exception goes on, so the next reading can start
        // a new check; Reconciled is not set on this path.
        Alarms.ChangeState<TLiskoAPSIdle>();
        throw;
    }
    Alarms.Reconciled = true;
    if (activated)
        Alarms.Rps.RequestDataPoll();
    Alarms.AlarmStateReceived();
    Alarms.ChangeState<TLiskoAPSIdle>();
}

}  // namespace ovd
