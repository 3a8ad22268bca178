// The database going away under the facade: a file that cannot be opened at start, a disk that fills
// under the embedded engine (also one that lets the database open again while it is still full) and
// a server that stops. Events wait, the operator hears of it once, the facade tries again by itself
// with a growing delay, and everything waiting is written in order.

#include "EventLogFixture.h"
#include "core/FaultReporter.h"
#include "core/FileSizeLimit.h"
#include "core/FullDisk.h"
#include "core/ReadOnlyDir.h"
#include "db/ServerOutage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <numeric>
#include <vector>

namespace ovd::test {
namespace {

class OutageTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // The real upgrade: a database that comes back is brought to the current schema.
        SetUpgradeItemFactory(FPreviousFactory);
        FPath = FFiles.path() + QStringLiteral("/DataLogv5.FDB");
        SetFaultFileName(FFiles.path() + QStringLiteral("/Ovidane.RIP"));
        User.Name = QStringLiteral("Operator");
    }
    void TearDown() override
    {
        FacadeTest::TearDown();
        WaitForServicesToSettle();
    }

    static void WaitForWriter()
    {
        ASSERT_TRUE(WaitFor([] {
            return GetDBThreadedAccess().IsDrained();
        })) << "the database writer to run everything queued";
        QCoreApplication::sendPostedEvents();
    }
    QString FaultText() const
    {
        QFile file(FaultFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The descriptions of the stored system alarms, in the order they were stored.
    QStringList StoredAlarms()
    {
        return Isql(QStringLiteral("SELECT s.Description FROM SystemAlarm s JOIN EventLog e ON e.EventID = s.EventID "
                                   "ORDER BY e.EventID;"));
    }
    // Each alarm that LogAlarm wrote, 1 to count, stored once and in order.
    void ExpectAlarmsStoredInOrder(int count)
    {
        const QStringList stored = StoredAlarms();
        ASSERT_EQ(stored.size(), count);
        for (int n = 1; n <= count; ++n)
            ASSERT_TRUE(stored[n - 1].startsWith(QStringLiteral("alarm %1").arg(n, 5, 10, QLatin1Char('0')))) << n;
    }
    static int LogAlarm(int n)
    {
        return GetDBQueuer().LogSystemAlarm(kDevice, kEventStateActive, false, -1, nullptr, 0,
                                            QStringLiteral("alarm %1 ").arg(n, 5, 10, QLatin1Char('0')) + QString(200, 'x'),
                                            3, n, EncodeDate(2026, 1, 1) + n / 86400.0);
    }

    // The device the alarms are of: in the RPS list, and given its row in a new database.
    static constexpr int kDevice = 105;
    void AddDevice() { GetRpsList().AddRps(TRps::CreateNew(kDevice, CreateRpsIdentity(TMonitorType::Abrin))); }
    void AddDeviceRow() { Isql(QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (105, 'one-o-five');\nCOMMIT;")); }

    // A database file that cannot be opened at start: made so by spoil, usable again by mend, and
    // tried that many times in between.
    void RunUnusableAtStart(const std::function<void()>& spoil, const std::function<void()>& mend, int failedTries);
    // A new database of the current schema with the device's row, in place of whatever is there.
    void MakeUsable();
    // A new database with the device's row at FPath, and the facade on it with the schema current.
    TDBQueuer& OpenNewDatabase()
    {
        PlaceUpgradedDatabase();
        AddDeviceRow();
        Configure(true, FPath);
        AddDevice();
        TDBQueuer& queuer = GetDBQueuer();
        queuer.UpgradeDatabase();
        return queuer;
    }

    TFakeUser User;
};

// The missing file is the quick case: its tries fail at once, so it waits through the whole growing
// delay up to the longest and one more at the longest.
TEST_F(OutageTest, AMissingDatabaseAtStartKeepsTheEventsAndWritesThemOnceItOpens)
{
    RunUnusableAtStart([this] { QFile::remove(FPath); }, [this] { MakeUsable(); }, 8);
}

TEST_F(OutageTest, ADamagedDatabaseAtStartKeepsTheEventsAndWritesThemOnceItOpens)
{
    RunUnusableAtStart(
        [this] {
            QFile file(FPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
        },
        [this] { MakeUsable(); }, 1);
}

// A whole database on a disk that refuses writes: the engine will not open it for writing.
TEST_F(OutageTest, AReadOnlyDatabaseAtStartKeepsTheEventsAndWritesThemOnceItIsWritable)
{
    const QString dir = FFiles.path() + QStringLiteral("/readonly");
    ASSERT_TRUE(QDir().mkpath(dir));
    FPath = dir + QStringLiteral("/DataLogv5.FDB");
    PlaceUpgradedDatabase();
    AddDeviceRow();
    TReadOnlyDir readOnly(dir);
    if (!readOnly.Mounted())
        GTEST_SKIP() << "a read-only bind mount needs root";
    RunUnusableAtStart([] {}, [&readOnly] { readOnly.Release(); }, 2);
}

void OutageTest::MakeUsable()
{
    QFile::remove(FPath);
    PlaceUpgradedDatabase();
    AddDeviceRow();
}

void OutageTest::RunUnusableAtStart(const std::function<void()>& spoil, const std::function<void()>& mend,
                                    int failedTries)
{
    spoil();
    Configure(true, FPath);
    AddDevice();
    TTestMainWindow window;
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_FALSE(queuer.IsDatabaseReady());
    EXPECT_TRUE(queuer.KeepingLogItems());
    EXPECT_TRUE(FaultText().contains(QStringLiteral("The database is not available: "))) << FaultText().toStdString();
    // Told once, and in plain words.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
    EXPECT_FALSE(queuer.WaitingLogItemsText().isEmpty());

    EXPECT_GT(queuer.LogApplicationStartup(QString()), 0);
    EXPECT_GT(queuer.LogUserLogon(QString()), 0);
    // Written at once when the database is there; now it waits with the rest.
    EXPECT_GT(queuer.LogSleepState(true), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_GT(LogAlarm(n), 0);
    // Each try that fails waits twice as long before the next, up to the longest wait.
    ASSERT_TRUE(ReconnectTimer);
    std::vector<int> delays;
    for (int i = 0; i < failedTries; ++i) {
        delays.push_back(queuer.ReconnectDelay());
        ReconnectTimer->Fire();
    }
    const std::vector<int> growing{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    EXPECT_EQ(delays, std::vector<int>(growing.begin(), growing.begin() + failedTries));
    EXPECT_FALSE(queuer.IsDatabaseReady());
    EXPECT_EQ(queuer.GetWriterQueueCount(), 6);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);

    mend();
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    EXPECT_FALSE(queuer.KeepingLogItems());
    EXPECT_EQ(queuer.ReconnectDelay(), 0);
    EXPECT_EQ(Isql(QStringLiteral("SELECT EventTypeID FROM EventLog ORDER BY EventID;")),
              (QStringList{"1", "3", "34", "5", "5", "5"}));
    EXPECT_EQ(StoredAlarms().size(), 3);
    FreeDBQueuer();
    FreeDBExecutors();
    ResetRpsList();
    WaitForServicesToSettle();
}

TEST_F(OutageTest, AFullDiskUnderTheEmbeddedDatabaseLosesNoEvent)
{
    TFullDisk disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    FPath = disk.Path(QStringLiteral("DataLogv5.FDB"));
    TTestMainWindow window;
    TDBQueuer& queuer = OpenNewDatabase();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    ASSERT_TRUE(disk.Fill());

    constexpr int kEvents = 3000;
    int refused = 0;
    for (int n = 1; n <= kEvents; ++n)
        refused += LogAlarm(n) <= 0;
    EXPECT_EQ(refused, 0);
    ASSERT_TRUE(WaitFor([&] { return queuer.KeepingLogItems(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
    EXPECT_GT(queuer.GetWriterQueueCount(), 0);

    disk.Free();
    ASSERT_TRUE(ReconnectTimer);
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    ExpectAlarmsStoredInOrder(kEvents);
}

// A database that opens again while it still cannot grow is the same outage: the events keep waiting
// in order, the operator has heard of it once, one report says why, and each try waits longer than
// the one before. The file-size limit stands for the full disk, so this runs without root.
TEST_F(OutageTest, ADatabaseThatReopensButCannotWriteYetStaysTheSameOutage)
{
    TTestMainWindow window;
    TDBQueuer& queuer = OpenNewDatabase();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    // The device's row takes its name now: a reopen then has nothing to write.
    queuer.CheckRpsList();
    TFileSizeLimit limit(QFileInfo(FPath).size());
    ASSERT_TRUE(limit.Set());

    constexpr int kEvents = 3000;
    for (int n = 1; n <= kEvents; ++n)
        ASSERT_GT(LogAlarm(n), 0);
    ASSERT_TRUE(WaitFor([&] { return queuer.KeepingLogItems(); }));
    ASSERT_TRUE(ReconnectTimer);
    std::vector<int> delays;
    for (int i = 0; i < 4; ++i) {
        delays.push_back(queuer.ReconnectDelay());
        ReconnectTimer->Fire();
        EXPECT_TRUE(queuer.IsDatabaseReady()) << i;
        ASSERT_TRUE(WaitFor([&] { return queuer.ReconnectDelay() > 0; })) << i;
        EXPECT_TRUE(queuer.KeepingLogItems());
        EXPECT_FALSE(queuer.WaitingLogItemsText().isEmpty());
    }
    EXPECT_EQ(delays, (std::vector<int>{1000, 2000, 4000, 8000}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
    EXPECT_EQ(FaultText().count(QStringLiteral("The database is not available: ")), 1) << FaultText().toStdString();
    EXPECT_EQ(FaultText().count(QStringLiteral("Error while trying to write to file")), 1) << FaultText().toStdString();

    limit.Lift();
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    ASSERT_TRUE(WaitFor([&] { return !queuer.KeepingLogItems(); }));
    EXPECT_EQ(queuer.ReconnectDelay(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
    ExpectAlarmsStoredInOrder(kEvents);
}

// A batch that the server's going away breaks at its commit goes back in line as it was queued.
TEST_F(OutageTest, AStoppedServerLosesNothingTheWriterAcceptedAndWritesItInOrder)
{
    if (!ServerUsable())
        GTEST_SKIP() << "no usable Firebird server on the loopback port";
    TServerOutage outage;
    ASSERT_GT(outage.Port(), 0);
    const QString path = FFiles.path() + QStringLiteral("/outage.fdb");
    CreateTestDatabase(QString::fromLatin1(kServerHost) + QLatin1Char(':') + path);
    RunStatements(QString::fromLatin1(kServerHost) + QLatin1Char(':') + path,
                  {QStringLiteral("CREATE TABLE T (Written INTEGER GENERATED BY DEFAULT AS IDENTITY, I INTEGER)")});
    SetUpgradeItemFactory(nullptr);
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + path.toUtf8() + "\nDataLog Server=127.0.0.1/"
                + QByteArray::number(outage.Port()) + "\nDataLog Enabled=1\n");
    TTestMainWindow window;
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();

    std::vector<int> failed;
    int next = 1;
    // Each value is written by a writer that shares its transaction with the ones queued next to it.
    auto queue = [&](const TWriterGate* gate = nullptr) {
        const int value = next++;
        auto item = std::make_unique<TTestSharingWriter>(gate ? gate->Wait(InsertRow(value)) : InsertRow(value));
        item->OnError = [&failed, value] { failed.push_back(value); };
        EXPECT_GT(queuer.QueueWriter(std::move(item)), 0u);
    };
    for (int i = 0; i < 20; ++i)
        queue();
    WaitForWriter();

    // The writer held, the next thirty queue behind it and then run as one batch that stops, its
    // rows inserted and not yet committed, at the last one: the server goes under that batch.
    TWriterGate held;
    TWriterGate committing;
    ASSERT_GT(queuer.QueueWriter(std::make_unique<TTestWriter>(held.Wait())), 0u);
    ASSERT_TRUE(WaitFor([&] { return held.Reached(); }));
    for (int i = 0; i < 29; ++i)
        queue();
    queue(&committing);
    ASSERT_NO_FATAL_FAILURE(CommitIntoOutage(held, committing, outage));
    for (int i = 0; i < 20; ++i)
        queue();
    ReconnectTimer->Fire();
    EXPECT_FALSE(queuer.IsDatabaseReady());
    for (int i = 0; i < 30; ++i)
        queue();
    outage.SetDown(false);
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(queuer.KeepingLogItems());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.Count(WM_DB_CONNECTION_LOST), 1);
    FreeDBQueuer();
    FreeDBExecutors();
    TTestSession session(QString::fromLatin1(kServerHost) + QLatin1Char(':') + path);
    session.Transaction.StartTransaction();
    session.Sql.SetSQL(QStringLiteral("SELECT I FROM T ORDER BY Written"));
    session.Sql.ExecQuery();
    std::vector<int> stored;
    for (; !session.Sql.Eof(); session.Sql.Next())
        stored.push_back(session.Sql.Fields(0).AsInteger());
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(stored, expected);
}

// Counts the backups the upgrade takes and answers its question.
struct TBackupCountingUi : IUpgradeUserInterface {
    int Backups = 0;
    bool Confirm(const QString&, const QString&) override { return true; }
    void ShowBackupWindow(const QString&) override { ++Backups; }
    void HideBackupWindow() override {}
    void BeginProgress() override {}
    void SetProgress(int) override {}
    void EndProgress() override {}
};

// An older database whose upgrade fails (a row in the way of the first step's) is reported once
// and backed up once: the timer's tries leave it alone. The operator's reconnect, the row gone,
// tries again, its backup beside the first.
TEST_F(OutageTest, AnUpgradeThatFailsIsReportedAndBackedUpOnceNotAtEveryTry)
{
    TBackupCountingUi ui;
    SetUpgradeUserInterface(&ui);
    struct TUiEnd {
        ~TUiEnd() { SetUpgradeUserInterface(nullptr); }
    } uiEnd;
    MakeTemplateDatabase(FPath);
    RunStatements(FPath, {QStringLiteral("INSERT INTO EventType (EventTypeID, Description) VALUES (18, 'in the way')")});
    Configure(true, FPath);
    TDBQueuer& queuer = GetDBQueuer();
    queuer.UpgradeDatabase();
    const auto upgradeReports = [this] { return FaultText().count(QStringLiteral("Fault: Database Upgrader Error")); };
    const auto backupFiles = [this] {
        return QDir(FFiles.path()).entryList({QStringLiteral("DataLogv5.*.fbk")}).size();
    };
    EXPECT_EQ(upgradeReports(), 1) << FaultText().toStdString();
    EXPECT_EQ(ui.Backups, 1);
    EXPECT_EQ(backupFiles(), 1);
    EXPECT_FALSE(queuer.IsDatabaseReady());
    ASSERT_TRUE(ReconnectTimer);
    for (int i = 0; i < 4; ++i)
        ReconnectTimer->Fire();
    EXPECT_EQ(upgradeReports(), 1) << FaultText().toStdString();
    EXPECT_EQ(ui.Backups, 1);
    EXPECT_EQ(backupFiles(), 1);
    EXPECT_FALSE(queuer.IsDatabaseReady());

    RunStatements(FPath, {QStringLiteral("DELETE FROM EventType WHERE EventTypeID = 18")});
    queuer.ReconnectDatabase();
    EXPECT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    EXPECT_EQ(Isql(QStringLiteral("SELECT TheVersion FROM Version;")), QStringList{QString::number(kCurrentSchemaVersion)});
    EXPECT_EQ(upgradeReports(), 1);
    EXPECT_EQ(ui.Backups, 2);
    EXPECT_EQ(backupFiles(), 2);
    FreeDBQueuer();
    FreeDBExecutors();
    WaitForServicesToSettle();
}

// A message of the program longer than the 255 characters the descriptions once held (a Lisko's
// refusal of its log-on key), on a database upgraded from the installation's first schema: the
// alarm's row, the alarm lists' and the event log's procedures give it whole.
TEST_F(OutageTest, AnAlarmDescriptionLongerThan255CharactersIsStoredAndReadWhole)
{
    const QString refusal =
        QStringLiteral("Log on failed: access denied (") + QString(200, QLatin1Char('x'))
        + QStringLiteral(") The device refused the log-on key made from the customer code: the Customer Code of the "
                         "[Comms] settings must be the device's.");
    ASSERT_GT(refusal.size(), 300);
    TDBQueuer& queuer = OpenNewDatabase();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    EXPECT_GT(queuer.LogSystemAlarm(kDevice, kEventStateActive, false, -1, nullptr, 0, refusal, 3, 7,
                                    EncodeDate(2026, 1, 1)),
              0);
    WaitForWriter();
    EXPECT_EQ(StoredAlarms(), QStringList{refusal});
    const QString filter = QStringLiteral("INSERT INTO RpsFilterList (RpsID) VALUES (105);\n");
    for (const char* select : {"SELECT saeDescription FROM SystemAlarmEvents(0, '2000-01-01', '2100-01-01');",
                               "SELECT aaeDescription FROM AllAlarmEvents(0, '2000-01-01', '2100-01-01');",
                               "SELECT aeDescription FROM AllEvents(0, '2000-01-01', '2100-01-01') WHERE aeEventTypeID = '5';"})
        EXPECT_EQ(Isql(filter + QString::fromLatin1(select)), QStringList{refusal}) << select;
    FreeDBQueuer();
    FreeDBExecutors();
    ResetRpsList();
    WaitForServicesToSettle();
}

}  // namespace
}  // namespace ovd::test
