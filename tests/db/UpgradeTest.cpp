/*
 * Runs the database upgrade chain on real Firebird files and checks the schema, rows, prompts,
 * backups and procedures it leaves. Cases start from databases that CachedFile keeps on disk
 * between processes: a template built from SQL, and files the chain itself took to a given
 * version. A case upgrades its own copy. UpgradeTest registers a fake user interface and runs the
 * upgrade as a queued work item; UpgradeCutTest runs it in child processes killed after chosen
 * commits, which it learns by hooking an uncut run. UseDatabase has to name the copy before an
 * upgrade starts, and the template has to be resolved before the cache lock is taken.
 */
#include "FirebirdTestEnv.h"

#include "db/DBAccess.h"
#include "db/DBUpgrade.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <algorithm>
#include <vector>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

namespace ovd {

namespace {

// Answers the questions and counts what the upgrade showed.
struct TFakeUi : IUpgradeUserInterface {
    // Consent by default, so a case sets this only when it wants the user to cancel.
    bool Answer = true;
    QStringList Questions;
    QStringList Captions;
    int BackupWindows = 0;
    int ProgressWindows = 0;
    // Shared by the backup and progress windows: a show adds one and a hide takes one away, so
    // zero at the end of a run means that no window was left open.
    int OpenWindows = 0;
    int LastProgress = -1;
    bool Confirm(const QString& text, const QString& caption) override
    {
        Questions << text;
        Captions << caption;
        return Answer;
    }
    void ShowBackupWindow(const QString&) override
    {
        ++BackupWindows;
        ++OpenWindows;
    }
    void HideBackupWindow() override { --OpenWindows; }
    void BeginProgress() override
    {
        ++ProgressWindows;
        ++OpenWindows;
    }
    void SetProgress(int position) override { LastProgress = position; }
    void EndProgress() override { --OpenWindows; }
};

// Compared with the prompt character for character, line breaks included, so a change to the
// wording in the upgrader has to be made here too.
const QString kLocalQuestion = QStringLiteral(
    "Ovidane needs to upgrade the contents of the database.\r\n\r\nA backup of the database will be created "
    "before the upgrade is applied.\r\nThe upgrade may take a while, in which case a progress bar may be displayed.");


// Files that outlive the process, next to the test program, for the other processes of the run:
// remade when older than what they are made from. One process makes a file while the others wait.
QString CachedFile(const QString& name, const QDateTime& madeFrom, const std::function<void(const QString&)>& make)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/upgrade-cache");
    QDir().mkpath(dir);
    // One lock serves the whole directory, not one file, so two databases are never made at the
    // same time. It is let go when the function returns. A second call to CachedFile from inside
    // make would wait for this same lock in vain, so whatever make needs from the cache has to be
    // fetched beforehand.
    QLockFile lock(dir + QStringLiteral("/lock"));
    // Qt takes a lock older than 30 seconds for a leftover by default. Making a database can last
    // longer than that, and a waiting process would then break the lock of one still at work.
    lock.setStaleLockTime(std::chrono::minutes(10));
    const QString file = dir + QLatin1Char('/') + name;
    // Within a case's time-out (120 s), so that a case that waits in vain says what for.
    constexpr int waitMs = 100 * 1000;
    // The failure is recorded without ending the case, and the path is returned all the same,
    // though the file may be absent or out of date. The message here then explains the failures
    // that follow from it.
    if (!lock.tryLock(waitMs)) {
        ADD_FAILURE() << "Gave up after " << waitMs / 1000 << " s waiting for another case to make the cached databases in "
                      << dir.toStdString() << " (for " << name.toStdString() << ")";
        return file;
    }
    // Looked at only once the lock is held, so a file that another process finished during the
    // wait is found and not made a second time.
    const QFileInfo info(file);
    // A file with exactly the same time as its source counts as up to date; only an older one is
    // remade.
    if (!info.exists() || info.lastModified() < madeFrom) {
        // The database is built under a working name and renamed when complete. A process that
        // dies in between leaves a ".new" file, never a half-made one under the final name that
        // later runs would take as ready.
        const QString work = file + QStringLiteral(".new");
        // Clears what an interrupted run may have left under the working name.
        QFile::remove(work);
        make(work);
        // QFile::rename does not replace an existing file, so the outdated one has to go first.
        QFile::remove(file);
        EXPECT_TRUE(QFile::rename(work, file));
    }
    return file;
}

// The project's template, made as the installation makes it.
QString TemplateFile()
{
    // Worked out once per process: the first call takes the lock and compares the dates, later
    // calls return the stored path without touching the lock.
    static const QString path = [] {
        const QString sql = test::SourcePath("data/db/template-v1.sql");
        // Dated by the SQL script, so editing the script remakes the template, while rebuilding
        // the test program does not.
        return CachedFile(QStringLiteral("template.fdb"), QFileInfo(sql).lastModified(), [](const QString& file) {
            MakeTemplateDatabase(file);
            EXPECT_TRUE(QFile::exists(file));
        });
    }();
    return path;
}

// Removes the target first because QFile::copy refuses to overwrite, which lets a case copy over
// the same name again and again. Returns the target, so the call can stand where a path is wanted.
QString CopyTo(const QString& from, const QString& to)
{
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    // Read and write for owner, user, group and others. The copy would otherwise take the
    // permissions of its source, and the database may be opened by a server under another account.
    QFile::setPermissions(to, QFileDevice::Permissions(0x6666));
    return to;
}

// Drives the upgrader directly on a session of its own, without the queue and the error text of
// RunUpgradeItem, so an exception reaches the caller and the commit is then not made. DatabaseAt
// uses it to stop part of the way; UpgradeCutTest uses it for the run that is not cut.
void Upgrade(const QString& path, int stopAt)
{
    TTestSession session(path);
    session.Transaction.StartTransaction();
    TDatabaseUpgrader upgrader(session.Sql);
    // The version at which the chain halts: 24 leaves a database at schema 24, and
    // kCurrentSchemaVersion lets it run to the end.
    upgrader.StopAtVersion = stopAt;
    upgrader.UpgradeDatabase();
    session.Transaction.Commit();
}


// Makes isql output comparable with a list: padding at both ends of a line and blank lines go,
// spaces inside stay. That is why one query puts a note in brackets: "[  kept note ]" keeps the
// note's own leading and trailing blanks.
QStringList Lines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

// Fixture for the cases that upgrade a database. It supplies copies at a chosen version, the run
// through the work item, and small helpers that read the result back. Scalar and Version open a
// session per call and so see committed data only, while Exec, Value and Reads work on a session
// the case holds open, inside its transaction.
class UpgradeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Registers a pointer to a member of this fixture, so it must not stay registered beyond
        // the fixture's life; TearDown takes it back.
        SetUpgradeUserInterface(&FUi);
    }
    void TearDown() override
    {
        // Unregistered before the base class tears down, so that nothing can call into FUi once it
        // is gone.
        SetUpgradeUserInterface(nullptr);
        DbTest::TearDown();
        WaitForServicesToSettle();
    }

    // A copy of the template taken to the version by the chain itself, stopped there; made anew
    // when the steps (this program) changed.
    QString DatabaseAt(int version)
    {
        // The steps are compiled into this program, so its own file time stands for their age:
        // after a rebuild each cached version is remade when it is next asked for.
        const QDateTime program = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
        const QString templateFile = TemplateFile();  // before the lock: made under it too
        return CachedFile(QStringLiteral("v%1.fdb").arg(version), program, [&](const QString& file) {
            // A separate interface answers the prompts raised while the cached file is made. The
            // case's own counts in FUi thus stay the same whether the file was found or had to be
            // built.
            TFakeUi ui;
            SetUpgradeUserInterface(&ui);
            CopyTo(templateFile, file);
            // The configured database now points at the working file in the cache, and nothing
            // here sets it back. A case that runs the upgrade therefore calls UseDatabase with its
            // own copy after DatabaseAt has returned.
            UseDatabase(file);
            Upgrade(file, version);
            SetUpgradeUserInterface(&FUi);
            // Upgrading to the version may leave backups and logs beside the working file. They
            // are cleared here, while the lock is still held, so that the cache keeps just its
            // databases. entryList gives bare names, hence the directory is put in front again.
            for (const QString& made : QDir(QFileInfo(file).path()).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.log")}))
                QFile::remove(QFileInfo(file).path() + QLatin1Char('/') + made);
        });
    }

    // The default name matters: BackupFiles looks for names that start with "DataLogv5.", so a
    // copy under another name would have its backups overlooked. A second call with the same name
    // replaces the earlier copy.
    QString Copy(const QString& from, const QString& name = QStringLiteral("DataLogv5.FDB"))
    {
        return CopyTo(from, FFiles.path() + QLatin1Char('/') + name);
    }

    // Runs the upgrade item on the synchronous executor; the error text, empty on success.
    QString RunUpgradeItem()
    {
        QString error;
        auto item = std::make_unique<TDBUpgraderQI>();
        // Ownership of the item moves to the queue below, so a plain pointer is kept for the
        // callback, which runs while the item is still being handled.
        TDBUpgraderQI* raw = item.get();
        raw->OnError = [&error, raw] { error = raw->ErrorMessage; };
        GetDBAccess().AddItem(std::move(item));
        // Ends the executors before returning, because the callback holds a reference to the local
        // error text.
        FreeDBExecutors();
        return error;
    }

    // Returns the first column of the first row, or -1 when there is no row. Being a new session,
    // it sees what others have committed and nothing still pending.
    static int Scalar(const QString& path, const QString& select)
    {
        TTestSession session(path);
        session.Transaction.StartTransaction();
        session.Sql.SetSQL(select);
        session.Sql.ExecQuery();
        return session.Sql.Eof() ? -1 : session.Sql.Fields(0).AsInteger();
    }

    // Gives -1 when the Version table is empty, which the "no version row" case expects.
    static int Version(const QString& path) { return Scalar(path, QStringLiteral("SELECT TheVersion FROM Version")); }
    // A statement run on the session, and the first column of a query's first row (-1000 for none).
    static void Exec(TTestSession& s, const QString& text)
    {
        // Closed before and after, since the one query object of the session is shared by
        // everything a case runs on it and an open result would be in the way.
        s.Sql.Close();
        s.Sql.SetSQL(text);
        s.Sql.ExecQuery();
        s.Sql.Close();
    }
    static int Value(TTestSession& s, const QString& text)
    {
        s.Sql.Close();
        s.Sql.SetSQL(text);
        s.Sql.ExecQuery();
        // The value has to be taken before Close ends the result. The mark for no row is -1000 and
        // not -1, because -1 is an id that the cases store and read themselves.
        const int v = s.Sql.Eof() ? -1000 : s.Sql.Fields(0).AsInteger();
        s.Sql.Close();
        return v;
    }
    // The records of a table the session's attachment has read so far, one by one and through an
    // index; the session's transaction is committed and started again around the look.
    struct TReads {
        // Rows met by walking the table in storage order, as happens when no index serves the
        // query.
        int Natural = 0;
        int Indexed = 0;
    };
    static TReads Reads(TTestSession& s, const QString& table)
    {
        // Firebird freezes the monitoring tables at their first use in a transaction, so only a
        // new transaction shows fresh counts. The commit also makes the caller's pending changes
        // permanent: a rollback at the end of a case undoes just what came after the last call.
        s.Transaction.Commit();
        s.Transaction.StartTransaction();
        s.Sql.Close();
        // The join on the attachment's statistics id picks the counters of this connection,
        // leaving out those kept for the database as a whole or for single statements. A table not
        // yet read has no row, and COALESCE turns its empty sum into 0. The name is put in
        // capitals because that is how the catalogue stores unquoted names.
        s.Sql.SetSQL(QStringLiteral(
            "SELECT COALESCE(SUM(r.MON$RECORD_SEQ_READS), 0), COALESCE(SUM(r.MON$RECORD_IDX_READS), 0) FROM MON$TABLE_STATS t "
            "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID JOIN MON$ATTACHMENTS a ON a.MON$STAT_ID = t.MON$STAT_ID "
            "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND t.MON$TABLE_NAME = '%1'").arg(table.toUpper()));
        s.Sql.ExecQuery();
        // Totals since the connection was opened, not since the last call. A caller either
        // subtracts an earlier reading or, as the Pontal case does, opens a fresh session and uses
        // the total as it is.
        const TReads counted{s.Sql.Fields(0).AsInteger(), s.Sql.Fields(1).AsInteger()};
        s.Sql.Close();
        // Lets go of the frozen monitoring view, so the caller carries on in a transaction that
        // has not looked at it.
        s.Transaction.Commit();
        s.Transaction.StartTransaction();
        return counted;
    }
    // Asks the catalogue by name, so it tells that the index exists, not whether it is active.
    static bool HasEventLogIndex(const QString& path)
    {
        return Scalar(path, QStringLiteral("SELECT count(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IEVENTLOGID'")) == 1;
    }
    QStringList BackupFiles() const
    {
        // QDir sorts by name unless told otherwise, so of a pair with the same stem the .fbk comes
        // before the .log. The template case relies on that order when it takes entry 0 as the
        // backup and entry 1 as its log.
        return QDir(FFiles.path()).entryList({QStringLiteral("DataLogv5.*.fbk"), QStringLiteral("DataLogv5.*.log")});
    }

    // GoogleTest builds a new fixture for each test, so the counts start at zero. A case that
    // loops resets them by assignment, which keeps the address that was registered.
    TFakeUi FUi;
};

