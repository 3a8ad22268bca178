/*
 * Rounds the size of the difference to whole milliseconds, splits it into days, hours, minutes and
 * seconds, and joins the translated fragments; the sign only picks the last word.
 */
#include "devices/framework/FormatClockError.h"

#include "core/DateTime.h"
#include "core/Translations.h"

#include <cmath>
#include <cstdint>

namespace ovd {

QString FormatClockError(double difference)
{
    // Whole milliseconds first, so that a difference of many hours keeps its exact seconds.
    constexpr std::int64_t kMsPerDay = 86400000;
    const std::int64_t totalMs = std::llround(std::fabs(difference) * kMsecsPerDay);
    const std::int64_t days = totalMs / kMsPerDay;
    // Drops the part below a second. For -0.25 the total is 21600000 ms, so this is 21600 and the
    // text says 6 hours ahead.
    const std::int64_t ofDay = (totalMs % kMsPerDay) / 1000;
    const std::int64_t hours = ofDay / 3600;
    const std::int64_t minutes = ofDay / 60 % 60;
    const std::int64_t seconds = ofDay % 60;

    // The singular or plural fragment; nothing for zero.
    auto part = [](std::int64_t n, const char* one, const char* many) {
        if (n == 1)
            return TranslateText(QString::fromLatin1(one));
        return n > 1 ? TranslateFormat(QString::fromLatin1(many), {n}) : QString();
    };

    QString s = TranslateText(QStringLiteral("The clock was "));
    s += part(days, "1 day ", "%d days ");
    // After days, zero hours are still written: 1.0 gives "1 day 0 hours behind".
    if (hours == 0 && days > 0)
        s += TranslateFormat(QStringLiteral("%d hours "), {0});
    else
        s += part(hours, "1 hour ", "%d hours ");
    s += part(minutes, "1 min ", "%d mins ");
    s += part(seconds, "1 sec ", "%d secs ");
    s += difference >= 0 ? TranslateText(QStringLiteral("behind")) : TranslateText(QStringLiteral("ahead"));
    return s;
}

}  // namespace ovd
