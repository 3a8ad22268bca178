// The facade on the program's own database: the installed template, upgraded by a reconnect, read
// through log views on the reader thread, with rows put in by isql-fb and read back by it.

#include "FacadeFixture.h"
#include "db/DBUpgrade.h"

#include <QThread>
#include <mutex>

namespace ovd::test {
namespace {

QStringList OutputLines(const QString& output)
{
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines;
}

// A log view whose query object takes the first two columns of every row under its lock.
class TEventView : public TMessageWindow {
public:
    TDataReaderHooks Hooks()
    {
        TDataReaderHooks hooks;
        hooks.OnBeforeQuery = [this](TDataReaderQI& item, TIBSQL&) { item.SqlText = item.SqlText.arg(LastId); };
        hooks.OnPrepared = [](TDataReaderQI&, TIBSQL&) {};
        hooks.OnRows = [this](TDataReaderQI& item, TIBSQL& sql) {
            std::lock_guard lock(FLock);
            for (; !sql.Eof() && !item.Cancelled; sql.Next()) {
                FRows << QStringLiteral("%1 %2").arg(sql.Fields(0).AsInteger()).arg(sql.Fields(1).AsInteger());
            }
        };
        return hooks;
    }
    QStringList TakeRows()
    {
        std::lock_guard lock(FLock);
        return std::exchange(FRows, {});
    }

    TWindowHandle Handle{this};
    std::vector<TMessage> Received;
    bool OnMainThread = true;
    int LastId = 0;

protected:
    void HandleMessage(TMessage& message) override
    {
        Received.push_back(message);
        OnMainThread = OnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

private:
    std::mutex FLock;
    QStringList FRows;
};

class EndToEndTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // The real upgrade.
        SetUpgradeItemFactory(FPreviousFactory);
        FPath = FFiles.path() + QStringLiteral("/DataLogv5.FDB");
        MakeTemplateDatabase(FPath);
    }

    void TearDown() override
    {
        FacadeTest::TearDown();
        WaitForServicesToSettle();
    }

    // The embedded engine keeps the file to this process while it is open: the executors' connections
    // are closed for isql-fb and the ones that were open reopen afterwards.
    QStringList Isql(const QString& script)
    {
        std::vector<TDBExecutor*> open;
        for (TDBExecutor* executor : {static_cast<TDBExecutor*>(FindDBAccess()), static_cast<TDBExecutor*>(FindDBThreadedAccess()),
                                      static_cast<TDBExecutor*>(FindUIDBThreadedAccess())}) {
            if (executor && executor->IsConnected()) {
                executor->Disconnect();
                open.push_back(executor);
            }
        }
        const QStringList lines = OutputLines(RunIsqlScript(FPath, "SET HEADING OFF;\n" + script));
        for (TDBExecutor* executor : open)
            executor->Reconnect();
        return lines;
    }

    int Read(TEventView& view, int kind, const QString& sql, const TIntList& ids)
    {
        TDateRestriction window;
        window.Kind = TDateRestriction::rkBetween;
        window.DateFrom = EncodeDate(2026, 1, 1);
        window.DateTo = EncodeDate(2026, 2, 1);
        return GetDBQueuer().ReadData(kind, sql, nullptr, window, view.Hooks(), view.Handle.Get(), ids);
    }
};

TEST_F(EndToEndTest, AReconnectUpgradesTheTemplateOnceTheFileIsBackAndLogViewsReadItsRowsThroughTheReaderThread)
{
    Configure(true);
    TTestMainWindow mainWindow;
    for (int id : {105, 106})
        GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady());

    // Connections lost and the file unreachable: nothing opens, nothing is upgraded.
    LoseConnectionsAndMoveTheFileAway();
    queuer.ReconnectDatabase();
    EXPECT_FALSE(GetDBAccess().IsConnected() || GetDBThreadedAccess().IsConnected()
                 || GetUIDBThreadedAccess().IsConnected());
    MoveTheFileBack();
    EXPECT_EQ(Isql(QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION';")),
              QStringList{"0"});

    queuer.ReconnectDatabase();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    EXPECT_EQ(mainWindow.Browsers, std::vector<unsigned>{WM_RPS_LOGS_RELOADED});
    // The reset is logged on the writer: its row comes before the ones put in below.
    ASSERT_TRUE(WaitFor([] { return GetDBThreadedAccess().IsDrained(); }));
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
    ASSERT_EQ(Isql(QStringLiteral("SELECT TheVersion FROM Version;")), QStringList{QString::number(kCurrentSchemaVersion)});

    Isql(QStringLiteral(
        "INSERT INTO Rps (RpsID, Name) VALUES (105, 'one-o-five');\n"
        "INSERT INTO Rps (RpsID, Name) VALUES (106, 'one-o-six');\n"
        "INSERT INTO Rps (RpsID, Name) VALUES (107, 'one-o-seven');\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) VALUES (-1, '2026-01-02 10:00', 1, 0, -1);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) VALUES (105, '2026-01-03 10:00', 13, 0, -1);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) VALUES (105, '2026-01-04 10:00', 11, 0, 17);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) VALUES (107, '2026-01-04 11:00', 13, 0, 4);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) VALUES (106, '2025-12-01 10:00', 13, 0, -1);\n"
        "INSERT INTO DataLog (RpsID, theTimeStamp, BusVoltage, DataSourceID, RecordNumber) VALUES (105, '2026-01-05 10:00', 53.5, 2, 40);\n"
        "INSERT INTO DataLog (RpsID, theTimeStamp, BusVoltage, DataSourceID, RecordNumber) VALUES (105, '2026-01-06 10:00', 53.6, 1, -1);\n"
        "INSERT INTO DataLog (RpsID, theTimeStamp, BusVoltage, DataSourceID, RecordNumber) VALUES (106, '2026-01-06 10:00', 52.0, 2, 9);\n"
        "COMMIT;\n"));
    const QStringList stored = Isql(QStringLiteral("SELECT EventID, EventTypeID, RpsID FROM EventLog ORDER BY EventID;"));
    ASSERT_EQ(stored.size(), 6) << stored.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stored[0].endsWith(QStringLiteral(" 17 -1"))) << stored[0].toStdString();
    const QString resetId = stored[0].section(QLatin1Char(' '), 0, 0);
    QStringList ids;
    for (const QString& row : stored.mid(1))
        ids << row.section(QLatin1Char(' '), 0, 0);

