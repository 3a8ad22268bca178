#pragma once
// Strict number conversions, float and size formatting, time-zone and Unix-time conversions, the
// IP-address test and small text operations shared by the MIB objects, pages, logs and comms code.

#include "core/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>

namespace ovd {

class Exception;

std::int32_t StrToSignedInt(const QString& s);
std::uint32_t StrToUnsignedInt(const QString& s);
// "." is the decimal separator whatever the locale (numbers in interface files).
double StrToFloatDot(const QString& s);

bool IsNanOrInfiniteValue(long double x);
bool IsFiniteValue(long double x);
// "N/A" when x is not finite; decimals -1 gives the general format with 5 significant digits.
QString FormatFloatOrNA(int decimals, double x);

QString ReplaceFirst(const QString& s, const QString& oldPattern, const QString& newPattern);
QString TruncateToFirstLine(const QString& s);
QString CollapseWhitespace(const QString& s);
inline QString IfThenStr(bool condition, const QString& trueText, const QString& falseText)
{
    return condition ? trueText : falseText;
}
void SplitString(const QString& s, QChar separator, QStringList& parts);
// Appends the path delimiter ("/" here) unless the path already ends with one.
void IncludeTrailingBackslash(QString& path);
bool IsValidIPAddress(const QString& s);
void TruncateExceptionMessage(Exception& e);
QString TruncateExceptionMessage(const QString& message);

TDateTime GetUtcNow();
// Minutes to add to local time to get UTC, at this moment.
int GetTimeZoneBias();
TDateTime UtcToLocalDateTime(TDateTime value);
TDateTime LocalToUtcDateTime(TDateTime value);
std::uint32_t DateTimeToUnixTime(TDateTime value);
TDateTime UnixTimeToDateTime(std::uint32_t seconds);

QString FormatDuration(std::uint32_t seconds);
QString FormatHoursMinutes(std::uint32_t seconds);
QString FormatByteSize(std::int64_t size);
// -1 when the file cannot be opened.
std::int64_t GetFileSizeByName(const QString& fileName);
QString FormatFileSize(const QString& fileName);

}  // namespace ovd
