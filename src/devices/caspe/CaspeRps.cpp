/*
 * Builds the Caspe's elements, keeps them until destruction and turns their current values into
 * data-log rows. Initialise creates each element with a reference back to the device and adds its
 * raw pointer to the element list, while the unique_ptr members hold the ownership.
 * GetDataLogValues reads two of those elements, and LogRealTimeValues queues its row with the
 * current time.
 */
#include "devices/caspe/CaspeRps.h"

#include "db/facade/DBQueuer.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniDataLogRow.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

// The interface versions the Caspe's interface files come in.
constexpr int kCaspeVersions[] = {6};
constexpr TMiniModelItems kCaspeItems{.SupportedVersions = kCaspeVersions, .SerialNumberItem = "cid-Caspe-Serial-Number"};

}  // namespace

TCaspe::TCaspe() : TMiniRps(kCaspeItems, NextServices()) {}

// Defined here because destroying the unique_ptr members needs the complete element types, which
// the header only declares. The elements go while the TCaspe they refer to still exists.
TCaspe::~TCaspe()
{
    PrepareToFreeElements();
    FreePendingChangeElement();
    FreeElements(System, Voltages, Load, Batteries, Monitor, AlarmElement, ACMetering);
}

void TCaspe::Initialise()
{
    // The base is set up first, before an element receives the device.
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
    // Until Initialise has run the element pointers are null, so null objects are passed for the
    // voltage and the temperature.
    return MiniDataLogRow(*this, LoggedRealValue(ACMetering ? ACMetering->ACVoltage : nullptr),
                          System ? System->AuxTemperature : nullptr);
}

void TCaspe::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

}  // namespace ovd
