#include "platform/HeapStretch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace ovd {
namespace {

#if defined(__GLIBC__)

constexpr std::size_t kStretch = std::size_t{64} << 20;

std::uintptr_t HeapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Resident pages of the process.
long ResidentPages()
{
    long size = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident;
}

TEST(HeapStretch, ReservesWithoutTouchingAndGivesTheRestBack)
{
    const std::uintptr_t before = HeapEnd();
    const long residentBefore = ResidentPages();
    {
        const THeapStretch stretch(kStretch);
        ASSERT_TRUE(stretch.Made());
        // The growth counts the free top the heap had already.
        EXPECT_GE(HeapEnd(), before + kStretch - (std::size_t{1} << 20));
        // Reserved, not used: a few pages at most became resident.
        EXPECT_LT(ResidentPages() - residentBefore, 256);
        // The heap serves from the stretch.
        void* block = std::malloc(1000);
        ASSERT_NE(block, nullptr);
        std::free(block);
    }
    malloc_trim(0);
    EXPECT_LT(HeapEnd(), before + kStretch);
}

TEST(HeapStretch, SmallLoadsAreLeftAlone)
{
    const std::uintptr_t before = HeapEnd();
    const THeapStretch stretch(std::size_t{1} << 20);
    EXPECT_FALSE(stretch.Made());
    EXPECT_LT(HeapEnd(), before + (std::size_t{1} << 20));
}

#endif

}  // namespace
}  // namespace ovd
