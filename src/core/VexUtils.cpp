/*
 * Converts between text and numbers, between local, UTC and Unix time, and turns sizes and
 * durations into display text. The two integer conversions share one strict digit reader and throw
 * EConvertError on input they refuse, while FormatFloatOrNA and FormatByteSize answer unusable
 * values with a fixed text. Nothing here keeps state between calls, but some results depend on the
 * system clock, the time zone or the current format settings.
 */
#include "core/VexUtils.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Translations.h"

#include <QFileInfo>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace ovd {

namespace {

// An optional sign and decimal digits only; false on anything else or overflow of 64 bits.
bool ParseDecimal(const QString& s, std::int64_t& value)
{
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // An empty string or a lone sign has no digits and is refused.
    if (i >= s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        // isDigit also accepts the digits of other scripts, which lie above '9'; the second test
        // leaves only 0 to 9, on which the subtraction below relies.
        if (!s[i].isDigit() || s[i].unicode() > '9')
            return false;
        v = v * 10 + (s[i].unicode() - '0');
        // Checked after each digit, so the next multiplication starts from at most 2^40 and cannot
        // overflow 64 bits. The full signed and unsigned 32-bit ranges lie well below this cap.
        if (v > (std::int64_t{1} << 40))
            return false;
    }
    value = negative ? -v : v;
    return true;
}

int CountDigits(const QString& s)
{
    return static_cast<int>(s.size()) - ((s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0);
}

QString TimeOfDayText(std::uint32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

constexpr int kMaxLocalToUtcSteps = 8;

}  // namespace

std::int32_t StrToSignedInt(const QString& s)
{
    // A sign and ten digits fit the whole signed range, down to -2147483648.
    std::int64_t v = 0;
    // Leading zeros count towards the ten digits: "00000000001" is refused although its value is
    // 1.
    if (CountDigits(s) > 10 || !ParseDecimal(s, v) || v < std::numeric_limits<std::int32_t>::min()
        || v > std::numeric_limits<std::int32_t>::max())
        throw EConvertError(Format("%s is not a valid signed integer value", {s}));
    return static_cast<std::int32_t>(v);
}

std::uint32_t StrToUnsignedInt(const QString& s)
{
    std::int64_t v = 0;
    // The length limit covers the whole text, sign included: "4294967295" passes with ten
    // characters, "+4294967295" is refused with eleven.
    if (s.size() > 10 || !ParseDecimal(s, v) || v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        throw EConvertError(Format("%s is not a valid unsigned integer value", {s}));
    return static_cast<std::uint32_t>(v);
}

double StrToFloatDot(const QString& s)
{
    bool ok = false;
    // Numbers in interface files carry no digit grouping: "1,000" is no number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // Blanks around the number are dropped first, whereas the integer conversions refuse them.
    const double v = c.toDouble(s.trimmed(), &ok);
    if (!ok)
        throw EConvertError(Format("'%s' is not a valid floating point value", {s}));
    return v;
}

bool IsNanOrInfiniteValue(long double x)
{
    return std::isnan(x) || std::isinf(x);
}

bool IsFiniteValue(long double x)
{
    return !IsNanOrInfiniteValue(x);
}

QString FormatFloatOrNA(int decimals, double x)
{
    if (!IsFiniteValue(x))
        return QStringLiteral("N/A");
    if (decimals == -1)
        return FloatToStrGeneral(x, 5);
    return FloatToStrFixed(x, std::min(decimals, 18));
}

QString ReplaceFirst(const QString& s, const QString& oldPattern, const QString& newPattern)
{
    // An empty pattern would be found at position 0 and put the new text in front; counting it as
    // not found returns s unchanged.
    const int at = oldPattern.isEmpty() ? -1 : static_cast<int>(s.indexOf(oldPattern));
    if (at < 0)
        return s;
    QString result = s;
    result.replace(at, oldPattern.size(), newPattern);
    return result;
}

QString TruncateToFirstLine(const QString& s)
{
    // Only the first 50 characters are searched. "ab\rcd" gives "ab...", a longer text without a
    // carriage return is cut at 50 with no dots, and a line feed alone does not end the line.
    const QString first = s.left(50);
    const int cr = first.indexOf(QLatin1Char('\r'));
    return cr < 0 ? first : first.left(cr) + QStringLiteral("...");
}

QString CollapseWhitespace(const QString& s)
{
    QString out;
    out.reserve(s.size());
    bool inRun = false;
    for (QChar c : s) {
        const bool white = c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (white) {
            if (!inRun)
                out.append(QLatin1Char(' '));
            inRun = true;
        } else {
            out.append(c);
            inRun = false;
        }
    }
    // Each run of white space is one space by now. This trim also removes other control characters
    // at the ends, as it takes everything up to the space character.
    int start = 0;
    int end = static_cast<int>(out.size());
    while (start < end && out[start].unicode() <= ' ')
        ++start;
    while (end > start && out[end - 1].unicode() <= ' ')
        --end;
    return out.mid(start, end - start);
}

void SplitString(const QString& s, QChar separator, QStringList& parts)
{
    // Adds to what parts already holds and keeps empty pieces: "a,,b" split at the comma adds
    // three entries.
    parts.append(s.split(separator, Qt::KeepEmptyParts));
}

void IncludeTrailingBackslash(QString& path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
}

bool IsValidIPAddress(const QString& s)
{
    // Empty parts must be kept: "1.2..3.4" then has five parts and is refused, while skipping them
    // would leave four and let it through.
    const QStringList parts = s.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        std::int64_t v = 0;
        if (part.isEmpty() || part.size() > 10 || !ParseDecimal(part, v) || v < 0 || v > 255)
            return false;
    }
    return true;
}

QString TruncateExceptionMessage(const QString& message)
{
    const int zero = message.indexOf(QChar(0));
    return zero < 0 ? message : message.left(zero);
}

void TruncateExceptionMessage(Exception& e)
{
    e.SetMessage(TruncateExceptionMessage(e.Message()));
}

TDateTime GetUtcNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
}

int GetTimeZoneBias()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is in seconds and positive east of UTC: two hours ahead is 7200, which gives a
    // bias of -120.
    return -now.offsetFromUtc() / 60;
}

