#pragma once
// The event-log tests: a copy of an upgraded database (the installed template brought to the current
// schema once per run), the facade on it with two devices in the RPS list, a test main window, a user
// logged on and an alarm list of fake alarms.

#include "FacadeFixture.h"
#include "db/DBUpgrade.h"
#include "db/EventLogContext.h"
#include "db/EventLogWriterQI.h"
#include "devices/framework/RpsList.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <future>
#include <map>
#include <memory>

namespace ovd::test {

// The suites' event time; a function: the date's epoch is a static of another unit.
inline TDateTime Jan10()
{
    return EncodeDate(2026, 1, 10) + 0.5;
}

class TFakeEventAlarm : public IEventAlarm {
public:
    explicit TFakeEventAlarm(std::uint64_t handle) : FHandle(handle) {}
    int NoteId() const override { return FNoteId; }
    void SetNoteId(int noteId) override { FNoteId = noteId; }
    QString Note() const override { return FNote; }
    std::uint64_t EventAlarmHandle() const override { return FHandle; }

    int FNoteId = -1;
    QString FNote;

private:
    std::uint64_t FHandle;
};

class TFakeAlarmList : public IEventAlarmList {
public:
    TFakeAlarmList() : FPrevious(SetEventAlarmList(this)) {}
    ~TFakeAlarmList() override { SetEventAlarmList(FPrevious); }
    IEventAlarm* FindListedAlarm(std::uint64_t handle) override
    {
        auto found = Listed.find(handle);
        return found == Listed.end() ? nullptr : found->second;
    }
    IEventAlarm* AsEventAlarm(TSystemAlarm*) override { return nullptr; }
    void Add(TFakeEventAlarm& alarm) { Listed[alarm.EventAlarmHandle()] = &alarm; }

    std::map<std::uint64_t, TFakeEventAlarm*> Listed;

private:
    IEventAlarmList* FPrevious;
};

class TFakeUser : public IEventLogUser {
public:
    TFakeUser() : FPrevious(SetEventLogUser(this)) {}
    ~TFakeUser() override { SetEventLogUser(FPrevious); }
    QString LoggedOnUserName() const override { return Name; }
    QString Name = QStringLiteral("Operator");

private:
    IEventLogUser* FPrevious;
};

class EventLogTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        FPath = FFiles.path() + QStringLiteral("/DataLogv5.FDB");
        PlaceUpgradedDatabase();
        if (ForcedWrites)
            WriteSynchronously(FPath);
        // The loopback server, which runs as its own user, may open it too.
        QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
        Configure(true);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (105, 'one-o-five')"),
                              QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (106, 'one-o-six')")});
        for (int id : {105, 106})
            GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
        MainWindow = std::make_unique<TTestMainWindow>();
        ASSERT_TRUE(GetDBQueuer().IsDatabaseReady());
    }

    void TearDown() override
    {
        SetDatabaseShuttingDown(false);
        FacadeTest::TearDown();
        MainWindow.reset();
    }

    // The database as the installation makes it, every commit waiting for the disk; the cases keep
    // the template's forced writes off.
    bool ForcedWrites = false;

    // Lets the writer run everything queued and the main window take what it posted.
    static void WaitForWriter()
    {
        ASSERT_TRUE(WaitFor([] {
            return GetDBThreadedAccess().IsDrained();
        })) << "the database writer to run everything queued";
        QCoreApplication::sendPostedEvents();
    }

    // The rows of a select on a connection of the test's own, each as its columns joined by '|'.
    QStringList Rows(const QString& select) const
    {
        TTestSession session(FPath);
        session.Transaction.StartTransaction();
        session.Sql.SetSQL(select);
        session.Sql.ExecQuery();
        QStringList rows;
        for (; !session.Sql.Eof(); session.Sql.Next()) {
            QStringList columns;
            for (int i = 0; i < session.Sql.FieldCount(); ++i)
                columns << (session.Sql.Fields(i).IsNull() ? QStringLiteral("null")
                                                           : session.Sql.Fields(i).AsString().trimmed());
            rows << columns.join(QLatin1Char('|'));
        }
        session.Transaction.Commit();
        return rows;
    }

    // A writer that shares the batch's transaction and notes its number.
    static std::unique_ptr<TTestSharingWriter> NoteTransaction(std::vector<int>& transactions)
    {
        return std::make_unique<TTestSharingWriter>([&transactions](TIBSQL& sql) {
            sql.SetSQL(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
            sql.ExecQuery();
            transactions.push_back(sql.Fields(0).AsInteger());
            sql.Close();
        });
    }

    // A writer that shares the batch's transaction and fails it.
    static std::unique_ptr<TTestSharingWriter> FailingSharingWriter()
    {
        return std::make_unique<TTestSharingWriter>([](TIBSQL& sql) {
            sql.SetSQL(QStringLiteral("INSERT INTO NoSuchTable (A) VALUES (1)"));
            sql.ExecQuery();
        });
    }

    // Holds the writer on a first item until the promise is kept, so that what follows stays queued.
    static std::promise<void> HoldWriter()
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        GetDBQueuer().QueueWriter(std::make_unique<TFunctionItem>([released] { released.wait(); }));
        EXPECT_TRUE(WaitFor([] { return GetDBThreadedAccess().GetActiveHandle() != 0; }));
        return release;
    }

    std::vector<unsigned> TakeMessages() { return std::exchange(MainWindow->Received, {}); }

    std::unique_ptr<TTestMainWindow> MainWindow;
    TFakeUser User;
    TFakeAlarmList Alarms;
};

}  // namespace ovd::test
