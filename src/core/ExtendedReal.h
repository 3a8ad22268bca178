#pragma once
// The 10-byte IEEE extended real of stored files (64-bit significand with explicit integer bit,
// 15-bit exponent, sign), converted bit by bit so that the result never depends on what the
// compiler makes of long double.

#include <array>
#include <cstdint>

namespace ovd {

using TExtendedBytes = std::array<std::uint8_t, 10>;

// Exact: every double is representable.
TExtendedBytes DoubleToExtended(double value);
// Rounds to nearest, ties to even; beyond the double range gives infinity, below it zero.
double ExtendedToDouble(const TExtendedBytes& bytes);

}  // namespace ovd
