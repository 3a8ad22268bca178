/*
 * Sends reads through the facade's ReadData() and follows them from the filter tables, through the
 * view's hooks, to the message its window receives. The hooks run on the reader thread and write
 * to a locked log, which the test compares once the message has arrived or the reader is idle. The
 * view's settings, such as LastId and CancelBeforeQuery, have no lock and are therefore changed
 * only between reads. Filter tables are then checked from a separate session, which sees committed
 * rows only, or from inside the read where they belong to the attachment. The last test checks the
 * date windows without a database.
 */
#include "FacadeFixture.h"

#include <QThread>
#include <mutex>

namespace ovd::test {
namespace {

// A log view's window and query object in one: it records its hooks and rows (taken on the reader
// thread under its own lock) and the messages its handle receives.
class TTestLogView : public TMessageWindow {
public:
    // The hooks keep a pointer to this view, so it must outlive the reads it is given to.
    TDataReaderHooks Hooks()
    {
        TDataReaderHooks hooks;
        hooks.OnBeforeQuery = [this](TDataReaderQI& item, TIBSQL& sql) {
            if (Probe)
                Probe(sql);
            Record(QStringLiteral("before"));
            // Fills the %1 of the statement: with LastId 2, "Id > %1" becomes "Id > 2". It has to
            // happen here, before the statement is prepared.
            item.SqlText = item.SqlText.arg(LastId);
            if (CancelBeforeQuery)
                item.Cancelled = true;
        };
        hooks.OnPrepared = [this](TDataReaderQI&, TIBSQL&) { Record(QStringLiteral("prepared")); };
        hooks.OnRows = [this](TDataReaderQI&, TIBSQL& sql) {
            Record(QStringLiteral("rows"));
            // The statement stands on its first row when the hook is called, so Eof() is tested
            // before any Next(). Without rows the log holds "rows" alone.
            for (; !sql.Eof(); sql.Next())
                Record(QString::number(sql.Fields(0).AsInteger()));
        };
        return hooks;
    }
    QStringList Log() const
    {
        // A copy is returned under the lock, so the caller can compare it while the reader thread
        // goes on recording.
        std::lock_guard lock(FLock);
        return FLog;
    }
    void ClearLog()
    {
        std::lock_guard lock(FLock);
        FLog.clear();
    }

    TWindowHandle Handle{this};
    std::vector<TMessage> Received;
    int LastId = 0;
    bool CancelBeforeQuery = false;
    // Runs first in the read's transaction, on its statement.
    std::function<void(TIBSQL&)> Probe;
    // Turns false at the first hook that runs on the main thread and stays false, because each
    // record combines it with the earlier value.
    bool HooksOnReaderThread = true;

protected:
    void HandleMessage(TMessage& message) override { Received.push_back(message); }

private:
    void Record(const QString& entry)
    {
        std::lock_guard lock(FLock);
        FLog << entry;
        HooksOnReaderThread = HooksOnReaderThread && QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    // Mutable so that the const Log() can lock it.
    mutable std::mutex FLock;
    QStringList FLog;
};

// Filter tables and an event table of the log procedures' shape, without the schema.
class DataReaderTest : public FacadeTest {
protected:
    // Each event row tests one condition: row 1 has no device (-1), row 4 belongs to a device the
    // tests leave out, and row 5 of June 2025 lies before the window of January 2026.
    void SetUp() override
    {
        FacadeTest::SetUp();
        RunStatements(FPath, {
            QStringLiteral("CREATE TABLE RpsFilterList (RpsID INTEGER)"),
            QStringLiteral("CREATE TABLE MorraStringFilterList (StringNumber INTEGER)"),
            QStringLiteral("CREATE TABLE MorraBlocFilterList (BlocNumber INTEGER)"),
            QStringLiteral("CREATE TABLE Ev (Id INTEGER, RpsID INTEGER, TS TIMESTAMP)"),
            QStringLiteral("INSERT INTO Ev VALUES (1, -1, '2026-01-05 10:00:00')"),
            QStringLiteral("INSERT INTO Ev VALUES (2, 105, '2026-01-10 10:00:00')"),
            QStringLiteral("INSERT INTO Ev VALUES (3, 106, '2026-01-20 10:00:00')"),
            QStringLiteral("INSERT INTO Ev VALUES (4, 107, '2026-01-10 10:00:00')"),
            QStringLiteral("INSERT INTO Ev VALUES (5, 105, '2025-06-01 10:00:00')"),
        });
        Configure(true);
        // Devices must be in the list to be read: an id that is not there is left out of the
        // filter.
        for (int id : {105, 106, 107})
            GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
        FWindow.Kind = TDateRestriction::rkBetween;
        FWindow.DateFrom = EncodeDate(2026, 1, 1);
        FWindow.DateTo = EncodeDate(2026, 2, 1);
    }

