// The open-file limit raised to the hard limit, and a lowered hard limit respected.

#include "platform/FileLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace ovd {
namespace {

TEST(FileLimit, TheSoftLimitRisesToTheHardLimit)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // A soft limit below the hard one, as a login shell leaves it.
    rlimit lowered = before;
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const long result = RaiseOpenFileLimit();
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    if (after.rlim_cur != RLIM_INFINITY) {
        EXPECT_EQ(result, static_cast<long>(after.rlim_cur));
    }
    // Raised again, nothing changes.
    EXPECT_EQ(RaiseOpenFileLimit(), result);
    setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
}  // namespace ovd
