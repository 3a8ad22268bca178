/*
 * Inline tests for NaN and infinity on long double, and the larger of two bytes.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace ovd {

inline bool IsNanValue(long double x) { return std::isnan(x); }
inline bool IsInfiniteValue(long double x) { return std::isinf(x); }
inline std::uint8_t MaxByte(std::uint8_t a, std::uint8_t b) { return b < a ? a : b; }

}  // namespace ovd