    // The default statement takes its devices from the filter table, its :gt and :lt from FWindow
    // and its %1 from the hook, so it returns rows only if all three were supplied.
    int Read(int kind, const TIntList& ids, const TStringBlocFilter* filter = nullptr,
             const QString& sql = QStringLiteral("SELECT Id FROM Ev WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) "
                                                 "AND TS > :gt AND TS < :lt AND Id > %1 ORDER BY Id"))
    {
        return GetDBQueuer().ReadData(kind, sql, filter, FWindow, FView.Hooks(), FView.Handle.Get(), ids);
    }

    // Uses a connection of its own, so it shows what the reader has committed and nothing of a
    // read that was rolled back.
    QList<int> Column(const QString& select)
    {
        QList<int> values;
        TTestSession session(FPath);
        session.Transaction.StartTransaction();
        session.Sql.SetSQL(select);
        for (session.Sql.ExecQuery(); !session.Sql.Eof(); session.Sql.Next())
            values << session.Sql.Fields(0).AsInteger();
        session.Transaction.Commit();
        return values;
    }

    // The sign that a cancelled read is over, since no message is posted for it.
    static bool ReaderIdle()
    {
        TDBThreadedAccess& reader = GetUIDBThreadedAccess();
        return reader.IsDrained();
    }

    TTestLogView FView;
    TDateRestriction FWindow;
};

TEST_F(DataReaderTest, AReadWritesTheFiltersRunsTheHooksOnTheReaderThreadAndTellsTheWindowThenARefreshGetsNewerRows)
{
    // 107 is in the list but not in the view; 999 has left the list.
    TStringBlocFilter filter;
    // A count of 2 is written as strings 1 and 2, whereas the bloc number is written as the single
    // row 5.
    filter.StringCount = 2;
    filter.BlocNumber = 5;
    const int handle = Read(TDataReaderQI::rkFull, Ids({0, 105, 106, 999}), &filter);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 1; }));
    EXPECT_EQ(FView.Received[0].Msg, WM_DATA_READ);
    EXPECT_EQ(FView.Received[0].WParam_, WParam(handle));
    // The message carries the kind of read: 1 for this full read and 2 for the refresh below.
    EXPECT_EQ(FView.Received[0].LParam_, 1);
    // Row 5 lies before the date window, row 4 belongs to another device.
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows", "1", "2", "3"}));
    EXPECT_TRUE(FView.HooksOnReaderThread);
    // Id 0 is written as -1, which lets in the events without a device, and 999 is dropped.
    EXPECT_EQ(Column(QStringLiteral("SELECT RpsID FROM RpsFilterList ORDER BY RpsID")), (QList<int>{-1, 105, 106}));
    EXPECT_EQ(Column(QStringLiteral("SELECT StringNumber FROM MorraStringFilterList ORDER BY 1")), (QList<int>{1, 2}));
    EXPECT_EQ(Column(QStringLiteral("SELECT BlocNumber FROM MorraBlocFilterList")), QList<int>{5});

    FView.ClearLog();
    // The full read gave rows 1, 2 and 3, so a refresh after row 2 must give row 3 alone.
    FView.LastId = 2;
    const int refresh = Read(TDataReaderQI::rkNewRows, Ids({0, 105, 106}));
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 2; }));
    EXPECT_EQ(FView.Received[1].WParam_, WParam(refresh));
    EXPECT_EQ(FView.Received[1].LParam_, 2);
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows", "3"}));
    // A view without strings and blocs leaves the Morra filter as it was.
    EXPECT_EQ(Column(QStringLiteral("SELECT BlocNumber FROM MorraBlocFilterList")), QList<int>{5});
}

