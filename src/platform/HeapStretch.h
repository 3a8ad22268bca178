#pragma once
// Room on the heap for a large load in one stretch that the kernel may back with huge pages: each
// small page otherwise costs a fault at its first use, and tens of thousands of them made most of
// the load of thousands of devices on machines where faults are dear. The stretch is only
// reserved, not touched; what the load leaves unused goes back to the system after it ends.
// Without the C library's allocator or the kernel's support it does nothing.

#include <cstddef>

namespace ovd {

class THeapStretch {
public:
    explicit THeapStretch(std::size_t bytes);
    ~THeapStretch();
    THeapStretch(const THeapStretch&) = delete;
    THeapStretch& operator=(const THeapStretch&) = delete;

    // The stretch was made and marked for huge pages.
    bool Made() const { return FMade; }

private:
    bool FMade = false;
};

}  // namespace ovd
