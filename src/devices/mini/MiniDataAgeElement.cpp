/*
 * Passes the device to both the element base and the helper that keeps the ages.
 */
#include "devices/mini/MiniDataAgeElement.h"

#include "devices/mini/MiniRps.h"

namespace ovd {

TMiniDataAgeElement::TMiniDataAgeElement(TMiniRps& rps, const TCommTimerFactory& timers)
    : TMiniElement(rps), DataAge(std::make_unique<TRpsDataAgeElement>(rps, timers))
{
}

}  // namespace ovd
