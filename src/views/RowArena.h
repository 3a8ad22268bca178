#pragma once
// Storage for list rows of one fixed size: a million-row list made a heap block per row, and each
// block's bookkeeping cost as much as a third of the row. Rows are packed into slabs, a freed row's
// place is used again, and a slab whose rows have all gone is given back. Rows may be made on one
// thread and freed on another.

#include <cstddef>
#include <mutex>

namespace ovd {

class TRowArena {
public:
    explicit TRowArena(std::size_t rowSize);
    ~TRowArena();
    TRowArena(const TRowArena&) = delete;
    TRowArena& operator=(const TRowArena&) = delete;

    // Rows of another size go to the general heap.
    void* Allocate(std::size_t size);
    void Free(void* row, std::size_t size);
    // Slabs held, for tests.
    std::size_t SlabCount() const;

private:
    struct TSlab;
    void Unlink(TSlab* slab);

    std::size_t FRowSize;
    std::size_t FRowsPerSlab;
    mutable std::mutex FLock;
    // Slabs with a free place, most recently used first.
    TSlab* FOpen = nullptr;
    std::size_t FSlabCount = 0;
};

}  // namespace ovd
