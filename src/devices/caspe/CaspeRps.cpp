#include "devices/caspe/CaspeRps.h"

#include "db/facade/DBQueuer.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <limits>

namespace ovd {
namespace {

// The interface versions the Caspe's interface files come in.
constexpr int kCaspeVersions[] = {6};
constexpr TMiniModelItems kCaspeItems{.SupportedVersions = kCaspeVersions, .SerialNumberItem = "cid-Caspe-Serial-Number"};

float CaspeLoggedValue(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetRealValue() : std::numeric_limits<float>::quiet_NaN();
}

template <class T>
void FreeCaspeElement(TRps& rps, std::unique_ptr<T>& element)
{
    if (element) {
        rps.RemoveElement(element.get());
        element.reset();
    }
}

std::optional<TPollingServices>& NextCaspeServices()
{
    static std::optional<TPollingServices> services;
    return services;
}

}  // namespace

TCaspe::TCaspe() : TMiniRps(kCaspeItems)
{
    if (NextCaspeServices())
        Services = *NextCaspeServices();
}

void TCaspe::SetNextServices(std::optional<TPollingServices> services)
{
    NextCaspeServices() = std::move(services);
}

TCaspe::~TCaspe()
{
    // The rules over the objects go before the elements release them.
    if (PendingChangeElement)
        PendingChangeElement->DestroyMibObjects();
    // The manager's coordinator may still hold poll requests over the elements' objects.
    PollingManager.reset();
    if (PendingChangeElement) {
        RemoveElement(PendingChangeElement.get());
        PendingChangeElement.reset();
    }
    FreeCaspeElement(*this, System);
    FreeCaspeElement(*this, Voltages);
    FreeCaspeElement(*this, Load);
    FreeCaspeElement(*this, Batteries);
    FreeCaspeElement(*this, Monitor);
    FreeCaspeElement(*this, AlarmElement);
    FreeCaspeElement(*this, ACMetering);
}

void TCaspe::Initialise()
{
    TMiniRps::Initialise();
    // The element list's order is the order of every notification: the alarm element hears last.
    System = std::make_unique<TCaspeSystem>(*this);
    AddElement(System.get());
    Voltages = std::make_unique<TCaspeVoltages>(*this);
    AddElement(Voltages.get());
    Load = std::make_unique<TCaspeLoad>(*this);
    AddElement(Load.get());
    Batteries = std::make_unique<TCaspeBatteries>(*this);
    AddElement(Batteries.get());
    Monitor = std::make_unique<TCaspeMonitor>(*this);
    AddElement(Monitor.get());
    ACMetering = std::make_unique<TCaspeACMetering>(*this);
    AddElement(ACMetering.get());
    AlarmElement = std::make_unique<TCaspeAlarmElement>(*this);
    AddElement(AlarmElement.get());
}

TDataLogValues TCaspe::GetDataLogValues() const
{
    const TCaspeBatteries* b = Batteries.get();
    return {
        CaspeLoggedValue(ACMetering ? ACMetering->ACVoltage : nullptr),
        CaspeLoggedValue(Voltages ? Voltages->BusVoltage : nullptr),
        CaspeLoggedValue(Load ? Load->LoadCurrent : nullptr),
        CaspeLoggedValue(b ? b->BatteryCurrent : nullptr),
        CaspeLoggedValue(b ? b->BatteryTemperature : nullptr),
        std::numeric_limits<float>::quiet_NaN(),
        CaspeLoggedValue(b ? b->DischargeCondition : nullptr),
        CaspeLoggedValue(System ? System->AuxTemperature : nullptr),
    };
}

void TCaspe::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

}  // namespace ovd
