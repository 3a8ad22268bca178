/*
 * Builds the element around a data-age tracker it owns, passing on the timer factory.
 */
#include "devices/fyrna/FyrnaDataAgeElement.h"

namespace ovd {

TFyrnaDataAgeElement::TFyrnaDataAgeElement(IFyrnaDevice& device, const TCommTimerFactory& timers)
    : TFyrnaElement(device), DataAge(std::make_unique<TRpsDataAgeElement>(device.AsRps(), timers))
{
}

}  // namespace ovd
