// The query's reads on the real reader thread: the SQL of full and new-row reads, the rows handed
// over in batches, the bookkeeping of pending reads and the form's 1109, the hooks stopping when
// the query closes or its read is cancelled, and a failed or refused read.

#include "QueryTestBase.h"

#include <QThread>

namespace ovd::test {
namespace {

class DataQueryReadTest : public QueryTestBase {};

TEST_F(DataQueryReadTest, TheSqlOfBothReads)
{
    EXPECT_EQ(Query->GetRefreshSql(), QStringLiteral("SELECT * FROM AllEvents (0, :gt, :lt )"));
    EXPECT_EQ(Query->GetUpdateSql(), QStringLiteral("SELECT * FROM AllEvents(%d, :gt, :lt )"));
    EXPECT_EQ(Query->HighestId, 0);
}

TEST_F(DataQueryReadTest, AFullReadThenNewRowsFromTheHighestId)
{
    SeedAndWait({0.5, 1.0, 1.5});
    Query->Refresh();
    EXPECT_EQ(Query->PendingCount, 1);
    // Queued behind the full read, it continues from the rows that read found.
    Query->FetchNewRecords();
    EXPECT_EQ(Query->PendingCount, 2);
    ASSERT_TRUE(WaitIdle());
    QCoreApplication::sendPostedEvents();
    const QList<int> first = Shown();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(Query->HighestId, *std::max_element(first.begin(), first.end()));
    // Started and ended: two messages, not one per read.
    EXPECT_EQ(Form.ReadingChanged, 2);

    SeedAndWait({0.75, 0.1});
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitIdle());
    // Oldest first by Date: the new rows took their places among the old.
    const int a = first[2];
    EXPECT_EQ(first, QList<int>({a + 2, a + 1, a}));
    EXPECT_EQ(Shown(), QList<int>({a + 2, a + 1, a + 3, a, a + 4}));
    EXPECT_EQ(Query->Model().rowCount(), 5);
    EXPECT_EQ(Form.ReadingChanged, 4);
}

// Each show of the list is a reset of its model, which lays out and repaints a list of a million
// rows: a new-rows read shows its rows once, with their batch, and a read that finds none still
// shows the list as it did.
TEST_F(DataQueryReadTest, ANewRowsReadShowsTheListOnce)
{
    SeedAndWait({0.5, 1.0});
    Query->Refresh();
    ASSERT_TRUE(WaitIdle());
    int resets = 0;
    QObject::connect(&Query->Model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const auto read = [&] {
        resets = 0;
        Query->FetchNewRecords();
        ASSERT_TRUE(WaitIdle());
        QCoreApplication::sendPostedEvents();
    };
    SeedAndWait({0.75, 0.1});
    read();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_EQ(resets, 1);
    read();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_EQ(resets, 1);
}

TEST_F(DataQueryReadTest, AnEmptyReadLeavesHighestIdMinusOneAndTheNextReadTakesEveryRow)
{
    Query->Refresh();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Query->HighestId, -1);
    EXPECT_TRUE(Shown().isEmpty());
    SeedAndWait({0.5, 0.25});
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown().size(), 2);
}

TEST_F(DataQueryReadTest, AsksForNewRowsWhileOneIsReadFoldIntoOneReadBehindIt)
{
    SeedAndWait({0.5});
    Query->Refresh();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Shown().size(), 1);

    // A storm: every event written asks again while the first read is still queued or running.
    SeedAndWait({0.4});
    HoldNextRow();
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitUntilHeld());
    // Written after the held read took its rows: only a read behind it can find this one.
    SeedAndWait({0.3});
    for (int ask = 0; ask < 50; ++ask)
        Query->FetchNewRecords();
    EXPECT_EQ(Query->PendingCount, 1);
    EXPECT_EQ(Query->PendingNewReads.size(), 1);
    ReleaseRow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown().size(), 3);
    // Started once and ended once: the read behind was queued before the first was counted off.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Form.ReadingChanged, 4);
}

