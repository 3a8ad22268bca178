/*
 * Checks the arena that hands out fixed-size row memory from slabs: places are distinct and
 * reused, empty slabs are released, larger requests bypass the slabs, and threads may share one
 * arena.
 */
#include "views/RowArena.h"

#include <gtest/gtest.h>

#include <utility>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace ovd::test {
namespace {

TEST(RowArenaTest, RowsAreDistinctTheirPlacesComeBackAndEmptySlabsAreGivenBack)
{
    TRowArena arena(48);
    std::vector<void*> rows;
    for (int i = 0; i < 5000; ++i) {
        // Each row is filled with its index modulo 256, so neighbours differ and an overlap would
        // spoil the last byte checked below.
        rows.push_back(arena.Allocate(48));
        std::memset(rows.back(), i & 0xff, 48);
    }
    EXPECT_EQ(std::set<void*>(rows.begin(), rows.end()).size(), rows.size());
    // No row overlaps another: each still holds what was written into it.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(rows[i])[47], i & 0xff) << i;
    const std::size_t slabs = arena.SlabCount();
    EXPECT_GT(slabs, 1u);

    // Every other row freed and as many made again: the freed places serve, no slab is added.
    for (int i = 0; i < 5000; i += 2)
        arena.Free(std::exchange(rows[i], nullptr), 48);
    for (int i = 0; i < 5000; i += 2)
        rows[i] = arena.Allocate(48);
    EXPECT_EQ(arena.SlabCount(), slabs);

    for (void*& row : rows)
        arena.Free(std::exchange(row, nullptr), 48);
    EXPECT_EQ(arena.SlabCount(), 0u);
}

TEST(RowArenaTest, ALargerRowGoesToTheHeapAndRowsMadeOnOneThreadAreFreedOnAnother)
{
    // 64 bytes do not fit a 40-byte place, so no slab appears. Free is told the size as well and
    // must be given the same one.
    TRowArena arena(40);
    void* big = arena.Allocate(64);
    EXPECT_EQ(arena.SlabCount(), 0u);
    arena.Free(big, 64);

    std::vector<void*> rows(20000);
    std::thread maker([&] {
        for (void*& row : rows)
            row = arena.Allocate(40);
    });
    // All rows must exist before either side frees them. Then the even ones go on a new thread
    // while this one frees the odd ones, so both work on the arena at once.
    maker.join();
    std::thread freer([&] {
        for (std::size_t i = 0; i < rows.size(); i += 2)
            arena.Free(rows[i], 40);
    });
    for (std::size_t i = 1; i < rows.size(); i += 2)
        arena.Free(rows[i], 40);
    freer.join();
    EXPECT_EQ(arena.SlabCount(), 0u);
}

}  // namespace
}  // namespace ovd::test
