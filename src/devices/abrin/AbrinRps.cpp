/*
 * Builds and tears down the Abrin's elements and reduces their flags to the state codes the
 * process pages show. Initialise stores each element in its unique_ptr member and gives the base's
 * element list a plain pointer to it, so the destructor has to release them while both still
 * exist. The state getters and the data-log row accept elements that are null.
 */
#include "devices/abrin/AbrinRps.h"

#include "db/facade/DBQueuer.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniDataLogRow.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <limits>

namespace ovd {
namespace {

// The interface versions the Abrin's interface files come in.
constexpr int kSupportedVersions[] = {6, 7};
constexpr TMiniModelItems kAbrinItems{.SupportedVersions = kSupportedVersions, .SerialNumberItem = "cid-Abrin-Serial-Number"};
constexpr int kLvdFailedSlot = 19;

// The member keeps ownership; the element list gets a non-owning pointer, which is valid only
// until that member is reset.
template <class T>
T* Add(TRps& rps, std::unique_ptr<T>& element, TAbrin& abrin)
{
    element = std::make_unique<T>(abrin);
    rps.AddElement(element.get());
    return element.get();
}

// The codes shared by the processes without a pending state.
int PlainState(const TAbrinControlElement* process)
{
    if (!process)
        return apsDisabled;
    // Active is tested before enabled, so a process that reports both gives apsActive (8), not
    // apsEnabled (2).
    if (process->IsActive())
        return apsActive;
    return process->IsEnabled() ? apsEnabled : apsDisabled;
}

}  // namespace

TAbrin::TAbrin() : TMiniRps(kAbrinItems, NextServices()) {}

TAbrin::~TAbrin()
{
    // Done here because the base destructor runs after the unique_ptr members are gone, when the
    // list's pointers would already dangle.
    PrepareToFreeElements();
    DestroyElements();
}

void TAbrin::Initialise()
{
    TMiniRps::Initialise();
    // The element list's order is the order of every notification: the alarm element hears last.
    Add(*this, System, *this);
    Add(*this, Voltages, *this);
    Add(*this, Load, *this);
    // Batteries is added ahead of the control processes although its member is declared after
    // them; the order of these calls decides who is notified first.
    Add(*this, Batteries, *this);
    Add(*this, ActiveVoltageControl, *this);
    Add(*this, TemperatureCompensation, *this);
    Add(*this, ManualEqualise, *this);
    Add(*this, FastCharge, *this);
    Add(*this, LowVoltsDisconnect, *this);
    Add(*this, BatteryCurrentLimit, *this);
    Add(*this, Rectifiers, *this);
    Add(*this, Relays, *this);
    Add(*this, KeypadAccess, *this);
    Add(*this, ACMetering, *this);
    Add(*this, DigitalInputs, *this);
    Add(*this, AlarmElement, *this);
}

void TAbrin::DestroyElements()
{
    FreePendingChangeElement();
    // Names every element that Initialise adds; a new element belongs in both places.
    FreeElements(System, Voltages, Load, ActiveVoltageControl, TemperatureCompensation, ManualEqualise, FastCharge,
                 LowVoltsDisconnect, BatteryCurrentLimit, Batteries, Rectifiers, Relays, KeypadAccess, ACMetering,
                 DigitalInputs, AlarmElement);
}

TDataLogValues TAbrin::GetDataLogValues() const
{
    const float acVoltage = ACMetering ? ACMetering->GetACVoltage() : std::numeric_limits<float>::quiet_NaN();
    return MiniDataLogRow(*this, acVoltage, System ? System->RoomTemp : nullptr);
}

void TAbrin::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

int TAbrin::GetManualEqualiseState() const
{
    const TAbrinManualEqualise* me = ManualEqualise.get();
    // A pending stop outranks a pending start, and both outrank the element's own flags: an active
    // equalise that is being stopped gives 6, not 8.
    if (me && me->StopPending)
        return apsStopping;
    if (me && me->StartPending)
        return apsStarting;
    return PlainState(me);
}

int TAbrin::GetFastChargeState() const
{
    const TAbrinFastCharge* fc = FastCharge.get();
    if (fc && fc->StopPending)
        return apsStopping;
    // Running without being active splits in two by the start time: a set, nonzero one means the
    // charge had begun and is suspended (4), while an unset or zero one means it is still pending
    // (3).
    if (fc && !fc->IsActive() && fc->IsRunning()) {
        const bool started = fc->StartTime && fc->StartTime->GetValueIsSet() && fc->StartTime->GetCardinalValue() != 0;
        return started ? apsSuspended : apsPending;
    }
    return PlainState(fc);
}

int TAbrin::GetTempCompState() const
{
    return PlainState(TemperatureCompensation.get());
}

int TAbrin::GetBatteryCurrentLimitState() const
{
    return PlainState(BatteryCurrentLimit.get());
}

int TAbrin::GetActiveVoltageControlState() const
{
    return PlainState(ActiveVoltageControl.get());
}

int TAbrin::GetLowVoltsDisconnectState() const
{
    // The failure alarm overrides the process flags, so a disconnect that is active or even
    // disabled gives apsFailed (10) while slot 19 is active.
    if (AlarmElement && AlarmElement->IsSlotActive(kLvdFailedSlot))
        return apsFailed;
    return PlainState(LowVoltsDisconnect.get());
}

}  // namespace ovd
