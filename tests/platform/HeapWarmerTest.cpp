// The heap grown and faulted in ahead: the small allocations that follow meet no page faults.

#include "platform/HeapWarmer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace ovd {
namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

TEST(HeapWarmer, SmallAllocationsOnAWarmedHeapMeetNoPageFaults)
{
#ifdef OVD_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator replaces the heap that is warmed";
#endif
    constexpr std::size_t kWarmed = 64u << 20;
    constexpr std::size_t kUsed = 40u << 20;
    constexpr std::size_t kBlock = 512;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(kUsed / kBlock);
    const THeapWarmer warmer(kWarmed);
    ASSERT_GE(warmer.WarmedBytes(), kWarmed / 2);
    // The pass waited for on another thread, as the database's open does, with the warmer still there.
    const std::shared_future<void> passed = warmer.Passed();
    ASSERT_TRUE(passed.valid());
    std::thread([passed] { passed.wait(); }).join();
    const long before = MinorFaults();
    for (std::size_t used = 0; used < kUsed; used += kBlock) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        std::memset(blocks.back().get(), 1, kBlock);
    }
    // One fault for each new 4 KB page without the warming: over 10,000 here.
    EXPECT_LT(MinorFaults() - before, 200);
}

TEST(HeapWarmer, ASmallAmountIsNotWorthAThread)
{
    const THeapWarmer warmer(1u << 20);
    EXPECT_EQ(warmer.WarmedBytes(), 0u);
    EXPECT_FALSE(warmer.Passed().valid());
}

}  // namespace
}  // namespace ovd
