/*
 * Tests the scheduled database backup: its file names, the arithmetic of run times, the timer, the
 * warning's answers and whole backups made by Firebird. The usual order in a fixture test is
 * configuration first, manager second, because the manager takes up the schedule when it is
 * created and arms a fake timer that the test fires by hand. Its clock is a field of the fixture,
 * so dates and file stamps are exact. A backup runs in its own thread and reports through the Qt
 * event queue, so tests wait for the thread and then process events. Outcomes are read from the
 * configuration, the files on disk and the recorded user messages.
 */
#include "FakeWindowTimer.h"
#include "FirebirdTestEnv.h"
#include "../core/UserMessageRecorder.h"

#include "db/DBBackup.h"
#include "db/DBUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace ovd {

namespace {

using TFakeBackupTimer = test::TFakeWindowTimer;

// Stored date-times keep fifteen digits: a few microseconds.
constexpr double kStoredTimeError = 1e-9;

// A TDateTime counts days and holds the time as a fraction of one, so the two parts can be added:
// noon is the day's number plus 0.5. Tests add whole days to the result in the same way.
TDateTime At(int year, int month, int day, int hour, int minute = 0)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0);
}

// Blank lines are dropped, so an index into the result counts filled lines, not lines of the file.
// A file that cannot be opened gives an empty list, which is why callers assert the size before
// they index.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class BackupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Answers the warning without a dialog. FWarningResult is read at the moment of the call,
        // so a test can change the answer between two ticks.
        SetBackupWarningHook([this] {
            ++FWarnings;
            return FWarningResult;
        });
    }
    void TearDown() override
    {
        // The manager goes first, while the hook, the clock and the counters that its callbacks
        // use still exist. The hook captures this fixture, so it is emptied before the fixture is
        // destroyed.
        FManager.reset();
        SetBackupWarningHook({});
        WaitForServicesToSettle();
        DbTest::TearDown();
    }

    // The configuration's [DataLog] section (after the data-log file, when one is given).
    void Configure(const QByteArray& dataLog, const QString& database = QString(), const QString& server = QString())
    {
        // Some tests configure several times, so the settings of the earlier call are dropped
        // before the new file is written. A manager that already exists has to be reset by the
        // test and created again to start from the new values.
        ResetAppConfig();
        // The caller's text is appended last under this one section header, so it consists of
        // whole "key=value" lines, each with its newline. An empty database or server name writes
        // no line at all.
        QByteArray body = "[DataLog]\n";
        if (!database.isEmpty())
            body += "DataLog File=" + database.toUtf8() + "\n";
        if (!server.isEmpty())
            body += "DataLog Server=" + server.toUtf8() + "\n";
        WriteConfig(body + dataLog);
    }

    // Creates the manager on first use, so the first call has to come after Configure. After
    // FManager.reset() the next call builds a new one, which is how the tests imitate a restart of
    // the program.
    TDBBackupManager& Manager()
    {
        if (!FManager) {
            auto timer = std::make_unique<TFakeBackupTimer>();
            // The manager owns the timer; FTimer only borrows it. The pointer is stale from
            // FManager.reset() until Manager() is called again.
            FTimer = timer.get();
            // The clock reads FNow at each call, so assigning FNow moves the time for a manager
            // that is already running.
            FManager = std::make_unique<TDBBackupManager>(std::move(timer), [this] { return FNow; });
            FManager->OnChange = [this] { ++FChanges; };
        }
        return *FManager;
    }

    // Runs a backup to its report.
    void RunBackupNow()
    {
        // The state stays bsRunning until the report is handled, even when the thread has long
        // finished. Waiting for the thread puts the report in the event queue, and processEvents
        // then delivers it and brings the state back to bsIdle.
        Manager().BackupNow();
        ASSERT_EQ(Manager().State(), bsRunning);
        Manager().WaitForBackupThread();
        QCoreApplication::processEvents();
        ASSERT_EQ(Manager().State(), bsIdle);
    }

    QString FilePath(const QString& name) const { return FFiles.path() + QLatin1Char('/') + name; }

    // Saturday noon. Backups started at this time carry the stamp 20260110-1200 in their file
    // names.
    TDateTime FNow = At(2026, 1, 10, 12);
    int FWarnings = 0;
    // The answer given unless a test sets another: a due run then starts a backup.
    int FWarningResult = kBackupWarningBackupNow;
    int FChanges = 0;
    TFakeBackupTimer* FTimer = nullptr;
    std::unique_ptr<TDBBackupManager> FManager;
    TUserMessageRecorder FMessages;
};

}  // namespace

