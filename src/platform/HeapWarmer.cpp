#include "platform/HeapWarmer.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace ovd {
namespace {

// Below this the faults cost less than the thread.
constexpr std::size_t kLeastWorthWarming = 8u << 20;
// Kept clear of the allocator's int settings.
constexpr std::size_t kMostWarmed = 1u << 30;
// glibc's default, restored once the heap has grown.
constexpr int kDefaultTopPad = 128 * 1024;
// The size of a transparent huge page on x86-64 and most arm64 kernels; also the piece populated
// at once, so that the address space is held for one huge fault at a time: a huge fault can be slow
// (memory compacted first, or a hypervisor backing the page), and the main thread's own mappings
// (the database client's libraries) wait for it.
constexpr std::uintptr_t kHugePage = 2u << 20;

char* NextHugeBoundary(char* at)
{
    return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(at) + kHugePage) & ~(kHugePage - 1));
}

// The whole huge pages inside [begin, end) are asked for as huge pages: a first touch then maps
// 2 MB at once instead of 4 KB, so that the warmer's pass and any page the main thread reaches
// before it cost a five-hundredth of the faults, and the main thread's unmappings have fewer
// entries to flush. Only a hint: a kernel without them, or set to never, maps small pages as before.
void AdviseHugePages(char* begin, char* end, int advice)
{
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePage - 1);
    if (last > first)
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, advice));
}

void FaultIn(char* begin, std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A huge page at a time from the bottom, where the main thread's allocations start: populating
    // holds the lock of the address space, which the main thread needs for any mapping of its own
    // (a thread's stack, a library), so it waits for one piece at most, not for the whole amount.
    // Populating sets the page tables in one call; reading each page once more settles them too
    // where a hypervisor shadows them. Nothing here writes: the main thread already allocates
    // from these pages.
    char* const end = begin + bytes;
    for (char* piece = begin; piece < end;) {
        char* const next = std::min(NextHugeBoundary(piece), end);
        if (madvise(piece, static_cast<std::size_t>(next - piece), MADV_POPULATE_WRITE) != 0)
            return;
        for (char* at = piece; at < next; at += page)
            static_cast<void>(*static_cast<volatile const char*>(at));
        piece = next;
    }
    // The hint withdrawn once the pages are in: the pages stay as they were mapped, but the
    // kernel's collapsing thread does not later gather the heap's freed pages into huge ones.
    AdviseHugePages(begin, end, MADV_NOHUGEPAGE);
}

}  // namespace

THeapWarmer::THeapWarmer(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (bytes < kLeastWorthWarming)
        return;
    // The next growth of the heap takes the whole amount; a block a little larger than the free top
    // makes it grow now. Too large a block would be mapped apart and grow nothing.
    bytes = std::min(bytes, kMostWarmed);
    const std::size_t top = mallinfo2().keepcost;
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 0)
        return;
    void* trigger = malloc(top + 4096);
    char* const end = static_cast<char*>(sbrk(0));
    const std::size_t grown = mallinfo2().keepcost;
    // Keeps the grown top from being handed back by the frees of the start before it is used.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + bytes / 2));
    free(trigger);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    if (!trigger || grown < bytes / 2)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = (reinterpret_cast<std::uintptr_t>(end - grown) + static_cast<std::uintptr_t>(page) - 1)
                       & ~(static_cast<std::uintptr_t>(page) - 1);
    char* const begin = reinterpret_cast<char*>(first);
    FBytes = static_cast<std::size_t>(end - begin);
    AdviseHugePages(begin, end, MADV_HUGEPAGE);
    std::promise<void> passed;
    FPassed = passed.get_future().share();
    FThread = std::thread([begin, bytes = FBytes, passed = std::move(passed)]() mutable {
        FaultIn(begin, bytes);
        passed.set_value();
    });
#else
    static_cast<void>(bytes);
#endif
}

THeapWarmer::~THeapWarmer()
{
    if (FThread.joinable())
        FThread.join();
}

}  // namespace ovd
