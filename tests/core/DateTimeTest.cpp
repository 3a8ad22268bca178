#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace ovd {
namespace {

// Sets the process's time zone for a case and puts the one it had back.
class TZoneGuard {
public:
    TZoneGuard()
    {
        if (const char* zone = std::getenv("TZ"))
            FOld = zone;
    }
    ~TZoneGuard()
    {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void Set(const char* zone) { setenv("TZ", zone, 1); }

private:
    std::optional<std::string> FOld;
};

constexpr std::int64_t kWinterNoonUtc = 1768478400;  // 2026-01-15 12:00:00 UTC
constexpr std::int64_t kSummerNightUtc = 1784082600;  // 2026-07-15 02:30:00 UTC

TDateTime At(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
}

TEST(LocalDateTime, ReadsTheZoneOfTheMomentAndWholeMilliseconds)
{
    const TZoneGuard guard;
    struct TCase {
        const char* Zone;
        std::int64_t Seconds;
        std::int64_t Nanoseconds;
        TDateTime Expected;
    };
    // POSIX zone rules, so that the case needs no zone database; each case has a second of its own,
    // as the zone is read again only when the second changes.
    const TCase cases[] = {
        {"UTC0", kWinterNoonUtc, 250999999, At(2026, 1, 15, 12, 0, 0, 250)},
        {"EST5EDT,M3.2.0,M11.1.0", kWinterNoonUtc + 1, 0, At(2026, 1, 15, 7, 0, 1, 0)},
        {"EST5EDT,M3.2.0,M11.1.0", kSummerNightUtc, 999000000, At(2026, 7, 14, 22, 30, 0, 999)},
        {"IST-5:30", kSummerNightUtc + 1, 1000000, At(2026, 7, 15, 8, 0, 1, 1)},
    };
    for (const TCase& c : cases) {
        TZoneGuard::Set(c.Zone);
        EXPECT_NEAR(LocalDateTimeAt(c.Seconds, c.Nanoseconds), c.Expected, 1e-9) << c.Zone;
    }
}

TEST(LocalDateTime, AChangedZoneIsSeenFromTheNextSecond)
{
    const TZoneGuard guard;
    TZoneGuard::Set("UTC0");
    EXPECT_NEAR(LocalDateTimeAt(kWinterNoonUtc + 10, 0), At(2026, 1, 15, 12, 0, 10, 0), 1e-9);
    TZoneGuard::Set("CET-1");
    // Within the same second the zone read for it holds: reading the zone costs a stat.
    EXPECT_NEAR(LocalDateTimeAt(kWinterNoonUtc + 10, 500000000), At(2026, 1, 15, 12, 0, 10, 500), 1e-9);
    EXPECT_NEAR(LocalDateTimeAt(kWinterNoonUtc + 11, 0), At(2026, 1, 15, 13, 0, 11, 0), 1e-9);
}

TEST(LocalDateTime, NowIsWhatQtReadsNow)
{
    const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTime());
    const TDateTime now = NowDateTime();
    const TDateTime after = QDateTimeToDateTime(QDateTime::currentDateTime());
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

}  // namespace
}  // namespace ovd
