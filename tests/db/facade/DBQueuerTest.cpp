/*
 * Tests the database facade, GetDBQueuer(), with the three executors behind it: a synchronous one,
 * a writer thread and a reader thread. Configure() comes first in each test, because it decides
 * whether data logging, and with it the facade, is enabled. Tests that follow upgrades install
 * their own upgrade item factory, which counts them or looks at the connections while one runs. A
 * lost connection is provoked with an item that throws a fatal error, or by moving the database
 * file away. Work on the threads finishes at its own time, so its results are awaited with
 * WaitFor.
 */
#include "FacadeFixture.h"
#include "devices/framework/ListedObserver.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace ovd::test {
namespace {

// The executor that runs this item loses its connection and keeps the text as its reason, to which
// a full stop is added: "reader broken" is reported as "reader broken.". The text is captured by
// value because a worker runs the item after the caller's temporary string is gone.
std::unique_ptr<TDBQueueItem> FatalItem(const QString& text)
{
    return std::make_unique<TTestWriter>([text](TIBSQL&) { throw EDBQIFatalError(text); });
}

TEST_F(FacadeTest, WithDataLoggingOffEveryGatedOperationGivesItsDefaultAndNoExecutorIsMade)
{
    Configure(false);
    int upgrades = 0;
    SetUpgradeItemFactory([&] { return std::make_unique<TFunctionItem>([&] { ++upgrades; }); });
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_FALSE(queuer.Enabled);
    EXPECT_FALSE(queuer.IsDatabaseReady());
    // -1 stands for "nothing queued"; the handle of an accepted operation is greater than 0.
    EXPECT_EQ(queuer.ReadData(1, QStringLiteral("SELECT 1 FROM RDB$DATABASE"), nullptr, {}, {}, kNoWindow, {}), -1);
    EXPECT_EQ(queuer.AddPontalDataRecord(300, {}, 45000), -1);
    QString reason = QStringLiteral("unchanged");
    queuer.GetUnavailableReason(reason);
    EXPECT_EQ(reason, QStringLiteral("Datalogging is disabled."));
    // The shutdown window asks for the writer's queue without making one.
    EXPECT_EQ(queuer.GetWriterQueueCount(), 0);
    EXPECT_THROW(queuer.CancelRead(1), EDBQINotFound);
    EXPECT_THROW(queuer.CancelWrite(1), EDBQINotFound);
    // Both calls must return without effect here: there is no connection to upgrade and no thread
    // to wait for, so the threads count as finished.
    queuer.UpgradeDatabase();
    queuer.StopThreadsAndWait();
    EXPECT_TRUE(queuer.ThreadsFinished());
    EXPECT_EQ(upgrades, 0);
    // The Find functions can answer null, so they can tell that no executor exists. The Get
    // functions give an object to work with and cannot be used for this check.
    EXPECT_EQ(FindDBAccess(), nullptr);
    EXPECT_EQ(FindDBThreadedAccess(), nullptr);
    EXPECT_EQ(FindUIDBThreadedAccess(), nullptr);
}

TEST_F(FacadeTest, ALostConnectionMakesItUnreadyPostsToTheMainWindowAndTheReasonNamesSyncThenWriterThenReader)
{
    Configure(true);
    TTestMainWindow window;
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.Enabled);
    ASSERT_TRUE(queuer.IsDatabaseReady());
    // While the database is ready, GetUnavailableReason() leaves its argument alone, which only a
    // non-empty starting text can show.
    QString reason = QStringLiteral("unchanged");
    queuer.GetUnavailableReason(reason);
    EXPECT_EQ(reason, QStringLiteral("unchanged"));

    // The reader goes first: its text stands while the other two are open.
    GetUIDBThreadedAccess().AddItem(FatalItem(QStringLiteral("reader broken")));
    ASSERT_TRUE(WaitFor([&] { return window.Count(WM_DB_CONNECTION_LOST) == 1; }));
    EXPECT_FALSE(queuer.IsDatabaseReady());
    EXPECT_EQ(queuer.ReadData(1, QStringLiteral("SELECT 1 FROM RDB$DATABASE"), nullptr, {}, {}, kNoWindow, {}), -1);
    queuer.GetUnavailableReason(reason);
    EXPECT_EQ(reason, QStringLiteral("reader broken."));

    // The operator has been told: the other two losses of the same outage change only the reason.
    queuer.QueueWriter(FatalItem(QStringLiteral("writer broken")));
    // This loss posts no further message to wait for, so the writer's own connection state is
    // polled instead.
    ASSERT_TRUE(WaitFor([&] { return !GetDBThreadedAccess().IsConnected(); }));
    queuer.GetUnavailableReason(reason);
    EXPECT_EQ(reason, QStringLiteral("writer broken."));

