/*
 * Turns numbers and templates into text by one shared set of format settings. Format walks the
 * template, takes one argument per specifier and passes reals to the text helpers, which build
 * with "." as the point and put in the configured separator late. Two ways of rounding live side
 * by side: FixedText rounds on decimal digits itself, while the scientific and general texts leave
 * it to snprintf, so the same value can round differently under %f and %g.
 */
#include "core/Format.h"

#include "core/Exception.h"

#include <QLocale>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ovd {

namespace {

TFormatSettings& Settings()
{
    static TFormatSettings settings;
    return settings;
}

[[noreturn]] void FormatError(const QString& fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

QString WithSeparator(QString text)
{
    const QChar sep = Settings().DecimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

QString SpecialFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString WithThousands(const QString& fixed)
{
    // fixed is "[-]digits[.decimals]" with "." as separator.
    const int dot = fixed.indexOf(QLatin1Char('.'));
    const int intEnd = dot < 0 ? static_cast<int>(fixed.size()) : dot;
    const int intStart = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = fixed.left(intStart);
    for (int i = intStart; i < intEnd; ++i) {
        out.append(fixed[i]);
        // Counts the integer digits still to come: 1234567 gets a mark after the 1 (6 left) and
        // after the 4 (3 left), and none after the 7.
        const int remaining = intEnd - i - 1;
        if (remaining > 0 && remaining % 3 == 0)
            out.append(QLatin1Char('\x01'));
    }
    out.append(fixed.mid(intEnd));
    // The decimal separator goes in while the thousands are still placeholders; a thousand
    // separator of "." put in earlier would be replaced too. With "," for decimals and "." for
    // thousands, 1234567.5 becomes 1.234.567,5.
    out = WithSeparator(out);
    out.replace(QLatin1Char('\x01'), Settings().ThousandSeparator);
    return out;
}

QString ScientificText(double value, int precision)
{
    // Delphi's %e: one digit, precision-1 decimals, "E", sign and at least three exponent digits.
    char buf[64];
    // Precision counts the digit before the point as well: with 3, 1234.5 gives 1.23E+03, which
    // the padding below turns into 1.23E+003. Precisions 0 and 1 both give a single digit.
    std::snprintf(buf, sizeof buf, "%.*E", std::max(precision - 1, 0), value);
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(QLatin1Char('E'));
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 2);
    const QChar sign = s[e + 1];
    while (exponent.size() < 3)
        exponent.prepend(QLatin1Char('0'));
    return WithSeparator(mantissa) + QLatin1Char('E') + sign + exponent;
}

// Fixed-point text of value with "." as separator, rounded half away from zero on its 18
// significant decimal digits, as the program's format operation has always rounded (2.25 -> 2.3).
QString FixedText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 18);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    // The exponent plus one: 123.4 has exponent 2 and gets 3, 0.05 has exponent -2 and gets -1.
    // Zero or less means that zeros follow the point before the first digit.
    int pointAt = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the decimal point
    const int keep = pointAt + decimals;
    // The first digit lies more than one place beyond the last decimal kept, so it cannot round
    // up: 0.001 with one decimal has pointAt -2 and keep -1, and becomes 0.0.
    if (keep < 0) {
        digits = "0";
        pointAt = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        // With keep 0 the first digit alone decides: 0.05 with one decimal drops every digit,
        // rounds up and ends as 0.1.
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                digits[static_cast<size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // The carry ran through every kept digit, so the number grows by one place: 9.96
                // with one decimal keeps 99, turns it into 00 and then 100, and reads 10.0.
                digits.insert(digits.begin(), '1');
                ++pointAt;
            }
        }
    }
    if (pointAt <= 0) {
        // Puts back the zeros between the point and the first digit, plus the one before the
        // point, so that the split below has an integer digit.
        digits.insert(0, static_cast<size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    // Places beyond the 18 digits are filled with zeros, as in the integer part of 1E20.
    while (static_cast<int>(digits.size()) < pointAt + decimals)
        digits.push_back('0');
    std::string text = digits.substr(0, static_cast<size_t>(pointAt));
    if (decimals > 0)
        text += "." + digits.substr(static_cast<size_t>(pointAt), static_cast<size_t>(decimals));
    // A negative value that rounds to nothing loses its sign: -0.04 with one decimal gives 0.0.
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.c_str());
}

}  // namespace

const TFormatSettings& GetFormatSettings()
{
    return Settings();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    Settings() = settings;
}

void LoadFormatSettingsFromSystem()
{
    const QLocale locale = QLocale::system();
    TFormatSettings s;
    // A separator of several characters is cut to its first one; an empty one falls back to the
    // default.
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    s.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
    Settings() = s;
}

