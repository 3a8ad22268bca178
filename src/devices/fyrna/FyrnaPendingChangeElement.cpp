#include "devices/fyrna/FyrnaPendingChangeElement.h"

#include "devices/framework/Rps.h"

namespace ovd {

// After a success the rules run before the pages hear of it.
TFyrnaPendingChangeElement::TFyrnaPendingChangeElement(IFyrnaDevice& device)
    : TWriterPendingChangeElement(device, device.AsRps(), true)
{
}

void TFyrnaPendingChangeElement::MibSpecAvailable()
{
    if (TIMibSpec* spec = Device().GetConfigMibSpec())
        Writer.CreateRules(Rps().Identity->MonitorType, *spec);
}

}  // namespace ovd
