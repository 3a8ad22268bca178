/*
 * Converts between Qt date-times and a day count whose fraction is the time of day. The fraction
 * is added to the size of the number, so for days before the epoch it is subtracted, and code that
 * builds or splits such a value must keep to this. NowDateTime reads the system clock and leaves
 * the rest to LocalDateTimeAt, which keeps the zone offset per thread.
 */
#include "core/DateTime.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace ovd {

namespace {
const QDate kEpoch(1899, 12, 30);
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
    // Before the epoch the whole part counts days back while the fraction still runs forward.
    const double days = std::trunc(value);
    // The value -1.25 gives one day back and a fraction of 0.25: 1899-12-29 06:00.
    const double fraction = std::fabs(value - days);
    qint64 msecs = std::llround(fraction * kMsecsPerDay);
    qint64 wholeDays = static_cast<qint64>(days);
    // Rounding can reach a full day, which a QTime cannot hold: 1.9999999999 gives 86400000 ms and
    // becomes day 2 at midnight.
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

TDateTime LocalDateTimeAt(std::int64_t seconds, std::int64_t nanoseconds)
{
    struct TZoneRead {
        // No real moment has this second, so a thread's first call reads the zone.
        std::int64_t Second = std::numeric_limits<std::int64_t>::min();
        std::int64_t OffsetSeconds = 0;
    };
    thread_local TZoneRead zone;
    if (seconds != zone.Second) {
        // localtime_r alone keeps the zone it first read; tzset looks at the zone file again.
        tzset();
        const time_t moment = static_cast<time_t>(seconds);
        tm fields{};
        // If the conversion fails, the offset is 0 and the result is in UTC.
        zone.OffsetSeconds = localtime_r(&moment, &fields) ? fields.tm_gmtoff : 0;
        zone.Second = seconds;
    }
    // Whole milliseconds, as the date-time of a QDateTime has.
    constexpr std::int64_t kMsPerDay = 86400000;
    const std::int64_t localMs = (seconds + zone.OffsetSeconds) * 1000 + nanoseconds / 1000000;
    std::int64_t days = localMs / kMsPerDay;
    std::int64_t msOfDay = localMs % kMsPerDay;
    // Division truncates towards zero, so -1 ms gives day 0 and -1; this makes it day -1 and
    // 86399999.
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    const double wholeDays = kUnixEpochDateTime + static_cast<double>(days);
    const double fraction = static_cast<double>(msOfDay) / kMsecsPerDay;
    return wholeDays >= 0 ? wholeDays + fraction : wholeDays - fraction;
}

TDateTime NowDateTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalDateTimeAt(now.tv_sec, now.tv_nsec);
}

}  // namespace ovd
