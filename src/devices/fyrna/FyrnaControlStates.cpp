// The control-state codes by which the control pages show each Fyrna function: the first
// condition that holds gives the code. Code 10 is never produced.

#include "devices/fyrna/FyrnaRps.h"

#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The getters return these as plain ints, so the numbers are a contract with their callers. The
// discharge test compares GetBatteryTestState with its own constant 8, so ccsActive cannot change
// alone.
enum TControlStateCode {
    ccsDisabled = 1,
    ccsEnabled = 2,
    ccsFastChargePending = 3,
    ccsFastChargePendingActive = 4,
    ccsStartPending = 5,
    ccsStopPending = 6,
    ccsIdle = 7,
    ccsActive = 8,
    ccsLockedOut = 9,
    ccsReconnectPending = 11,
    ccsNotInstalled = 12,
    ccsUnregistered = 0,
};

// A null function counts as switched off, so the getters need no further null check once this has
// passed.
bool IsOn(const TFyrnaFunction* function)
{
    return function && function->IsEnabled();
}

int EnabledState(const TFyrnaFunction* function)
{
    return IsOn(function) ? ccsEnabled : ccsDisabled;
}

// The order matters when conditions overlap: a stop under way hides the lockout, and a lockout
// hides a requested start. With 30 left on the lockout and a start requested the result is 9, not
// 5.
int BatteryTestState(const TFyrnaBatteryTest* test)
{
    if (!IsOn(test))
        return ccsDisabled;
    if (test->IsStopping())
        return ccsStopPending;
    if (test->GetLockoutTimeRemaining() > 0)
        return ccsLockedOut;
    if (test->IsStarting())
        return ccsStartPending;
    return test->IsActive() ? ccsActive : ccsIdle;
}

}  // namespace

int TFyrna::GetVoltageControlState() const
{
    return EnabledState(VoltageControl);
}

int TFyrna::GetTemperatureCompensationState() const
{
    return EnabledState(TemperatureCompensation);
}

int TFyrna::GetBatteryCurrentLimitState() const
{
    if (!IsOn(BatteryCurrentLimit))
        return ccsDisabled;
    // A reduction that is absent or not yet read gives plain enabled; a known non-zero one, of
    // either sign, shows the limit at work.
    const TMibObject* reduction = BatteryCurrentLimit->VoltageReduction();
    if (reduction && reduction->GetValueIsSet() && reduction->GetIntegerValue() != 0)
        return ccsActive;
    return ccsEnabled;
}

int TFyrna::GetLvdState() const
{
    if (!IsOn(Lvd))
        return ccsDisabled;
    // The LVD's own Start is empty and Reconnect runs the base handshake, so starting means
    // reconnecting here. Stop is empty too, hence no stop-pending case.
    if (Lvd->IsStarting())
        return ccsReconnectPending;
    return Lvd->IsActive() ? ccsActive : ccsIdle;
}

int TFyrna::GetFastChargeState() const
{
    if (!IsOn(FastCharge))
        return ccsDisabled;
    if (FastCharge->IsStopping())
        return ccsStopPending;
    // Pending combines with the state: 4 while the process runs, 3 otherwise. A stop request is
    // tested first and hides both.
    if (FastCharge->IsPending())
        return FastCharge->IsActive() ? ccsFastChargePendingActive : ccsFastChargePending;
    return FastCharge->IsActive() ? ccsActive : ccsIdle;
}

int TFyrna::GetManualEqualiseState() const
{
    if (!IsOn(ManualEqualise))
        return ccsDisabled;
    if (ManualEqualise->IsStopping())
        return ccsStopPending;
    if (ManualEqualise->IsStarting())
        return ccsStartPending;
    return ManualEqualise->IsActive() ? ccsActive : ccsIdle;
}

int TFyrna::GetPeriodicEqualiseState() const
{
    if (!IsOn(PeriodicEqualise))
        return ccsDisabled;
    if (PeriodicEqualise->IsStopping())
        return ccsStopPending;
    return PeriodicEqualise->IsActive() ? ccsActive : ccsIdle;
}

int TFyrna::GetBatteryTestState() const
{
    return BatteryTestState(BatteryTest);
}

bool TFyrna::SupportsDischargeTest() const
{
    return RtdbVersionAbove38() && DischargeTest && DischargeTest->IsSupported();
}

int TFyrna::GetDischargeTestState() const
{
    // Registration is tested first, so an unregistered device gives 0 and not the code for a
    // missing test.
    if (!Registered)
        return ccsUnregistered;
    if (!SupportsDischargeTest())
        return ccsNotInstalled;
    return BatteryTestState(DischargeTest);
}

}  // namespace ovd