// A schema-1 database whose logs hold rows of one device, each with a note of 250 characters that
// tells its row: the events' "event note <NoteID> eee...", the data rows' "data note <capacity> ddd...".
QString EventNote(int n)
{
    // Must match the RPAD expression in FillFirstSchemaLogs to the last character, since the notes
    // are compared whole. For 7 the text "event note 7 " has 13 characters, and 237 times "e" fill
    // it up to 250.
    return QStringLiteral("event note %1 ").arg(n).leftJustified(250, QLatin1Char('e'));
}
QString DataNote(int n)
{
    // The counterpart for data rows: "data note 7 " has 12 characters, so 238 times "d" follow.
    return QStringLiteral("data note %1 ").arg(n).leftJustified(250, QLatin1Char('d'));
}

// Writes the given number of rows into each of the two logs, so 50000 means 100,000 rows in all.
// The row's index goes into NoteID for events and into CapacityRemaining for data.
// ExpectEveryRowAndNote finds the note that belongs to a row by that index, so the upgrade steps
// have to leave both columns unchanged for these rows.
void FillFirstSchemaLogs(const QString& path, int rows)
{
    TTestSession s(path);
    // The ":i" in the block is a variable of the block itself. With the check on, it would be
    // taken for a parameter that the program has to fill.
    s.Sql.ParamCheck = false;
    s.Transaction.StartTransaction();
    for (const QString& text :
         {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (1, 'one')"),
          QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0;\nBEGIN\n  WHILE (i < %1) DO\n  BEGIN\n"
                         "    INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, Note) VALUES (1, "
                         "DATEADD(:i SECOND TO TIMESTAMP '2020-01-01 00:00:00'), 1, :i, RPAD('event note ' || :i || ' ', 250, 'e'));\n"
                         "    INSERT INTO DataLog (RpsID, theTimeStamp, CapacityRemaining, Note) VALUES (1, "
                         "DATEADD(:i SECOND TO TIMESTAMP '2020-01-01 00:00:00'), :i, RPAD('data note ' || :i || ' ', 250, 'd'));\n"
                         "    i = i + 1;\n  END\nEND")
              .arg(rows)}) {
        s.Sql.Close();
        s.Sql.SetSQL(text);
        s.Sql.ExecQuery();
    }
    s.Sql.Close();
    // Without the commit neither the upgrade's own connection nor a child process would see the
    // rows.
    s.Transaction.Commit();
}

// Every row of the logs still there, each with its own note whole.
void ExpectEveryRowAndNote(const QString& path, int rows)
{
    // A row counts as wrong when its index is out of range, was met before, or goes with a note
    // that differs. With exactly as many rows as expected and none wrong, each index from 0 to
    // rows - 1 must occur once, so a lost row cannot be hidden by a doubled one.
    TTestSession s(path);
    s.Transaction.StartTransaction();
    // Pairs a query that yields index and note with the function that rebuilds the note for that
    // index.
    const struct {
        const char* Select;
        QString (*Note)(int);
    } logs[] = {{"SELECT NoteID, Note FROM EventLog", &EventNote},
                {"SELECT CAST(CapacityRemaining AS INTEGER), Note FROM DataLog", &DataNote}};
    for (const auto& log : logs) {
        SCOPED_TRACE(log.Select);
        std::vector<bool> seen(rows, false);
        int count = 0, wrong = 0;
        s.Sql.Close();
        s.Sql.SetSQL(QString::fromLatin1(log.Select));
        for (s.Sql.ExecQuery(); !s.Sql.Eof(); s.Sql.Next()) {
            ++count;
            const int n = s.Sql.Fields(0).AsInteger();
            // The order of the tests matters: the range is checked first, because seen may be
            // indexed only with a number from 0 to rows - 1.
            if (n < 0 || n >= rows || seen[n] || s.Sql.Fields(1).AsString() != log.Note(n))
                ++wrong;
            else
                seen[n] = true;
        }
        s.Sql.Close();
        // Expectations rather than assertions, so the data log is still examined when the event
        // log has already failed.
        EXPECT_EQ(count, rows);
        EXPECT_EQ(wrong, 0);
    }
    s.Transaction.Commit();
}

