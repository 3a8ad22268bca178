/*
 * Checks values against an item's limits and words the error for one outside. Each check goes
 * through TRange::Contains and throws an EMibObjectRangeError that carries the value and both
 * limits. Integer errors use a "%.0f" template that the constructor fills from those fields; real
 * errors use a "%s" template that CreateForReal fills with texts from FormatRangeReal.
 */
#include "mib/Range.h"

#include "core/Format.h"
#include "core/Translations.h"

#include <cmath>

namespace ovd {

namespace {

constexpr int kRangeRealDigits = 8;
constexpr int kRangeRealDecimals = 2;

}  // namespace

QString FormatRangeReal(double value)
{
    // 10^8 itself already takes the general form. An infinite bound or NaN fails the finite test
    // and goes on to the fixed form.
    if (std::isfinite(value) && std::fabs(value) >= std::pow(10.0, kRangeRealDigits))
        return FloatToStrGeneral(value, kRangeRealDigits);
    return FloatToStrFixed(value, kRangeRealDecimals);
}

// The limits arrive maximum first, though the message names the minimum first; swapped arguments
// would still compile.
EMibObjectRangeError::EMibObjectRangeError(QString formatText, double value, double maximum, double minimum)
    : Exception(QString()), FormatText(std::move(formatText)), Value(value), Minimum(minimum), Maximum(maximum)
{
    UpdateMessage();
}

EMibObjectRangeError EMibObjectRangeError::Create(double value, double maximum, double minimum)
{
    return EMibObjectRangeError(
        TranslateText(QStringLiteral("The range for this item is %.0f to %.0f.\r\n%.0f is not within this range.")), value,
        maximum, minimum);
}

EMibObjectRangeError EMibObjectRangeError::CreateForReal(double value, double maximum, double minimum)
{
    EMibObjectRangeError e(
        TranslateText(QStringLiteral("The range for this item is %s to %s.\r\n%s is not within this range.")), value,
        maximum, minimum);
    // The constructor set no text for a "%s" template, so the message is made here, in the
    // template's order.
    e.SetMessage(Format(e.FormatText, {FormatRangeReal(minimum), FormatRangeReal(maximum), FormatRangeReal(value)}));
    return e;
}

void EMibObjectRangeError::UpdateMessage()
{
    if (!FormatText.contains(QLatin1String("%s")))
        SetMessage(Format(FormatText, {Minimum, Maximum, Value}));
}

// The negated tests also refuse values that do not compare (NaN).
void TRange::CheckInteger(std::int32_t value) const
{
    if (!Contains(value))
        throw EMibObjectRangeError::Create(value, Maximum, Minimum);
}

void TRange::CheckCardinal(std::uint32_t value) const
{
    if (!Contains(value))
        throw EMibObjectRangeError::Create(value, Maximum, Minimum);
}

void TRange::CheckReal(double value) const
{
    if (!Contains(value))
        throw EMibObjectRangeError::CreateForReal(value, Maximum, Minimum);
}

}  // namespace ovd
