#include "devices/abrin/AbrinRps.h"

#include "db/facade/DBQueuer.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/framework/PollingManager.h"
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

float LoggedValue(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetRealValue() : std::numeric_limits<float>::quiet_NaN();
}

template <class T>
void Free(TRps& rps, std::unique_ptr<T>& element)
{
    if (element) {
        rps.RemoveElement(element.get());
        element.reset();
    }
}

template <class T>
T* Add(TRps& rps, std::unique_ptr<T>& element, TAbrin& abrin)
{
    element = std::make_unique<T>(abrin);
    rps.AddElement(element.get());
    return element.get();
}

std::optional<TPollingServices>& NextServices()
{
    static std::optional<TPollingServices> services;
    return services;
}

// The codes shared by the processes without a pending state.
int PlainState(const TAbrinControlElement* process)
{
    if (!process)
        return apsDisabled;
    if (process->IsActive())
        return apsActive;
    return process->IsEnabled() ? apsEnabled : apsDisabled;
}

}  // namespace

TAbrin::TAbrin() : TMiniRps(kAbrinItems)
{
    if (NextServices())
        Services = *NextServices();
}

TAbrin::~TAbrin()
{
    // The rules over the objects go before the elements release them.
    if (PendingChangeElement)
        PendingChangeElement->DestroyMibObjects();
    // The manager's coordinator may still hold poll requests over the elements' objects.
    PollingManager.reset();
    DestroyElements();
}

void TAbrin::SetNextServices(std::optional<TPollingServices> services)
{
    NextServices() = std::move(services);
}

void TAbrin::Initialise()
{
    TMiniRps::Initialise();
    // The element list's order is the order of every notification: the alarm element hears last.
    Add(*this, System, *this);
    Add(*this, Voltages, *this);
    Add(*this, Load, *this);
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
    if (PendingChangeElement) {
        RemoveElement(PendingChangeElement.get());
        PendingChangeElement.reset();
    }
    Free(*this, System);
    Free(*this, Voltages);
    Free(*this, Load);
    Free(*this, ActiveVoltageControl);
    Free(*this, TemperatureCompensation);
    Free(*this, ManualEqualise);
    Free(*this, FastCharge);
    Free(*this, LowVoltsDisconnect);
    Free(*this, BatteryCurrentLimit);
    Free(*this, Batteries);
    Free(*this, Rectifiers);
    Free(*this, Relays);
    Free(*this, KeypadAccess);
    Free(*this, ACMetering);
    Free(*this, DigitalInputs);
    Free(*this, AlarmElement);
}

TDataLogValues TAbrin::GetDataLogValues() const
{
    const TAbrinBatteries* b = Batteries.get();
    return {
        ACMetering ? ACMetering->GetACVoltage() : std::numeric_limits<float>::quiet_NaN(),
        LoggedValue(Voltages ? Voltages->BusVoltage : nullptr),
        LoggedValue(Load ? Load->LoadCurrent : nullptr),
        LoggedValue(b ? b->BatteryCurrent : nullptr),
        LoggedValue(b ? b->BatteryTemperature : nullptr),
        // The device does not report the capacity remaining.
        std::numeric_limits<float>::quiet_NaN(),
        LoggedValue(b ? b->DischargeCondition : nullptr),
        LoggedValue(System ? System->RoomTemp : nullptr),
    };
}

void TAbrin::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

int TAbrin::GetManualEqualiseState() const
{
    const TAbrinManualEqualise* me = ManualEqualise.get();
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
    if (AlarmElement && AlarmElement->IsSlotActive(kLvdFailedSlot))
        return apsFailed;
    return PlainState(LowVoltsDisconnect.get());
}

}  // namespace ovd
