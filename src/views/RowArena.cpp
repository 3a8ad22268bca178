#include "views/RowArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace ovd {
namespace {

// A slab's header is found from any of its rows by masking the address.
constexpr std::size_t kSlabBytes = 64 * 1024;

// A slab straight from the system, aligned to its size: an aligned heap block would leave a
// touched fragment beside every slab.
void* MapSlab()
{
    void* memory = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (aligned > start)
        munmap(memory, aligned - start);
    if (const std::uintptr_t end = aligned + kSlabBytes; end < start + 2 * kSlabBytes)
        munmap(reinterpret_cast<void*>(end), start + 2 * kSlabBytes - end);
    // Its pages made at once: a fault for each page as rows are made cost far more. A kernel
    // without the advice makes them as they are touched.
    madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_POPULATE_WRITE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

struct TRowArena::TSlab {
    TSlab* Previous = nullptr;
    TSlab* Next = nullptr;
    void* FreeRows = nullptr;  // a freed row holds the next freed row's address
    std::size_t Used = 0;      // places handed out from the start, freed or not
    std::size_t Live = 0;
    bool Open = false;

    static constexpr std::size_t HeaderBytes() { return (sizeof(TSlab) + 15) / 16 * 16; }
    char* Row(std::size_t index, std::size_t rowSize)
    {
        return reinterpret_cast<char*>(this) + HeaderBytes() + index * rowSize;
    }
};

TRowArena::TRowArena(std::size_t rowSize)
    : FRowSize(std::max<std::size_t>((rowSize + 15) / 16 * 16, sizeof(void*))),
      FRowsPerSlab((kSlabBytes - TSlab::HeaderBytes()) / FRowSize)
{
}

TRowArena::~TRowArena()
{
    // Rows still alive keep their slabs: an arena lives as long as the program.
}

void* TRowArena::Allocate(std::size_t size)
{
    if (size > FRowSize || FRowsPerSlab == 0)
        return ::operator new(size);
    std::lock_guard lock(FLock);
    TSlab* slab = FOpen;
    if (!slab) {
        slab = new (MapSlab()) TSlab;
        slab->Open = true;
        FOpen = slab;
        ++FSlabCount;
    }
    void* row;
    if (slab->FreeRows) {
        row = slab->FreeRows;
        slab->FreeRows = *static_cast<void**>(row);
    } else {
        row = slab->Row(slab->Used++, FRowSize);
    }
    ++slab->Live;
    if (!slab->FreeRows && slab->Used == FRowsPerSlab)
        Unlink(slab);
    return row;
}

void TRowArena::Free(void* row, std::size_t size)
{
    if (!row)
        return;
    if (size > FRowSize || FRowsPerSlab == 0) {
        ::operator delete(row);
        return;
    }
    std::lock_guard lock(FLock);
    auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(row) & ~(kSlabBytes - 1));
    *static_cast<void**>(row) = slab->FreeRows;
    slab->FreeRows = row;
    if (--slab->Live == 0) {
        if (slab->Open)
            Unlink(slab);
        slab->~TSlab();
        munmap(slab, kSlabBytes);
        --FSlabCount;
        return;
    }
    if (!slab->Open) {
        slab->Open = true;
        slab->Next = FOpen;
        if (FOpen)
            FOpen->Previous = slab;
        FOpen = slab;
    }
}

std::size_t TRowArena::SlabCount() const
{
    std::lock_guard lock(FLock);
    return FSlabCount;
}

void TRowArena::Unlink(TSlab* slab)
{
    if (slab->Previous)
        slab->Previous->Next = slab->Next;
    else
        FOpen = slab->Next;
    if (slab->Next)
        slab->Next->Previous = slab->Previous;
    slab->Previous = slab->Next = nullptr;
    slab->Open = false;
}

}  // namespace ovd
