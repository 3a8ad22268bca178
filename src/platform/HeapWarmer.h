#pragma once
// A start with thousands of RPSs allocates well over a hundred megabytes of small objects, and each
// new page of heap costs a page fault at its first touch: under a hypervisor that is most of the
// extra start-up time. So the heap is grown at once by what the list will need and its pages are
// faulted in on a background thread, in huge pages where the system gives them, faster than the
// loading that follows uses them; the loading then finds them mapped. Like a JVM's pre-touch, it
// adds no memory that the load would not take anyway, only what an estimate overshoots.

#include <cstddef>
#include <future>
#include <thread>

namespace ovd {

class THeapWarmer {
public:
    // Grows the main thread's heap by about bytes and starts faulting it in; nothing where the
    // allocator or the system cannot (another allocator, a kernel before 5.14, a too small amount).
    explicit THeapWarmer(std::size_t bytes);
    // Waits for the background pass, which ends by itself in well under a second.
    ~THeapWarmer();

    THeapWarmer(const THeapWarmer&) = delete;
    THeapWarmer& operator=(const THeapWarmer&) = delete;

    // The bytes given to the background pass; 0 when nothing was warmed.
    std::size_t WarmedBytes() const { return FBytes; }
    // Ready once the background pass is over (invalid when there is none); a copy may be waited
    // for on any thread, and outlives the warmer.
    std::shared_future<void> Passed() const { return FPassed; }

private:
    std::shared_future<void> FPassed;
    std::thread FThread;
    std::size_t FBytes = 0;
};

}  // namespace ovd
