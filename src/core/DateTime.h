#pragma once
// The date-time of stored files and the database: days since 1899-12-30 with the time of day as
// the fraction (1970-01-01 is 25569), and its conversions to and from Qt's types.

#include <QDateTime>

namespace ovd {

using TDateTime = double;

constexpr TDateTime kUnixEpochDateTime = 25569.0;
constexpr double kMsecsPerDay = 86400000.0;

// The wall-clock date and time of value, read in the given time spec.
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
// The wall-clock fields of value, whatever its time spec.
TDateTime QDateTimeToDateTime(const QDateTime& value);
// The local date and time now.
TDateTime NowDateTime();
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);

}  // namespace ovd
