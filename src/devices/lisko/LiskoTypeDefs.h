#pragma once
// Values the Lisko elements share.

#include <bit>
#include <cstdint>

namespace ovd {

// The battery bus of the controller, learnt from the low-volts-disconnect threshold; editable
// ranges follow it.
// What a data-log record or a reading holds for a value the device does not give: a quiet NaN
// with every mantissa bit set.
inline const float kLiskoNoValue = std::bit_cast<float>(std::uint32_t{0x7FFFFFFF});

enum TSystemVoltage : std::uint8_t { sv24VSystem = 0, sv48VSystem = 1 };

}  // namespace ovd
