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

void FaultIn(char* begin, std::size_t bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    // Populating sets the page tables in one call; reading each page once more settles them too
    // where a hypervisor shadows them. Nothing here writes: the main thread already allocates
    // from these pages.
    if (madvise(begin, bytes, MADV_POPULATE_WRITE) != 0)
        return;
    for (std::size_t offset = 0; offset < bytes; offset += static_cast<std::size_t>(page))
        static_cast<void>(*static_cast<volatile const char*>(begin + offset));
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
    FThread = std::thread(FaultIn, begin, FBytes);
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
