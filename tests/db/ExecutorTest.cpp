#include "FirebirdTestEnv.h"

#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "TestItems.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <thread>

namespace ovd {

namespace {

// Far beyond any real wait; only a fault reaches it.
constexpr auto kBound = std::chrono::seconds(30);

class ExecutorTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FPath = NewDatabase();
        RunStatements(FPath, {QStringLiteral("CREATE TABLE T (I INTEGER)")});
        UseDatabase(FPath);
    }

    // An item that logs its callbacks under a tag.
    std::unique_ptr<TDBQueueItem> Logged(const QString& tag, std::function<void(TIBSQL&)> work)
    {
        auto item = std::make_unique<TTestWriter>(std::move(work));
        Watch(*item, tag);
        return item;
    }

    void Watch(TDBQueueItem& item, const QString& tag)
    {
        item.OnComplete = [this, tag] {
            FLog << tag + QStringLiteral(" done");
            FOnMainThread = FOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        item.OnError = [this, tag, &item] { FLog << tag + QStringLiteral(" failed: ") + item.ErrorMessage; };
    }

    int Rows(const QString& where = QStringLiteral("1 = 1"))
    {
        int count = -1;
        auto reader = std::make_unique<TTestReader>(QStringLiteral("SELECT count(*) FROM T WHERE ") + where);
        reader->SetOnData([&count](TDBQIReader& item, TIBSQL&) { count = static_cast<TTestReader&>(item).Value; });
        GetDBAccess().AddItem(std::move(reader));
        return count;
    }

    // Counts the connection-lost reports of the executor.
    void CountLost(TDBExecutor& executor)
    {
        executor.OnConnectionLost = [this](TDBExecutor&) { ++FLost; };
    }

    QString FPath;
    QStringList FLog;
    bool FOnMainThread = true;
    int FLost = 0;
};

TEST_F(ExecutorTest, TheSynchronousExecutorRunsWorkSubmittedByACallbackInsideTheSameCall)
{
    TDBAccess& access = GetDBAccess();
    auto first = std::make_unique<TTestWriter>(InsertRow(1));
    first->OnComplete = [&] {
        FLog << QStringLiteral("first done");
        access.AddItem(Logged(QStringLiteral("second"), InsertRow(2)));
        FLog << QStringLiteral("second queued");
    };
    access.AddItem(std::move(first));
    EXPECT_EQ(FLog, (QStringList{"first done", "second queued", "second done"}));
    EXPECT_EQ(access.GetQueueCount(), 0);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(ExecutorTest, FailuresReachOnErrorWithTheirTextAndCountUntilTheConnectionIsLost)
{
    TDBAccess& access = GetDBAccess();
    CountLost(access);
    access.AddItem(Logged(QStringLiteral("a"), Fail(QStringLiteral("first"))));
    access.AddItem(Logged(QStringLiteral("b"), Fail(QStringLiteral("second"))));
    EXPECT_EQ(access.ErrorCount(), 2);
    access.AddItem(Logged(QStringLiteral("c"), InsertRow(1)));
    EXPECT_EQ(access.ErrorCount(), 0);
    access.AddItem(Logged(QStringLiteral("d"), Fail(QStringLiteral("one"))));
    access.AddItem(Logged(QStringLiteral("e"), Fail(QStringLiteral("two"))));
    EXPECT_TRUE(access.IsConnected());
    // The third failure in a row: what its handler queued is failed with the same text, unrun.
    auto third = std::make_unique<TTestWriter>(Fail(QStringLiteral("three")));
    third->OnError = [&] {
        FLog << QStringLiteral("f failed");
        access.AddItem(Logged(QStringLiteral("g"), InsertRow(7)));
        access.AddItem(Logged(QStringLiteral("h"), InsertRow(8)));
    };
    access.AddItem(std::move(third));
    EXPECT_FALSE(access.IsConnected());
    EXPECT_EQ(FLost, 1);
    // The program's exceptions end their message with a full stop.
    EXPECT_EQ(access.GetErrorText(), QStringLiteral("three."));
    EXPECT_EQ(FLog, (QStringList{"a failed: first.", "b failed: second.", "c done", "d failed: one.", "e failed: two.",
                                 "f failed", "g failed: three.", "h failed: three."}));
    EXPECT_EQ(access.GetQueueCount(), 0);
}

TEST_F(ExecutorTest, AFatalErrorClosesTheConnectionAtOnce)
{
    TDBAccess& access = GetDBAccess();
    CountLost(access);
    access.AddItem(Logged(QStringLiteral("a"), [](TIBSQL&) { throw EDBQIFatalError(QStringLiteral("broken")); }));
    EXPECT_FALSE(access.IsConnected());
    EXPECT_EQ(FLost, 1);
    EXPECT_EQ(FLog, QStringList{"a failed: broken."});
}

TEST_F(ExecutorTest, ARollbackFollowsAFailureAndTheReaderGetsTheTextNotTheData)
{
    TDBAccess& access = GetDBAccess();
    access.AddItem(Logged(QStringLiteral("a"), [](TIBSQL& sql) {
        InsertRow(1)(sql);
        sql.SetSQL(QStringLiteral("INSERT INTO Nowhere VALUES (1)"));
        sql.ExecQuery();
    }));
    ASSERT_EQ(FLog.size(), 1);
    EXPECT_TRUE(FLog[0].startsWith(QStringLiteral("a failed: ")) && FLog[0].contains(QStringLiteral("NOWHERE")))
        << FLog[0].toStdString();
    EXPECT_EQ(Rows(), 0);

    auto reader = std::make_unique<TTestReader>(QStringLiteral("SELECT count(*) FROM Nowhere"));
    QString errorText;
    bool data = false;
    reader->SetOnData([&](TDBQIReader&, TIBSQL&) { data = true; });
    reader->SetOnError([&](TDBQIReader&, const QString& text) { errorText = text; });
    access.AddItem(std::move(reader));
    EXPECT_FALSE(data);
    EXPECT_TRUE(errorText.contains(QStringLiteral("NOWHERE"))) << errorText.toStdString();
}

TEST_F(ExecutorTest, ATransactionThatCannotStartOrAFailingOnCompleteStillGiveOnErrorTheText)
{
    TDBAccess& access = GetDBAccess();
    auto refused = std::make_unique<TTestWordsItem>(QStringList{"read", "write"}, InsertRow(1));
    Watch(*refused, QStringLiteral("a"));
    access.AddItem(std::move(refused));
    auto raising = std::make_unique<TTestWriter>(InsertRow(2));
    raising->OnComplete = [] { throw EDBQIError(QStringLiteral("handler broke")); };
    TDBQueueItem& raisingItem = *raising;
    raising->OnError = [&] { FLog << QStringLiteral("b failed: ") + raisingItem.ErrorMessage; };
    access.AddItem(std::move(raising));
    ASSERT_EQ(FLog.size(), 2);
    EXPECT_TRUE(FLog[0].startsWith(QStringLiteral("a failed: ")) && FLog[0].size() > 10) << FLog[0].toStdString();
    EXPECT_EQ(FLog[1], QStringLiteral("b failed: handler broke."));
    EXPECT_EQ(access.ErrorCount(), 2);
    // The failing handler came after the commit.
    EXPECT_EQ(Rows(QStringLiteral("I = 2")), 1);
}

TEST_F(ExecutorTest, ThreadsRunTheirItemsInOrderAndHandTheCallbacksToTheMainThread)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    TDBThreadedAccess& reader = GetUIDBThreadedAccess();
    EXPECT_EQ(writer.Name(), QStringLiteral("TDBThreadedAccess"));
    EXPECT_EQ(reader.Name(), QStringLiteral("TUIDBThreadedAccess"));
    for (int i = 1; i <= 5; ++i)
        writer.AddItem(Logged(QStringLiteral("w%1").arg(i), InsertRow(i)));
    // A handler's exception comes back to the thread as the item's failure.
    auto raising = std::make_unique<TTestWriter>(InsertRow(6));
    TDBQueueItem& raisingItem = *raising;
    raising->OnComplete = [] { throw EDBQIError(QStringLiteral("handler broke")); };
    raising->OnError = [&] { FLog << QStringLiteral("w6 failed: ") + raisingItem.ErrorMessage; };
    writer.AddItem(std::move(raising));
    // Everything queued before the stop runs before the thread ends.
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_TRUE(writer.IsFinished());
    EXPECT_EQ(FLog, (QStringList{"w1 done", "w2 done", "w3 done", "w4 done", "w5 done", "w6 failed: handler broke."}));
    EXPECT_EQ(writer.ErrorCount(), 1);

    int count = -1;
    auto read = std::make_unique<TTestReader>(QStringLiteral("SELECT count(*) FROM T"));
    read->SetOnData([&](TDBQIReader& item, TIBSQL&) {
        count = static_cast<TTestReader&>(item).Value;
        FOnMainThread = FOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    reader.AddItem(std::move(read));
    reader.Stop();
    reader.WaitForFinish();
    EXPECT_EQ(count, 6);
    EXPECT_EQ(Rows(), 6);
    EXPECT_TRUE(FOnMainThread);
}

// Holds the writer thread inside an item until the test lets it go.
struct TGate {
    std::promise<void> Entered;
    std::promise<void> Open;
    std::shared_future<void> OpenFuture = Open.get_future().share();

    // Runs then, waits for the gate to open, then runs after.
    std::function<void(TIBSQL&)> Work(std::function<void(TIBSQL&)> then, std::function<void(TIBSQL&)> after = {})
    {
        return [this, then, after](TIBSQL& sql) {
            then(sql);
            Entered.set_value();
            OpenFuture.wait_for(kBound);
            if (after)
                after(sql);
        };
    }
    bool WaitEntered() { return Entered.get_future().wait_for(kBound) == std::future_status::ready; }
};

TEST_F(ExecutorTest, CancelledItemsRollBackOrNeverRunAndGetNoCallback)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    TGate gate;
    const std::uint32_t running = writer.AddItem(Logged(QStringLiteral("running"), gate.Work(InsertRow(1))));
    const std::uint32_t queued = writer.AddItem(Logged(QStringLiteral("queued"), InsertRow(2)));
    // No callback here: the main thread is not serving any while it waits at the next gate.
    writer.AddItem(std::make_unique<TTestWriter>(InsertRow(3)));
    ASSERT_TRUE(gate.WaitEntered());
    EXPECT_EQ(writer.GetActiveHandle(), running);
    EXPECT_EQ(writer.GetQueueCount(), 2);
    writer.CancelItem(running);
    writer.CancelItem(queued);
    EXPECT_THROW(writer.CancelItem(queued), EDBQINotFound);
    EXPECT_THROW(writer.CancelItem(999), EDBQINotFound);
    gate.Open.set_value();
    // A cancelled item that then fails gets no callback either.
    TGate failing;
    const std::uint32_t late = writer.AddItem(Logged(QStringLiteral("failing"), failing.Work(InsertRow(4), Fail(QStringLiteral("late")))));
    ASSERT_TRUE(failing.WaitEntered());
    writer.CancelItem(late);
    failing.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(FLog, QStringList{});
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Rows(QStringLiteral("I = 3")), 1);
    EXPECT_EQ(writer.GetActiveHandle(), 0u);
}

TEST_F(ExecutorTest, DiscardingPendingLogItemsKeepsTheOnesThatMayNotGo)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    TGate gate;
    writer.AddItem(std::make_unique<TTestWriter>(gate.Work([](TIBSQL&) {})));
    for (bool discardable : {true, false, true, false}) {
        auto item = std::make_unique<TTestPlainItem>(discardable);
        Watch(*item, discardable ? QStringLiteral("uploaded") : QStringLiteral("local"));
        writer.AddItem(std::move(item));
    }
    ASSERT_TRUE(gate.WaitEntered());
    writer.DiscardPendingLogItems();
    EXPECT_EQ(writer.GetQueueCount(), 2);
    gate.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(FLog, (QStringList{"local done", "local done"}));
}

