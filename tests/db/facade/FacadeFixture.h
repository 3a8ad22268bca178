#pragma once
// The facade's tests: a database file of their own, the configuration pointing at it with data
// logging on or off, the test device models, a main window that records what the facade sends it,
// and waits that let the worker threads hand their callbacks to the main thread.

#include "db/FakeWindowTimer.h"
#include "db/FirebirdTestEnv.h"
#include "db/ServerOutage.h"
#include "db/TestItems.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/TestModels.h"
#include "platform/WindowHandle.h"
#include "TestPaths.h"
#include "platform/EventWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ovd::test {

// The libraries whose code upgrades a database (defined with the build's paths in TestPaths.cpp): the
// upgraded database the suites copy is made anew when they change.
QStringList DatabaseLibraryFiles();

inline TIntList Ids(std::initializer_list<int> ids)
{
    TIntList list;
    for (int id : ids)
        list.Add(id);
    return list;
}

class TTestMainWindow : public TMessageWindow, public IDBMainWindow {
public:
    TTestMainWindow() : FPrevious(SetDBMainWindow(this)) {}
    ~TTestMainWindow() override { SetDBMainWindow(FPrevious); }
    HWND MainWindowHandle() const override { return FHandle.Get(); }
    void SendToBrowsers(unsigned msg) override { Browsers.push_back(msg); }
    int Count(unsigned msg) const { return static_cast<int>(std::count(Received.begin(), Received.end(), msg)); }

    std::vector<unsigned> Received;
    std::vector<unsigned> Browsers;

protected:
    void HandleMessage(TMessage& message) override { Received.push_back(message.Msg); }

private:
    TWindowHandle FHandle{this};
    IDBMainWindow* FPrevious;
};

// An item that runs a function on the executor's database, standing for the schema upgrade.
class TFunctionItem : public TDBQueueItem {
public:
    explicit TFunctionItem(std::function<void()> work) : FWork(std::move(work)) {}
    void Execute(TIBDatabase&) override { FWork(); }
    bool IsDatabaseItem() const override { return true; }

private:
    std::function<void()> FWork;
};

class FacadeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A facade that an earlier test's pages made without a database would keep its
        // configuration (logging off) for this one.
        FreeDBQueuer();
        RegisterTestModels();
        FPath = NewDatabase();
        FPreviousFactory = SetUpgradeItemFactory(nullptr);
        // The facade's reconnect tries wait for the test, never for the clock.
        FPreviousTimerFactory = SetReconnectTimerFactory([this] {
            auto timer = std::make_unique<TFakeWindowTimer>();
            ReconnectTimer = timer.get();
            return timer;
        });
    }

    void TearDown() override
    {
        FreeDBQueuer();
        ReconnectTimer = nullptr;
        SetReconnectTimerFactory(FPreviousTimerFactory);
        SetUpgradeItemFactory(FPreviousFactory);
        FreeDBExecutors();
        ResetRpsList();
        ResetRpsClasses();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DbTest::TearDown();
    }

    // The configuration: data logging on or off, on the given file (the test's own by default).
    void Configure(bool enabled, const QString& path = QString())
    {
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + (path.isEmpty() ? FPath : path).toUtf8()
                    + "\nDataLog Enabled=" + (enabled ? "1" : "0") + "\n");
    }

    // Lets events run until the condition holds; a fault ends the wait at the bound, which a wait
    // that gives up names with the line that asked for it.
    static bool WaitFor(const std::function<bool()>& condition, int boundMs = kEventBoundMs,
                        const std::source_location& where = std::source_location::current())
    {
        return WaitWhileAdvancing([] { return std::size_t{0}; }, condition, boundMs, where);
    }
    // The same for work whose length grows with the machine's load (a million rows read, a storm
    // of events): the bound counts from the last time progress moved, so a loaded machine only
    // makes the wait longer and a stalled one still gives up.
    static bool WaitWhileAdvancing(const std::function<std::size_t()>& progress, const std::function<bool()>& condition,
                                   int stallBoundMs = kEventBoundMs,
                                   const std::source_location& where = std::source_location::current())
    {
        return RunEventsWhileAdvancing(stallBoundMs, progress, condition, {}, where);
    }
    // The writer, held at the first gate, let go: all that queued behind it runs as one batch up to
    // the second gate, before its commit; the server goes under that batch, which meets the loss at
    // its commit, and the facade keeps everything waiting.
    static void CommitIntoOutage(TWriterGate& held, TWriterGate& committing, TServerOutage& outage)
    {
        held.Open();
        ASSERT_TRUE(WaitFor([&] { return committing.Reached(); }));
        EXPECT_EQ(GetDBQueuer().GetWriterQueueCount(), 0) << "one batch";
        outage.SetDown(true);
        ASSERT_TRUE(WaitFor([&] { return outage.Cuts() > 0; }));
        committing.Open();
        ASSERT_TRUE(WaitFor([] { return GetDBQueuer().KeepingLogItems(); }));
    }

    // The connections were lost and the file is gone: the engine forgets a file once nothing has it
    // open, so a reconnect then finds nothing.
    void LoseConnections()
    {
        GetDBAccess().Disconnect();
        GetDBThreadedAccess().Disconnect();
        GetUIDBThreadedAccess().Disconnect();
    }
    void LoseConnectionsAndMoveTheFileAway()
    {
        LoseConnections();
        ASSERT_TRUE(QFile::rename(FPath, FPath + QStringLiteral(".away")));
    }
    void MoveTheFileBack() { ASSERT_TRUE(QFile::rename(FPath + QStringLiteral(".away"), FPath)); }

    // isql-fb needs the file to itself: the open connections close around it.
    QStringList Isql(const QString& script)
    {
        QStringList lines;
        Offline([&] {
            for (const QString& line : RunIsqlScript(FPath, "SET HEADING OFF;\n" + script).split(QLatin1Char('\n'))) {
                if (!line.trimmed().isEmpty())
                    lines << line.simplified();
            }
        });
        return lines;
    }
    // Pages written without waiting for the disk, for a test that fills a large log first.
    void WriteAsync()
    {
        Offline([&] {
            QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"),
                                                       QStringLiteral("-user"), QString::fromLatin1(kTestUser),
                                                       QStringLiteral("-password"), QString::fromLatin1(kTestPassword),
                                                       FPath});
        });
    }
    // Runs a program on the file with the test's connections closed.
    template <class TRun>
    void Offline(TRun run)
    {
        std::vector<TDBExecutor*> open;
        for (TDBExecutor* executor :
             {static_cast<TDBExecutor*>(FindDBAccess()), static_cast<TDBExecutor*>(FindDBThreadedAccess()),
              static_cast<TDBExecutor*>(FindUIDBThreadedAccess())}) {
            if (executor && executor->IsConnected()) {
                executor->Disconnect();
                open.push_back(executor);
            }
        }
        run();
        for (TDBExecutor* executor : open)
            executor->Reconnect();
    }

    // FPath becomes a copy of the installed template brought to the current schema. The upgraded file
    // is made once for each build of the database code and of the template, and every suite copies the
    // same file: the run makes it before the cases that need it (the FacadeUpgradedDatabase fixture
    // in tests/CMakeLists.txt), and a case that finds another program making it waits, boundedly.
    void PlaceUpgradedDatabase()
    {
        QFile::remove(FPath);
        CopyKeptDatabase(UpgradedDatabasePath(), FPath, [this](const QString& made) {
            PruneUpgradedDatabases(made);
            MakeTemplateDatabase(FPath);
            Configure(true);
            QString error;
            auto upgrade = std::make_unique<TDBUpgraderQI>();
            TDBUpgraderQI* raw = upgrade.get();
            raw->OnError = [&error, raw] { error = raw->ErrorMessage; };
            GetDBAccess().AddItem(std::move(upgrade));
            FreeDBExecutors();
            if (!error.isEmpty())
                throw std::runtime_error("The template's upgrade failed: " + error.toStdString());
            // The kept file is copied back to FPath.
            if (!QFile::rename(FPath, made))
                throw std::runtime_error("Could not move " + FPath.toStdString() + " to " + made.toStdString());
        });
    }
    // Beside the test programs, named after what it is made from.
    static QString UpgradedDatabasePath()
    {
        QString made;
        for (const QString& file : DatabaseLibraryFiles())
            made += QStringLiteral("-%1").arg(QFileInfo(file).lastModified().toMSecsSinceEpoch());
        const QFileInfo source(SourcePath("data/db/template-v1.sql"));
        // "async": made from the template with forced writes off.
        return QStringLiteral("%1/upgraded-v37-async%2-%3.fdb")
            .arg(QCoreApplication::applicationDirPath(), made)
            .arg(source.lastModified().toMSecsSinceEpoch());
    }
    QString FPath;
    TUpgradeItemFactory FPreviousFactory;
    TReconnectTimerFactory FPreviousTimerFactory;
    // The facade's reconnect timer, once it has made one.
    TFakeWindowTimer* ReconnectTimer = nullptr;

private:
    // The upgraded files of earlier builds go as a new one is made.
    static void PruneUpgradedDatabases(const QString& made)
    {
        const QFileInfo target(made);
        const QString kept = UpgradedDatabasePath();
        for (const QFileInfo& old : QDir(target.absolutePath()).entryInfoList({QStringLiteral("upgraded-v3*.fdb")}))
            if (old.absoluteFilePath() != QFileInfo(kept).absoluteFilePath())
                QFile::remove(old.absoluteFilePath());
    }
};

}  // namespace ovd::test