TDateTime UtcToLocalDateTime(TDateTime value)
{
    return QDateTimeToDateTime(DateTimeToQDateTime(value, Qt::UTC).toLocalTime());
}

TDateTime LocalToUtcDateTime(TDateTime value)
{
    if (value == 0)
        return 0;
    constexpr double kOneMinute = 1.0 / 1440.0;
    TDateTime r = value;
    // Start from the present bias, then convert each candidate back to local time and add what is
    // still missing. Example: now one hour ahead of UTC, value 12:00 on a date two hours ahead.
    // The first step gives 11:00, which reads back as 13:00, so c is minus one hour; the second
    // gives 10:00, which reads back as 12:00, and the loop ends.
    double c = GetTimeZoneBias() / 1440.0;
    // A local time that falls in a daylight-saving gap or overlap may never settle: stop after a
    // few steps with the nearest answer found.
    for (int step = 0; std::fabs(c) > kOneMinute && step < kMaxLocalToUtcSteps; ++step) {
        r += c;
        c = value - UtcToLocalDateTime(r);
    }
    return r;
}

std::uint32_t DateTimeToUnixTime(TDateTime value)
{
    const QDateTime dt = DateTimeToQDateTime(value, Qt::UTC);
    const qint64 days = QDate(1970, 1, 1).daysTo(dt.date());
    const QTime t = dt.time();
    // Fractions of a second are dropped. One day and 65 seconds after the epoch gives 86400 + 65 =
    // 86465.
    return static_cast<std::uint32_t>(days * 86400 + t.hour() * 3600 + t.minute() * 60 + t.second());
}

TDateTime UnixTimeToDateTime(std::uint32_t seconds)
{
    return seconds / 86400.0 + kUnixEpochDateTime;
}

QString FormatDuration(std::uint32_t seconds)
{
    // 90061 seconds is one day and 3661 seconds, which shows as "1 day, 1:01:01" before
    // translation.
    const std::uint32_t days = seconds / 86400;
    const QString time = TimeOfDayText(seconds % 86400);
    if (days == 0)
        return time;
    return TranslateFormat(days == 1 ? QStringLiteral("%d day, %s") : QStringLiteral("%d days, %s"),
                           {days, time});
}

QString FormatHoursMinutes(std::uint32_t seconds)
{
    // Hours are not carried into days, and seconds are dropped: 90000 gives "25:00".
    return Format("%.2d:%.2d", {seconds / 3600, (seconds / 60) % 60});
}

QString FormatByteSize(std::int64_t size)
{
    // GetFileSizeByName reports a file it cannot open as -1, which ends up here.
    if (size < 0)
        return TranslateText(QStringLiteral("Not available"));
    static const char* const kUnits[] = {" ", "K", "M", "G"};
    double d = static_cast<double>(size);
    int divisions = 0;
    // The comparison is strict, so 1024 stays in bytes while 1536 becomes 1.5 K. After three
    // divisions the unit stays G, so 2^41 bytes shows as 2048 GB.
    while (d > 1024 && divisions < 3) {
        d /= 1024;
        ++divisions;
    }
    // At most two decimals and no trailing zeros; zero shows as "0", not as an empty number.
    QString number = FloatToStrFixed(d, 2);
    const QChar sep = GetFormatSettings().DecimalSeparator;
    // Zeros go only while a separator is present, which protects the whole part: "100.00" shrinks
    // to "100." and then loses the separator.
    while (number.endsWith(QLatin1Char('0')) && number.contains(sep))
        number.chop(1);
    if (number.endsWith(sep))
        number.chop(1);
    return Format("%s %sB", {number, kUnits[divisions]});
}

std::int64_t GetFileSizeByName(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

QString FormatFileSize(const QString& fileName)
{
    return FormatByteSize(GetFileSizeByName(fileName));
}

}  // namespace ovd
