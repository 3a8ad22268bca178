#include "core/DateTime.h"

#include <cmath>

namespace ovd {

namespace {
const QDate kEpoch(1899, 12, 30);
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
    // Before the epoch the whole part counts days back while the fraction still runs forward.
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    qint64 msecs = std::llround(fraction * kMsecsPerDay);
    qint64 wholeDays = static_cast<qint64>(days);
    if (msecs >= static_cast<qint64>(kMsecsPerDay)) {
        msecs -= static_cast<qint64>(kMsecsPerDay);
        wholeDays += value < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), spec);
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const double days = static_cast<double>(kEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecsPerDay;
}

TDateTime NowDateTime()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

}  // namespace ovd