// The schema as the catalogue tells it, and the rows of the tables the steps fill: two databases
// upgraded alike tell the same.
QStringList SchemaOf(const QString& path)
{
    TTestSession s(path);
    s.Transaction.StartTransaction();
    QStringList lines;
    // Each query returns one line of text that begins with its kind, so all results fit in one
    // list. Joining text with NULL gives NULL in SQL, hence COALESCE around the columns that may
    // be empty, as one such column would blank out the whole line. Constraints named INTEG_ are
    // left out: the server numbers those itself, so their names may differ between two databases
    // that are otherwise alike.
    const QStringList selects{
        "SELECT 'column ' || TRIM(r.RDB$RELATION_NAME) || '.' || TRIM(r.RDB$FIELD_NAME) || ' ' || r.RDB$FIELD_POSITION || ' ' "
        "|| f.RDB$FIELD_TYPE || ' ' || COALESCE(f.RDB$FIELD_LENGTH, 0) || ' ' || COALESCE(r.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS r "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'index ' || TRIM(RDB$INDEX_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || COALESCE(RDB$UNIQUE_FLAG, 0) || ' ' "
        "|| COALESCE(RDB$INDEX_TYPE, 0) || ' ' || COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'constraint ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'",
        "SELECT 'version ' || TheVersion FROM Version",
        "SELECT 'event type ' || EventTypeID || ' ' || Description FROM EventType",
        "SELECT 'priority ' || PriorityID || ' ' || Description FROM Priority",
        "SELECT 'channel type ' || ChannelTypeID || ' ' || Description FROM ChannelTypes",
        "SELECT 'channel group ' || ChannelGroupID || ' ' || Description FROM ChannelGroups",
        "SELECT 'channel status ' || ChannelStatusID || ' ' || Description FROM ChannelStatus",
        "SELECT 'digital state ' || StateID || ' ' || Description FROM Digital_State",
        "SELECT 'alarm state ' || StateID || ' ' || Description FROM Alarm_State",
        "SELECT 'logged channel state ' || StateID || ' ' || Description FROM LoggedChannelStates"};
    for (const QString& select : selects) {
        s.Sql.Close();
        s.Sql.SetSQL(select);
        for (s.Sql.ExecQuery(); !s.Sql.Eof(); s.Sql.Next())
            lines << s.Sql.Fields(0).AsString().trimmed();
        s.Sql.Close();
    }
    // Procedures are read apart from the rest because each has two columns, the second with its
    // source. simplified() folds runs of blanks and line breaks into single spaces, so layout does
    // not count as a difference.
    s.Sql.SetSQL(QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (s.Sql.ExecQuery(); !s.Sql.Eof(); s.Sql.Next())
        lines << QStringLiteral("procedure %1 %2").arg(s.Sql.Fields(0).AsString(), s.Sql.Fields(1).AsString().simplified());
    s.Sql.Close();
    s.Transaction.Commit();
    // The queries ask for no order, and rows may come back differently from two databases with
    // different histories. Sorting lets the lists be compared directly.
    lines.sort();
    return lines;
}

// The backups beside the database, by name, with when each was last written.
std::map<QString, QDateTime> Backups(const QString& dir)
{
    // Keyed by file name, so that a later listing can be searched for each earlier file. Logs are
    // included along with the backups.
    std::map<QString, QDateTime> backups;
    for (const QFileInfo& info : QDir(dir).entryInfoList({QStringLiteral("*.fbk"), QStringLiteral("*.log")}, QDir::Files))
        backups[info.fileName()] = info.lastModified();
    return backups;
}

// A commit of the upgrade: the step's from-version (0 outside the steps) and its statement.
struct TCommit {
    int Step;
    QString Statement;
};

// An upgrade cut by killing its process right after each chosen commit of an uncut run, each run
// going on from what the one before left, and then run to its end: it reaches the schema of the
// uncut run with every row and note; no backup is ever written over; the first restores the
// database as it was.
class UpgradeCutTest : public UpgradeTest {
protected:
    // Works in four parts: an uncut run records the commits and the schema to reach, child
    // processes are then killed at the chosen commits one after another on the same database, a
    // last child runs to the end, and the first backup is restored. The predicate gets the whole
    // list and an index, so it can compare a commit with its neighbours.
    void Run(int rows, const std::function<bool(const std::vector<TCommit>&, std::size_t)>& cutAfter)
    {
        const QString fresh = FFiles.path() + QStringLiteral("/fresh.fdb");
        // Kept unchanged as the common source of both runs, so that a difference at the end can
        // come only from the cuts.
        CopyTo(TemplateFile(), fresh);
        FillFirstSchemaLogs(fresh, rows);

        // The uncut run, in this process, records its commits.
        const QString reference = CopyTo(fresh, FFiles.path() + QStringLiteral("/reference.fdb"));
        std::vector<TCommit> commits;
        // The hook writes into a local of this function and is therefore taken off as soon as the
        // reference upgrade is done.
        SetUpgradeCommitHook([&](int step, const QString& statement) { commits.push_back({step, statement}); });
        UseDatabase(reference);
        Upgrade(reference, kCurrentSchemaVersion);
        SetUpgradeCommitHook(nullptr);
        const QStringList schema = SchemaOf(reference);
        // Without this check, a reference run that stopped early would set a schema that an
        // equally incomplete cut run could match.
        ASSERT_TRUE(schema.contains(QStringLiteral("version %1").arg(kCurrentSchemaVersion)));
        ExpectEveryRowAndNote(reference, rows);
        WaitForServicesToSettle();

        // A directory of its own, so that Backups sees only what the children write and not what
        // the reference run left beside its database.
        const QString dir = FFiles.path() + QStringLiteral("/cut");
        ASSERT_TRUE(QDir().mkpath(dir));
        // Full rights for everyone. For a directory this includes the execute bit, without which
        // files in it cannot be reached.
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        const QString path = CopyTo(fresh, dir + QStringLiteral("/DataLogv5.FDB"));
        // Has to come after the reference run, which had its own path configured: the children
        // learn of the database from a copy of the configuration.
        UseDatabase(path);
        std::map<QString, QDateTime> backups;
        int cuts = 0;
        // The commits are taken in the order of the uncut run, and each child resumes where the
        // one before was killed. A resumed run makes fewer commits than the uncut one, so its
        // position in the list would mean nothing to the child; step and statement together name
        // the commit instead.
        for (std::size_t i = 0; i < commits.size(); ++i) {
            if (!cutAfter(commits, i))
                continue;
            SCOPED_TRACE(QStringLiteral("cut after commit %1 of %2, step %3: %4")
                             .arg(i + 1)
                             .arg(commits.size())
                             .arg(commits[i].Step)
                             .arg(commits[i].Statement.left(80))
                             .toStdString());
            const TChild child = RunChild(commits[i]);
            // Fatal, because a child that was not killed has gone past the chosen commit, possibly
            // to the end, and the remaining cuts would then find nothing left to upgrade.
            ASSERT_TRUE(child.Killed) << child.Output.toStdString();
            ++cuts;
            // Compared with the list from before this child, then replaced by the new one, so a
            // backup added in one round is guarded in all later rounds.
            ExpectBackupsKept(backups, Backups(dir));
            backups = Backups(dir);
        }
        // Catches a predicate that matches no statement, for instance after a change to the
        // wording of the steps; otherwise the case would pass without having cut anything.
        EXPECT_GT(cuts, 0);
        // A step of -1 asks for no cut, so this child has to end by itself with exit code 0.
        const TChild last = RunChild({-1, QString()});
        ASSERT_FALSE(last.Killed);
        EXPECT_EQ(last.ExitCode, 0) << last.Output.toStdString();
        ExpectBackupsKept(backups, Backups(dir));

        EXPECT_EQ(SchemaOf(path), schema);
        ExpectEveryRowAndNote(path, rows);
        EXPECT_TRUE(HasEventLogIndex(path));

        // The first backup, taken before any step ran, holds the database as it was.
        const auto first = std::min_element(backups.begin(), backups.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(first, backups.end());
        // The oldest file may be either half of the pair, the backup or its log. The two differ
        // only in their ending, so changing .log to .fbk yields the backup in both cases.
        QString fbk = first->first;
        fbk.replace(QStringLiteral(".log"), QStringLiteral(".fbk"));
        const QString restored = FFiles.path() + QStringLiteral("/restored.fdb");
        QProcess gbak;
        // Error output is merged into the standard output, so the text shown on a failure holds
        // gbak's own messages.
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), kTestUser, QStringLiteral("-password"),
                                            kTestPassword, dir + QLatin1Char('/') + fbk, restored});
        ASSERT_TRUE(gbak.waitForFinished(300000));
        EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
        // The first schema has no Version table. Its absence from the restored copy shows that the
        // backup was taken before any step had run.
        EXPECT_EQ(Scalar(restored, QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION'")), 0);
        ExpectEveryRowAndNote(restored, rows);
    }

    // How a child ended. ExitCode means something only when Killed is false, since QProcess gives
    // no valid code for a process that did not exit normally.
    struct TChild {
        bool Killed = false;
        int ExitCode = -1;
        QString Output;
    };
    // The upgrade in its own process on the configured database, killed after the commit (none for
    // step -1).
    TChild RunChild(const TCommit& cut)
    {
        // The program reads the configuration file named after it.
        const QString config = Dir() + QStringLiteral("/ovd_upgrade_cut.cfg");
        // QFile::copy does not overwrite, and the copy of the previous child would otherwise stay
        // in place.
        QFile::remove(config);
        EXPECT_TRUE(QFile::copy(InstalledFile(), config));
        QStringList args{Dir()};
        // Step 0 is a real value, for commits outside the steps, so only a negative step means no
        // cut.
        if (cut.Step >= 0) {
            // Passed in a file instead of on the command line, so the statement arrives whole
            // whatever its length, quotes or line breaks.
            const QString file = FFiles.path() + QStringLiteral("/cut-statement.sql");
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(cut.Statement.toUtf8());
            // Closing flushes the text to disk; the child reads the file from another process.
            out.close();
            args << QString::number(cut.Step) << file;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(OVD_UPGRADE_CUT_PROGRAM), args);
        // Waits without a limit, because the time depends on the number of rows and on how much of
        // the chain is left.
        EXPECT_TRUE(child.waitForFinished(-1));
        // QProcess reports a process ended by a signal as CrashExit, which is how a kill is told
        // from a normal end with an error code.
        return {child.exitStatus() == QProcess::CrashExit, child.exitCode(), QString::fromLocal8Bit(child.readAll())};
    }

    // No backup there before is gone or written again.
    static void ExpectBackupsKept(const std::map<QString, QDateTime>& before, const std::map<QString, QDateTime>& after)
    {
        // Walks the earlier list only, so new backups are welcome while an old one that is missing
        // or has another time fails. The assertion leaves just this function, and the cut run goes
        // on.
        for (const auto& [name, written] : before) {
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name.toStdString();
            EXPECT_EQ(found->second, written) << name.toStdString() << " written again";
        }
    }
};

bool StepBoundary(const std::vector<TCommit>& commits, std::size_t i)
{
    // The update of the version number marks the end of a step. The comparison is with the exact
    // start of the statement, upper and lower case included, so it has to follow the text that the
    // upgrader uses.
    return commits[i].Statement.startsWith(QLatin1String("UPDATE Version SET TheVersion"));
}

// A small database, cut at every step's end, after the first procedure 21 to 22 drops, and after
// each of its commits that moves the notes (a column added, notes copied, a column dropped or
// renamed).
TEST_F(UpgradeCutTest, CutAtEveryStepAndWhileTheNotesMoveThenRunAgainKeepsEveryNote)
{
    Run(300, [](const std::vector<TCommit>& commits, std::size_t i) {
        const TCommit& commit = commits[i];
        // True for the first commit of a new step, recognised by a different step number just
        // before it. The test for i > 0 keeps the look at the previous entry inside the list.
        const bool firstOfStep = i > 0 && commits[i - 1].Step != commit.Step;
        // Picks three kinds of commit: the end of a step, the first commit of step 21, and those
        // in step 21 whose statement mentions "Note" in exactly that spelling.
        return StepBoundary(commits, i) || (commit.Step == 21 && (firstOfStep || commit.Statement.contains(QLatin1String("Note"))));
    });
}

// The long cases, run by their own CTest entry. Every commit of every step, on a small database.
TEST_F(UpgradeCutTest, DISABLED_CutAfterEveryCommitOfEveryStepThenRunAgainReachesTheSameSchema)
{
    // GoogleTest skips names that begin with DISABLED_ unless told to run them. Every commit costs
    // a child process here, hence just 50 rows per log.
    Run(50, [](const std::vector<TCommit>&, std::size_t) { return true; });
}

// The size the field met: 100,000 rows with notes, cut at every step's end and after every commit
// of the steps that rewrite the logs (21 to 22, 33 to 34).
TEST_F(UpgradeCutTest, DISABLED_HundredThousandRowsCutAtEveryStepAndWhileTheNotesMoveKeepEveryNote)
{
    Run(50000, [](const std::vector<TCommit>& commits, std::size_t i) {
        return commits[i].Step == 21 || commits[i].Step == 33 || StepBoundary(commits, i);
    });
}

TEST(UpgradeChain, VersionsFromClassNamesAndBackupNeeds)
{
    // The first five steps reach version 20 and 22 are expected in all, so 17 remain for the way
    // from 20 to 37, one version each. The loop checks that each step begins where the one before
    // ended, so a gap or an overlap shows up as a pair of unequal numbers. A new step changes the
    // count here.
    const auto& steps = UpgradeSteps();
    ASSERT_EQ(steps.size(), 22u);
    EXPECT_EQ(GetFromVersion(steps[0]), 1);
    EXPECT_EQ(GetToVersion(steps[4]), 20);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(GetFromVersion(steps[i]), GetToVersion(steps[i - 1]));
    EXPECT_EQ(GetToVersion(steps.back()), kCurrentSchemaVersion);
    // Of the versions listed, those up to 33 still have a step ahead that calls for a backup, and
    // from 34 on there is none. StartingVersions meets the same border as the question being asked
    // or not.
    const std::map<int, bool> needs{{1, true}, {5, true}, {24, true}, {26, true}, {27, true}, {30, true},
                                    {31, true}, {33, true}, {34, false}, {35, false}, {36, false}, {37, false}};
    for (const auto& [version, need] : needs)
        EXPECT_EQ(TDatabaseUpgrader::ChainNeedsBackup(version), need) << version;
}

// Shows that the thread calls the hook repeatedly while its object lives and not after that. The
// count is shared with that thread, so it is changed and tested under the mutex.
TEST(UpgradeChain, HeartBeatThreadCallsTheHookUntilEnded)
{
    std::mutex lock;
    std::condition_variable beat;
    int beats = 0;
    SetHeartBeatHook([&] {
        std::lock_guard guard(lock);
        ++beats;
        beat.notify_all();
    });
    {
        TGuardianCheat cheat(std::chrono::milliseconds(5));
        // Declared after the thread's object so that it is destroyed before it. The mutex is then
        // free when the thread is being ended; held any longer, it could block a beat that is
        // waiting for it and with it the end of the thread.
        std::unique_lock guard(lock);
        // The wait gives up the mutex while it sleeps, and its condition also covers beats that
        // came before it started. Two beats prove repetition, which a single call would not. The
        // 30 seconds are only a ceiling for a busy machine.
        EXPECT_TRUE(beat.wait_for(guard, std::chrono::seconds(30), [&] { return beats >= 2; }));
    }
    // Read without the mutex, since the thread ended with the block above.
    const int ended = beats;
    SetHeartBeatHook(nullptr);
    SendHeartBeatIfEnabled();  // nothing registered, nothing sent
    EXPECT_EQ(beats, ended);
}

// The template, holding rows of every kind, goes through all twenty-one steps on the synchronous
// executor; isql-fb then reads the schema back and runs the procedures on rows of its own.
TEST_F(UpgradeTest, TemplateUpgradesToTheCurrentSchema)
{
    // The only case that begins at the bare template, so the work item has to carry it through the
    // whole chain.
    const QString path = Copy(TemplateFile());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        TTestSession s(path);
        s.Transaction.StartTransaction();
        // One row for each way a note can look: with blanks around it, only blanks, NULL with a
        // NoteID of -1, and on a data row. The capacities 80 and 50 give the steps a fall of 30 to
        // work out.
        const QStringList setup{
            "INSERT INTO Rps (RpsID, Name) VALUES (1, 'one')", "INSERT INTO Rps (RpsID, Name) VALUES (2, 'two')",
            "INSERT INTO EventLog (RpsID, EventTypeID, NoteID, Note) VALUES (1, 1, 0, '  kept note ')",
            "INSERT INTO EventLog (RpsID, EventTypeID, NoteID, Note) VALUES (1, 1, 0, '   ')",
            "INSERT INTO EventLog (RpsID, EventTypeID, NoteID, Note) VALUES (1, 5, -1, NULL)",
            "INSERT INTO DataLog (RpsID, CapacityRemaining, Note) VALUES (1, 80, 'data note')",
            "INSERT INTO DataLog (RpsID, CapacityRemaining) VALUES (1, 50)"};
        for (const QString& text : setup) {
            s.Sql.SetSQL(text);
            s.Sql.ExecQuery();
        }
        // SQL has no literal for NaN, so the value has to be bound as a parameter.
        s.Sql.SetSQL(QStringLiteral("INSERT INTO DataLog (RpsID, CapacityRemaining) VALUES (:r, :c)"));
        // Device 1 gets a NaN after two usable capacities, device 2 gets nothing but NaN. With the
        // two rows above this makes five data rows, the number looked for in the restored backup.
        for (int rps : {1, 2, 2}) {
            s.Sql.ParamByName(QStringLiteral("r")).SetAsInteger(rps);
            s.Sql.ParamByName(QStringLiteral("c")).SetAsDouble(nan);
            s.Sql.ExecQuery();
        }
        s.Transaction.Commit();
    }
    UseDatabase(path);
    // Fatal, because the checks below would have nothing meaningful to read after a failed
    // upgrade.
    ASSERT_EQ(RunUpgradeItem(), QString());
    EXPECT_EQ(Version(path), kCurrentSchemaVersion);
    EXPECT_EQ(FUi.Questions, QStringList{kLocalQuestion});
    EXPECT_EQ(FUi.Captions, QStringList{"Ovidane Upgrade Confirmation"});
    EXPECT_EQ(FUi.BackupWindows, 1);
    EXPECT_EQ(FUi.ProgressWindows, 2);
    // The windows shown were all closed again, on the path where everything succeeds.
    EXPECT_EQ(FUi.OpenWindows, 0);
    const QStringList backups = BackupFiles();
    ASSERT_EQ(backups.size(), 2) << backups.join(' ').toStdString();
    EXPECT_TRUE(backups[0].endsWith(".fbk") && backups[1].endsWith(".log"));
    // The service's output whole, in lines as it wrote them, though it comes in blocks of many lines.
    QFile logFile(FFiles.path() + QLatin1Char('/') + backups[1]);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QStringList logLines = QString::fromLocal8Bit(logFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GT(logFile.size(), 16384);
    // A line broken where one block of output ends and the next begins would leave a piece without
    // the prefix, so looking at each line finds it.
    for (const QString& line : logLines)
        ASSERT_TRUE(line.startsWith(QStringLiteral("gbak:"))) << line.toStdString();
    // Exactly one such line: none would mean lost output, two would mean a block written twice.
    EXPECT_EQ(logLines.filter(QStringLiteral("gbak:    writing table DATALOG")).size(), 1);
    // value() returns an empty string for an index outside the list, so an empty log fails the
    // check instead of stopping the program.
    EXPECT_TRUE(logLines.value(logLines.size() - 1).startsWith(QStringLiteral("gbak:closing file, committing, and finishing")))
        << logLines.value(logLines.size() - 1).toStdString();
    EXPECT_TRUE(HasEventLogIndex(path));

    // Notes kept (blank ones dropped), ids and capacities as the steps left them.
    const QString rows = RunIsqlScript(path, QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT '[' || CAST(Note AS VARCHAR(30)) || ']' FROM EventLog WHERE Note IS NOT NULL;\n"
        "SELECT 'DN ' || CAST(Note AS VARCHAR(30)) FROM DataLog WHERE Note IS NOT NULL;\n"
        "SELECT 'AH ' || RpsID || ' ' || CAST(CapacityRemaining AS VARCHAR(20)) || ' ' || CAST(AhDischarged AS VARCHAR(20)) FROM DataLog ORDER BY DataID;\n"
        "SELECT 'NOTEID ' || NoteID FROM EventLog WHERE EventTypeID = 5;\n"));
    // The blank note is gone and the other keeps its own spaces. The row at 80 has discharged 0
    // and the one at 50 has 30, the difference between them. NaN capacities stay NaN and give NaN.
    // The event stored with NoteID -1 now has 1.
    EXPECT_EQ(Lines(rows), (QStringList{"[  kept note ]", "DN data note", "AH 1 80.000000 0.0000000", "AH 1 50.000000 30.000000",
                                        "AH 1 nan nan", "AH 2 nan nan", "AH 2 nan nan", "NOTEID 1"}))
        << rows.toStdString();

    // The schema as an independent reader sees it.
    const QString schema = RunIsqlScript(path, QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT 'F ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME, RDB$FIELD_POSITION;\n"
        "SELECT 'P ' || TRIM(RDB$PROCEDURE_NAME) || '.' || RDB$PARAMETER_TYPE || '.' || TRIM(RDB$PARAMETER_NAME) "
        "FROM RDB$PROCEDURE_PARAMETERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER;\n"
        "SELECT 'G ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
        "SELECT 'T ' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
        "SELECT 'I ' || TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
        "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) ORDER BY 1;\n"
        "SELECT 'ET ' || CAST(LIST(EventTypeID, ',') AS VARCHAR(500)) FROM (SELECT EventTypeID FROM EventType ORDER BY 1);\n"
        "SELECT 'PR ' || CAST(LIST(PriorityID || '=' || Description, ',') AS VARCHAR(500)) FROM (SELECT * FROM Priority ORDER BY 1);\n"
        "SELECT 'CG ' || COUNT(*) || ' ' || MIN(ChannelGroupID) || ' ' || MAX(ChannelGroupID) FROM ChannelGroups;\n"
        "SELECT 'CGN ' || Description FROM ChannelGroups WHERE ChannelGroupID IN (0, 1, 2, 127, 128, 255) ORDER BY ChannelGroupID;\n"
        "SELECT 'L ' || (SELECT COUNT(*) FROM ChannelTypes) || (SELECT COUNT(*) FROM ChannelStatus) || "
        "(SELECT COUNT(*) FROM LoggedChannelStates) || (SELECT COUNT(*) FROM Digital_State) || "
        "(SELECT COUNT(*) FROM Alarm_State) FROM RDB$DATABASE;\n"
        "SELECT 'GTT ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_TYPE IN (4, 5) ORDER BY 1;\n"));
    QStringList fields, params, others;
    // Sorted by prefix with the blank included, so lines such as "PR 1=Critical" are not mistaken
    // for the parameter lines that begin with "P ".
    for (const QString& line : Lines(schema)) {
        if (line.startsWith("F "))
            fields << line.mid(2);
        else if (line.startsWith("P "))
            params << line.mid(2);
        else
            others << line;
    }
    // Each relation with its columns in the order the steps left them.
    const std::map<QString, QString> relations{
        {"ALARM_STATE", "STATEID DESCRIPTION"},
        {"CHANNELGROUPS", "CHANNELGROUPID DESCRIPTION"},
        {"CHANNELSTATUS", "CHANNELSTATUSID DESCRIPTION"},
        {"CHANNELTYPES", "CHANNELTYPEID DESCRIPTION"},
        {"CONFIGCHANGE", "EVENTID INITIATEDFROMID CONFIGITEM OLDVALUE NEWVALUE"},
        {"CONTROLFUNCTION", "EVENTID STATEID INITIATEDFROMID DESCRIPTION"},
        {"DATALOG", "DATAID RPSID THETIMESTAMP ACVOLTAGE BUSVOLTAGE LOADCURRENT BATTERYCURRENT BATTERYTEMPERATURE "
                    "CAPACITYREMAINING DATASOURCEID NOTE RECORDNUMBER AUXTEMP AHDISCHARGED"},
        {"DIGITAL_STATE", "STATEID DESCRIPTION"},
        {"EVENTLOG", "EVENTID RPSID USERID THETIMESTAMP EVENTTYPEID NOTEID GROUPID NOTE RECORDNUMBER"},
        {"EVENTTYPE", "EVENTTYPEID DESCRIPTION"},
        {"LOGGEDCHANNELCHANGE", "EVENTID ALPHALABEL NEWSTATEID CHANNELNUMBER CHANNELTYPEID SOURCERPSID"},
        {"LOGGEDCHANNELSTATES", "STATEID DESCRIPTION"},
        {"MORRAANALOGVALUES", "DATAID RPSID LOGTYPEID THETIMESTAMP RECORDNUMBER STRINGNUMBER THECURRENT STRINGTEMP "
                              "AMPHRSD AMBIENTTEMP BLOCV1 BLOCV2 BLOCV3 BLOCV4 BLOCV5 BLOCV6 BLOCV7 BLOCV8 BLOCV9 "
                              "BLOCV10 BLOCV11 BLOCV12 BLOCV13 BLOCV14 BLOCV15 BLOCV16 BLOCV17 BLOCV18 BLOCV19 "
                              "BLOCV20 BLOCV21 BLOCV22 BLOCV23 BLOCV24 BLOCV25 AVERAGEBLOCVOLTAGE NOTE DISCHARGENUMBER"},
        {"MORRABLOCFILTERLIST", "BLOCNUMBER"},
        {"MORRALATESTLIFETIMESTAMPS", "RPSID STRINGNUMBER ESTIMATEDCAP PRECISECAP SOH"},
        {"MORRALATESTLOGNUMBERS", "RPSID STRINGNUMBER DISCHARGERECORDNUMBER DISCHARGELOGNUMBER WEEKLY YEARLY PARTIALA "
                                  "PARTIALALOGNUMBER PARTIALB PARTIALBLOGNUMBER"},
        {"MORRALIFETIMEVALUES", "DATAID RPSID THETIMESTAMP STRINGNUMBER BLOCNUMBER ESTIMATEDCAPACITY ESTCAPTIMESTAMP "
                                "PRECISECAPACITY PRECCAPTIMESTAMP SOH SOHTIMESTAMP NOTE"},
        {"MORRASTRINGBLOCALARM", "EVENTID STATEID ALARMNUMBER PRIORITYID STRING BLOC DESCRIPTION"},
        {"MORRASTRINGFILTERLIST", "STRINGNUMBER"},
        {"MORRASYSTEMEVENT", "EVENTID STRING BLOC"},
        {"PONTALCHANNELS", "CHANNELFIELDNAME PONTALID RPSID CHANNELNUMBER CHANNELTYPEID CHANNELGROUPID ALPHALABEL UNITS "
                           "THEPRECISION CHANNELSTATUSID"},
        {"PONTALS", "PONTALID VALUETABLENAME"},
        {"PRIORITY", "PRIORITYID DESCRIPTION"},
        {"RCPCOMMAND", "EVENTID DESCRIPTION"},
        {"REALTIMECHANGE", "EVENTID REALTIMEITEM OLDVALUE NEWVALUE"},
        {"RECTIFIERALARM", "EVENTID STATEID ALARMNUMBER PRIORITYID THEPOSITION DESCRIPTION"},
        {"RPS", "RPSID NAME LOCATION NOTE LATESTEVENTLOGNUMBER LATESTDATALOGNUMBER LASTREGISTEREDSERIALNUMBER "
                "LASTREGISTEREDAPPVERSION LATESTEVENTLOGTIMESTAMP"},
        {"RPSFILTERLIST", "RPSID"},
        {"STATE", "STATEID DESCRIPTION"},
        {"SUMMARYALARM", "EVENTID STATEID PRIORITYID"},
        {"SYSTEMALARM", "EVENTID STATEID ALARMNUMBER PRIORITYID DESCRIPTION"},
        {"VERSION", "THEVERSION"}};
    // Flattened to the order in which the query delivers: the map runs through its keys
    // alphabetically, as ORDER BY does with the relation names, and the columns stay as written,
    // which is their position. A column that moved therefore fails just as a missing one does.
    QStringList expectedFields;
    for (const auto& [relation, columns] : relations) {
        for (const QString& column : columns.split(' '))
            expectedFields << relation + '.' + column;
    }
    EXPECT_EQ(fields, expectedFields);

    // Shared by the event procedures; the data procedures below take a device id in front. The
    // loop that builds the expected list puts the names in capitals, as the catalogue holds them.
    const QString eventIn = "INLASTEVENTID INGREATERTHAN INLESSTHAN";
    const QString dataIn = "INONLYTHISRPSID INLASTDATAID INGREATERTHAN INLESSTHAN";
    // Procedure: inputs | outputs, in order.
    const std::map<QString, std::pair<QString, QString>> procedures{
        {"ALLALARMEVENTS", {eventIn, "aaeEventID aaeTimeStamp aaeEventTypeID aaeRpsID aaeUserID aaeStateID aaeAlarmNumber "
                                     "aaePriorityID aaeThePosition aaeDescription aaeNoteID aaeNote aaeGroupId aaeString "
                                     "aaeBloc aaeRecordNumber"}},
        {"ALLEVENTS", {eventIn, "aeEventID aeTimeStamp aeEventTypeID aeRpsID aeUserID aeStateID aeAlarmNumber aePriorityID "
                                "aeDescription aeThePosition aeInitiatedFromID aeChangeItem aeOldValue aeNewValue aeNoteID "
                                "aeNote aeLCAlphaLabel aeLCNewStateID aeLCChannelNumber aeLCChanelTypeId aeLCSourceRpsId "
                                "aeGroupId aeString aeBloc aeRecordNumber"}},
        {"ANALOGVALUESBATTERYRECORDS", {dataIn, "anrDataID anrTimeStamp anrLOGTYPE anrRECORDNUMBER anrSTRINGNUMBER "
                                                "anrTHECURRENT anrSTRINGTEMP anrAMBIENTTEMP anrAmpHrsD anrAverageBlocVoltage "
                                                "anrNote anrDischargeNumber"}},
        {"ANALOGVALUESSTRINGRECORDS", {dataIn, "anrDataID anrTimeStamp anrLOGTYPE anrRECORDNUMBER anrSTRINGNUMBER "
                                               "anrTHECURRENT anrSTRINGTEMP anrAMBIENTTEMP anrAmpHrsD anrBLOCV1 anrBLOCV2 "
                                               "anrBLOCV3 anrBLOCV4 anrBLOCV5 anrBLOCV6 anrBLOCV7 anrBLOCV8 anrBLOCV9 "
                                               "anrBLOCV10 anrBLOCV11 anrBLOCV12 anrBLOCV13 anrBLOCV14 anrBLOCV15 "
                                               "anrBLOCV16 anrBLOCV17 anrBLOCV18 anrBLOCV19 anrBLOCV20 anrBLOCV21 "
                                               "anrBLOCV22 anrBLOCV23 anrBLOCV24 anrBLOCV25 anrNote anrDischargeNumber"}},
        {"BATTERYLIFETIMERECORDS", {dataIn, "bltcDataID bltcTimeStamp bltcEstimatedCap bltcPreciseCap bltcSOH bltcNote"}},
        {"BLOCLIFETIMERECORDS", {dataIn, "boltcDataID boltcTimeStamp boltcStringNumber boltcBlocNumber boltcEstimatedCap "
                                         "boltcPreciseCap boltcSOH boltcEstimatedCapTimeStamp boltcPreciseCapTimeStamp "
                                         "boltcSOHTimeStamp boltcNote"}},
        {"CONFIGCHANGEEVENTS", {eventIn, "cceEventID cceTimeStamp cceUserID cceRpsID cceInitiatedFromID cceConfigItem "
                                         "cceOldValue cceNewValue cceNoteID cceNote cceGroupId cceRecordNumber"}},
        {"CONTROLFUNCTIONEVENTS", {eventIn, "cfeEventID cfeTimeStamp cfeUserID cfeRpsID cfeStateID cfeInitiatedFromID "
                                            "cfeDescription cfeNoteID cfeNote cfeGroupId cfeRecordNumber"}},
        {"DATALOGCOUNTPURGE", {"INRECCOUNT", "outTheDataID outDataID"}},
        {"DATALOGDATEPURGE", {"INPURGEDATE INDAYCOUNT", "outTheDataID outDataID"}},
        {"DATALOGRECORDS", {dataIn, "dlrDataID dlrTimeStamp dlrBusVoltage dlrACVoltage dlrLoadCurrent dlrBatteryCurrent "
                                    "dlrBatteryTemperature dlrCapacityRemaining dlrAhDischarged dlrDataSourceID dlrNote "
                                    "dlrRecordNumber dlrAuxTemp"}},
        {"EVENTLOGCOUNTPURGE", {"INRECCOUNT", "outTheEventId outEventId"}},
        {"EVENTLOGDATEPURGE", {"INPURGEDATE INDAYCOUNT", "outTheEventID outEventId"}},
        {"GETLASTDATAID", {"", "DataID"}},
        {"GETLASTEVENTID", {"", "EventID"}},
        {"GETLASTNOTEID", {"", "NoteID"}},
        {"LOGGEDCHANNELCHANGEEVENTS", {eventIn, "lcceEventID lcceTimeStamp lcceUserID lcceRpsId lcceAlphaLabel "
                                                "lcceNewStateID lcceChannelNumber lcceChannelTypeID lcceSourceRpsID "
                                                "lcceNoteID lcceNote lcceGroupId"}},
        {"MORRASTRINGBLOCALARMEVENTS", {eventIn, "sbaEventID sbaTimeStamp sbaRpsID sbaUserID sbaStateID sbaAlarmNumber "
                                                 "sbaPriorityID sbaNoteID sbaNote sbaGroupId sbaString sbaBloc "
                                                 "sbaRecordNumber sbaDescription"}},
        {"REALTIMECHANGEEVENTS", {eventIn, "rtceEventID rtceTimeStamp rtceUserID rtceRpsID rtceRealtimeItem rtceOldValue "
                                           "rtceNewValue rtceNoteID rtceNote rtceGroupId rtceRecordNumber"}},
        {"RECTIFIERALARMEVENTS", {eventIn, "raeEventID raeTimeStamp raeRpsID raeUserID raeStateID raeAlarmNumber "
                                           "raePriorityID raeThePosition raeDescription raeNoteID raeNote raeGroupId "
                                           "raeRecordNumber"}},
        {"STRINGLIFETIMERECORDS", {dataIn, "sltcDataID sltcTimeStamp sltcStringNumber sltcEstimatedCap sltcPreciseCap "
                                           "sltcSOH sltcEstimatedCapTimeStamp sltcPreciseCapTimeStamp sltcSOHTimeStamp sltcNote"}},
        {"SYSTEMALARMEVENTS", {eventIn, "saeEventID saeTimeStamp saeRpsID saeUserID saeStateID saeAlarmNumber "
                                        "saePriorityID saeDescription saeNoteID saeNote saeGroupId saeRecordNumber"}},
        {"SYSTEMEVENTS", {eventIn, "seEventID seTimeStamp seEventTypeID seRpsID seUserID seNoteID seNote seGroupId "
                                   "seString seBloc seRecordNumber"}}};
    QStringList expectedParams;
    // The catalogue marks an input parameter with 0 and an output with 1, so DATALOGCOUNTPURGE
    // begins with ".0.INRECCOUNT". Empty parts are skipped because the GETLAST procedures take no
    // input, and splitting an empty text would otherwise yield one nameless parameter.
    for (const auto& [name, io] : procedures) {
        for (const QString& p : io.first.split(' ', Qt::SkipEmptyParts))
            expectedParams << name + ".0." + p.toUpper();
        for (const QString& p : io.second.split(' ', Qt::SkipEmptyParts))
            expectedParams << name + ".1." + p.toUpper();
    }
    EXPECT_EQ(params, expectedParams);

    // Follows the order of the queries in the script, with each group sorted by itself. "CG 256 0
    // 255" is a count with its lowest and highest id. The "L" line runs five row counts together
    // without separators. The trigger name that ends in BEFOREINSER is meant as it stands: it has
    // 31 characters, Firebird's classic limit for names.
    const QStringList expectedOthers{
        "G GDATAID", "G GEVENTID", "G GMORRAANALOGVALUESID", "G GMORRALIFETIMEVALUESID", "G GNOTEID", "G GPONTALEVENTID",
        "T DATALOG_BEFOREINSERT", "T EVENTLOG_BEFOREINSERT", "T MORRAANALOGVALUES_BEFOREINSERT",
        "T MORRALIFETIMEVALUES_BEFOREINSER",
        "I ICHANNELFIELDNAME", "I ICHANNELGROUPID", "I ICHANNELSTATUSID", "I ICHANNELTYPESTYPEID", "I IDATALOGTIMESTAMP",
        "I IEVENTLOGID", "I IEVENTLOGTIMESTAMP", "I ILOGGEDCHANNELCHANGEEVENTID", "I ILOGGEDCHANNELSTATESSTATEID",
        "I IMORRAANALOGVALUESRPSID", "I IMORRAANALOGVALUESSTRINGNUMBER", "I IMORRAANALOGVALUESTIMESTAMP",
        "I IMORRAANALOGVALUESTIMESTAMPASC", "I IMORRAANALOGVALUESTIMESTAMPDES", "I IMORRASTRINGBLOCALARMEVENTID",
        "I IMORRASYSTEMEVENTEVENTID", "I IPONTALID", "I IREALTIMECHANGEEVENTID", "I IRPSID", "I IRPSNAME",
        "I ISTATEID", "I ISUMMARYALARMEVENTID", "I ISUMMARYALARMSTATEID",
        "ET 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35",
        "PR 1=Critical,2=Major,3=Urgent,4=Minor,5=Non-urgent", "CG 256 0 255",
        "CGN Unspecified Group", "CGN General", "CGN User Specified Group 2", "CGN User Specified Group 127",
        "CGN Reserved 1", "CGN Reserved 128", "L 122432", "GTT RPSFILTERLIST"};
    EXPECT_EQ(others, expectedOthers) << schema.toStdString();

    // The event procedures on rows isql-fb inserts itself.
    const QString run = RunIsqlScript(path, QStringLiteral(
        "SET HEADING OFF;\n"
        "INSERT INTO Rps (RpsID, Name) VALUES (7, 'seven');\n"
        "INSERT INTO RpsFilterList VALUES (7);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID) VALUES (7, '2026-01-01 10:00', 5, 0);\n"
        "INSERT INTO SystemAlarm VALUES (GEN_ID(gEventID, 0), 1, 12, 3, 'alarm');\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID) VALUES (7, '2026-01-01 11:00', 7, 0);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID) VALUES (7, '2026-01-01 12:00', 2, 0);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID) VALUES (7, '2026-01-01 12:30', 27, 0);\n"
        "INSERT INTO MorraSystemEvent VALUES (GEN_ID(gEventID, 0), 3, 4);\n"
        "INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID) VALUES (1, '2026-01-01 12:00', 2, 0);\n"
        "SELECT 'SAE ' || saeAlarmNumber || ' ' || saeDescription FROM SystemAlarmEvents(0, '2026-01-01 09:00', '2026-01-01 13:00');\n"
        "SELECT 'STRICT ' || COUNT(*) FROM SystemAlarmEvents(0, '2026-01-01 10:00', '2026-01-01 13:00');\n"
        "SELECT 'AAE ' || aaeEventTypeID || ' ' || aaeAlarmNumber FROM AllAlarmEvents(0, '2026-01-01 09:00', '2026-01-01 13:00') ORDER BY aaeEventID;\n"
        "SELECT 'AE ' || aeEventTypeID || ' ' || aeAlarmNumber || ' ' || aeString FROM AllEvents(0, '2026-01-01 09:00', '2026-01-01 13:00') ORDER BY aeEventID;\n"
        "SELECT 'NEW ' || COUNT(*) FROM AllEvents((SELECT MIN(EventID) FROM EventLog WHERE RpsID = 7), '2026-01-01 09:00', '2026-01-01 13:00');\n"
        "SELECT 'SE ' || seEventTypeID FROM SystemEvents(0, '2026-01-01 09:00', '2026-01-01 13:00') ORDER BY seEventID;\n"
        "INSERT INTO MorraStringFilterList VALUES (3);\n"
        "SELECT 'SE3 ' || seEventTypeID || ' ' || seString || ' ' || seBloc FROM SystemEvents(0, '2026-01-01 09:00', '2026-01-01 13:00') ORDER BY seEventID;\n"
        "ROLLBACK;\n"));
    // GEN_ID with 0 reads the generator without moving it, so each detail row gets the id of the
    // event just inserted. STRICT is 0 because an event at exactly the lower bound of 10:00 is
    // excluded. Device 1 is not in the filter and stays out. The type 27 event concerns string 3
    // and appears only once the string filter holds 3, which is why NEW counts 2, types 7 and 2.
    // The script ends with a rollback, so these rows do not stay.
    EXPECT_EQ(Lines(run), (QStringList{"SAE 12 alarm", "STRICT 0", "AAE 5 12", "AAE 7 -1", "AE 5 12 -1", "AE 7 0 -1",
                                       "AE 2 0 -1", "NEW 2", "SE 7", "SE 2", "SE3 7 -1 -1", "SE3 2 -1 -1", "SE3 27 3 4"}))
        << run.toStdString();

    // The backup restores and holds the rows.
    const QString restored = FFiles.path() + QStringLiteral("/restored.fdb");
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), kTestUser, QStringLiteral("-password"),
                                        kTestPassword, FFiles.path() + '/' + backups[0], restored});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    // Two ordinary data rows and three with NaN, so the backup took the NaN values along too.
    EXPECT_EQ(Scalar(restored, QStringLiteral("SELECT count(*) FROM DataLog")), 5);
    EXPECT_EQ(Scalar(restored, QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION'")), 0);
}

// Edge cases of the chain on databases the chain itself took to a version.
// Made by the run before the other cases (the DbUpgradeCache fixture in tests/CMakeLists.txt): the
// versions that the cases start from, which take minutes on a loaded machine.
using UpgradeCache = UpgradeTest;

// The alias gives this test a suite name of its own, so it can be selected and run ahead of the
// others while using the same fixture.
TEST_F(UpgradeCache, HoldsTheStartingVersions)
{
    // Has to include each version that a case passes to DatabaseAt. One missing here would be made
    // inside that case and count against its time-out. Each version is built from the template,
    // not from the one before it.
    for (int version : {24, 31, 34, 35, 36, 37})
        EXPECT_TRUE(QFile::exists(DatabaseAt(version))) << version;
}

TEST_F(UpgradeTest, StartingVersions)
{
    // Each entry is one run on a new copy. Versions without a cached file are imitated by changing
    // the Version row of a database at 37. With version 7 the user is asked before the missing
    // step is noticed, whereas 38 and an empty Version table are turned down without a question.
    struct TCase {
        const char* Name;
        int From;           // the cached version to start from
        const char* Tweak;  // a statement run first, or nullptr
        bool Answer;
        int Questions;
        const char* Error;  // nullptr: the run succeeds
        int VersionAfter;
    } cases[] = {
        {"at 24 asks", 24, nullptr, true, 1, nullptr, 37},
        {"at 31 asks", 31, nullptr, true, 1, nullptr, 37},
        {"at 34 does not ask", 34, nullptr, true, 0, nullptr, 37},
        {"at 35 does not ask", 35, nullptr, true, 0, nullptr, 37},
        {"at 36 does not ask", 36, nullptr, true, 0, nullptr, 37},
        {"at 37 is untouched", 37, nullptr, true, 0, nullptr, 37},
        {"at 7 has no step", 37, "UPDATE Version SET TheVersion = 7", true, 1,
         "Database Upgrader Error. Cannot upgrade database version 7 to version 37.", 7},
        {"at 38 is refused", 37, "UPDATE Version SET TheVersion = 38", true, 0,
         "Database Upgrader Error. Cannot upgrade database version 38 to version 37.", 38},
        {"no version row", 37, "DELETE FROM Version", true, 0,
         "Database Upgrader Error. No version information available.", -1},
        {"cancel changes nothing", 24, nullptr, false, 1,
         "Database Upgrader Error. Upgrade cancelled by user. Restart Ovidane to perform upgrade.", 24},
        {"a lost index is no obstacle", 24, "DROP INDEX iEventLogID", true, 1, nullptr, 37},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Copy(DatabaseAt(c.From));
        if (c.Tweak)
            RunStatements(path, {QString::fromLatin1(c.Tweak)});
        UseDatabase(path);
        // Reset by assignment, so the counts begin at zero for each entry while the registered
        // pointer stays valid.
        FUi = TFakeUi();
        FUi.Answer = c.Answer;
        EXPECT_EQ(RunUpgradeItem(), c.Error ? QString::fromLatin1(c.Error) : QString());
        EXPECT_EQ(FUi.Questions.size(), c.Questions);
        EXPECT_EQ(Version(path), c.VersionAfter);
        // Holds for every outcome, including the entry that drops the index beforehand: the
        // upgrade creates it again.
        EXPECT_TRUE(HasEventLogIndex(path));
        // A backup and its log exist exactly when the question was asked and accepted. Version 7
        // therefore leaves two files although its run ends in an error, and a cancelled run leaves
        // none.
        EXPECT_EQ(BackupFiles().size(), (c.Questions && c.Answer) ? 2 : 0);
        WaitForServicesToSettle();
        // The next entry uses the same directory and database name, so files left here would be
        // counted as its own.
        for (const QString& file : BackupFiles())
            QFile::remove(FFiles.path() + '/' + file);
    }
}

// A step that fails after the index was dropped reports its error, leaves the version where the
// last good step put it and the index in place, so that the next run succeeds.
TEST_F(UpgradeTest, FailedStepKeepsTheIndexAndTheNextRunSucceeds)
{
    const QString path = Copy(DatabaseAt(34));
    // Occupies an id that the step from 34 to 35 inserts, which makes that step fail part of the
    // way through.
    RunStatements(path, {QStringLiteral("INSERT INTO EventType VALUES (35, 'in the way')")});
    UseDatabase(path);
    const QString error = RunUpgradeItem();
    // Only the program's own prefix is compared; the rest of the text depends on the failure.
    EXPECT_TRUE(error.startsWith("Database Upgrader Error. ")) << error.toStdString();
    EXPECT_EQ(Version(path), 34);
    // The failed step's rows land with its version only.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT count(*) FROM EventType WHERE EventTypeID = 34")), 0);
    EXPECT_TRUE(HasEventLogIndex(path));

    // Clears the obstacle, so the second run starts from the same version 34 and can get through.
    RunStatements(path, {QStringLiteral("DELETE FROM EventType WHERE EventTypeID IN (34, 35)")});
    EXPECT_EQ(RunUpgradeItem(), QString());
    EXPECT_EQ(Version(path), kCurrentSchemaVersion);
    EXPECT_TRUE(HasEventLogIndex(path));
}

// What the work items rely on at the current version: ids per connection, purges, cascades.
TEST_F(UpgradeTest, CurrentSchemaBehaviour)
{
    // All of this runs on one connection and in one transaction, so the procedures that return a
    // last id can answer for the inserts made just before.
    const QString path = Copy(DatabaseAt(kCurrentSchemaVersion));
    TTestSession s(path);
    s.Transaction.StartTransaction();
    const auto exec = [&](const QString& text) { Exec(s, text); };
    const auto value = [&](const QString& text) { return Value(s, text); };
    exec("INSERT INTO Rps (RpsID, Name) VALUES (9, 'nine')");
    exec("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) VALUES (9, '2026-01-01', 5, -1, 0)");
    const int event = value("EXECUTE PROCEDURE GetLastEventID");
    const int note = value("EXECUTE PROCEDURE GetLastNoteID");
    EXPECT_GT(event, 0);
    EXPECT_GT(note, 0);
    // The event was inserted with a NoteID of -1, yet the stored row holds the id that
    // GetLastNoteID reports: -1 asks for a new note id. The second insert below raises that id by
    // exactly one.
    EXPECT_EQ(value(QStringLiteral("SELECT NoteID FROM EventLog WHERE EventID = %1").arg(event)), note);
    exec("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) VALUES (9, '2026-01-01', 5, -1, 0)");
    EXPECT_EQ(value("EXECUTE PROCEDURE GetLastNoteID"), note + 1);
    exec("INSERT INTO DataLog (RpsID, theTimeStamp) VALUES (9, '2026-01-01')");
    EXPECT_EQ(value("EXECUTE PROCEDURE GetLastDataID"), value("SELECT MAX(DataID) FROM DataLog"));

    // Cascades from a device row.
    exec(QStringLiteral("INSERT INTO SystemAlarm VALUES (%1, 1, 1, 3, 'x')").arg(event));
    // One row in each table that hangs on the device. SystemAlarm has no device column of its own,
    // so its row can only go by way of the event it belongs to.
    exec("INSERT INTO Pontals VALUES (9, 'Pontal9')");
    exec("INSERT INTO PontalChannels (ChannelFieldName, PontalID, RpsID, ChannelNumber, ChannelTypeID, ChannelGroupID, "
         "ChannelStatusID) VALUES ('R9CT1CN1', 9, 9, 1, 1, 1, 0)");
    exec("INSERT INTO MorraLifeTimeValues (RPSID, theTimeStamp) VALUES (9, '2026-01-01')");
    exec("DELETE FROM Rps WHERE RpsID = 9");
    // Counts whole tables, not just the rows of device 9, so it depends on the cached database
    // holding no rows in them.
    for (const char* table : {"EventLog", "SystemAlarm", "DataLog", "Pontals", "PontalChannels", "MorraLifeTimeValues"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;

    // Purges: keep the newest 10 of 25, then a day count of 0 empties the log.
    for (int i = 0; i < 25; ++i)
        exec("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) VALUES (-1, '2026-01-01', 1, 0, 0)");
    const int newest = value("SELECT MAX(EventID) FROM EventLog");
    exec("EXECUTE PROCEDURE EVENTLOGCOUNTPURGE(10)");
    EXPECT_EQ(value("SELECT count(*) FROM EventLog"), 10);
    // The 25 inserts received consecutive ids, so the 10 that are left run from newest - 9 to
    // newest. The count alone would not show that the oldest were the ones removed.
    EXPECT_EQ(value("SELECT MIN(EventID) FROM EventLog"), newest - 9);
    // The rows are dated 2026, long after the date given, and still all go: a day count of 0
    // overrides the date. The data log below shows the contrast, where a count of 5 with the same
    // date keeps all three rows.
    exec("EXECUTE PROCEDURE EVENTLOGDATEPURGE('2000-01-01', 0)");
    EXPECT_EQ(value("SELECT count(*) FROM EventLog"), 0);
    for (int i = 0; i < 3; ++i)
        exec("INSERT INTO DataLog (RpsID, theTimeStamp) VALUES (-1, '2026-01-01')");
    exec("EXECUTE PROCEDURE DATALOGDATEPURGE('2000-01-01', 5)");
    EXPECT_EQ(value("SELECT count(*) FROM DataLog"), 3);
    exec("EXECUTE PROCEDURE DATALOGDATEPURGE('2000-01-01', 0)");
    EXPECT_EQ(value("SELECT count(*) FROM DataLog"), 0);
    s.Transaction.Rollback();
}

// The log procedures at the current schema over a thousand devices' logs: a read of new rows walks
// the ids' index from the last id rather than the whole log, a row's device is looked up in the
// filter by its key rather than by scanning the filter, and the rows are those of the filter's
// devices all the same (the last device is left out of it).
TEST_F(UpgradeTest, LogProceduresReadNewRowsByTheirIdsAndLookTheirDevicesUp)
{
    const QString path = Copy(DatabaseAt(kCurrentSchemaVersion));
    TTestSession s(path);
    s.Transaction.StartTransaction();
    const auto exec = [&](const QString& text) { Exec(s, text); };
    const auto value = [&](const QString& text) { return Value(s, text); };
    const auto reads = [&](const QString& table) { return Reads(s, table); };
    // The block's own ":name" references go to the server untouched.
    s.Sql.ParamCheck = false;
    // Devices 1000 to 1999 and 3000 events. Each tenth event belongs to device -1; for the others,
    // stepping by 7 spreads the ids over all devices, as 7 and 1000 share no factor. Type 5 comes
    // with an alarm row, type 10 with a configuration change, type 2 with neither. Data rows
    // alternate between devices 1000 and 1001, and the two Morra tables get 750 rows each. The
    // filter receives 1000 to 1998, which leaves out 1999.
    exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE id INTEGER; BEGIN\n"
        "  WHILE (i < 1000) DO BEGIN INSERT INTO Rps (RpsID, Name) VALUES (1000 + :i, 'd'); i = i + 1; END\n"
        "  i = 0;\n"
        "  WHILE (i < 3000) DO BEGIN\n"
        "    INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId)\n"
        "    VALUES (CASE WHEN MOD(:i, 10) = 9 THEN -1 ELSE 1000 + MOD(:i * 7, 1000) END,\n"
        "      DATEADD(:i SECOND TO TIMESTAMP '2026-01-01'), CASE MOD(:i, 3) WHEN 0 THEN 5 WHEN 1 THEN 10 ELSE 2 END, 0, 0)\n"
        "    RETURNING EventID INTO :id;\n"
        "    IF (MOD(i, 3) = 0) THEN INSERT INTO SystemAlarm VALUES (:id, 1, 7, 3, 'alarm');\n"
        "    IF (MOD(i, 3) = 1) THEN INSERT INTO ConfigChange VALUES (:id, 1, 'item', 'old', 'new');\n"
        "    INSERT INTO DataLog (RpsID, theTimeStamp, BusVoltage) VALUES (1000 + MOD(:i, 2), DATEADD(:i SECOND TO TIMESTAMP '2026-01-01'), 54);\n"
        "    IF (MOD(i, 4) = 0) THEN INSERT INTO MorraAnalogValues (RPSID, LOGTYPEID, THETIMESTAMP, STRINGNUMBER)\n"
        "      VALUES (1000, 1, DATEADD(:i SECOND TO TIMESTAMP '2026-01-01'), 1);\n"
        "    IF (MOD(i, 4) = 1) THEN INSERT INTO MorraLifeTimeValues (RPSID, theTimeStamp, StringNumber, BlocNumber)\n"
        "      VALUES (1000, DATEADD(:i SECOND TO TIMESTAMP '2026-01-01'), MOD(:i / 4, 3), CASE WHEN MOD(:i / 4, 2) = 0 THEN 3 END);\n"
        "    i = i + 1;\n"
        "  END\n"
        "  i = 0;\n"
        "  WHILE (i < 999) DO BEGIN INSERT INTO RpsFilterList VALUES (1000 + :i); i = i + 1; END\n"
        "END"));
    s.Sql.ParamCheck = true;
    // The filter is a temporary table whose rows belong to this connection, so the whole case has
    // to stay on one session. Strings and blocs are filtered separately, and the values 1 and 3
    // match some of the rows written above.
    exec(QStringLiteral("INSERT INTO RpsFilterList VALUES (-1)"));
    exec(QStringLiteral("INSERT INTO MorraStringFilterList VALUES (1)"));
    exec(QStringLiteral("INSERT INTO MorraBlocFilterList VALUES (3)"));
    s.Transaction.Commit();
    s.Transaction.StartTransaction();

    // Wide enough to hold every timestamp written above, so the time bounds leave nothing out and
    // only ids and filters decide.
    const QString window = QStringLiteral("'2025-01-01', '2027-01-01'");
    // Data tells that the procedure takes a device id as its first argument. HasRows tells whether
    // the rows made above can appear in its result at all; the procedures without rows are still
    // checked for how they read.
    struct TCase {
        const char* Procedure;
        const char* Id;
        const char* Table;
        bool Data;  // a data procedure: one device
        bool HasRows;
    } cases[] = {
        {"SystemEvents", "seEventID", "EventLog", false, true},
        {"SystemAlarmEvents", "saeEventID", "EventLog", false, true},
        {"ConfigChangeEvents", "cceEventID", "EventLog", false, true},
        {"AllAlarmEvents", "aaeEventID", "EventLog", false, true},
        {"AllEvents", "aeEventID", "EventLog", false, true},
        {"RectifierAlarmEvents", "raeEventID", "EventLog", false, false},
        {"ControlFunctionEvents", "cfeEventID", "EventLog", false, false},
        {"RealtimeChangeEvents", "rtceEventID", "EventLog", false, false},
        {"LoggedChannelChangeEvents", "lcceEventID", "EventLog", false, false},
        {"MorraStringBlocAlarmEvents", "sbaEventID", "EventLog", false, false},
        {"DataLogRecords", "dlrDataID", "DataLog", true, true},
        {"AnalogValuesStringRecords", "anrDataID", "MorraAnalogValues", true, true},
        {"AnalogValuesBatteryRecords", "anrDataID", "MorraAnalogValues", true, true},
        {"StringLifeTimeRecords", "sltcDataID", "MorraLifeTimeValues", true, true},
        {"BatteryLifeTimeRecords", "bltcDataID", "MorraLifeTimeValues", true, true},
        {"BlocLifeTimeRecords", "boltcDataID", "MorraLifeTimeValues", true, true},
    };
    constexpr int kNewest = 40;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Procedure);
        const QString table = QString::fromLatin1(c.Table);
        // Set 40 ids below the newest, so that a read from there on has at most 40 rows of the
        // table to visit.
        const int last = value(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.Data ? "DataID" : "EventID", table)) - kNewest;
        const QString device = c.Data ? QStringLiteral("1000, ") : QString();
        // This form of arg fills %1 and %2 at once and leaves %3 and %4 for the id and the window.
        // For DataLogRecords with an id of 2960 the result is "SELECT COUNT(*) FROM
        // DataLogRecords(1000, 2960, '2025-01-01', '2027-01-01')".
        const QString call = QStringLiteral("SELECT COUNT(*) FROM %1(%2%3, %4)").arg(QLatin1String(c.Procedure), device);
        // Reads the whole log from id 0 and narrows it outside the procedure, which gives an
        // answer independent of how the procedure treats its id argument.
        const int expected = value(call.arg(0).arg(window) + QStringLiteral(" WHERE %1 > %2").arg(QLatin1String(c.Id)).arg(last));
        // Keeps the comparison below from passing merely because both sides are zero where rows
        // are expected.
        EXPECT_EQ(expected > 0, c.HasRows);
        // Taken after the full read above, so that its many row visits do not enter the
        // difference.
        const TReads before = reads(table);
        EXPECT_EQ(value(call.arg(last).arg(window)), expected);
        const TReads after = reads(table);
        EXPECT_EQ(after.Natural - before.Natural, 0);
        // More than 40 visits would mean that older rows were fetched and thrown away, even if
        // through an index.
        EXPECT_LE(after.Indexed - before.Indexed, kNewest);
    }

    // A whole read: every event but those of the device left out, its filter never scanned.
    const TReads filterBefore = reads(QStringLiteral("RpsFilterList"));
    // Device 1999 falls on i = 857, 1857 and 2857, since 7 times 857 is 5999. Three of the 3000
    // events are therefore left out and 2997 remain on both sides.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM AllEvents(0, %1)").arg(window)),
              value(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID <> 1999")));
    const TReads filterAfter = reads(QStringLiteral("RpsFilterList"));
    EXPECT_EQ(filterAfter.Natural - filterBefore.Natural, 0);
    // Zero scans alone would also fit a filter that was never consulted; a growing count of index
    // reads shows that it was.
    EXPECT_GT(filterAfter.Indexed - filterBefore.Indexed, 0);
    s.Transaction.Rollback();
}

