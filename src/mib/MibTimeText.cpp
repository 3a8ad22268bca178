/*
 * Turns date and time values into text and back, with the formats read from GetFormatSettings at
 * each call, so a changed setting takes effect at the next one. Both directions share the format
 * of their kind. Parsing tries that format first, then the same one with unpadded fields, and
 * raises when both fail.
 */
#include "mib/MibTimeText.h"

#include "core/Exception.h"
#include "core/Format.h"

#include <cmath>

namespace ovd {

namespace {

// The format with its fields unpadded, so "1/2/2000" reads as well as "01/02/2000".
QString Unpadded(QString format)
{
    // The replacements are case-sensitive, which keeps months ("MM") apart from minutes ("mm"):
    // "dd/MM/yyyy" becomes "d/M/yyyy".
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    format.replace(QLatin1String("MM"), QLatin1String("M"));
    format.replace(QLatin1String("HH"), QLatin1String("H"));
    format.replace(QLatin1String("hh"), QLatin1String("h"));
    format.replace(QLatin1String("mm"), QLatin1String("m"));
    format.replace(QLatin1String("ss"), QLatin1String("s"));
    return format;
}

// Blanks around the text are dropped. Failure is reported as an invalid value, which each caller
// must test and turn into its own message.
template <class T>
T ParseWith(const QString& s, const QString& format)
{
    const QString text = s.trimmed();
    T value = T::fromString(text, format);
    if (!value.isValid())
        value = T::fromString(text, Unpadded(format));
    return value;
}

QString DateTimeFormat()
{
    return GetFormatSettings().ShortDateFormat + QLatin1Char(' ') + GetFormatSettings().LongTimeFormat;
}

}  // namespace

QString DateText(TDateTime value)
{
    // NaN and the infinities have no calendar date and are shown as number text.
    if (!std::isfinite(value))
        return FloatToStrGeneral(value);
    return DateTimeToQDateTime(value).date().toString(GetFormatSettings().ShortDateFormat);
}

QString TimeText(TDateTime value)
{
    return DateTimeToQDateTime(value).time().toString(GetFormatSettings().LongTimeFormat);
}

QString DateTimeText(TDateTime value)
{
    return DateTimeToQDateTime(value).toString(DateTimeFormat());
}

TDateTime ParseDateText(const QString& s)
{
    const QDate date = ParseWith<QDate>(s, GetFormatSettings().ShortDateFormat);
    if (!date.isValid())
        throw EConvertError(Format("'%s' is not a valid date", {s}));
    // Midnight leaves the value without a time of day.
    return QDateTimeToDateTime(QDateTime(date, QTime(0, 0)));
}

TDateTime ParseTimeText(const QString& s)
{
    const QTime time = ParseWith<QTime>(s, GetFormatSettings().LongTimeFormat);
    if (!time.isValid())
        throw EConvertError(Format("'%s' is not a valid time", {s}));
    // A time is a fraction of a day: six in the morning is 21,600,000 ms, which gives 0.25.
    return time.msecsSinceStartOfDay() / kMsecsPerDay;
}

TDateTime ParseDateTimeText(const QString& s)
{
    const QDateTime dateTime = ParseWith<QDateTime>(s, DateTimeFormat());
    if (!dateTime.isValid())
        throw EConvertError(Format("'%s' is not a valid date and time", {s}));
    return QDateTimeToDateTime(dateTime);
}

}  // namespace ovd