TEST(BackupFileNames, LocalAndRemote)
{
    // Single digits are padded in the stamp: 5 March, 7:09 becomes 20260305-0709.
    const TDateTime start = At(2026, 3, 5, 7, 9);
    // The directory has a dot of its own, so this also shows that just the file's extension is
    // replaced. For a local server the log and error file go beside the database and the directory
    // passed as third argument does not appear in the names.
    const TBackupFileNames local = GetBackupFileNames(QStringLiteral("/data/log.v5/DataLogv5.fdb"), true,
                                                      QStringLiteral("/home/u/Datalog/"), start);
    EXPECT_EQ(local.BackupFile, QStringLiteral("/data/log.v5/DataLogv5.20260305-0709.auto.fbk"));
    EXPECT_EQ(local.LogFile, QStringLiteral("/data/log.v5/DataLogv5.20260305-0709.auto.log"));
    EXPECT_EQ(local.ErrorFile, QStringLiteral("/data/log.v5/DataLogv5.20260305-0709.auto.err"));
    // The server writes the backup on its own host; the log stays on this computer.
    const TBackupFileNames remote =
        GetBackupFileNames(QStringLiteral("/srv/db/DataLogv5.fdb"), false, QStringLiteral("/home/u/Datalog"), start);
    EXPECT_EQ(remote.BackupFile, QStringLiteral("/srv/db/DataLogv5.20260305-0709.auto.fbk"));
    // The log directory is passed here without its closing slash, and the separator is still put
    // in once.
    EXPECT_EQ(remote.LogFile, QStringLiteral("/home/u/Datalog/DataLogv5.20260305-0709.auto.log"));
    EXPECT_EQ(remote.ErrorFile, QStringLiteral("/home/u/Datalog/DataLogv5.20260305-0709.auto.err"));
}

TEST(BackupSchedule, FirstRunNotBefore)
{
    // The result is the first slot Base + n * Interval that is not before Now. In the first row
    // the slots are 1, 8 and 15 January at 04:00; on the 10th at noon the first two have passed,
    // so the 15th is expected.
    struct TCase {
        TDateTime Base;
        int Interval;
        TDateTime Now;
        TDateTime Expected;
    } cases[] = {
        {At(2026, 1, 1, 4), 7, At(2026, 1, 10, 12), At(2026, 1, 15, 4)},
        {At(2026, 1, 1, 4), 7, At(2026, 1, 15, 4), At(2026, 1, 15, 4)},  // due exactly now
        {At(2026, 1, 1, 4), 7, At(2025, 6, 1, 0), At(2026, 1, 1, 4)},    // not started yet
        {At(2026, 1, 1, 4), 0, At(2026, 1, 10, 12), At(2026, 1, 11, 4)},  // below 1 taken as 1
        {At(2010, 1, 3, 4), 1825, At(2026, 1, 10, 12), At(2010, 1, 3, 4) + 4 * 1825},
    };
    // The last row checks a long interval: three steps of 1825 days from January 2010 end in
    // December 2024, before Now, so the fourth is due.
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(FirstRunNotBefore(c.Base, c.Interval, c.Now), c.Expected)
            << BackupDateTimeText(c.Expected).toStdString();
}