    // The synchronous executor has run the item by the time AddItem() returns, so the reason can
    // be read without waiting.
    GetDBAccess().AddItem(FatalItem(QStringLiteral("sync broken")));
    queuer.GetUnavailableReason(reason);
    EXPECT_EQ(reason, QStringLiteral("sync broken."));
    // Delivers whatever is still posted. Without it a surplus message could be on its way and the
    // count of 1 would pass too early.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
}

TEST_F(FacadeTest, TheWritersQueueCountsWaitingItemsDiscardingDropsLogItemsAndStoppingEndsBothThreads)
{
    Configure(true);
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_EQ(queuer.GetWriterQueueCount(), 0);
    // With its connection closed the writer keeps what it is given.
    GetDBThreadedAccess().Disconnect();
    // The flag marks a log item. Of the three items queued here two are log items, so discarding
    // takes the count from 3 to 1 and leaves the one whose handle is kept.
    queuer.QueueWriter(std::make_unique<TTestPlainItem>(true));
    const std::uint32_t kept = queuer.QueueWriter(std::make_unique<TTestPlainItem>(false));
    queuer.QueueWriter(std::make_unique<TTestPlainItem>(true));
    ASSERT_TRUE(WaitFor([&] { return GetDBThreadedAccess().IsSettled(); }));
    EXPECT_EQ(queuer.GetWriterQueueCount(), 3);
    queuer.DiscardPendingLogItems();
    EXPECT_EQ(queuer.GetWriterQueueCount(), 1);
    EXPECT_TRUE(queuer.CancelWrite(kept));
    EXPECT_EQ(queuer.GetWriterQueueCount(), 0);
    // The handle was used up by the first cancel, and an unknown handle throws instead of
    // returning false.
    EXPECT_THROW(queuer.CancelWrite(kept), EDBQINotFound);
    // Closing the connection did not end the writer's thread; only the stop below does.
    EXPECT_FALSE(queuer.ThreadsFinished());
    queuer.StopThreadsAndWait();
    EXPECT_TRUE(queuer.ThreadsFinished());
}

