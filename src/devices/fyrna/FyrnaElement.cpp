#include "devices/fyrna/FyrnaElement.h"

namespace ovd {

TFyrnaElement::TFyrnaElement(IFyrnaDevice& device) : Device(device), Rps(device.AsRps()) {}

}  // namespace ovd
