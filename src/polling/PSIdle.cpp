#include "polling/PSIdle.h"

#include "polling/EnablingStates.h"
#include "polling/PollingStates.h"
#include "devices/framework/Rps.h"

namespace ovd {

void TPSIdle::Initiate()
{
    Machine.MetaState = msIdle;
    // The coordinator asks for the sessions that waiting commands need and shows the idle status.
    if (Machine.OnIdle)
        Machine.OnIdle();
}

void TPSIdle::AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings)
{
    Machine.SessionHandle = handle;
    Machine.SessionSettings = &settings;
    Machine.MetaState = msAlarmPoll;
    Machine.ChangeState<TPSCheckIdentity>();
}

void TPSIdle::DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType)
{
    Machine.SessionHandle = handle;
    Machine.SessionSettings = &settings;
    // A device not yet registered leaves the line to others waiting for it before its background
    // work.
    if (pollType == msDataPoll && !Machine.Rps->Registered
        && Machine.Services.Comms->IsConnectionRequestWaiting(settings, true))
        pollType = msDataPollWithoutBckgndCmds;
    Machine.MetaState = pollType;
    Machine.ChangeState<TPSCheckIdentity>();
}

void TPSIdle::DisableComms()
{
    Machine.ChangeState<TESDisabled>();
}

}  // namespace ovd