TEST_F(DataReaderTest, ANetworksWorthOfDevicesFillsTheDeviceFilterWithEveryIdOnce)
{
    TIntList ids;
    ids.Add(0);
    for (int id = 20000; id < 30000; ++id) {
        GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
        ids.Add(id);
    }
    // Placed last, so that event 3 is found only if the list was written to its end.
    ids.Add(106);
    Read(TDataReaderQI::rkFull, ids);
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 1; }));
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows", "1", "3"}));
    const QList<int> written = Column(QStringLiteral("SELECT RpsID FROM RpsFilterList ORDER BY RpsID"));
    QList<int> expected{-1, 106};
    for (int id = 20000; id < 30000; ++id)
        expected << id;
    // The ordered comparison covers 10,002 rows, so a missing or repeated id would show.
    EXPECT_EQ(written, expected);
}

TEST_F(DataReaderTest, AnEmptyIdListReadsNothing)
{
    // Leaves -1 in the filter first, so that the empty list has something to clear. An empty list
    // means no devices, not all of them, and the read still ends with a message.
    Read(TDataReaderQI::rkFull, Ids({0}));
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 1; }));
    FView.ClearLog();
    Read(TDataReaderQI::rkFull, Ids({}));
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 2; }));
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows"}));
    EXPECT_TRUE(Column(QStringLiteral("SELECT RpsID FROM RpsFilterList")).isEmpty());
}

TEST_F(DataReaderTest, ACancelledReadPostsNothingAFailedOneEndsAndBothRollTheFiltersBack)
{
    // This committed read leaves 105 in the filter, the value that both rollbacks below must bring
    // back.
    Read(TDataReaderQI::rkFull, Ids({105}));
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 1; }));

    // Cancelled while it runs: the statement still runs, no further hook, no message, rollback.
    FView.ClearLog();
    FView.CancelBeforeQuery = true;
    Read(TDataReaderQI::rkFull, Ids({0, 106}));
    ASSERT_TRUE(WaitFor(ReaderIdle));
    EXPECT_EQ(FView.Log(), QStringList{"before"});
    EXPECT_EQ(Column(QStringLiteral("SELECT RpsID FROM RpsFilterList")), QList<int>{105});

    FView.ClearLog();
    FView.CancelBeforeQuery = false;
    // The table does not exist, so the read fails after its first hook and before "prepared".
    Read(TDataReaderQI::rkFull, Ids({0, 106}), nullptr, QStringLiteral("SELECT Id FROM Nowhere WHERE Id > %1"));
    ASSERT_TRUE(WaitFor([] { return ReaderIdle() && GetUIDBThreadedAccess().ErrorCount() == 1; }));
    EXPECT_EQ(FView.Log(), QStringList{"before"});
    EXPECT_EQ(Column(QStringLiteral("SELECT RpsID FROM RpsFilterList")), QList<int>{105});
    // The failed read ends like one that found no row: its view stops waiting.
    ASSERT_TRUE(WaitFor([&] { return FView.Received.size() == 2; }));
    EXPECT_EQ(FView.Received[1].Msg, WM_DATA_READ);
    EXPECT_EQ(FView.Received[1].LParam_, TDataReaderQI::rkFull);
}