// The writer is open before the upgrade in every case, so only the reader's earlier state and the
// outcome of the upgrade vary.
struct UpgradeCase {
    const char* Name;
    bool ReaderOpenBefore;
    bool UpgradeFails;
};
// GoogleTest finds this through the argument's namespace and prints the case name in failure
// messages instead of the raw bytes.
void PrintTo(const UpgradeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class UpgradeTest : public FacadeTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, TheWorkersAreClosedAroundTheUpgradeAndTheOnesThatWereOpenReopenAfterwards)
{
    const UpgradeCase& c = GetParam();
    Configure(true);
    TTestMainWindow window;
    TDBQueuer& queuer = GetDBQueuer();
    if (!c.ReaderOpenBefore)
        GetUIDBThreadedAccess().Disconnect();
    // Both start as true, so the later checks for false hold only if the item ran and saw the
    // workers closed.
    bool writerOpenDuring = true;
    bool readerOpenDuring = true;
    int upgrades = 0;
    SetUpgradeItemFactory([&] {
        return std::make_unique<TFunctionItem>([&] {
            ++upgrades;
            writerOpenDuring = GetDBThreadedAccess().IsConnected();
            readerOpenDuring = GetUIDBThreadedAccess().IsConnected();
            // Thrown after the flags are set, so the failing cases check the closed workers as
            // well.
            if (c.UpgradeFails)
                throw EDBQIUpgradeError(QStringLiteral("upgrade failed"));
        });
    });
    queuer.UpgradeDatabase();
    EXPECT_EQ(upgrades, 1);
    EXPECT_FALSE(writerOpenDuring);
    EXPECT_FALSE(readerOpenDuring);
    EXPECT_TRUE(GetDBThreadedAccess().IsConnected());
    // The reader returns to its earlier state: in "ReaderClosed" it was closed before and must not
    // be opened by the upgrade.
    EXPECT_EQ(GetUIDBThreadedAccess().IsConnected(), c.ReaderOpenBefore);
    // A failed upgrade is fatal for the synchronous executor only.
    EXPECT_EQ(GetDBAccess().IsConnected(), !c.UpgradeFails);
    if (c.UpgradeFails) {
        EXPECT_TRUE(WaitFor([&] { return window.Count(WM_DB_CONNECTION_LOST) == 1; }));
        // Nothing is upgraded on a closed synchronous connection.
        queuer.UpgradeDatabase();
        EXPECT_EQ(upgrades, 1);
        EXPECT_TRUE(GetDBThreadedAccess().IsConnected());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeTest,
                         ::testing::Values(UpgradeCase{"BothOpen", true, false},
                                           UpgradeCase{"ReaderClosed", false, false},
                                           UpgradeCase{"UpgradeFails", true, true},
                                           UpgradeCase{"ReaderClosedUpgradeFails", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FacadeTest, TheUpgradeClosesAWorkersConnectionOnlyOnceTheItemRunningOnItHasFinished)
{
    Configure(true);
    RunStatements(FPath, {QStringLiteral("CREATE TABLE T (I INTEGER)")});
    TDBQueuer& queuer = GetDBQueuer();
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    // Tells this thread that the item is already running, so that the upgrade cannot start ahead
    // of it.
    std::promise<void> entered;
    std::atomic<bool> finished = false;
    std::atomic<bool> upgraded = false;
    // Halfway through, the item goes on once the upgrade waits for it, or once the upgrade is over.
    auto item = std::make_unique<TTestWriter>([&](TIBSQL& sql) {
        InsertRow(1)(sql);
        entered.set_value();
        // The second condition is the way out if the upgrade does not wait: the item then ends
        // after it and the test fails on finishedBeforeTheUpgrade, where it would otherwise spin
        // forever.
        while (!writer.IsWaitingForItem() && !upgraded)
            std::this_thread::yield();
        InsertRow(2)(sql);
        finished = true;
    });
    bool written = false;
    item->OnComplete = [&] { written = true; };
    queuer.QueueWriter(std::move(item));
    // The time limit turns an item that never starts into a failure instead of a hang.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    bool finishedBeforeTheUpgrade = false;
    // The value of finished is taken at the moment the upgrade runs; reading it after
    // UpgradeDatabase() would prove nothing about the order.
    SetUpgradeItemFactory([&] { return std::make_unique<TFunctionItem>([&] { finishedBeforeTheUpgrade = finished; }); });
    queuer.UpgradeDatabase();
    upgraded = true;
    EXPECT_TRUE(finishedBeforeTheUpgrade);
    // Completion shows that the item was not cut off between its two inserts.
    EXPECT_TRUE(WaitFor([&] { return written; })) << writer.LastErrorText().toStdString();
}

TEST_F(FacadeTest, ReconnectingWhileTheFileIsAwayLeavesAllClosedAndWithItBackReopensUpgradesAndReloadsTheViews)
{
    Configure(true);
    // The tables that the reconnect's RPS-list check reads and writes.
    RunStatements(FPath, {QStringLiteral("CREATE TABLE Rps (RpsID INTEGER, Name VARCHAR(80), Location VARCHAR(80), "
                                         "Note VARCHAR(256))"),
                          QStringLiteral("CREATE TABLE Pontals (PontalID INTEGER, ValueTableName VARCHAR(20))")});
    TTestMainWindow window;
    TRecordingObserver observer;
    TRps& device = GetRpsList().AddRps(TRps::CreateNew(105, CreateRpsIdentity(TMonitorType::Abrin)));
    const TListedObserver listed(device, observer);
    int upgrades = 0;
    SetUpgradeItemFactory([&] { return std::make_unique<TFunctionItem>([&] { ++upgrades; }); });
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady());

    LoseConnectionsAndMoveTheFileAway();
    queuer.ReconnectDatabase();
    EXPECT_FALSE(GetDBAccess().IsConnected());
    EXPECT_FALSE(GetDBThreadedAccess().IsConnected());
    EXPECT_FALSE(GetUIDBThreadedAccess().IsConnected());
    EXPECT_FALSE(queuer.IsDatabaseReady());
    // A reconnect that opens nothing must neither upgrade nor tell the views to reload, since
    // there is nothing to read yet.
    EXPECT_EQ(upgrades, 0);
    EXPECT_TRUE(observer.Messages.empty());
    EXPECT_TRUE(window.Browsers.empty());
    QString reason;
    queuer.GetUnavailableReason(reason);
    EXPECT_FALSE(reason.isEmpty());

    MoveTheFileBack();
    queuer.ReconnectDatabase();
    EXPECT_TRUE(queuer.IsDatabaseReady());
    EXPECT_EQ(upgrades, 1);
    // Comparing whole vectors also checks the number: one reload message each for the device's
    // observer and the main window.
    EXPECT_EQ(observer.Messages, std::vector<unsigned>{WM_RPS_LOGS_RELOADED});
    EXPECT_EQ(window.Browsers, std::vector<unsigned>{WM_RPS_LOGS_RELOADED});
    // The lost-connection road is in place again.
    GetUIDBThreadedAccess().AddItem(FatalItem(QStringLiteral("lost again")));
    EXPECT_TRUE(WaitFor([&] { return window.Count(WM_DB_CONNECTION_LOST) == 1; }));
}

TEST_F(FacadeTest, WorkQueuedWhileTheConnectionsAreLostRunsOnceAReconnectOpensThem)
{
    Configure(true);
    RunStatements(FPath, {QStringLiteral("CREATE TABLE T (I INTEGER)")});
    TDBQueuer& queuer = GetDBQueuer();
    LoseConnectionsAndMoveTheFileAway();
    // The file is back before anything is queued, yet the item stays in the queue: the writer does
    // not reopen by itself but waits for ReconnectDatabase().
    MoveTheFileBack();
    bool written = false;
    auto item = std::make_unique<TTestWriter>(InsertRow(5));
    item->OnComplete = [&] { written = true; };
    queuer.QueueWriter(std::move(item));
    // Once the writer has settled, an unwritten item means that it is being held, not merely that
    // the thread has not reached it.
    ASSERT_TRUE(WaitFor([] { return GetDBThreadedAccess().IsSettled(); }));
    EXPECT_EQ(queuer.GetWriterQueueCount(), 1);
    EXPECT_FALSE(written);
    queuer.ReconnectDatabase();
    EXPECT_TRUE(WaitFor([&] { return written; })) << GetDBThreadedAccess().LastErrorText().toStdString();
}

TEST_F(FacadeTest, DataLoggingSwitchedOnBeforeAReconnectMakesTheFacadeEnabledAndReady)
{
    Configure(false);
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_FALSE(queuer.Enabled);
    Configure(true);
    queuer.ReconnectDatabase();
    // The same facade object changes from disabled to enabled, so references taken earlier stay in
    // use across the reconnect.
    EXPECT_TRUE(queuer.Enabled);
    EXPECT_TRUE(queuer.IsDatabaseReady());
}

struct BeginOpenCase {
    const char* Name;
    bool Enabled;
    bool FileThere;
    bool FacadeMadeBefore;
    // What the first GetDBQueuer() after BeginDatabaseOpen finds.
    bool Ready;
    // The total for the whole test: 1 where the database opens and 0 where it cannot or may not.
    int Upgrades;
};
void PrintTo(const BeginOpenCase& c, std::ostream* os)
{
    *os << c.Name;
}

class BeginOpenTest : public FacadeTest, public ::testing::WithParamInterface<BeginOpenCase> {};

// The start begins the open and loads its files meanwhile: the facade is made, and its schema
// upgraded, only once someone asks for it, and the upgrade has the database to itself.
TEST_P(BeginOpenTest, TheFirstUseFindsTheFacadeOpenAndUpgradedWithNoOtherAttachmentDuringTheUpgrade)
{
    const BeginOpenCase& c = GetParam();
    Configure(c.Enabled, c.FileThere ? QString() : FPath + QStringLiteral(".absent"));
    TTestMainWindow window;
    int upgrades = 0;
    // -1 is no possible count, so a query that never delivers its row cannot pass for "no others".
    int othersDuringUpgrade = -1;
    SetUpgradeItemFactory([&] {
        ++upgrades;
        auto item = std::make_unique<TTestReader>(QStringLiteral(
            "SELECT count(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
        // Stores the number of other user attachments. The query leaves out its own connection and
        // Firebird's system ones, so 0 means that the upgrade is alone. The cast holds because the
        // factory above makes a TTestReader.
        item->SetOnData([&](TDBQIReader& read, TIBSQL&) { othersDuringUpgrade = static_cast<TTestReader&>(read).Value; });
        return item;
    });
    if (c.FacadeMadeBefore)
        GetDBQueuer();
    BeginDatabaseOpen();
    // Nothing of the open is seen before the first use, unless it could not be put off.
    const bool putOff = c.Enabled && !c.FacadeMadeBefore;
    // For "Open" the work is put off: no executor and 0 upgrades now, 1 after GetDBQueuer(). For
    // "FacadeMadeBefore" the executor exists and the 1 upgrade is already done.
    EXPECT_EQ(FindDBAccess() != nullptr, c.Enabled && !putOff);
    EXPECT_EQ(upgrades, putOff ? 0 : c.Upgrades);
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_EQ(queuer.IsDatabaseReady(), c.Ready);
    EXPECT_EQ(upgrades, c.Upgrades);
    if (c.Upgrades) {
        EXPECT_EQ(othersDuringUpgrade, 0);
    }
    // A second use, or a second begin, upgrades nothing again.
    GetDBQueuer();
    EXPECT_EQ(upgrades, c.Upgrades);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BeginOpenTest,
                         ::testing::Values(BeginOpenCase{"Open", true, true, false, true, 1},
                                           BeginOpenCase{"FileAbsent", true, false, false, false, 0},
                                           BeginOpenCase{"DataLogOff", false, true, false, false, 0},
                                           BeginOpenCase{"FacadeMadeBefore", true, true, true, true, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ovd::test