QString FloatToStrGeneral(double value, int precision)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    if (value == 0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, 18);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, value);
    // The exponent is taken after rounding, since rounding can raise it: 999.6 with precision 3
    // prints as 1.00E+03, so it counts as exponent 3 and becomes 1E3.
    const int exponent = std::atoi(std::strchr(buf, 'E') + 1);
    QString text;
    if (exponent >= precision || exponent < -5) {
        // Scientific: mantissa without trailing zeros, exponent without "+" or leading zeros.
        QString s = QString::fromLatin1(buf);
        const int e = s.indexOf(QLatin1Char('E'));
        QString mantissa = s.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        text = WithSeparator(mantissa) + QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString())
            + QString::number(std::abs(exponent));
        return text;
    }
    // Leaves precision significant digits in fixed notation: 0.00123 with precision 3 has exponent
    // -3 and needs 2 + 3 = 5 decimals.
    const int decimals = std::max(precision - 1 - exponent, 0);
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    text = QString::fromLatin1(buf);
    // Without a point the trailing zeros belong to the integer: 100 with precision 3 must not
    // shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return WithSeparator(text);
}

QString FloatToStrFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return SpecialFloat(value);
    return WithSeparator(FixedText(value, decimals));
}

QString Format(const QString& fmt, const FormatArgs& args)
{
    QString out;
    out.reserve(fmt.size() + 16);
    size_t next = 0;
    const int n = static_cast<int>(fmt.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        if (++i >= n)
            FormatError(fmt);
        if (fmt[i] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            continue;
        }
        // Reads a run of digits, or takes an integer argument for "*", and leaves i behind what it
        // read. The argument for "*" is used up before the value to be formatted.
        auto readNumber = [&](int& value) -> bool {
            if (i < n && fmt[i] == QLatin1Char('*')) {
                if (next >= args.size() || !std::holds_alternative<std::int64_t>(args[next].Value()))
                    FormatError(fmt);
                value = static_cast<int>(std::get<std::int64_t>(args[next++].Value()));
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && fmt[i].isDigit()) {
                value = value * 10 + fmt[i].digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        bool hasNumber = readNumber(number);
        if (hasNumber && i < n && fmt[i] == QLatin1Char(':')) {
            // An index also moves the place from which later specifiers go on: "%1:s %s" takes
            // arguments 1 and 2.
            next = static_cast<size_t>(number);
            ++i;
            // The number was the index, so a "-" and a width may still follow, as in "%0:-5d".
            hasNumber = false;
        }
        bool left = false;
        if (!hasNumber && i < n && fmt[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        if (hasNumber)
            width = number;
        else if (readNumber(number))
            width = number;
        // A negative precision, also one given through "*", selects the default of the type. A
        // point without digits means 0.
        int precision = -1;
        if (i < n && fmt[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        // Too few arguments raise, and so does an index past the end; surplus arguments are
        // ignored.
        if (i >= n || next >= args.size())
            FormatError(fmt);
        const QChar type = fmt[i].toLower();
        const auto& value = args[next++].Value();
        QString text;
        auto asInt = [&]() -> std::int64_t {
            if (!std::holds_alternative<std::int64_t>(value))
                FormatError(fmt);
            return std::get<std::int64_t>(value);
        };
        // Integers are not converted: %f with the argument 5 raises, with 5.0 it gives 5.00.
        auto asFloat = [&]() -> double {
            if (std::holds_alternative<double>(value))
                return std::get<double>(value);
            FormatError(fmt);
        };
        // The sign is not counted as a digit: "%.5d" turns -42 into -00042.
        auto padDigits = [&](QString digits) {
            bool negative = digits.startsWith(QLatin1Char('-'));
            if (negative)
                digits.remove(0, 1);
            while (precision >= 0 && digits.size() < precision)
                digits.prepend(QLatin1Char('0'));
            return negative ? QLatin1Char('-') + digits : digits;
        };
        switch (type.toLatin1()) {
        case 'd':
            text = padDigits(QString::number(asInt()));
            break;
        case 'u':
            // Keeps the low 32 bits, so -1 prints as 4294967295; %x does the same and prints
            // FFFFFFFF, while %p keeps all 64.
            text = padDigits(QString::number(static_cast<std::uint32_t>(asInt())));
            break;
        case 'x':
            text = padDigits(QString::number(static_cast<std::uint64_t>(asInt()) & 0xFFFFFFFFull, 16).toUpper());
            break;
        case 'p':
            text = QString::number(static_cast<std::uint64_t>(asInt()), 16).toUpper().rightJustified(8, QLatin1Char('0'));
            break;
        case 'e': {
            const double v = asFloat();
            text = std::isfinite(v) ? ScientificText(v, precision < 0 ? 15 : precision) : SpecialFloat(v);
            break;
        }
        case 'f':
            text = FloatToStrFixed(asFloat(), precision < 0 ? 2 : precision);
            break;
        case 'g':
            text = FloatToStrGeneral(asFloat(), precision < 0 ? 15 : precision);
            break;
        case 'n':
        case 'm': {
            const double v = asFloat();
            if (!std::isfinite(v)) {
                text = SpecialFloat(v);
            } else {
                text = WithThousands(FixedText(v, precision < 0 ? 2 : precision));
            }
            break;
        }
        case 's':
            if (!std::holds_alternative<QString>(value))
                FormatError(fmt);
            text = std::get<QString>(value);
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        default:
            FormatError(fmt);
        }
        // Width pads and does not cut; text is shortened by the precision of %s alone.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out.append(text);
    }
    return out;
}

}  // namespace ovd
