// The Pontal data-log rows kept as columns of codes: values come back as read, whatever the width
// their codes grew to, and channels that some reads did not bring leave those rows without a field.

#include "views/PontalRowStore.h"

#include <gtest/gtest.h>

#include <bit>

namespace ovd::test {
namespace {

TPontalDataValue Integer(int value)
{
    return {.Bits = std::bit_cast<std::uint32_t>(value), .Null = false};
}

TPontalDataBatch Batch(QStringList names, std::vector<int> kinds, int firstId, const std::vector<std::vector<TPontalDataValue>>& rows)
{
    TPontalDataBatch batch;
    batch.TableName = QStringLiteral("Pontal7");
    batch.ColumnNames = std::move(names);
    batch.ColumnKinds = std::move(kinds);
    for (const auto& row : rows) {
        batch.EventIds.push_back(firstId++);
        batch.Stamps.push_back(46000 + batch.EventIds.back() / 1440.0);
        batch.Values.insert(batch.Values.end(), row.begin(), row.end());
    }
    return batch;
}

TPontalDataValue ValueAt(const TPontalRowStore& store, std::uint32_t row, int channel)
{
    return store.ValueOf(channel, store.Code(row, channel));
}

// A channel's codes take 2 bits a row up to 3 distinct values (code 0 is a missing field), 4 up to
// 15, then 8, 16 and 32 bits; every value reads back as stored, nulls included, across the widening.
TEST(PontalRowStoreTest, CodesWidenWithTheDistinctValuesAndKeepEveryValue)
{
    const struct {
        int Distinct;
        int Bits;
    } cases[] = {{2, 2}, {3, 2}, {4, 4}, {15, 4}, {16, 8}, {255, 8}, {256, 16}, {65535, 16}, {65536, 32}};
    for (const auto& c : cases) {
        TPontalRowStore store;
        std::vector<std::vector<TPontalDataValue>> rows;
        // A null first, then the values, then each again: the second round adds no code.
        rows.push_back({TPontalDataValue{}});
        for (int round = 0; round < 2; ++round)
            for (int v = 0; v < c.Distinct - 1; ++v)
                rows.push_back({Integer(v * 3)});
        // In two batches, the second widening what the first stored.
        const std::size_t half = rows.size() / 2;
        store.Add(Batch({"R1CT6CN1"}, {TPontalDataReadField::dkInteger}, 1, {rows.begin(), rows.begin() + std::ptrdiff_t(half)}));
        store.Add(Batch({"R1CT6CN1"}, {TPontalDataReadField::dkInteger}, int(half) + 1,
                        {rows.begin() + std::ptrdiff_t(half), rows.end()}));
        ASSERT_EQ(store.RowCount(), rows.size()) << c.Distinct;
        EXPECT_EQ(store.CodeBits(0), c.Bits) << c.Distinct;
        EXPECT_EQ(store.CodeCount(0), std::uint32_t(c.Distinct + 1)) << c.Distinct;
        std::uint32_t wrong = 0;
        for (std::uint32_t row = 0; row < store.RowCount(); ++row)
            wrong += ValueAt(store, row, 0) == rows[row][0] && store.EventId(row) == int(row) + 1 ? 0 : 1;
        EXPECT_EQ(wrong, 0u) << c.Distinct;
    }
}

TEST(PontalRowStoreTest, AChannelSomeReadsDidNotBringIsAMissingFieldInTheirRows)
{
    TPontalRowStore store;
    const int integer = TPontalDataReadField::dkInteger;
    const int real = TPontalDataReadField::dkReal;
    const TPontalDataValue volts{.Bits = std::bit_cast<std::uint32_t>(54.5f), .Null = false};
    // The first read logs A and B; the next A and C (B deleted, C newly logged); the last A alone.
    store.Add(Batch({"A", "B"}, {integer, real}, 1, {{Integer(1), volts}, {Integer(2), TPontalDataValue{}}}));
    store.Add(Batch({"A", "C"}, {integer, integer}, 3, {{Integer(3), Integer(30)}}));
    store.Add(Batch({"A"}, {integer}, 4, {{Integer(4)}}));
    ASSERT_EQ(store.RowCount(), 4u);
    const int a = store.ChannelOf("A");
    const int b = store.ChannelOf("B");
    const int c = store.ChannelOf("C");
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
    EXPECT_EQ(store.ChannelOf("D"), -1);
    EXPECT_EQ(store.ChannelKind(b), real);
    for (std::uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(ValueAt(store, row, a), Integer(int(row) + 1));
    // B: a value, a null, then missing; C: missing before it was logged.
    EXPECT_EQ(ValueAt(store, 0, b), volts);
    EXPECT_NE(store.Code(1, b), TPontalRowStore::kAbsent);
    EXPECT_TRUE(ValueAt(store, 1, b).Null);
    EXPECT_EQ(store.Code(2, b), TPontalRowStore::kAbsent);
    EXPECT_EQ(store.Code(3, b), TPontalRowStore::kAbsent);
    EXPECT_EQ(store.Code(0, c), TPontalRowStore::kAbsent);
    EXPECT_EQ(store.Code(1, c), TPontalRowStore::kAbsent);
    EXPECT_EQ(ValueAt(store, 2, c), Integer(30));
    EXPECT_EQ(store.Code(3, c), TPontalRowStore::kAbsent);
    EXPECT_EQ(store.TableName(), QStringLiteral("Pontal7"));

    store.Clear();
    EXPECT_EQ(store.RowCount(), 0u);
    EXPECT_EQ(store.ChannelCount(), 0);
    EXPECT_EQ(store.ChannelOf("A"), -1);
}

}  // namespace
}  // namespace ovd::test
