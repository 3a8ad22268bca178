#pragma once

#include <cmath>
#include <limits>

namespace ovd {

// The nearest value of T, ties to even (the default rounding mode); values beyond T saturate and
// NaN gives 0, so a conversion never has undefined behaviour.
template <class T>
T RoundToNearest(double value)
{
    const double r = std::nearbyint(value);
    if (std::isnan(r))
        return 0;
    if (r <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

}  // namespace ovd