// Pontal value tables made before the index of their EventIDs existed get it: the page's read of
// the rows after the newest it holds then reads no row of the table one by one. A Pontal whose
// table is gone is passed over.
TEST_F(UpgradeTest, EveryPontalValueTableGetsTheIndexOfItsEventIds)
{
    // Version 35 still lies before the step that adds the index, so a value table created now has
    // none of its own.
    const QString path = Copy(DatabaseAt(35));
    // Pontal 900 has its value table, while 901 is listed with a name for which no table is
    // created. The upgrade has to get past the second to succeed.
    RunStatements(path, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (900, 'Plant')"),
                         QStringLiteral("INSERT INTO Pontals (PontalID, ValueTableName) VALUES (900, 'Pontal900')"),
                         QStringLiteral("CREATE TABLE Pontal900 (EventID INTEGER NOT NULL, theTIMESTAMP TIMESTAMP NOT NULL, "
                                        "R105CT1CN1 FLOAT)"),
                         QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (901, 'Gone')"),
                         QStringLiteral("INSERT INTO Pontals (PontalID, ValueTableName) VALUES (901, 'Pontal901')")});
    QStringList rows;
    for (int i = 1; i <= 500; ++i)
        rows << QStringLiteral("INSERT INTO Pontal900 VALUES (%1, '2026-01-01', %2)").arg(i).arg(i * 0.5);
    RunStatements(path, rows);
    UseDatabase(path);
    ASSERT_EQ(RunUpgradeItem(), QString());
    EXPECT_EQ(Version(path), kCurrentSchemaVersion);

    // Opened after the upgrade, so its read counters start at zero and the total below needs no
    // earlier reading to subtract.
    TTestSession s(path);
    s.Transaction.StartTransaction();
    // Ids run from 1 to 500, so those above 497 are 498, 499 and 500. The order matters: this
    // query does the reading that the next line then judges.
    EXPECT_EQ(Value(s, QStringLiteral("SELECT COUNT(*) FROM Pontal900 WHERE EVENTID > 497 AND (R105CT1CN1 IS NOT NULL)")), 3);
    EXPECT_EQ(Reads(s, QStringLiteral("Pontal900")).Natural, 0);
    s.Transaction.Commit();
}

