#include "devices/framework/PSIdle.h"

#include "devices/framework/EnablingStates.h"

namespace ovd {

void TPSIdle::Initiate()
{
    Machine.MetaState = msIdle;
    // The coordinator asks for the sessions that waiting commands need and shows the idle status.
    if (Machine.OnIdle)
        Machine.OnIdle();
}

void TPSIdle::DisableComms()
{
    Machine.ChangeState<TESDisabled>();
}

}  // namespace ovd