TEST_F(ExecutorTest, AThreadThatLosesItsConnectionFailsTheWaitingItemsOutsideItsLock)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    // As every executor does but the background writer, which keeps what waits.
    writer.SetKeepsItemsWhenLost(false);
    CountLost(writer);
    TGate gate;
    writer.AddItem(std::make_unique<TTestWriter>(gate.Work([](TIBSQL&) {}, Fail(QStringLiteral("one")))));
    writer.AddItem(Logged(QStringLiteral("b"), Fail(QStringLiteral("two"))));
    writer.AddItem(Logged(QStringLiteral("c"), Fail(QStringLiteral("three"))));
    for (const char* tag : {"d", "e"}) {
        auto item = std::make_unique<TTestWriter>(InsertRow(1));
        TDBQueueItem& ref = *item;
        // The handler may ask the executor for its queue: the lock is not held.
        item->OnError = [this, tag, &ref, &writer] {
            FLog << QStringLiteral("%1 failed: %2 (%3 waiting)").arg(QLatin1String(tag), ref.ErrorMessage).arg(writer.GetQueueCount());
        };
        writer.AddItem(std::move(item));
    }
    ASSERT_TRUE(gate.WaitEntered());
    gate.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_FALSE(writer.IsConnected());
    EXPECT_EQ(FLost, 1);
    EXPECT_EQ(FLog, (QStringList{"b failed: two.", "c failed: three.", "d failed: three. (0 waiting)",
                                 "e failed: three. (0 waiting)"}));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(ExecutorTest, TheConnectionIsReopenedOrClosedOnlyOnceTheRunningItemHasFinishedWithIt)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    for (const bool reopen : {true, false}) {
        const QString tag = reopen ? QStringLiteral("reopened") : QStringLiteral("closed");
        std::promise<void> entered;
        std::atomic<bool> returned = false;
        // Halfway through, the item goes on once the main thread waits for it, or once the main thread
        // has done without waiting.
        writer.AddItem(Logged(tag, [&](TIBSQL& sql) {
            InsertRow(1)(sql);
            entered.set_value();
            while (!writer.IsWaitingForItem() && !returned)
                std::this_thread::yield();
            InsertRow(2)(sql);
        }));
        ASSERT_EQ(entered.get_future().wait_for(kBound), std::future_status::ready);
        if (reopen)
            writer.Reconnect();
        else
            writer.Disconnect();
        returned = true;
        EXPECT_EQ(writer.IsConnected(), reopen);
        QDeadlineTimer deadline(kBound);
        while (FLog.size() < (reopen ? 1 : 2) && !deadline.hasExpired()) {
            writer.ServeMainThreadCall();
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(FLog, (QStringList{"reopened done", "closed done"}));
    EXPECT_EQ(Rows(), 4);
}

// Keeps the number of the transaction the work ran in, then does the work.
std::function<void(TIBSQL&)> InTransaction(int& id, std::function<void(TIBSQL&)> work)
{
    return [&id, work](TIBSQL& sql) {
        sql.SetSQL(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
        sql.ExecQuery();
        id = sql.Fields(0).AsInteger();
        sql.Close();
        work(sql);
    };
}

// A sharing writer that notes, as the worker lets it go, whether the executor then has no item running.
class TIdleProbe : public TTestSharingWriter {
public:
    TIdleProbe(std::function<void(TIBSQL&)> work, TDBExecutor& executor, QStringList& idleAt, QString tag)
        : TTestSharingWriter(std::move(work)), FExecutor(executor), FIdleAt(idleAt), FTag(std::move(tag))
    {
    }
    ~TIdleProbe() override
    {
        if (FExecutor.GetActiveHandle() == 0)
            FIdleAt << FTag;
    }

private:
    TDBExecutor& FExecutor;
    QStringList& FIdleAt;
    QString FTag;
};

TEST_F(ExecutorTest, SharingWritersQueuedTogetherCommitAsOneAndAFailureFailsOnlyItsOwnItem)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    QStringList idleAt;  // written by the worker, read once it has stopped
    TGate gate;
    writer.AddItem(std::make_unique<TTestWriter>(gate.Work([](TIBSQL&) {})));
    // Tag, row written (0: the item fails), shares; the plain writer ends the first batch.
    struct TCase {
        const char* Tag;
        int Row;
        bool Shares;
    };
    const TCase cases[] = {{"s1", 1, true},  {"s2", 2, true},  {"s3", 3, true}, {"plain", 10, false},
                           {"f1", 20, true}, {"f2", 0, true},  {"f3", 22, true}};
    std::map<QString, int> transactionOf;
    for (const TCase& c : cases) {
        auto work = InTransaction(transactionOf[c.Tag], c.Row ? InsertRow(c.Row) : Fail(QStringLiteral("bad")));
        std::unique_ptr<TDBQueueItem> item;
        if (c.Shares)
            item = std::make_unique<TIdleProbe>(std::move(work), writer, idleAt, QString::fromLatin1(c.Tag));
        else
            item = std::make_unique<TTestWriter>(std::move(work));
        Watch(*item, c.Tag);
        writer.AddItem(std::move(item));
    }
    ASSERT_TRUE(gate.WaitEntered());
    gate.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(FLog, (QStringList{"s1 done", "s2 done", "s3 done", "plain done", "f1 done", "f2 failed: bad.",
                                 "f3 done"}));
    EXPECT_EQ(transactionOf["s1"], transactionOf["s2"]);
    EXPECT_EQ(transactionOf["s1"], transactionOf["s3"]);
    EXPECT_NE(transactionOf["s1"], transactionOf["plain"]);
    // The failed batch was rolled back, and its items ran again alone: none is written twice.
    EXPECT_NE(transactionOf["f1"], transactionOf["f3"]);
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(Rows(QStringLiteral("I IN (20, 22)")), 2);
    EXPECT_EQ(writer.ErrorCount(), 0);
    EXPECT_TRUE(FOnMainThread);
    // Nothing runs only where a batch ends (the failed one's items ran alone), not between its items:
    // a caller waiting for the writer to drain would otherwise go on before their callbacks.
    EXPECT_EQ(idleAt, (QStringList{"s3", "f1", "f2", "f3"}));
}

TEST_F(ExecutorTest, AnItemCancelledInsideABatchIsDroppedAndTheOthersAreWritten)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    TGate before;
    writer.AddItem(std::make_unique<TTestWriter>(before.Work([](TIBSQL&) {})));
    // The first sharing writer holds the batch once; it runs again alone after the rollback.
    TGate inside;
    std::atomic<int> runs = 0;
    auto first = std::make_unique<TTestSharingWriter>([&](TIBSQL& sql) {
        InsertRow(1)(sql);
        if (runs++ == 0) {
            inside.Entered.set_value();
            inside.OpenFuture.wait_for(kBound);
        }
    });
    Watch(*first, QStringLiteral("c1"));
    writer.AddItem(std::move(first));
    std::uint32_t handles[3] = {};
    for (int row : {2, 3}) {
        auto item = std::make_unique<TTestSharingWriter>(InsertRow(row));
        Watch(*item, QStringLiteral("c%1").arg(row));
        handles[row - 1] = writer.AddItem(std::move(item));
    }
    ASSERT_TRUE(before.WaitEntered());
    before.Open.set_value();
    ASSERT_TRUE(inside.WaitEntered());
    // The batch has taken both from the queue; the waiting one can still be cancelled.
    EXPECT_EQ(writer.GetQueueCount(), 0);
    writer.CancelItem(handles[1]);
    inside.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(FLog, (QStringList{"c1 done", "c3 done"}));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows(QStringLiteral("I = 2")), 0);
    EXPECT_EQ(runs, 2);
}