TEST_F(BackupTest, ScheduleArmsTheTimerAtLeastAMinuteAhead)
{
    // An Interval of -1 marks a row whose wait is not checked, because the timer is off. The waits
    // are in milliseconds from FNow, 12:00: a run at 14:00 gives 7200000, while one 30 seconds
    // ahead and one a day late are both raised to 60000.
    struct TCase {
        const char* Enabled;
        TDateTime Next;
        bool TimerEnabled;
        int Interval;
    } cases[] = {
        {"1", At(2026, 1, 10, 14), true, 7200000},
        {"1", At(2026, 1, 10, 12) + EncodeTime(0, 0, 30), true, 60000},
        {"1", At(2026, 1, 9, 12), true, 60000},
        {"0", At(2026, 1, 10, 14), false, -1},
    };
    for (const TCase& c : cases) {
        FManager.reset();
        // Seventeen significant digits carry a double through text and back unchanged. The default
        // of six would lose the time of day.
        Configure("BackupEnabled=" + QByteArray(c.Enabled) + "\nBackupNextRunTime=" + QByteArray::number(c.Next, 'g', 17)
                  + "\n");
        // Creating the manager is enough to arm the timer; no other call is needed.
        Manager();
        EXPECT_EQ(FTimer->Enabled(), c.TimerEnabled) << c.Enabled;
        if (c.Interval >= 0) {
            EXPECT_EQ(FTimer->Interval(), c.Interval);
        }
    }
}

TEST_F(BackupTest, LongWaitIsReArmedUntilTheRunIsDue)
{
    // 100 days: more than one QTimer wait (24.8 days) and more than a window timer's 49.7 days.
    Configure("BackupNextRunTime=" + QByteArray::number(FNow + 100, 'g', 17) + "\n");
    Manager();
    // A hundred days are 8640000000 ms, more than 32 bits hold.
    std::int64_t waited = 0;
    int ticks = 0;
    // FNow stands still here, so the manager has to take the waits already served off the
    // remainder instead of reading the clock. Four waits of about 24.8 days leave a rest of some
    // hours, and the fifth tick brings the warning. The limit of ten ends the loop if the warning
    // does not come.
    while (FWarnings == 0 && ticks < 10) {
        ASSERT_TRUE(FTimer->Enabled());
        ASSERT_LE(FTimer->Interval(), kMaxTimerIntervalMs);
        // Added before the tick, so the half-hour wait that follows the delayed warning is not
        // counted.
        waited += FTimer->Interval();
        FWarningResult = kBackupWarningDelay;
        FTimer->Fire();
        ++ticks;
    }
    EXPECT_EQ(FWarnings, 1);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(waited, std::int64_t(100) * 86400000);
}

TEST_F(BackupTest, RecalculateAndAdvanceTheNextRun)
{
    Configure("BackupStartDate=" + QByteArray::number(EncodeDate(2026, 1, 1)) + "\nBackupTime="
              + QByteArray::number(EncodeTime(4, 0, 0), 'g', 17) + "\nBackupInterval(days)=7\n");
    // Slots run from 1 January at 04:00 in steps of seven days, so at noon on the 10th the next is
    // the 15th. The timer gets the whole distance, 4 days and 16 hours.
    Manager().RecalculateNextRun();
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 1, 15, 4), kStoredTimeError);
    EXPECT_EQ(FTimer->Interval(), std::llround((At(2026, 1, 15, 4) - FNow) * kMsecsPerDay));

    // Advancing moves a passed run on by whole intervals and tells the dialog.
    FNow = At(2026, 1, 29, 5);
    // Counted from here because earlier calls may have reported changes too. The slots of 15, 22
    // and 29 January have passed, the last by one hour, so the run moves on to 5 February.
    const int changes = FChanges;
    Manager().AdvanceNextRun();
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 2, 5, 4), kStoredTimeError);
    EXPECT_EQ(FChanges, changes + 1);

    // Switched off, the stored run stays and the timer stops.
    GetAppConfig().SetBackupEnabled(false);
    // With this date a recalculation would give a later slot, so the unchanged value shows that
    // the disabled schedule was left alone.
    FNow = At(2026, 3, 1, 0);
    Manager().RecalculateNextRun();
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 2, 5, 4), kStoredTimeError);
    EXPECT_FALSE(FTimer->Enabled());
}

