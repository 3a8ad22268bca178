#pragma once
// The value limits of an item: its range, its decimal precision, and the error of a value outside.

#include "core/Exception.h"

#include <cstdint>
#include <limits>

namespace ovd {

// An integer item with a precision is a scaled integer: the wire value is the shown value times
// 10^Decimals.
struct TPrecision {
    int Decimals = 0;
};

class EMibObjectRangeError : public Exception {
public:
    // formatText is the translated template; "%.0f" templates are filled with Minimum, Maximum
    // and Value, "%s" templates are left for the caller to fill.
    EMibObjectRangeError(QString formatText, double value, double maximum, double minimum);

    static EMibObjectRangeError Create(double value, double maximum, double minimum);
    static EMibObjectRangeError CreateForReal(double value, double maximum, double minimum);

    // Formats the message again from the current fields (changed into display units, say); a
    // "%s" template is left alone.
    void UpdateMessage();

    QString FormatText;
    double Value;
    double Minimum;
    double Maximum;
};

// A text that does not fit its item.
class EMibObjectStringContentsError : public Exception {
public:
    using Exception::Exception;
};

class TRange {
public:
    TRange() = default;
    TRange(double minimum, double maximum) : Maximum(maximum), Minimum(minimum) {}

    void CheckInteger(std::int32_t value) const;
    void CheckCardinal(std::uint32_t value) const;
    void CheckReal(double value) const;
    bool Contains(double value) const { return value >= Minimum && value <= Maximum; }

    // An absent bound is infinite.
    double Maximum = std::numeric_limits<double>::infinity();
    double Minimum = -std::numeric_limits<double>::infinity();
};

// Fixed-point with 2 decimals, scientific beyond 8 significant integer digits.
QString FormatRangeReal(double value);

}  // namespace ovd