// With the filter table each attachment's own, as the schema has it: a read writes its devices only
// when they differ from those the attachment's last committed read left there; a read rolled back
// leaves the earlier ones, and a new attachment starts with none.
TEST_F(DataReaderTest, TheDeviceFilterIsWrittenOnlyWhenTheAttachmentHoldsOtherDevices)
{
    // Rows of such a table are visible only to the attachment that wrote them and outlast its
    // commits. Column() would see an empty table, so the probe looks from inside the read.
    Offline([&] {
        RunStatements(FPath, {QStringLiteral("DROP TABLE RpsFilterList"),
                              QStringLiteral("CREATE GLOBAL TEMPORARY TABLE RpsFilterList (RpsID INTEGER NOT NULL PRIMARY KEY) "
                                             "ON COMMIT PRESERVE ROWS")});
    });
    // What the read's filter holds and the rows its attachment has written to the filter so far.
    QList<int> held;
    int written = -1;
    FView.Probe = [&](TIBSQL& sql) {
        held.clear();
        sql.SetSQL(QStringLiteral("SELECT RpsID FROM RpsFilterList ORDER BY RpsID"));
        for (sql.ExecQuery(); !sql.Eof(); sql.Next())
            held << sql.Fields(0).AsInteger();
        sql.Close();
        // Firebird counts the inserts per attachment and does not take them back on rollback, so
        // the sum shows writes that the table no longer does. COALESCE gives 0 where nothing has
        // been counted.
        sql.SetSQL(QStringLiteral(
            "SELECT COALESCE(SUM(r.MON$RECORD_INSERTS), 0) FROM MON$TABLE_STATS t JOIN MON$RECORD_STATS r "
            "ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID JOIN MON$ATTACHMENTS a ON a.MON$STAT_ID = t.MON$STAT_ID "
            "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND t.MON$TABLE_NAME = 'RPSFILTERLIST'"));
        sql.ExecQuery();
        written = sql.Fields(0).AsInteger();
        // The read uses the same statement afterwards, so the probe must leave it closed.
        sql.Close();
    };
    // A read cancelled in its first hook posts nothing.
    std::size_t messages = 0;
    // Waits for an idle reader and for the exact number of messages, so a message from a cancelled
    // read would be noticed too.
    const auto read = [&](const TIntList& ids, bool cancelled = false) {
        FView.CancelBeforeQuery = cancelled;
        Read(TDataReaderQI::rkFull, ids);
        messages += cancelled ? 0 : 1;
        return WaitFor([&] { return ReaderIdle() && FView.Received.size() == messages; });
    };
    // Written is a running total: three devices give 3, the same ones in another order add
    // nothing, the cancelled read adds 1 and its repetition another, which makes 5.
    struct TStep {
        const char* What;
        std::initializer_list<int> Ids;
        bool Cancelled;
        QList<int> Held;
        int Written;
    } steps[] = {
        {"the first read writes its devices", {0, 105, 106}, false, {-1, 105, 106}, 3},
        {"the same devices again write nothing", {106, 105, 0}, false, {-1, 105, 106}, 3},
        {"other devices are written, then rolled back", {105}, true, {105}, 4},
        {"so they are written again", {105}, false, {105}, 5},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        ASSERT_TRUE(read(Ids(step.Ids), step.Cancelled));
        EXPECT_EQ(held, step.Held);
        EXPECT_EQ(written, step.Written);
    }
    FView.ClearLog();
    ASSERT_TRUE(read(Ids({105})));
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows", "2"}));

    // A new attachment holds no filter until a read writes it.
    GetUIDBThreadedAccess().Disconnect();
    // The new attachment starts with an empty filter and a count of 0. Had the reader gone by the
    // devices it wrote earlier, it would skip the write and find no rows; the count of 1 shows
    // that it wrote 105 again.
    GetUIDBThreadedAccess().Reconnect();
    FView.ClearLog();
    ASSERT_TRUE(read(Ids({105})));
    EXPECT_EQ(held, QList<int>{105});
    EXPECT_EQ(written, 1);
    EXPECT_EQ(FView.Log(), (QStringList{"before", "prepared", "rows", "2"}));
}

TEST(DateRestriction, TheThreeKindsGiveTheirWindows)
{
    const TDateTime now = EncodeDate(2026, 3, 10) + 0.5;
    struct Case {
        int Kind;
        TDateTime GreaterThan;
        TDateTime LessThan;
    };
    // Kind 0 is practically unlimited, kind 1 runs from Days before now to two days after, here
    // noon on 3 March to noon on 12 March, and kind 2 takes both dates as given.
    for (const Case& c : {Case{0, -1000.0, EncodeDate(5000, 1, 1)}, Case{1, now - 7, now + 2},
                          Case{2, EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 1)}}) {
        TDateRestriction restriction;
        // All fields are filled for each kind, so a kind that used another's fields would give the
        // wrong window.
        restriction.Kind = c.Kind;
        restriction.Days = 7;
        restriction.DateFrom = EncodeDate(2026, 1, 1);
        restriction.DateTo = EncodeDate(2026, 2, 1);
        TDateTime greaterThan = 0;
        TDateTime lessThan = 0;
        restriction.GetDateRange(now, greaterThan, lessThan);
        EXPECT_DOUBLE_EQ(greaterThan, c.GreaterThan) << c.Kind;
        EXPECT_DOUBLE_EQ(lessThan, c.LessThan) << c.Kind;
    }
}

}  // namespace
}  // namespace ovd::test