TEST_F(BackupTest, WarningDelayAndCancel)
{
    // The run is due exactly at FNow, so the first tick already brings the warning.
    const TDateTime next = At(2026, 1, 10, 12);
    Configure("BackupNextRunTime=" + QByteArray::number(next, 'g', 17) + "\nBackupInterval(days)=7\n");
    Manager();

    // Delay: thirty minutes, the stored run untouched; the next tick asks again.
    FWarningResult = kBackupWarningDelay;
    FTimer->Fire();
    EXPECT_EQ(FWarnings, 1);
    EXPECT_EQ(Manager().State(), bsDelayed);
    EXPECT_TRUE(FTimer->Enabled());
    EXPECT_EQ(FTimer->Interval(), 1800000);
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), next, kStoredTimeError);
    EXPECT_TRUE(FMessages.Entries.empty());

    // Cancel: the run moves to the next interval, with a message.
    FNow += EncodeTime(0, 30, 0);
    FWarningResult = kBackupWarningCancel;
    FTimer->Fire();
    EXPECT_EQ(FWarnings, 2);
    EXPECT_EQ(Manager().State(), bsIdle);
    // The run moves from its own stored time by one interval, so it stays at 12:00 and does not
    // drift to the 12:30 at which it was cancelled.
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), next + 7, kStoredTimeError);
    ASSERT_EQ(FMessages.Entries.size(), 1u);
    EXPECT_EQ(FMessages.Entries[0].Caption, QStringLiteral("OVD2 Database Backup 10/01/2026"));
    EXPECT_EQ(FMessages.Entries[0].Text,
              QStringLiteral("Automatic backup cancelled.\n\nNext automatic backup 17/01/2026 12:00:00"));
    EXPECT_EQ(FMessages.Entries[0].Kind, TUserMessageKind::Warning);
    EXPECT_FALSE(FMessages.Entries[0].Modal);
    EXPECT_TRUE(FTimer->Enabled());
}

