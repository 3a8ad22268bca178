#include "platform/HeapStretch.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ovd {

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The C library's own padding of each heap growth.
constexpr int kDefaultTopPad = 128 * 1024;
// Below this the faults saved are not worth a reservation.
constexpr std::size_t kSmallest = 8 * kHugePage;
constexpr std::size_t kLargest = std::size_t{1} << 30;

}  // namespace

THeapStretch::THeapStretch(std::size_t bytes)
{
    if (bytes < kSmallest || bytes > kLargest)
        return;
    // The next growth of the heap takes the whole stretch along; a block just larger than the free
    // top of the heap (too small to be mapped on its own) makes that growth now.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    auto* block = static_cast<volatile char*>(std::malloc(mallinfo2().keepcost + 64));
    if (!block)
        return;
    *block = 0;  // used, so that the pair of calls is not left out
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (after >= before + kSmallest) {
        const std::uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t end = after & ~(kHugePage - 1);
        FMade = madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
    }
    std::free(const_cast<char*>(block));
}

THeapStretch::~THeapStretch()
{
    // The usual padding again; the unused rest of the stretch goes back at the next trim.
    mallopt(M_TOP_PAD, kDefaultTopPad);
}

#else

THeapStretch::THeapStretch(std::size_t) {}
THeapStretch::~THeapStretch() = default;

#endif

}  // namespace ovd
