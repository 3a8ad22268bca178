/*
 * Owns the alarm list, one state for each alarm kind and the poll machine, and turns polled
 * readings into activated and cleared alarms. After the first reading, each alarm-state reading
 * goes to the machine, whose states queue reads here, get their ends through CommandEnded and
 * finish by calling Reconcile for each alarm. Disabling polling cancels a running poll, and
 * destroying the objects clears Reconciled, so that a new set of objects is reconciled afresh.
 */
#include "devices/lisko/LiskoAlarms.h"

#include "alarms/RpsAlarmList.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

namespace ovd {

TLiskoAlarms::TLiskoAlarms(ILiskoDevice& device)
    : TLiskoElement(device),
      AlarmList(std::make_unique<TRpsAlarmList>()),
      CommsLostAlarm(std::make_unique<TRemoteCommsAlarm>(Rps, *AlarmList))
{
    for (int index = 1; index <= kLiskoAlarmCount; ++index)
        States.push_back(std::make_unique<TLiskoAlarmState>(device, index));
    Machine.ChangeTo<TLiskoAPSIdle>(*this);
}

TLiskoAlarms::~TLiskoAlarms()
{
    // Set first, because CancelRead and DestroyMibObjects both behave differently from here on.
    // The states then drop their own objects as States is cleared, and CommsLostAlarm goes before
    // the AlarmList it was built on.
    Destroying = true;
    DestroyMibObjects();
    States.clear();
    CommsLostAlarm.reset();
    AlarmList.reset();
}

void TLiskoAlarms::MibSpecAvailable()
{
    Summary = NewRealTimeObject(QStringLiteral("rsv-Lisko-Status-Summary"));
    RegisterPolledObject(kPollAlarmState, Summary.get());
    for (const auto& state : States)
        state->MibSpecAvailable();
    ObjectsCreated = true;
}

void TLiskoAlarms::AlarmStateAvailable()
{
    // The first reading after polling is enabled does not reach the machine; it only settles
    // whether an alarm session is needed. Later ones start a summary check.
    if (PollingStarted) {
        Machine.Dispatch([](TLiskoAlarmPollState& state) { state.AlarmStateAvailable(); });
        return;
    }
    PollingStarted = true;
    if ((SummaryFlags() & kLiskoAlarmPresentBits) != 0 || HasActiveAlarms()) {
        // The polling engine opens an alarm session as soon as enabling ends.
        auto token = std::make_unique<TCTokenCommand>();
        token->SessionKind = skAlarmCommand;
        Rps.AddCommand(std::move(token));
    } else {
        // With no alarm reported and none listed there is nothing to read, so the alarm state is
        // already complete.
        AlarmStateReceived();
    }
}

void TLiskoAlarms::PollingDisabled()
{
    Machine.Dispatch([](TLiskoAlarmPollState& state) { state.Cancel(); });
    // The next reading after polling is enabled again counts as a first one.
    PollingStarted = false;
}

void TLiskoAlarms::DestroyMibObjects()
{
    // Cleared even when there are no objects to destroy.
    Reconciled = false;
    if (!ObjectsCreated)
        return;
    // The alarm-state list keeps what it was given: the object leaves it only as it goes.
    if (Summary && Rps.PollingManager)
        Rps.PollingManager->ForgetPolledObject(*Summary);
    Summary.reset();
    if (!Destroying) {
        for (const auto& state : States)
            state->DestroyMibObjects();
    }
    ObjectsCreated = false;
}

void TLiskoAlarms::CommsFailed(const QString& reason)
{
    CommsLostAlarm->CommsFailed(reason);
}

void TLiskoAlarms::CommsRestored()
{
    CommsLostAlarm->CommsRestored();
}

TLiskoAlarmState* TLiskoAlarms::FindAlarmStateByCode(int code) const
{
    // The codes come from the device, so 0 or 25 must give null here and not reach the table
    // lookup.
    return code >= 1 && code <= kLiskoAlarmCount ? &GetAlarmState(code) : nullptr;
}

bool TLiskoAlarms::HasActiveAlarms() const
{
    return AlarmList->HasActiveAlarms();
}

bool TLiskoAlarms::AnyFitted() const
{
    for (const auto& state : States) {
        if (state->IsFitted())
            return true;
    }
    return false;
}

int TLiskoAlarms::SummaryFlags() const
{
    // A summary that was not read yet looks the same as one with no bits set.
    return Summary && Summary->GetValueIsSet() ? Summary->GetIntegerValue() : 0;
}

TCommandHandle TLiskoAlarms::QueueRead(TMibObjectList& objects)
{
    auto command = std::make_unique<TCGetObjectList>(objects);
    command->SessionKind = skAlarmCommand;
    // The command may end after this element is gone; the handlers then do nothing.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle handle) {
        if (!life.expired())
            CommandEnded(handle, true);
    });
    command->SetOnFailure([this, life](TCommandHandle handle, const QString&) {
        if (!life.expired())
            CommandEnded(handle, false);
    });
    return Rps.AddCommand(std::move(command));
}

void TLiskoAlarms::CancelRead(TCommandHandle handle)
{
    if (!Destroying && Rps.PollingManager)
        Rps.CancelCommand(handle);
}

void TLiskoAlarms::CommandEnded(TCommandHandle handle, bool succeeded)
{
    Machine.Dispatch([handle, succeeded](TLiskoAlarmPollState& state) {
        if (succeeded)
            state.CommandSucceeded(handle);
        else
            state.CommandFailed(handle);
    });
}

void TLiskoAlarms::AlarmStateReceived()
{
    if (OnAlarmStateReceived)
        OnAlarmStateReceived();
}

bool TLiskoAlarms::Reconcile(const TLiskoAlarmState& state)
{
    const int code = state.GetAlarmCode();
    ISystemAlarm* alarm = AlarmList->FindSystemAlarm(code);
    // An alarm of a unit that was replaced stays listed while no state is fitted: it counts as
    // inactive, so that the new unit's clear summary clears it.
    if (!state.IsFitted() && !(alarm && alarm->IsActive()))
        return false;
    // False for a state that is not fitted, so an alarm still listed from a replaced unit falls
    // through to the deactivation below.
    const bool active = state.IsActive();
    if (active && !alarm) {
        std::unique_ptr<ISystemAlarm> created = GetAlarmList().CreateSystemAlarm(Rps, code);
        // Without a new alarm there is nothing to activate, and the result must not ask for a data
        // poll.
        if (!created)
            return false;
        created->SetDescription(state.GetDisplayName());
        created->SetSeverity(state.IsUrgent() ? asUrgent : asNonUrgent);
        created->SetActivationTime(NowDateTime());
        created->Activate(true, -1, true);
        // The lists own it now.
        created.release();
        return true;
    }
    // The alarm cannot be null here, since an active state without one has returned above. A
    // listed alarm that had cleared is activated again with a new time, so the code does not get a
    // second entry.
    if (active && !alarm->IsActive()) {
        alarm->SetActivationTime(NowDateTime());
        alarm->Activate(true, -1, true);
        return true;
    }
    if (!active && alarm && alarm->IsActive()) {
        alarm->SetDeactivationTime(NowDateTime());
        alarm->Deactivate(true, -1);
    }
    // Clearing an alarm also ends here: true is kept for activations, which make
    // TLiskoAPSProcessAlarms request a data poll.
    return false;
}

}  // namespace ovd