// Five older automatic backups beside an embedded database: the new one restores with its rows and
// only the newest four stay, each with its log and error file.
TEST_F(BackupTest, BackupNowBacksUpAndPrunesTheOldest)
{
    const QString database = NewDatabase(QStringLiteral("test.fdb"));
    RunStatements(database, {QStringLiteral("CREATE TABLE T (N INTEGER)"), QStringLiteral("INSERT INTO T VALUES (1)"),
                             QStringLiteral("INSERT INTO T VALUES (2)"), QStringLiteral("INSERT INTO T VALUES (3)")});
    // The stems are stored oldest first, dated 1 to 5 January 2025, and the checks below rely on
    // that order.
    QStringList older;
    for (int day = 1; day <= 5; ++day) {
        const QString stem = FilePath(QStringLiteral("test.2025010%1-0400.auto").arg(day));
        older << stem;
        for (const char* extension : {".fbk", ".log", ".err"})
            WriteFile(stem + QLatin1String(extension), "old");
    }
    FNow = At(2026, 12, 12, 9, 58);
    Configure("BackupsToKeep=4\nBackupInterval(days)=7\nBackupNextRunTime="
                  + QByteArray::number(At(2026, 12, 12, 4), 'g', 17) + "\n",
              database);
    // Taken after the rows are written and before the backup starts, so that the free space
    // reported below matches the file exactly.
    const qint64 size = QFileInfo(database).size();
    Manager().FreeSpace = [size](const QString& directory) {
        EXPECT_FALSE(directory.isEmpty());
        return size;  // exactly enough
    };
    RunBackupNow();

    const QString backup = FilePath(QStringLiteral("test.20261212-0958.auto.fbk"));
    const QString log = FilePath(QStringLiteral("test.20261212-0958.auto.log"));
    ASSERT_TRUE(QFileInfo::exists(backup));
    const QStringList lines = ReadLines(log);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Backuplog ") + log);
    EXPECT_EQ(lines[1], QStringLiteral("Using embedded firebird server"));
    // The service's own output names the file it wrote.
    // The service wrote it under its partial name, which it gets rid of once complete.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("gbak:creating file ") + PartialBackupFileName(backup)));
    EXPECT_FALSE(QFileInfo::exists(PartialBackupFileName(backup)));

    // Keeping four includes the new backup. Of the six now present the two oldest go with their
    // side files, which leaves older[2] to older[4] and the new one.
    for (int i = 0; i < 2; ++i)
        for (const char* extension : {".fbk", ".log", ".err"})
            EXPECT_FALSE(QFileInfo::exists(older[i] + QLatin1String(extension))) << older[i].toStdString();
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(QFileInfo::exists(older[i] + QStringLiteral(".fbk")));

    EXPECT_DOUBLE_EQ(GetAppConfig().GetLastBackupDateTime(), FNow);
    EXPECT_EQ(GetAppConfig().GetLastBackupFile(), backup);
    // The stored run of 12 December at 04:00 had passed by 09:58, so a backup started by hand also
    // moves the schedule on by its seven days.
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 12, 19, 4), kStoredTimeError);
    ASSERT_EQ(FMessages.Entries.size(), 1u);
    EXPECT_EQ(FMessages.Entries[0].Kind, TUserMessageKind::Information);
    EXPECT_EQ(FMessages.Entries[0].Caption, QStringLiteral("OVD2 Database Backup 12/12/2026"));
    // Start and finish are equal because FNow does not move during the backup.
    EXPECT_EQ(FMessages.Entries[0].Text,
              QStringLiteral("Backup of Event and Datalog completed.\n\n  Start time 12/12/2026 09:58:00\n"
                             "  Finish time 12/12/2026 09:58:00\n\nNext automatic backup 19/12/2026 04:00:00"));

    // The backup restores with its rows.
    const QString restored = FilePath(QStringLiteral("restored.fdb"));
    // The command-line tool creates a new database from the file, so this checks the backup's
    // content and not just its presence.
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), QString::fromLatin1(kTestUser),
                                        QStringLiteral("-password"), QString::fromLatin1(kTestPassword), backup, restored});
    ASSERT_TRUE(gbak.waitForFinished(60000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    TTestSession session(restored);
    session.Transaction.StartTransaction();
    session.Sql.SetSQL(QStringLiteral("SELECT count(*) FROM T"));
    session.Sql.ExecQuery();
    EXPECT_EQ(session.Sql.Fields(0).AsInteger(), 3);
    session.Transaction.Commit();
}

TEST_F(BackupTest, FailuresWriteTheErrorFileAndKeepTheLastBackup)
{
    const QString database = NewDatabase(QStringLiteral("gone.fdb"));
    const QByteArray last = "LastBackupDateTime=46000.5\nLastBackupFile=/old/backup.fbk\nBackupInterval(days)=1\n"
                            "BackupNextRunTime="
                            + QByteArray::number(At(2026, 1, 9, 4), 'g', 17) + "\n";
    const qint64 size = QFileInfo(database).size();
    // The row order matters: the second case deletes the database that the first still needs. Its
    // error text comes from Firebird, so the expected strings stay empty and those two lines are
    // not compared.
    struct TCase {
        const char* Name;
        qint64 FreeSpace;
        bool RemoveDatabase;
        QString Error;
        QString ErrorClass;
    } cases[] = {
        {"one byte short", size - 1, false,
         QStringLiteral("Insufficient disk space available to start backup. The available space must be greater than "
                        "the database size before the backup will start."),
         QStringLiteral("EDBBackupError")},
        {"database gone", size, true, QString(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FManager.reset();
        FMessages.Entries.clear();
        Configure(last, database);
        if (c.RemoveDatabase) {
            ASSERT_TRUE(QFile::remove(database));
        }
        // RunBackupNow waits for the thread, so c outlives the use of this reference during the
        // backup.
        Manager().FreeSpace = [&c](const QString&) { return c.FreeSpace; };
        RunBackupNow();

        // FNow is the same in both cases, so both use this file name.
        const QString errorFile = FilePath(QStringLiteral("gone.20260110-1200.auto.err"));
        const QStringList lines = ReadLines(errorFile);
        ASSERT_GE(lines.size(), 9);
        EXPECT_EQ(lines[0], QStringLiteral("An error occurred backing up the database file"));
        EXPECT_EQ(lines[2], QStringLiteral("Database name: ") + database);
        EXPECT_EQ(lines[3], QStringLiteral("Backup to : ") + FilePath(QStringLiteral("gone.20260110-1200.auto.fbk")));
        EXPECT_EQ(lines[4], QStringLiteral("Backup log : ") + FilePath(QStringLiteral("gone.20260110-1200.auto.log")));
        EXPECT_EQ(lines[5], QStringLiteral("Using embedded firebird server"));
        EXPECT_EQ(lines[6], QStringLiteral("Error Details:"));
        if (!c.ErrorClass.isEmpty()) {
            EXPECT_EQ(lines[7], c.ErrorClass);
            EXPECT_EQ(lines[8], c.Error);
        }
        EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("gone.20260110-1200.auto.fbk"))));
        EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("gone.20260110-1200.auto.fbk.part"))));

        // A failed run leaves the record of the last good backup as it was, yet the schedule goes
        // on: from 9 January at 04:00 in daily steps, the first slot after noon on the 10th is the
        // 11th.
        EXPECT_DOUBLE_EQ(GetAppConfig().GetLastBackupDateTime(), 46000.5);
        EXPECT_EQ(GetAppConfig().GetLastBackupFile(), QStringLiteral("/old/backup.fbk"));
        EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 1, 11, 4), kStoredTimeError);
        ASSERT_EQ(FMessages.Entries.size(), 1u);
        const auto& message = FMessages.Entries[0];
        EXPECT_EQ(message.Kind, TUserMessageKind::Error);
        EXPECT_EQ(message.Caption, QStringLiteral("OVD2 Database Backup 10/01/2026"));
        // The user sees the first line of the error text that the error file holds below the class
        // name.
        EXPECT_TRUE(message.Text.startsWith(QStringLiteral("Error during backup of Event and Datalog.\n\n") + lines[8]))
            << message.Text.toStdString();
        EXPECT_TRUE(message.Text.contains(QStringLiteral("\n\nDetails in ") + errorFile + QStringLiteral("\n\n")));
        EXPECT_TRUE(message.Text.endsWith(QStringLiteral("\n\nNext automatic backup 11/01/2026 04:00:00")));
    }
}

