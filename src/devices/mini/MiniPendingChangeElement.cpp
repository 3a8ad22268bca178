#include "devices/mini/MiniPendingChangeElement.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibSpec.h"

namespace ovd {

// The pages hear of a success before the rules run again.
TMiniPendingChangeElement::TMiniPendingChangeElement(TMiniRps& rps) : TWriterPendingChangeElement(rps, rps, false) {}

void TMiniPendingChangeElement::MibSpecAvailable()
{
    if (Rps.MibSpec)
        Writer.CreateRules(Rps.Identity->MonitorType, *Rps.MibSpec);
}

}  // namespace ovd