// A burst whose first item woke the writer: what is queued while that item writes joins its
// transaction, up to the limit; a writer that does not share ends the batch as it would at its start.
TEST_F(ExecutorTest, SharingWritersQueuedWhileABatchWritesJoinItUpToTheLimit)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    constexpr int kLimit = static_cast<int>(TDBExecutor::kBatchLimit);
    // Rows 0 .. kLimit - 1 fill the first batch, kLimit starts the next, then a plain writer, then
    // a sharing one after it.
    const int plain = kLimit + 1;
    std::vector<int> transactionOf(kLimit + 3);
    TGate gate;
    writer.AddItem(std::make_unique<TTestSharingWriter>(InTransaction(transactionOf[0], gate.Work(InsertRow(0)))));
    ASSERT_TRUE(gate.WaitEntered());
    for (int row = 1; row < static_cast<int>(transactionOf.size()); ++row) {
        auto work = InTransaction(transactionOf[row], InsertRow(row));
        if (row == plain)
            writer.AddItem(std::make_unique<TTestWriter>(std::move(work)));
        else
            writer.AddItem(std::make_unique<TTestSharingWriter>(std::move(work)));
    }
    gate.Open.set_value();
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(Rows(), static_cast<int>(transactionOf.size()));
    EXPECT_EQ(std::count(transactionOf.begin(), transactionOf.end(), transactionOf[0]), kLimit);
    EXPECT_EQ(transactionOf[kLimit - 1], transactionOf[0]);
    EXPECT_NE(transactionOf[kLimit], transactionOf[0]);
    EXPECT_NE(transactionOf[plain], transactionOf[kLimit]);
    EXPECT_NE(transactionOf[plain + 1], transactionOf[plain]);
}