// A run killed before its end left an empty backup and a partial one: neither counts among the kept
// backups, so the clean-up after the next backup keeps the newest good one.
TEST_F(BackupTest, KilledRunsLeaveNothingThatPushesOutAGoodBackup)
{
    const QString database = NewDatabase(QStringLiteral("test.fdb"));
    const QString older = FilePath(QStringLiteral("test.20250101-0400.auto.fbk"));
    const QString good = FilePath(QStringLiteral("test.20250102-0400.auto.fbk"));
    // By their names this file and the partial one are newer than the good backup. With two to
    // keep, counting either of them would leave no place for the good one beside the new backup.
    const QString empty = FilePath(QStringLiteral("test.20250103-0400.auto.fbk"));
    const QString partial = FilePath(QStringLiteral("test.20250104-0400.auto.fbk.part"));
    WriteFile(older, "old");
    WriteFile(good, "good");
    WriteFile(empty, "");
    WriteFile(partial, "half");
    FNow = At(2026, 12, 12, 9, 58);
    Configure("BackupsToKeep=2\nBackupNextRunTime=" + QByteArray::number(FNow + 1, 'g', 17) + "\n", database);
    // One tebibyte, so that the space check plays no part here.
    Manager().FreeSpace = [](const QString&) { return std::int64_t(1) << 40; };
    // The new backup and the one of 2 January fill the two places, so the one of 1 January is
    // deleted. The partial file is removed as well, without taking a place.
    RunBackupNow();

    const QString backup = FilePath(QStringLiteral("test.20261212-0958.auto.fbk"));
    EXPECT_GT(QFileInfo(backup).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(good));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_EQ(GetAppConfig().GetLastBackupFile(), backup);
}

