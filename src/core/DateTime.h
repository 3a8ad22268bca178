#pragma once
// The date-time of stored files and the database: days since 1899-12-30 with the time of day as
// the fraction (1970-01-01 is 25569), and its conversions to and from Qt's types.

#include <QDateTime>
#include <cstdint>

namespace ovd {

using TDateTime = double;

constexpr TDateTime kUnixEpochDateTime = 25569.0;
constexpr double kMsecsPerDay = 86400000.0;

// The wall-clock date and time of value, read in the given time spec.
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
// The wall-clock fields of value, whatever its time spec.
TDateTime QDateTimeToDateTime(const QDateTime& value);
// The local date and time now. The zone (and a change of it, or of daylight saving) is read again
// once a second on each thread rather than at every call: reading it stats the zone file.
TDateTime NowDateTime();
// The local date and time of a moment given in seconds and nanoseconds since 1970-01-01 UTC, on the
// terms of NowDateTime: the zone read when the whole second differs from this thread's last one.
TDateTime LocalDateTimeAt(std::int64_t seconds, std::int64_t nanoseconds);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);

}  // namespace ovd