// The program's gathering writer for the length of a test, the suites' writing at once after it.
struct TGathering {
    explicit TGathering(std::chrono::milliseconds window) { SetWriterGatherWindow(window); }
    ~TGathering() { SetWriterGatherWindow(std::chrono::milliseconds(0)); }
    TGathering(const TGathering&) = delete;
    TGathering& operator=(const TGathering&) = delete;
};

// Works on no database; tells of the writes before it.
class TTestToken : public TDBQueueItem {
public:
    void Execute(TIBDatabase&) override {}
    bool IsDatabaseItem() const override { return false; }
    bool FollowsWrites() const override { return true; }
};

// A gathering writer holds a lone sharing writer for others to join its transaction until a
// writer that does not share comes, or a stop.
TEST_F(ExecutorTest, AGatheringWriterCommitsATrickleAsOneUntilAPlainWriterOrAStopEndsTheWait)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    const TGathering gathering(std::chrono::hours(1));
    const auto runUntilDone = [&](std::unique_ptr<TDBQueueItem> item) {
        QEventLoop loop;
        item->OnComplete = [&] { loop.quit(); };
        writer.AddItem(std::move(item));
        QTimer::singleShot(kBound, &loop, [&] { loop.exit(1); });
        return loop.exec() == 0;
    };
    // The thread's first pass is over and it waits: what comes next wakes it.
    ASSERT_TRUE(runUntilDone(std::make_unique<TTestWriter>(InsertRow(0))));
    for (const auto end = std::chrono::steady_clock::now() + kBound;
         !writer.IsSettled() && std::chrono::steady_clock::now() < end;)
        std::this_thread::yield();
    std::vector<int> transactionOf(7);
    // A token that tells of the first row rides in the batch, after its commit, and ends no wait.
    for (int row = 1; row <= 3; ++row) {
        auto item = std::make_unique<TTestSharingWriter>(InTransaction(transactionOf[row], InsertRow(row)));
        Watch(*item, QString::number(row));
        writer.AddItem(std::move(item));
        if (row == 1) {
            auto token = std::make_unique<TTestToken>();
            Watch(*token, QStringLiteral("token"));
            writer.AddItem(std::move(token));
        }
    }
    ASSERT_TRUE(runUntilDone(std::make_unique<TTestWriter>(InTransaction(transactionOf[4], InsertRow(4)))));
    EXPECT_EQ(transactionOf[2], transactionOf[1]);
    EXPECT_EQ(transactionOf[3], transactionOf[1]);
    EXPECT_NE(transactionOf[4], transactionOf[1]);
    EXPECT_EQ(FLog, (QStringList{"1 done", "token done", "2 done", "3 done"}));
    for (int row = 5; row <= 6; ++row)
        writer.AddItem(std::make_unique<TTestSharingWriter>(InTransaction(transactionOf[row], InsertRow(row))));
    writer.Stop();
    writer.WaitForFinish();
    EXPECT_EQ(transactionOf[6], transactionOf[5]);
    EXPECT_EQ(Rows(), 7);
}