// A new installation stores no run time: its first backup waits for the schedule's next slot
// (the default start 3 January 2010, a Sunday, 04:00, weekly), not a minute after the first start.
TEST_F(BackupTest, ANewInstallationsFirstBackupFallsOnTheNextSlot)
{
    Configure("");
    // The rest of the test depends on this: with a stored time the manager would use it and
    // compute no slot.
    ASSERT_FALSE(GetAppConfig().HasBackupNextRunTime());
    Manager();
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 1, 11, 4), kStoredTimeError);
    EXPECT_TRUE(FTimer->Enabled());
    // From Saturday noon to Sunday 04:00 are 16 hours.
    EXPECT_EQ(FTimer->Interval(), 16 * 3600000);
    // From then on the stored time rules, as after any start.
    FManager.reset();
    // Past the stored run. Computing a new slot at this start would skip the missed backup until
    // the 18th; keeping the stored time makes it due after the minimum wait.
    FNow = At(2026, 1, 12, 12);
    Manager();
    EXPECT_NEAR(GetAppConfig().GetBackupNextRunTime(), At(2026, 1, 11, 4), kStoredTimeError);
    EXPECT_EQ(FTimer->Interval(), kMinBackupWaitMs);
}

// The program is closing: a due backup does not start, the warning that the shutdown closed starts
// nothing, and a backup that was running ends without a message that would wait for a click.
TEST_F(BackupTest, AStoppedManagerStartsNoBackupAndSaysNothing)
{
    const QString database = NewDatabase();
    Configure("BackupNextRunTime=" + QByteArray::number(FNow, 'g', 17) + "\n", database);
    Manager().Stop();
    EXPECT_FALSE(FTimer->Enabled());
    // Fired by hand although the timer is off, as a tick would arrive that was already under way
    // when Stop was called.
    FTimer->Fire();
    Manager().BackupNow();
    EXPECT_EQ(FWarnings, 0);
    EXPECT_EQ(Manager().State(), bsIdle);

    // The shutdown came while the warning was up: it closed with no button's result.
    FManager.reset();
    // Replaces the fixture's hook for the rest of this test. It stops the manager from inside its
    // own tick, so the manager has to notice the stop after the warning returns. TearDown empties
    // the hook again.
    SetBackupWarningHook([this] {
        ++FWarnings;
        Manager().Stop();
        return 0;
    });
    Manager();
    FTimer->Fire();
    EXPECT_EQ(FWarnings, 1);
    EXPECT_EQ(Manager().State(), bsIdle);
    EXPECT_FALSE(FTimer->Enabled());
    EXPECT_TRUE(FMessages.Entries.empty());

    // Running when the shutdown came: its report records it and shows nothing.
    FManager.reset();
    Manager().BackupNow();
    ASSERT_EQ(Manager().State(), bsRunning);
    // Stop does not abandon the running thread. The backup completes and its report is still
    // handled, which is why the file name reaches the configuration below.
    Manager().Stop();
    Manager().WaitForBackupThread();
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager().State(), bsIdle);
    EXPECT_EQ(GetAppConfig().GetLastBackupFile(), FilePath(QStringLiteral("test.20260110-1200.auto.fbk")));
    EXPECT_FALSE(FTimer->Enabled());
    EXPECT_TRUE(FMessages.Entries.empty());
}

// A backup still running when the next one falls due: that one is skipped with a message.
TEST_F(BackupTest, DueWhileRunningIsSkipped)
{
    const QString database = NewDatabase();
    Configure("BackupInterval(days)=7\nBackupNextRunTime=" + QByteArray::number(At(2026, 1, 10, 4), 'g', 17) + "\n",
              database);
    Manager().BackupNow();
    ASSERT_EQ(Manager().State(), bsRunning);
    // The report waits in the event queue, so the backup counts as running whatever the thread does.
    FTimer->Fire();
    EXPECT_EQ(FWarnings, 0);
    ASSERT_EQ(FMessages.Entries.size(), 1u);
    EXPECT_EQ(FMessages.Entries[0].Text, QStringLiteral("Skipping automatic backup as there is a backup currently "
                                                        "active.\n\nNext automatic backup 17/01/2026 04:00:00"));
    Manager().WaitForBackupThread();
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager().State(), bsIdle);
}