TEST_F(DataQueryReadTest, ALongReadShowsItsFirstBatchBeforeItEnds)
{
    const int count = TDataQuery::kFirstBatchRows + 8;
    for (int i = 0; i < count; ++i)
        Seed(105, 0.001 * (i + 1));
    WaitForWriter();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Query->OnRowCreated = [released](TTestQuery& q) {
        if (q.RowsCreated == TDataQuery::kFirstBatchRows + 1)
            released.wait();
    };
    Query->Refresh();
    // The reader waits inside the second batch while the first is on show.
    EXPECT_TRUE(WaitFor([this] { return Query->Model().rowCount() == TDataQuery::kFirstBatchRows; }));
    EXPECT_EQ(Query->PendingCount, 1);
    release.set_value();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Query->Model().rowCount(), count);
    const QList<int> shown = Shown();
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i - 1], shown[i]) << i;  // the later ids are the older rows
}

// A row that cannot be made ends its read, whichever thread makes it: the rows before it are
// shown, the read's wait ends, and the next read takes every row.
TEST_F(DataQueryReadTest, ARowThatCannotBeMadeEndsItsRead)
{
    // More rows than the copies' chunks hold, so that the reader waits on them when a row fails.
    const int count = TDataQuery::kFirstBatchRows + 2400;
    for (int i = 0; i < count; ++i)
        Seed(105, 0.0001 * (i + 1));
    WaitForWriter();
    for (const int failAt : {TDataQuery::kFirstBatchRows / 2, TDataQuery::kFirstBatchRows + 100}) {
        Query->OnRowCreated = [failAt](TTestQuery& q) {
            if (q.RowsCreated == failAt)
                throw std::runtime_error("no such row");
        };
        Query->RowsCreated = 0;
        Query->Refresh();
        ASSERT_TRUE(WaitIdle()) << failAt;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Query->Model().rowCount(), failAt < TDataQuery::kFirstBatchRows ? 0 : TDataQuery::kFirstBatchRows)
            << failAt;
        EXPECT_EQ(Query->RowsCreated, failAt) << failAt;
    }
    Query->OnRowCreated = nullptr;
    Query->Refresh();
    ASSERT_TRUE(WaitIdle());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Query->Model().rowCount(), count);
}

TEST_F(DataQueryReadTest, HooksStopWhenTheQueryCloses)
{
    SeedAndWait({0.5, 1.0, 1.5});
    HoldNextRow();
    Query->Refresh();
    ASSERT_TRUE(WaitUntilHeld());
    Query->CancelReads();
    ReleaseRow();
    EXPECT_TRUE(WaitFor([] {
        return GetUIDBThreadedAccess().IsDrained();
    }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Query->RowsCreated, 1);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Query->Model().rowCount(), 0);
}

TEST_F(DataQueryReadTest, ARefreshCancelsTheFullReadItReplaces)
{
    SeedAndWait({0.5, 1.0, 1.5});
    HoldNextRow();
    Query->Refresh();
    ASSERT_TRUE(WaitUntilHeld());
    Query->Refresh();
    EXPECT_EQ(Query->PendingCount, 1);
    ReleaseRow();
    ASSERT_TRUE(WaitIdle());
    // The first read stopped after its first row; the second read took all three.
    EXPECT_EQ(Query->RowsCreated, 4);
    EXPECT_EQ(Shown().size(), 3);
}

TEST_F(DataQueryReadTest, AFailedReadEndsItsWait)
{
    Query->ProcedureName = QStringLiteral("NoSuchProcedure");
    Query->Refresh();
    Query->FetchNewRecords();
    EXPECT_EQ(Query->PendingCount, 2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Query->PendingFullRead, -1);
    EXPECT_TRUE(Query->PendingNewReads.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Form.ReadingChanged, 2);
}

class RefusedReadTest : public FacadeTest {};

TEST_F(RefusedReadTest, ARefusedReadIsNotWaitedFor)
{
    Configure(false);
    TFormWindow form;
    TTestQuery query(form.Handle.Get());
    query.Refresh();
    query.FetchNewRecords();
    EXPECT_EQ(query.PendingCount, 0);
    EXPECT_EQ(query.PendingFullRead, -1);
    EXPECT_TRUE(query.PendingNewReads.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form.ReadingChanged, 0);
    // The columns are made all the same.
    EXPECT_TRUE(query.ColumnsCreated);
}

}  // namespace
}  // namespace ovd::test