// Counts the rows and notes its transaction; asks what the writes queued before it leave.
class TRidingCount : public TDBQIReader {
public:
    int Count = -1;
    int Transaction = 0;
    bool RidesWrites() const override { return true; }

protected:
    void DoQuery(TIBSQL& sql) override
    {
        InTransaction(Transaction, [this](TIBSQL& inner) {
            inner.SetSQL(QStringLiteral("SELECT count(*) FROM T"));
            inner.ExecQuery();
            Count = inner.Fields(0).AsInteger();
        })(sql);
    }
};

// A reader that rides the writes does not cost the gathering writer a commit of its own: it ends
// the wait only after a short while, runs in the batch after the writes queued before it, sees
// them, and gets its answer after the commit, in queue order.
TEST_F(ExecutorTest, AReaderThatRidesTheWritesRunsInTheGatheredBatchAndEndsTheWaitAfterAWhile)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    const TGathering gathering(std::chrono::hours(1));
    std::vector<int> transactionOf(4);
    for (int row = 1; row <= 2; ++row) {
        auto item = std::make_unique<TTestSharingWriter>(InTransaction(transactionOf[row], InsertRow(row)));
        Watch(*item, QString::number(row));
        writer.AddItem(std::move(item));
    }
    auto reader = std::make_unique<TRidingCount>();
    int seen = -1;
    int readIn = 0;
    QEventLoop loop;
    reader->SetOnData([&](TDBQIReader& item, TIBSQL&) {
        FLog << QStringLiteral("reader done");
        seen = static_cast<TRidingCount&>(item).Count;
        readIn = static_cast<TRidingCount&>(item).Transaction;
    });
    writer.AddItem(std::move(reader));
    auto last = std::make_unique<TTestSharingWriter>(InTransaction(transactionOf[3], InsertRow(3)));
    last->OnComplete = [&] {
        FLog << QStringLiteral("3 done");
        loop.quit();
    };
    writer.AddItem(std::move(last));
    // Nothing but the reader's arrival ends an hour's wait.
    QTimer::singleShot(kBound, &loop, [&] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0);
    EXPECT_EQ(FLog, (QStringList{"1 done", "2 done", "reader done", "3 done"}));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(readIn, transactionOf[1]);
    EXPECT_EQ(transactionOf[2], transactionOf[1]);
    EXPECT_EQ(transactionOf[3], transactionOf[1]);
    writer.Stop();
    writer.WaitForFinish();
}

TEST_F(ExecutorTest, CallbacksAreServedByTheEventLoopWhileTheThreadRuns)
{
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    QEventLoop loop;
    auto item = std::make_unique<TTestWriter>(InsertRow(4));
    item->OnComplete = [&] { loop.quit(); };
    writer.AddItem(std::move(item));
    QTimer::singleShot(kBound, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(Rows(QStringLiteral("I = 4")), 1);
}

}  // namespace

}  // namespace ovd
