/*
 * Checks parts of the database layer that need no database: the work queue's handles and removals,
 * the turning of named parameters into positions, the conversion of date values to and from
 * Firebird's timestamp, and the building of transaction parameter blocks. The cases call these
 * directly and compare the results with values written out by hand.
 */
#include "db/IBSQL.h"
#include "db/IBTransaction.h"
#include "db/Queue.h"
#include "db/SqlParams.h"
#include "db/IBError.h"

#include <gtest/gtest.h>
#include <ibase.h>

namespace ovd {

namespace {

// Adds one to the caller's counter when destroyed, which shows when an item is really freed and
// not just taken out.
struct TCountedItem : TQueueItem {
    TCountedItem(int tag, int& freed) : Tag(tag), Freed(freed) {}
    ~TCountedItem() override { ++Freed; }
    int Tag;
    int& Freed;
};

// Empties the queue as it reads, so it can be asked once. The cast is unchecked: the queue may
// hold only TCountedItem.
std::vector<int> Tags(TQueue& queue)
{
    std::vector<int> tags;
    while (!queue.IsEmpty())
        tags.push_back(static_cast<TCountedItem&>(*queue.Pop()).Tag);
    return tags;
}

TEST(QueueTest, HandlesRunToTheLastAndStartAgainAtOne)
{
    // Starts one below the largest 32-bit value: the first push gets 4294967295 and the second
    // wraps to 1, passing over 0.
    TQueue queue(4294967294u);
    int freed = 0;
    EXPECT_EQ(queue.Push(std::make_unique<TCountedItem>(1, freed)), 4294967295u);
    EXPECT_EQ(queue.Push(std::make_unique<TCountedItem>(2, freed)), 1u);
    EXPECT_EQ(queue.LastHandle(), 1u);
    EXPECT_EQ(TQueue().NextHandle(), 1u);
}

TEST(QueueTest, RemoveTakesOneHandleOutAndRemoveIfFreesTheMatchingOnes)
{
    TQueue queue;
    int freed = 0;
    // A new queue numbers from 1, so here each handle equals its item's tag.
    for (int tag = 1; tag <= 6; ++tag)
        queue.Push(std::make_unique<TCountedItem>(tag, freed));
    EXPECT_EQ(queue.Remove(99), nullptr);
    EXPECT_EQ(queue.Count(), 6);
    std::unique_ptr<TQueueItem> third = queue.Remove(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<TCountedItem&>(*third).Tag, 3);
    queue.RemoveIf([](const TQueueItem& item) { return static_cast<const TCountedItem&>(item).Tag % 2 == 0; });
    // Tags 2, 4 and 6 were freed; item 3 is out of the queue but still held by third, so it is not
    // counted.
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(Tags(queue), (std::vector<int>{1, 5}));
    EXPECT_THROW(queue.Pop(), std::out_of_range);
}

TEST(SqlParamsTest, NamesBecomePositionsOutsideTextAndComments)
{
    struct Case {
        const char* Sql;
        const char* Text;
        QStringList Names;
    };
    // Names are listed in order and repeated as often as they stand. A doubled quote does not end
    // a text, an open quote runs to the end, and a colon with no name right after it stays.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b_2"}},
        {"UPDATE T SET X = :V WHERE Y = :V", "UPDATE T SET X = ? WHERE Y = ?", {"V", "V"}},
        {"SELECT ':A', 'it''s :B', \"Col:C\" FROM T WHERE D = :D", "SELECT ':A', 'it''s :B', \"Col:C\" FROM T WHERE D = ?", {"D"}},
        {"SELECT 1 -- :A\nFROM T /* :B */ WHERE C = :C", "SELECT 1 -- :A\nFROM T /* :B */ WHERE C = ?", {"C"}},
        {"SELECT 'open :A", "SELECT 'open :A", {}},
        {"SELECT a : b, :", "SELECT a : b, :", {}},
    };
    for (const Case& c : cases) {
        const TPositionalSql result = MakePositional(QString::fromUtf8(c.Sql));
        EXPECT_EQ(result.Text, QString::fromUtf8(c.Text)) << c.Sql;
        EXPECT_EQ(result.Names, c.Names) << c.Sql;
    }
}

TEST(TimestampTest, DaysSince1899MeetTheStoredForm)
{
    struct Case {
        TDateTime Value;
        int Date;
        unsigned Time;
    };
    // The stored day is the value's whole days plus 15018, and the time counts ten-thousandths of
    // a second: noon is 43200 * 10000. In the last case the fraction rounds to a full 864000000,
    // so the day goes up to 45001 + 15018 = 60019.
    const Case cases[] = {
        {25569.0, 40587, 0},            // 1970-01-01 00:00
        {25569.5, 40587, 432000000},    // noon
        {0.0, 15018, 0},                // 1899-12-30
        {-1.25, 15017, 216000000},      // 1899-12-29 06:00: the time counts forward
        {45000.9999999999, 60019, 0},   // rounds into the next day
    };
    for (const Case& c : cases) {
        const TIBTimestamp stamp = DateTimeToTimestamp(c.Value);
        EXPECT_EQ(stamp.Date, c.Date) << c.Value;
        EXPECT_EQ(stamp.Time, c.Time) << c.Value;
    }
    EXPECT_EQ(TimestampToDateTime({40587, 0}), 25569.0);
    EXPECT_EQ(TimestampToDateTime({15017, 216000000}), -1.25);
    const TDateTime value = 46000.123456;
    // The tolerance is one stored unit, as a day has 864000000 of them.
    EXPECT_NEAR(TimestampToDateTime(DateTimeToTimestamp(value)), value, 1.0 / 864000000);
}

QByteArray Block(std::initializer_list<int> tags)
{
    QByteArray block;
    for (int tag : tags)
        block.append(static_cast<char>(tag));
    return block;
}

TEST(TransactionParamsTest, WordsBecomeTheParameterBlock)
{
    EXPECT_EQ(MakeTransactionParams({"write", "read_committed", "wait"}),
              Block({isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_wait}));
    // Words may carry the isc_tpb_ prefix, blanks or capitals; their order is kept behind the
    // version byte.
    EXPECT_EQ(MakeTransactionParams({"isc_tpb_read", " NOWAIT ", "rec_version"}),
              Block({isc_tpb_version3, isc_tpb_read, isc_tpb_nowait, isc_tpb_rec_version}));
    EXPECT_THROW(MakeTransactionParams({"write", "later"}), EIBClientError);
}

}  // namespace

}  // namespace ovd