TEST_F(BackupTest, WarningResultBackupNowStartsTheBackup)
{
    // The run is due at once, and the fixture's default answer starts the backup.
    Configure("BackupNextRunTime=" + QByteArray::number(FNow, 'g', 17) + "\n", NewDatabase());
    Manager();
    FTimer->Fire();
    EXPECT_EQ(FWarnings, 1);
    EXPECT_EQ(Manager().State(), bsRunning);
    // The timer rests while the backup runs.
    EXPECT_FALSE(FTimer->Enabled());
    Manager().WaitForBackupThread();
    QCoreApplication::processEvents();
    EXPECT_EQ(Manager().State(), bsIdle);
    // at() throws when no message was recorded, where an index would read past the end.
    EXPECT_EQ(FMessages.Entries.at(0).Kind, TUserMessageKind::Information);
}

// A server elsewhere: the log and error file on this computer, the backup on the server's path.
TEST_F(BackupTest, RemoteServerRules)
{
    Configure("", QStringLiteral("/srv/db/DataLogv5.fdb"), QStringLiteral("dbhost"));
    // Building the thread object is enough to fill these fields from the configuration. BackupNow
    // is not called, so no backup is attempted on dbhost.
    TDBBackupThread thread(Manager());
    EXPECT_FALSE(thread.ServerIsLocal);
    EXPECT_EQ(thread.ServerName, QStringLiteral("dbhost"));
    EXPECT_EQ(thread.DataLogDirectory, GetAppConfig().GetDataLogDirectory());
    const TBackupFileNames names = GetBackupFileNames(thread.DatabaseFile, thread.ServerIsLocal,
                                                      thread.DataLogDirectory, FNow);
    // The configured directory ends with its separator, so the name is appended directly.
    EXPECT_EQ(names.LogFile, GetAppConfig().GetDataLogDirectory() + QStringLiteral("DataLogv5.20260110-1200.auto.log"));
    // Host names are compared without regard to case, and the loopback address counts like the
    // name.
    for (const char* local : {"localhost", "LocalHost", "127.0.0.1"}) {
        FManager.reset();
        Configure("", QStringLiteral("/srv/db/DataLogv5.fdb"), QString::fromLatin1(local));
        EXPECT_TRUE(TDBBackupThread(Manager()).ServerIsLocal) << local;
    }
}

// The loopback server counts as local: it writes the backup itself into its own directory.
TEST_F(BackupTest, LoopbackServerWritesTheBackup)
{
    if (!ServerUsable())
        GTEST_SKIP() << "no Firebird server on the loopback";
    const passwd* firebird = ::getpwnam("firebird");
    ASSERT_NE(firebird, nullptr);
    const QString directory = FilePath(QStringLiteral("server"));
    ASSERT_TRUE(QDir().mkpath(directory));
    // The server process creates the database and the backup under its own account, so that
    // account must own the directory. Giving a directory away needs root.
    ASSERT_EQ(::chown(directory.toLocal8Bit().constData(), firebird->pw_uid, firebird->pw_gid), 0);
    const QString database = directory + QStringLiteral("/served.fdb");
    CreateTestDatabase(QString::fromLatin1(kServerHost) + QLatin1Char(':') + database);
    Configure("", database, QStringLiteral("localhost"));
    RunBackupNow();
    ASSERT_EQ(FMessages.Entries.size(), 1u);
    EXPECT_EQ(FMessages.Entries[0].Kind, TUserMessageKind::Information) << FMessages.Entries[0].Text.toStdString();
    const QString backup = directory + QStringLiteral("/served.20260110-1200.auto.fbk");
    const QFileInfo info(backup);
    ASSERT_TRUE(info.exists());
    // The owner shows which process wrote the file: the server's account, not the one running the
    // test.
    EXPECT_EQ(info.ownerId(), firebird->pw_uid);
    const QStringList lines = ReadLines(directory + QStringLiteral("/served.20260110-1200.auto.log"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("Using firebird server on localhost"));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("gbak:creating file ") + backup));
    EXPECT_EQ(GetAppConfig().GetLastBackupFile(), backup);
}

}  // namespace ovd