    // Every event of the application and the two devices inside the window; 107 is not in the view and
    // the December row lies before the window.
    TEventView events;
    const QString allEvents = QStringLiteral("SELECT aeEventID, aeRpsID FROM AllEvents(%1, :gt, :lt) ORDER BY aeEventID");
    const int handle = Read(events, TDataReaderQI::rkFull, allEvents, Ids({0, 105, 106}));
    ASSERT_TRUE(WaitFor([&] { return events.Received.size() == 1; }));
    EXPECT_EQ(events.Received[0].Msg, WM_DATA_READ);
    EXPECT_EQ(events.Received[0].WParam_, WParam(handle));
    EXPECT_EQ(events.Received[0].LParam_, 1);
    EXPECT_TRUE(events.OnMainThread);
    // The reset row is dated today, which may lie inside the window.
    QStringList rows = events.TakeRows();
    rows.removeAll(resetId + " -1");
    EXPECT_EQ(rows, (QStringList{ids[0] + " -1", ids[1] + " 105", ids[2] + " 105"}));

    // A refresh returns only the rows after the last one shown.
    Isql(QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, RecordNumber) "
                        "VALUES (106, '2026-01-07 10:00', 14, 0, -1);\nCOMMIT;\n"));
    events.LastId = ids[2].toInt();
    Read(events, TDataReaderQI::rkNewRows, allEvents, Ids({0, 105, 106}));
    ASSERT_TRUE(WaitFor([&] { return events.Received.size() == 2; }));
    EXPECT_EQ(events.Received[1].LParam_, 2);
    const QStringList newer = events.TakeRows();
    ASSERT_EQ(newer.size(), 1);
    EXPECT_TRUE(newer[0].endsWith(QStringLiteral(" 106"))) << newer[0].toStdString();

    // The data log of one device.
    TEventView data;
    Read(data, TDataReaderQI::rkFull,
         QStringLiteral("SELECT dlrDataID, dlrDataSourceID FROM DataLogRecords(105, %1, :gt, :lt) ORDER BY dlrDataID"),
         Ids({105}));
    ASSERT_TRUE(WaitFor([&] { return data.Received.size() == 1; }));
    const QStringList dataRows = data.TakeRows();
    ASSERT_EQ(dataRows.size(), 2);
    EXPECT_TRUE(dataRows[0].endsWith(QStringLiteral(" 2")) && dataRows[1].endsWith(QStringLiteral(" 1")));

    // A Pontal row: the float channel as a float, the digital one as an integer.
    Isql(QStringLiteral("CREATE TABLE Pontal300 (EventID INTEGER NOT NULL, theTIMESTAMP TIMESTAMP NOT NULL, "
                        "R105CT1CN3 FLOAT, R105CT5CN2 INTEGER);\nSET TERM ^ ;\n"
                        "CREATE TRIGGER Pontal300_BeforeInsert FOR Pontal300 ACTIVE BEFORE INSERT POSITION 0 AS\n"
                        "BEGIN NEW.EventID = GEN_ID(gPontalEventID, 1); END^\nSET TERM ; ^\nCOMMIT;\n"));
    std::vector<TPontalDataWrittenField> fields(2);
    fields[0].ColumnName = QStringLiteral("R105CT1CN3");
    fields[0].ChannelType = 1;
    fields[0].FloatValue = 12.25;
    fields[0].IntegerValue = 99;
    fields[1].ColumnName = QStringLiteral("R105CT5CN2");
    fields[1].ChannelType = 5;
    fields[1].StorageKind = TPontalDataWrittenField::skInteger;
    fields[1].FloatValue = 7.75;
    fields[1].IntegerValue = 3;
    EXPECT_GT(queuer.AddPontalDataRecord(300, fields, EncodeDate(2026, 1, 8) + 0.5), 0);
    // The clearing of a device's uploaded record numbers, queued behind it.
    queuer.ClearRemoteEventLogRecordNumbers(105);
    queuer.ClearRemoteDataLogRecordNumbers(105);
    ASSERT_TRUE(WaitFor([] { return GetDBThreadedAccess().IsDrained(); }));
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
    EXPECT_EQ(Isql(QStringLiteral("SELECT theTIMESTAMP, R105CT1CN3, R105CT5CN2 FROM Pontal300;")),
              QStringList{"2026-01-08 12:00:00.0000 12.250000 3"});
    EXPECT_EQ(Isql(QStringLiteral("SELECT RpsID, RecordNumber FROM EventLog WHERE RpsID IN (105, 107) ORDER BY EventID;")),
              (QStringList{"105 -1", "105 -3", "107 4"}));
    EXPECT_EQ(Isql(QStringLiteral("SELECT RpsID, RecordNumber FROM DataLog ORDER BY DataID;")),
              (QStringList{"105 -3", "105 -1", "106 9"}));
}

}  // namespace
}  // namespace ovd::test
