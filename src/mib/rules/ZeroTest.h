#pragma once
// How the enable and zero rules see a value: unset, zero, non-zero, or not a number at all.

namespace ovd {

class TMibObject;

enum class TZeroClass { zcUnset, zcZero, zcNonZero, zcNotNumeric };

// Reals by value (a NaN is not zero), integers by their stored count; other storage types are
// not numeric.
TZeroClass ClassifyZero(const TMibObject& object);

}  // namespace ovd
