// The Pontal data-log rows: every row's id and stamp, the values of a few rows held as read, a
// row found by its EventID, and channels that some reads did not bring a missing field in their
// rows, also when their values are read again with every column of the table.

#include "views/PontalRowStore.h"

#include <gtest/gtest.h>

#include <bit>

namespace ovd::test {
namespace {

using TCell = TPontalRowStore::TCell;

TPontalDataValue Integer(int value)
{
    return {.Bits = std::bit_cast<std::uint32_t>(value), .Null = false};
}

TPontalDataBatch Batch(QStringList names, std::vector<int> kinds, std::vector<int> ids, const std::vector<std::vector<TPontalDataValue>>& rows)
{
    TPontalDataBatch batch;
    batch.TableName = QStringLiteral("Pontal7");
    batch.ColumnNames = std::move(names);
    batch.ColumnKinds = std::move(kinds);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        batch.EventIds.push_back(ids[i]);
        batch.Stamps.push_back(46000 + ids[i] / 1440.0);
        batch.Values.insert(batch.Values.end(), rows[i].begin(), rows[i].end());
    }
    return batch;
}

// The cell held, as a value for comparing; "none" when the row's values are not held.
std::string Held(const TPontalRowStore& store, std::uint32_t row, int channel)
{
    const TCell* cell = store.Cached(row, channel);
    if (!cell)
        return "none";
    switch (cell->State) {
    case TCell::csAbsent:
        return "absent";
    case TCell::csNull:
        return "null";
    default:
        return std::to_string(std::bit_cast<std::int32_t>(cell->Bits));
    }
}

TEST(PontalRowStoreTest, RowsAreFoundByTheirIdsAndHeldValuesComeBackAsRead)
{
    TPontalRowStore store;
    const int integer = TPontalDataReadField::dkInteger;
    const TPontalDataBatch first = Batch({"A"}, {integer}, {3, 5, 8}, {{Integer(30)}, {TPontalDataValue{}}, {Integer(80)}});
    EXPECT_EQ(store.Add(first), 0u);
    // A row that does not follow the last one held in EventID order is left out.
    const TPontalDataBatch second = Batch({"A"}, {integer}, {7, 9, 12}, {{Integer(70)}, {Integer(90)}, {Integer(120)}});
    EXPECT_EQ(store.Add(second), 3u);
    ASSERT_EQ(store.RowCount(), 5u);
    const TChunked<std::int32_t> ids = store.EventIds();
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ((std::vector<std::int32_t>{ids[0], ids[1], ids[2], ids[3], ids[4]}), (std::vector<std::int32_t>{3, 5, 8, 9, 12}));
    EXPECT_DOUBLE_EQ(store.Stamp(3), 46000 + 9 / 1440.0);
    const struct {
        std::int32_t Id;
        std::uint32_t Row;
    } finds[] = {{3, 0}, {5, 1}, {8, 2}, {9, 3}, {12, 4}, {7, TPontalRowStore::kNoRow}, {1, TPontalRowStore::kNoRow},
                 {13, TPontalRowStore::kNoRow}};
    for (const auto& f : finds)
        EXPECT_EQ(store.RowOf(f.Id), f.Row) << f.Id;

    // The values of the rows kept, a null among them; the others are to be read again.
    store.KeepValues(first, 0, [](std::uint32_t row) { return row != 2; });
    store.KeepValues(second, 3, [](std::uint32_t) { return true; });
    const int a = store.ChannelOf("A");
    EXPECT_EQ(Held(store, 0, a), "30");
    EXPECT_EQ(Held(store, 1, a), "null");
    EXPECT_EQ(Held(store, 2, a), "none");
    EXPECT_EQ(Held(store, 3, a), "90");
    EXPECT_EQ(Held(store, 4, a), "120");
    EXPECT_EQ(store.HeldValueRows(), 4u);
    store.DropValues([](std::uint32_t row) { return row >= 3; });
    EXPECT_EQ(Held(store, 0, a), "none");
    EXPECT_EQ(Held(store, 4, a), "120");
    EXPECT_EQ(store.HeldValueRows(), 2u);
}

TEST(PontalRowStoreTest, AChannelSomeReadsDidNotBringIsAMissingFieldInTheirRows)
{
    TPontalRowStore store;
    const int integer = TPontalDataReadField::dkInteger;
    const int real = TPontalDataReadField::dkReal;
    const TPontalDataValue volts{.Bits = std::bit_cast<std::uint32_t>(54.5f), .Null = false};
    // The first read logs A and B; the next A and C (B deleted, C newly logged); the last A alone.
    store.Add(Batch({"A", "B"}, {integer, real}, {1, 2}, {{Integer(1), volts}, {Integer(2), TPontalDataValue{}}}));
    store.Add(Batch({"A", "C"}, {integer, integer}, {3}, {{Integer(3), Integer(30)}}));
    store.Add(Batch({"A"}, {integer}, {4}, {{Integer(4)}}));
    ASSERT_EQ(store.RowCount(), 4u);
    const int a = store.ChannelOf("A");
    const int b = store.ChannelOf("B");
    const int c = store.ChannelOf("C");
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
    EXPECT_EQ(store.ChannelOf("D"), -1);
    EXPECT_EQ(store.ChannelKind(b), real);
    const bool asked[4][3] = {{true, true, false}, {true, true, false}, {true, false, true}, {true, false, false}};
    for (std::uint32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(store.HasChannel(row, a), asked[row][0]) << row;
        EXPECT_EQ(store.HasChannel(row, b), asked[row][1]) << row;
        EXPECT_EQ(store.HasChannel(row, c), asked[row][2]) << row;
    }

    // Read again by their ids with every column the table has now (B gone, D another group's): a
    // row keeps the channels its own read asked for.
    store.KeepValues(Batch({"A", "C", "D"}, {integer, integer, integer}, {1, 2, 3, 4},
                           {{Integer(1), Integer(10), Integer(100)},
                            {Integer(2), TPontalDataValue{}, Integer(200)},
                            {Integer(3), Integer(30), Integer(300)},
                            {Integer(4), Integer(40), Integer(400)}}));
    const std::string held[4][3] = {{"1", "absent", "absent"}, {"2", "absent", "absent"}, {"3", "absent", "30"}, {"4", "absent", "absent"}};
    for (std::uint32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(Held(store, row, a), held[row][0]) << row;
        EXPECT_EQ(Held(store, row, b), held[row][1]) << row;
        EXPECT_EQ(Held(store, row, c), held[row][2]) << row;
    }
    EXPECT_EQ(store.TableName(), QStringLiteral("Pontal7"));

    store.Clear();
    EXPECT_EQ(store.RowCount(), 0u);
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(store.ChannelOf("A"), -1);
    EXPECT_EQ(store.HeldValueRows(), 0u);
}

// A sort on the reader thread reads a snapshot of the rows' ids while the list grows: the snapshot
// keeps what the column held, across a chunk that fills and the next one begun.
TEST(PontalRowStoreTest, ASnapshotOfAColumnKeepsItsValuesWhileTheColumnGrows)
{
    constexpr std::size_t kFirst = TChunked<int>::kChunk + 100;
    TChunked<int> column;
    for (std::size_t i = 0; i < kFirst; ++i)
        column.push_back(int(i));
    const TChunked<int> snapshot = column.Snapshot();
    for (std::size_t i = kFirst; i < 2 * TChunked<int>::kChunk + 5; ++i)
        column.push_back(int(i));
    column[kFirst - 1] = -1;
    ASSERT_EQ(snapshot.size(), kFirst);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kFirst; ++i)
        wrong += snapshot[i] == int(i) ? 0 : 1;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(column.size(), 2 * TChunked<int>::kChunk + 5);
    EXPECT_EQ(column[kFirst - 1], -1);
    EXPECT_EQ(column[kFirst], int(kFirst));
}

}  // namespace
}  // namespace ovd::test
