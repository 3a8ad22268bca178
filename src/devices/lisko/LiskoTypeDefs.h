#pragma once
// Values the Lisko elements share.

#include <cstdint>

namespace ovd {

// The battery bus of the controller, learnt from the low-volts-disconnect threshold; editable
// ranges follow it.
enum TSystemVoltage : std::uint8_t { sv24VSystem = 0, sv48VSystem = 1 };

}  // namespace ovd
