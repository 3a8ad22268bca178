// Text conversion of MIB objects and their range checks: what the user sees and types, in the
// user's temperature scale.

#include "mib/MibObject.h"

#include "core/Codepage.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "mib/DisplayReal.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibTimeText.h"
#include "mib/Rounding.h"

#include <QCryptographicHash>
#include <cmath>
#include <limits>

namespace ovd {

namespace {

// Shown in place of a password or secret, and also recognized on input: SetValueAsString and
// SetPasswordFromString compare typed text with it, so display and entry must use the same
// constant.
const QString kHiddenText = QStringLiteral("*****");
const QString kHiddenPin = QStringLiteral("****");
// An MD5 digest is 16 bytes, two hex digits each.
constexpr int kDigestHexLength = 32;
constexpr double kSecondsPerDay = 86400.0;

// Empty text passes, so callers check the length themselves.
bool IsHexText(const QString& s)
{
    for (QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// Decimal digits only, no sign; false beyond 64 bits' worth of caution.
bool ParseUnsignedDecimal(const QString& s, std::uint64_t& value)
{
    // Refusing empty text is what rejects a doubled or trailing dot in addresses and object ids,
    // such as "1..3".
    if (s.isEmpty())
        return false;
    value = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
        // Tested after each digit, so value is at most 4294967295 before the next multiplication
        // and the 64-bit arithmetic cannot overflow. "4294967296" is refused at its last digit.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    return true;
}

struct TTypeLimits {
    std::int64_t Minimum;
    std::int64_t Maximum;
};

// Sizes 1 and 2 give 8 and 16 bits, and other sizes count as 32. A signed size of 1 gives -128 to
// 127, an unsigned size of 2 gives 0 to 65535. The shifts are done in 64 bits because the unsigned
// 32-bit maximum does not fit an int.
TTypeLimits IntegerTypeLimits(int size, bool isSigned)
{
    const int bits = size == 1 || size == 2 ? size * 8 : 32;
    if (isSigned)
        return {-(std::int64_t{1} << (bits - 1)), (std::int64_t{1} << (bits - 1)) - 1};
    return {0, (std::int64_t{1} << bits) - 1};
}

// Runs an integer range check; its error leaves with the numbers in display units.
template <class F>
void InDisplayUnits(const TMibObjectSpec& spec, F check)
{
    // The check runs on device units, but the user typed display units: a limit of 50 °C has to
    // read as 122 to a user of Fahrenheit. The error is caught by reference, so the bare throw
    // passes on the same object with its changed numbers and message.
    try {
        check();
    } catch (EMibObjectRangeError& e) {
        e.Value = spec.ToDisplayReal(e.Value);
        e.Minimum = spec.ToDisplayReal(e.Minimum);
        e.Maximum = spec.ToDisplayReal(e.Maximum);
        e.UpdateMessage();
        throw;
    }
}

}  // namespace

// Reads a number in the user's notation by turning the decimal separator into a dot for the C
// locale. With a comma as separator "1,5" gives 1.5, while "1.5" is refused, so a dot is never
// taken for a decimal point by accident. The error quotes the text as typed.
double ParseDisplayReal(const QString& s)
{
    QString text = s.trimmed();
    const QChar separator = GetFormatSettings().DecimalSeparator;
    bool ok = separator == QLatin1Char('.') || !text.contains(QLatin1Char('.'));
    text.replace(separator, QLatin1Char('.'));
    // Digit grouping is no part of the notation: "1,000" is refused, not read as a thousand.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = ok ? c.toDouble(text, &ok) : 0;
    if (!ok)
        throw EConvertError(Format("'%s' is not a valid floating point value", {s}));
    return value;
}


// The tests run from the most specific to the most general: an unset value, an enumeration, a
// value that is not available, the type's display kind, and last the plain system type. The
// display kind must come before the system type, or dates and passwords would be printed as their
// stored numbers and texts.
QString TMibObject::GetValueAsString() const
{
    if (!GetValueIsSet())
        return QStringLiteral("?");
    if (const auto* enumeration = GetSpec()->GetEnumeratedType()) {
        const TEnumValue* value = enumeration->FindValue(GetIntegerValue());
        // A number the enumeration does not list is shown as the number, so an unknown device
        // state stays visible.
        return value ? value->GetDisplayName() : QString::number(GetIntegerValue());
    }
    if (IsNotAvailable())
        return TranslateText(QStringLiteral("N/A"));
    bool rendered = false;
    const QString text = RenderByDisplayKind(rendered);
    if (rendered)
        return text;
    switch (SysType()) {
    case TSysType::stInteger:
        // Scaled integers are tested before the unsigned case, because their text needs the
        // decimals that GetRealValue and FormatReal supply.
        if (GetSpec()->IsScaledInteger())
            return GetSpec()->FormatReal(static_cast<float>(GetSpec()->ToDisplayReal(GetRealValue())));
        if (IsUnsignedPrimitive())
            return QString::number(GetSpec()->ToDisplayCardinal(GetCardinalValue()));
        return QString::number(GetSpec()->ToDisplayInteger(GetIntegerValue()));
    case TSysType::stReal:
        return GetSpec()->FormatReal(static_cast<float>(GetSpec()->ToDisplayReal(GetRealValue())));
    case TSysType::stString:
        return StoredText();
    case TSysType::stBoolean:
        return TranslateText(GetBooleanValue() ? QStringLiteral("True") : QStringLiteral("False"));
    case TSysType::stBinary:
        return QString::fromLatin1(GetRawValue()->toHex().toUpper());
    case TSysType::stNoData:
        break;
    }
    return QString();
}

// The flag is needed because an empty result can be a real answer, as for an empty password. With
// rendered false, GetValueAsString goes on to the system type.
QString TMibObject::RenderByDisplayKind(bool& rendered) const
{
    rendered = true;
    switch (GetSpec()->MibType->DisplayKind) {
    case TMibDisplayKind::dkTime:
        return TimeText(GetDateTimeValue());
    case TMibDisplayKind::dkDate:
    case TMibDisplayKind::dkJulianDateUtc:
        return DateText(GetDateTimeValue());
    case TMibDisplayKind::dkJulianTime:
    case TMibDisplayKind::dkJulianTimeUtc:
        return DateTimeText(GetDateTimeValue());
    case TMibDisplayKind::dkIPAddress:
        return GetIPAddressAsString();
    case TMibDisplayKind::dkPassword:
    case TMibDisplayKind::dkSecret:
        // An empty password shows as empty, so the user can tell that none is set; the mask has a
        // fixed length and does not reveal the real one.
        return StoredText().isEmpty() ? QString() : kHiddenText;
    case TMibDisplayKind::dkPin:
        return kHiddenPin;
    case TMibDisplayKind::dkNone:
    case TMibDisplayKind::dkObjectId:
        break;
    }
    rendered = false;
    return QString();
}

// Takes the same order as GetValueAsString: enumeration, display kind, then system type.
// Conversion and range checks come before the setter, so refused text throws with the old value
// still in place.
void TMibObject::SetValueAsString(const QString& s)
{
    if (const auto* enumeration = GetSpec()->GetEnumeratedType()) {
        const TEnumValue* value = enumeration->FindValueByDisplayName(s);
        // The display name is tried first and the enumeration's own name second, so either form is
        // accepted.
        if (!value)
            value = enumeration->FindValueByName(s);
        if (!value)
            throw EMibObjectEnumeratedValueError(
                TranslateFormat(QStringLiteral("'%s' is not a valid value for %s."), {s, GetSpec()->GetDisplayName()}));
        SetIntegerValue(value->Value);
        return;
    }
    switch (GetSpec()->MibType->DisplayKind) {
    case TMibDisplayKind::dkTime:
        SetDateTimeValue(ParseTimeText(s));
        return;
    case TMibDisplayKind::dkDate:
    case TMibDisplayKind::dkJulianDateUtc:
        SetDateTimeValue(ParseDateText(s));
        return;
    case TMibDisplayKind::dkJulianTime:
    case TMibDisplayKind::dkJulianTimeUtc:
        SetDateTimeValue(ParseDateTimeText(s));
        return;
    case TMibDisplayKind::dkIPAddress:
        SetIPAddressFromString(s);
        return;
    case TMibDisplayKind::dkObjectId:
        SetObjectIdFromString(s);
        return;
    case TMibDisplayKind::dkPassword:
        SetPasswordFromString(s);
        return;
    case TMibDisplayKind::dkSecret:
        // The mask coming back means the user left the field alone, so the stored secret is kept.
        if (s != kHiddenText)
            SetStringValue(s);
        return;
    case TMibDisplayKind::dkNone:
    case TMibDisplayKind::dkPin:
        break;
    }
    switch (SysType()) {
    case TSysType::stInteger:
        if (GetSpec()->IsScaledInteger()) {
            SetRealFromString(s);
        } else if (IsUnsignedPrimitive()) {
            // The typed number is converted to device units before the check, because the ranges
            // are in device units: 77 °F is checked and stored as 25.
            const std::uint32_t value = GetSpec()->FromDisplayCardinal(StrToUnsignedInt(s));
            CheckCardinalRange(value);
            SetCardinalValue(value);
        } else {
            const std::int32_t value = GetSpec()->FromDisplayInteger(StrToSignedInt(s));
            CheckIntegerRange(value);
            SetIntegerValue(value);
        }
        break;
    case TSysType::stReal:
        SetRealFromString(s);
        break;
    case TSysType::stString:
        SetStringValue(s);
        break;
    case TSysType::stBoolean:
        SetBooleanFromString(s);
        break;
    case TSysType::stBinary:
        SetBinaryFromString(s);
        break;
    case TSysType::stNoData:
        // Such an item carries no value, so empty text merely marks it as set and other text is
        // refused.
        if (!s.isEmpty())
            throw EMibObjectValueError(TranslateText(QStringLiteral("No data value expected for this item.")));
        SetValueIsSet(true);
        break;
    }
}

// Serves true reals and scaled integers alike. The value is brought to device units, checked
// against the item's range, then for a scaled integer against what its integer type can hold, and
// only then stored.
void TMibObject::SetRealFromString(const QString& s)
{
    const QString text = s.trimmed();
    double value;
    // The infinity words skip both the number parser and the scale conversion.
    if (text.compare(TranslateText(QStringLiteral("inf")), Qt::CaseInsensitive) == 0
        || text.compare(TranslateText(QStringLiteral("+inf")), Qt::CaseInsensitive) == 0)
        value = std::numeric_limits<double>::infinity();
    else if (text.compare(TranslateText(QStringLiteral("-inf")), Qt::CaseInsensitive) == 0)
        value = -std::numeric_limits<double>::infinity();
    else
        value = GetSpec()->FromDisplayReal(ParseDisplayReal(s));
    CheckRealRange(value);
    if (GetSpec()->IsScaledInteger()) {
        // The count of units must fit the integer type, whatever the item's range allows.
        const double count = std::nearbyint(static_cast<double>(static_cast<float>(value)) / GetSpec()->GetPrecisionScale());
        const auto* primitive = GetSpec()->GetPrimitiveType();
        const TTypeLimits limits = IntegerTypeLimits(GetSpec()->MibType->MaxSize, !primitive || primitive->Signed);
        // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
        // is refused too. With 1 decimal and a signed size of 2 the largest value is 3276.7:
        // typing 4000 gives a count of 40000, above 32767.
        if (!(count >= static_cast<double>(limits.Minimum) && count <= static_cast<double>(limits.Maximum))) {
            const double scale = GetSpec()->GetPrecisionScale();
            EMibObjectRangeError e = EMibObjectRangeError::CreateForReal(GetSpec()->ToDisplayReal(value),
                                                                         GetSpec()->ToDisplayReal(limits.Maximum * scale),
                                                                         GetSpec()->ToDisplayReal(limits.Minimum * scale));
            throw e;
        }
    }
    SetRealValue(static_cast<float>(value));
}

void TMibObject::SetBooleanFromString(const QString& s)
{
    const QString text = s.trimmed();
    // Accepts the translated word, which GetValueAsString shows, and the English one, both
    // regardless of case.
    auto is = [&](const QString& word) {
        return text.compare(TranslateText(word), Qt::CaseInsensitive) == 0 || text.compare(word, Qt::CaseInsensitive) == 0;
    };
    if (is(QStringLiteral("true")))
        SetBooleanValue(true);
    else if (is(QStringLiteral("false")))
        SetBooleanValue(false);
    else
        throw EMibObjectEnumeratedValueError(
            TranslateFormat(QStringLiteral("'%s' is not a valid value for Boolean."), {s}));
}

void TMibObject::SetBinaryFromString(const QString& s)
{
    const int count = static_cast<int>(s.size() / 2);
    // IsHexText is needed because QByteArray::fromHex skips characters that are not hex digits
    // instead of failing. The size limits count bytes, so "0A1F" counts as 2.
    if (s.size() % 2 != 0 || count < GetSpec()->MibType->MinSize || count > GetSpec()->MibType->MaxSize || !IsHexText(s))
        throw EMibObjectEnumeratedValueError(
            TranslateFormat(QStringLiteral("'%s' is not a valid value for Binary[%d..%d]."),
                            {s, GetSpec()->MibType->MinSize, GetSpec()->MibType->MaxSize}));
    const QByteArray bytes = QByteArray::fromHex(s.toLatin1());
    SetRawValue(bytes.constData(), static_cast<int>(bytes.size()));
}

void TMibObject::SetPasswordFromString(const QString& s)
{
    // Typed passwords are kept only as their MD5 digest; the mask and an existing digest pass.
    if (s.isEmpty() || s == kHiddenText || (s.size() == kDigestHexLength && IsHexText(s))) {
        SetStringValue(s);
        return;
    }
    // The digest is stored as 32 hex digits, so a stored result passed in again takes the branch
    // above and is not hashed twice.
    const QByteArray digest = QCryptographicHash::hash(StringToAnsi(s), QCryptographicHash::Md5);
    SetStringValue(QString::fromLatin1(digest.toHex()));
}

// Turns the stored 32 bits into a day-based date and time: dkDate counts days since the Unix
// epoch, the other kinds count seconds. The two UTC kinds are shifted to local time last. A
// display kind that is no date or time gives 0.
TDateTime TMibObject::GetDateTimeValue() const
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    const bool isSigned = !primitive || primitive->Signed;
    const std::uint32_t raw = Load32();
    const double seconds = isSigned ? static_cast<double>(static_cast<std::int32_t>(raw)) : static_cast<double>(raw);
    switch (GetSpec()->MibType->DisplayKind) {
    case TMibDisplayKind::dkDate:
        // Days are read as signed whatever the type says, matching SetDateTimeValue, which stores
        // a day before the epoch as a negative number's bit pattern.
        return static_cast<std::int32_t>(raw) + kUnixEpochDateTime;
    case TMibDisplayKind::dkTime:
        return seconds / kSecondsPerDay;
    case TMibDisplayKind::dkJulianTime:
        return seconds / kSecondsPerDay + kUnixEpochDateTime;
    case TMibDisplayKind::dkJulianTimeUtc:
    case TMibDisplayKind::dkJulianDateUtc:
        return UtcToLocalDateTime(seconds / kSecondsPerDay + kUnixEpochDateTime);
    default:
        return 0;
    }
}

// The inverse of GetDateTimeValue; a display kind that is no date or time leaves the value
// untouched.
void TMibObject::SetDateTimeValue(TDateTime value)
{
    switch (GetSpec()->MibType->DisplayKind) {
    case TMibDisplayKind::dkDate: {
        // Truncation drops the time of day, so a moment late on the last allowed day still passes
        // the range check.
        const double days = std::trunc(value) - kUnixEpochDateTime;
        const TRange* range = GetRange();
        if (range && !range->Contains(days)) {
            EMibObjectRangeError e(
                TranslateText(QStringLiteral("The range for this item is %s to %s.\r\n%s is not within this range.")),
                days, range->Maximum, range->Minimum);
            // The range holds day counts, so the epoch is added back to print its limits as dates.
            // The numbers inside the error stay day counts.
            e.SetMessage(Format(e.FormatText, {DateText(range->Minimum + kUnixEpochDateTime),
                                                DateText(range->Maximum + kUnixEpochDateTime), DateText(value)}));
            throw e;
        }
        SetCardinalValue(static_cast<std::uint32_t>(RoundToNearest<std::int32_t>(days)));
        break;
    }
    case TMibDisplayKind::dkTime: {
        const double fraction = std::fabs(value - std::trunc(value));
        // Only the time of day counts: 0.25 gives 21600 seconds. The remainder handles rounding up
        // to a full day, as 0.999999 gives 86400, which becomes 0, midnight.
        SetCardinalValue(RoundToNearest<std::uint32_t>(fraction * kSecondsPerDay) % 86400u);
        break;
    }
    case TMibDisplayKind::dkJulianTime:
        // Rounded to 64 bits first, because seconds after January 2038 exceed the signed 32-bit
        // maximum but still fit the unsigned value stored.
        SetCardinalValue(static_cast<std::uint32_t>(
            RoundToNearest<std::int64_t>((value - kUnixEpochDateTime) * kSecondsPerDay)));
        break;
    case TMibDisplayKind::dkJulianTimeUtc:
    case TMibDisplayKind::dkJulianDateUtc:
        // The entered time is local, so it goes to UTC before the epoch is subtracted, undoing the
        // last step of GetDateTimeValue.
        SetCardinalValue(static_cast<std::uint32_t>(
            RoundToNearest<std::int64_t>((LocalToUtcDateTime(value) - kUnixEpochDateTime) * kSecondsPerDay)));
        break;
    default:
        break;
    }
}

void TMibObject::SetIPAddressFromString(const QString& s)
{
    QStringList parts = s.split(QLatin1Char('.'));
    // The fourth part takes the rest of the text, dots and all.
    if (parts.size() > 4)
        parts = QStringList{parts[0], parts[1], parts[2], parts.mid(3).join(QLatin1Char('.'))};
    std::uint32_t address = 0;
    // Fewer than four parts fail here, which also keeps the loop from indexing past the list. A
    // fifth part ends up inside the fourth, whose dot then makes the digit parser refuse it.
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i) {
        std::uint64_t part = 0;
        ok = ParseUnsignedDecimal(parts[i], part) && part <= 255;
        address = (address << 8) | static_cast<std::uint32_t>(part);
    }
    if (!ok)
        throw EConvertError(TranslateFormat(QStringLiteral("\"%s\" is not a valid IPAddress"), {s}));
    SetCardinalValue(address);
}

QString TMibObject::GetIPAddressAsString() const
{
    const std::uint32_t a = Load32();
    return Format("%d.%d.%d.%d", {a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF});
}

// Stores the id in a normal form, each part rewritten from its number: "+1.03.6" becomes "1.3.6".
// Empty text is refused, since splitting it gives one empty part.
void TMibObject::SetObjectIdFromString(const QString& s)
{
    QStringList parts;
    for (const QString& part : s.split(QLatin1Char('.'))) {
        // A part may carry a sign; it is dropped when written back, and only "-0" survives a minus.
        const bool hasSign = part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-'));
        std::uint64_t value = 0;
        if (!ParseUnsignedDecimal(hasSign ? part.mid(1) : part, value)
            || (part.startsWith(QLatin1Char('-')) && value != 0))
            throw EConvertError(TranslateFormat(QStringLiteral("\"%s\" is not a valid MIB Object ID"), {s}));
        parts.append(QString::number(value));
    }
    // An id cut to the item's size would name another object, or none: it is refused whole.
    const QString id = parts.join(QLatin1Char('.'));
    // Measured in characters after the rewriting, so dropped signs and leading zeros do not count
    // against the size.
    if (id.size() > MaxSize())
        throw EMibObjectRangeError::Create(static_cast<double>(id.size()), MaxSize(), 0);
    SetStringValue(id);
}

// The item's own range, when it has one, replaces the limits of the type; the two are not
// combined.
void TMibObject::CheckIntegerRange(std::int32_t value) const
{
    InDisplayUnits(*GetSpec(), [&] {
        if (const TRange* range = GetRange())
            range->CheckInteger(value);
        else
            CheckTypeRange(value);
    });
}

// The unsigned value widens to 64 bits for CheckTypeRange, so numbers above 2147483647 do not turn
// negative there.
void TMibObject::CheckCardinalRange(std::uint32_t value) const
{
    InDisplayUnits(*GetSpec(), [&] {
        if (const TRange* range = GetRange())
            range->CheckCardinal(value);
        else
            CheckTypeRange(value);
    });
}

void TMibObject::CheckTypeRange(std::int64_t value) const
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    // An enumeration has no primitive type and so no limits to test here.
    if (!primitive)
        return;
    const TTypeLimits limits = IntegerTypeLimits(primitive->MaxSize, primitive->Signed);
    if (value < limits.Minimum || value > limits.Maximum)
        throw EMibObjectRangeError(
            TranslateText(QStringLiteral("The range for this type is %.0f to %.0f.\r\n%.0f is not within this range.")),
            static_cast<double>(value), static_cast<double>(limits.Maximum), static_cast<double>(limits.Minimum));
}

// An item without a range accepts any real here, infinities and NaN included. The value arrives in
// device units, and the error carries display units.
void TMibObject::CheckRealRange(double value) const
{
    const TRange* range = GetRange();
    if (!range)
        return;
    // A NaN gets an error of its own before the range test, as it lies neither inside nor outside
    // a range.
    if (std::isnan(value))
        throw EMibObjectValueError(QStringLiteral("\"NAN\" is not an acceptable value for this item"));
    if (range->Contains(value))
        return;
    EMibObjectRangeError e = EMibObjectRangeError::CreateForReal(GetSpec()->ToDisplayReal(value),
                                                                 GetSpec()->ToDisplayReal(range->Maximum),
                                                                 GetSpec()->ToDisplayReal(range->Minimum));
    // Prints the numbers with the item's own decimals. The text takes minimum, maximum, value,
    // whereas CreateForReal takes value, maximum, minimum.
    e.SetMessage(Format(e.FormatText, {GetSpec()->FormatReal(static_cast<float>(e.Minimum)),
                                       GetSpec()->FormatReal(static_cast<float>(e.Maximum)),
                                       GetSpec()->FormatReal(static_cast<float>(e.Value))}));
    throw e;
}

}  // namespace ovd
