#pragma once
// The start-up of the Gelvo, Hesta, Kemba and Jarol models and their variants: each device class
// goes into the RPS list's class table.

#include "core/MonitorType.h"

#include <array>

namespace ovd {

// Gelvo, Dumar, Eskel_00c, Hesta, Eskel, Kemba and Jarol.
const std::array<TMonitorType, 7>& RyndoMonitorTypes();

void RegisterRyndoModels();

}  // namespace ovd