// On a server the question tells the user to back up first, and the program makes no backup.
TEST_F(UpgradeTest, ServerDatabaseIsAskedDifferentlyAndNotBackedUp)
{
    // Connecting through localhost needs a running server, so the case is skipped, not failed,
    // where there is none.
    if (!ServerUsable())
        GTEST_SKIP() << "no Firebird server on the loopback";
    const QString path = Copy(DatabaseAt(31));
    RunStatements(path, {"INSERT INTO Rps (RpsID, Name) VALUES (1, 'one')",
                         "INSERT INTO DataLog (RpsID, CapacityRemaining) VALUES (1, 80)",
                         "INSERT INTO DataLog (RpsID, CapacityRemaining) VALUES (1, 50)"});
    // The host name is what makes this a server database for the upgrade; the file itself is made
    // in the same way as in the other cases.
    UseDatabase(path, QStringLiteral("localhost"));
    EXPECT_EQ(RunUpgradeItem(), QString());
    ASSERT_EQ(FUi.Questions.size(), 1);
    // The prompt advises cancelling, but the fake interface answers yes, so the upgrade goes
    // ahead.
    EXPECT_TRUE(FUi.Questions[0].contains("it is recommended that you select cancel"));
    EXPECT_EQ(FUi.BackupWindows, 0);
    EXPECT_TRUE(BackupFiles().isEmpty());
    // The prefix makes the checks go through the server as well, as the upgrade did.
    const QString server = QStringLiteral("localhost:") + path;
    EXPECT_EQ(Version(server), kCurrentSchemaVersion);
    // The same arithmetic as in the template case, reached from version 31: nothing discharged at
    // 80, and 30 at 50. The casts to integer are there because Scalar reads whole numbers.
    EXPECT_EQ(Scalar(server, "SELECT CAST(AhDischarged AS INTEGER) FROM DataLog WHERE CapacityRemaining = 80"), 0);
    EXPECT_EQ(Scalar(server, "SELECT CAST(AhDischarged AS INTEGER) FROM DataLog WHERE CapacityRemaining = 50"), 30);
}

}  // namespace

}  // namespace ovd
