/*
 * Walks a database up the schema chain: the version is read, the step that starts from it runs and
 * stores its new version, and the version is read again until the wanted one is reached. The
 * upgrader, its steps and the helpers share one statement and its transaction, so a helper closes
 * the statement before giving it a new text. Metadata commits at once, while changed rows wait for
 * SetVersion. A heartbeat thread runs beside the whole upgrade, and a failure rolls back what is
 * uncommitted and tries to put the event log's index back before it is reported.
 */
#include "db/DBUpgrade.h"

#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FileSave.h"
#include "core/Translations.h"
#include "db/IBError.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <stdexcept>

namespace ovd {

namespace {

// Not owned: the registered object must stay alive for as long as an upgrade may use it.
IUpgradeUserInterface* upgradeUi = nullptr;
// Guards heartBeatHook, which is set by one thread and read by the heartbeat thread.
std::mutex heartBeatLock;
std::function<void()> heartBeatHook;
std::atomic<long long> guardianCheatIntervalMs = 3000;

const QString kConfirmCaption = QStringLiteral("Ovidane Upgrade Confirmation");
const QString kConfirmServer = QStringLiteral(
    "Ovidane needs to upgrade the contents of the database.\r\n\r\nUnless you have already done so, it is "
    "recommended that you select cancel, and then backup and restore your database before proceeding with the "
    "upgrade. Restoring the database before the backup means that the database does not have any outstanding "
    "maintenance tasks. This will increase the performance and reliability of the database.\r\n\r\nThe upgrade "
    "may take a while, in which case a progress bar may be displayed.");
const QString kConfirmLocal = QStringLiteral(
    "Ovidane needs to upgrade the contents of the database.\r\n\r\nA backup of the database will be created "
    "before the upgrade is applied.\r\nThe upgrade may take a while, in which case a progress bar may be "
    "displayed.");
const QString kCreateEventLogIndex = QStringLiteral("CREATE UNIQUE INDEX iEventLogID ON EventLog (EventID);");

}  // namespace

void SetUpgradeUserInterface(IUpgradeUserInterface* ui)
{
    upgradeUi = ui;
}

IUpgradeUserInterface* GetUpgradeUserInterface()
{
    return upgradeUi;
}

void SetHeartBeatHook(std::function<void()> hook)
{
    std::lock_guard guard(heartBeatLock);
    heartBeatHook = std::move(hook);
}

void SendHeartBeatIfEnabled()
{
    // The hook is copied under the lock and called outside it, so a slow hook blocks nobody and a
    // hook may itself call SetHeartBeatHook. A hook just replaced can therefore still finish one
    // last call.
    std::function<void()> hook;
    {
        std::lock_guard guard(heartBeatLock);
        hook = heartBeatHook;
    }
    if (hook)
        hook();
}

TGuardianCheat::TGuardianCheat(std::chrono::milliseconds interval) : FInterval(interval)
{
    // Started in the body, when the lock, the condition and the flag that Run uses already exist.
    FThread = std::thread([this] { Run(); });
}

TGuardianCheat::~TGuardianCheat()
{
    // The thread must be told to end and then joined: destroying a std::thread that is still
    // joinable ends the program. The join also waits for a heartbeat in progress.
    Terminate();
    FThread.join();
}

void TGuardianCheat::Terminate()
{
    // The flag changes under the lock Run waits with; otherwise the notification could fall
    // between Run's test and its sleep, and the end would come a whole interval late.
    std::lock_guard guard(FLock);
    FTerminated = true;
    FWake.notify_all();
}

std::chrono::milliseconds TGuardianCheat::DefaultInterval()
{
    return std::chrono::milliseconds(guardianCheatIntervalMs.load());
}

void TGuardianCheat::SetDefaultInterval(std::chrono::milliseconds interval)
{
    // Reaches only objects made afterwards, as each copies the interval when it is built.
    guardianCheatIntervalMs = interval.count();
}

void TGuardianCheat::Run()
{
    std::unique_lock guard(FLock);
    while (!FTerminated) {
        // True means the end was asked for, false that the interval ran out. The first heartbeat
        // thus comes one interval after the start: with 3000 ms, a run of 10 seconds sends about
        // three.
        if (FWake.wait_for(guard, FInterval, [this] { return FTerminated; }))
            break;
        // Unlocked during the call, so that Terminate need not wait for the hook; the loop tests
        // the flag again once the lock is back.
        guard.unlock();
        SendHeartBeatIfEnabled();
        guard.lock();
    }
}

namespace {

std::mutex commitHookLock;
std::function<void(int, const QString&)> commitHook;
// The from-version of the step running, 0 between steps.
std::atomic<int> runningStep = 0;

void UpgradeExecute(TIBSQL& sql, const QString& text)
{
    // The shared statement may still be open from an earlier query. Nothing is committed here:
    // that is the caller's choice.
    sql.Close();
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
}

void UpgradeCommit(TIBSQL& sql, const QString& text)
{
    // Commits but keeps the transaction usable, so the next statement needs no new start. The hook
    // comes after it, so a process ended there leaves the database exactly as this commit made it.
    sql.Transaction->CommitRetaining();
    std::function<void(int, const QString&)> hook;
    {
        std::lock_guard guard(commitHookLock);
        hook = commitHook;
    }
    if (hook)
        hook(runningStep, text);
}

void ExecuteCommitted(TIBSQL& sql, const QString& text)
{
    UpgradeExecute(sql, text);
    UpgradeCommit(sql, text);
}

int UpgradeCount(TIBSQL& sql, const QString& select)
{
    // Meant for count(*), which gives one row even when nothing matches, so the first field can be
    // read without testing for the end.
    sql.Close();
    sql.SetSQL(select);
    sql.ExecQuery();
    const int count = sql.Fields(0).AsInteger();
    sql.Close();
    return count;
}

bool UpgradeChangesRows(const QString& text)
{
    // The first word decides, whatever its case; everything else counts as metadata. A blank must
    // follow the word, as a line break there would not end it.
    const QString word = text.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE");
}

// Where each kind of object is listed, and the column of its name.
QString UpgradeObjectQuery(const QString& kind)
{
    static const std::map<QString, QString> tables{
        {QStringLiteral("GENERATOR"), QStringLiteral("RDB$GENERATORS WHERE RDB$GENERATOR_NAME")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("RDB$GENERATORS WHERE RDB$GENERATOR_NAME")},
        {QStringLiteral("TABLE"), QStringLiteral("RDB$RELATIONS WHERE RDB$RELATION_NAME")},
        {QStringLiteral("INDEX"), QStringLiteral("RDB$INDICES WHERE RDB$INDEX_NAME")},
        {QStringLiteral("PROCEDURE"), QStringLiteral("RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME")},
        {QStringLiteral("TRIGGER"), QStringLiteral("RDB$TRIGGERS WHERE RDB$TRIGGER_NAME")}};
    // The text ends in the name column, ready for a comparison: INDEX becomes RDB$INDICES WHERE
    // RDB$INDEX_NAME. An unlisted kind gives an empty text, which the patterns of
    // UpgradeStatementDone never ask for.
    const auto found = tables.find(kind);
    return found == tables.end() ? QString() : found->second;
}

bool UpgradeObjectExists(TIBSQL& sql, const QString& kind, const QString& name)
{
    // The name must be in capitals, as Firebird stores unquoted names that way.
    return UpgradeCount(sql, QStringLiteral("SELECT count(*) FROM %1 = '%2'").arg(UpgradeObjectQuery(kind), name)) > 0;
}

bool UpgradeColumnExists(TIBSQL& sql, const QString& table, const QString& column)
{
    return UpgradeCount(sql, QStringLiteral("SELECT count(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                     "AND RDB$FIELD_NAME = '%2'")
                          .arg(table, column))
           > 0;
}

}  // namespace

void SetUpgradeCommitHook(std::function<void(int step, const QString& statement)> hook)
{
    std::lock_guard guard(commitHookLock);
    commitHook = std::move(hook);
}

bool UpgradeStatementDone(TIBSQL& sql, const QString& text)
{
    // Blanks are evened out and letters raised to match both the patterns and the system tables.
    // Only names are compared: an object of the same name but another definition counts as done,
    // so a replacement must drop the old one first.
    const QString t = text.simplified().toUpper();
    static const QRegularExpression create(
        QStringLiteral("^CREATE (?:GLOBAL TEMPORARY |UNIQUE |ASC\\w* |DESC\\w* )*(GENERATOR|SEQUENCE|TABLE|INDEX|TRIGGER) (\\w+)"));
    static const QRegularExpression drop(QStringLiteral("^DROP (GENERATOR|SEQUENCE|TABLE|INDEX|PROCEDURE|TRIGGER) (\\w+)"));
    // A change of type, such as ALTER Description TYPE, has no TO after the column name; it fits
    // no pattern and is run every time.
    static const QRegularExpression rename(QStringLiteral("^ALTER TABLE (\\w+) ALTER (?:COLUMN )?(\\w+) TO (\\w+)"));
    static const QRegularExpression column(QStringLiteral("^ALTER TABLE (\\w+) (ADD|DROP) (\\w+)"));
    QRegularExpressionMatch m;
    if ((m = create.match(t)).hasMatch())
        return UpgradeObjectExists(sql, m.captured(1), m.captured(2));
    if ((m = drop.match(t)).hasMatch())
        return !UpgradeObjectExists(sql, m.captured(1), m.captured(2));
    // Both halves are needed: while the old and the new column stand side by side, the rename is
    // still to come.
    if ((m = rename.match(t)).hasMatch())
        return !UpgradeColumnExists(sql, m.captured(1), m.captured(2)) && UpgradeColumnExists(sql, m.captured(1), m.captured(3));
    // In ADD CONSTRAINT the third word is a keyword, which would otherwise be looked up as a
    // column.
    if ((m = column.match(t)).hasMatch() && m.captured(3) != QLatin1String("CONSTRAINT")) {
        const bool exists = UpgradeColumnExists(sql, m.captured(1), m.captured(3));
        return m.captured(2) == QLatin1String("ADD") ? exists : !exists;
    }
    return false;
}

void TSingleUpgrade::CheckNoDataPending(const QString& text) const
{
    // A commit here would land the step's rows before its version.
    if (FDataPending)
        throw std::logic_error("Upgrade step changes the metadata after its rows: " + text.left(60).toStdString());
}

void TSingleUpgrade::ExecuteStatement(const QString& text)
{
    // Rows are left uncommitted and marked; from then on the step may change no metadata before
    // SetVersion.
    if (UpgradeChangesRows(text)) {
        UpgradeExecute(Sql, text);
        FDataPending = true;
        return;
    }
    CheckNoDataPending(text);
    if (!UpgradeStatementDone(Sql, text))
        ExecuteCommitted(Sql, text);
}

void TSingleUpgrade::ExecuteCommittedData(const QString& text)
{
    // Rows already pending would be committed along with this text, ahead of their version.
    CheckNoDataPending(text);
    ExecuteCommitted(Sql, text);
}

void TSingleUpgrade::ExecuteProcedure(const QString& text)
{
    CheckNoDataPending(text);
    // "CREATE OR ALTER" can always run again; a trigger made with CREATE cannot.
    if (UpgradeStatementDone(Sql, text))
        return;
    // Turned off so that the ":name" references in the body are not taken for parameters of the
    // statement. It must come back even after a failure, because later queries on the same
    // statement do bind parameters.
    Sql.ParamCheck = false;
    try {
        ExecuteCommitted(Sql, text);
    } catch (...) {
        Sql.ParamCheck = true;
        throw;
    }
    Sql.ParamCheck = true;
}

void TSingleUpgrade::SetVersion(int version)
{
    // Makes no check for pending rows: this is the commit they wait for. It updates an existing
    // row and inserts none.
    const QString text = QStringLiteral("UPDATE Version SET TheVersion = %1").arg(version);
    UpgradeExecute(Sql, text);
    UpgradeCommit(Sql, text);
    FDataPending = false;
}

int GetFromVersion(const TUpgradeStep& step)
{
    // "TDBUpgrade" is ten letters long, so TDBUpgrade05to20 gives "05" here, which is 5, and "20"
    // from position 14 in GetToVersion.
    return QString::fromLatin1(step.ClassName).mid(10, 2).toInt();
}

int GetToVersion(const TUpgradeStep& step)
{
    return QString::fromLatin1(step.ClassName).mid(14, 2).toInt();
}

void TDatabaseUpgrader::ExecuteStatement(const QString& text)
{
    // Unlike the steps' method of the same name, this runs and commits without looking whether the
    // change is there already.
    ExecuteCommitted(Sql, text);
}

int TDatabaseUpgrader::ReadVersion()
{
    Sql.Close();
    Sql.SetSQL(QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION'"));
    Sql.ExecQuery();
    const int count = Sql.Fields(0).AsInteger();
    Sql.Close();
    // Before the first step there is no Version table, so its absence means version 1.
    if (count == 0)
        return 1;
    Sql.SetSQL(QStringLiteral("SELECT TheVersion FROM Version"));
    Sql.ExecQuery();
    if (Sql.Eof()) {
        Sql.Close();
        // The first step makes the table and fills it in two commits: a run cut between them left
        // it empty, before the fifth step made ChannelTypes.
        if (UpgradeCount(Sql, QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CHANNELTYPES'")) == 0)
            return 1;
        throw EUpgradeError(TranslateText(QStringLiteral("No version information available")));
    }
    const int version = Sql.Fields(0).AsInteger();
    Sql.Close();
    return version;
}

bool TDatabaseUpgrader::IndexExists()
{
    Sql.Close();
    Sql.SetSQL(QStringLiteral("SELECT count(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IEVENTLOGID'"));
    Sql.ExecQuery();
    const bool exists = Sql.Fields(0).AsInteger() > 0;
    Sql.Close();
    return exists;
}

void TDatabaseUpgrader::UpgradeDatabase()
{
    // Lives until the function is left, by return or exception, so it also covers the backup and
    // the rebuilding of the index.
    TGuardianCheat heartBeat;
    int previous = 0;
    bool firstStep = true;
    // A run cut after its last step but before it made the index again left the log without it.
    if (!IndexExists()
        && UpgradeCount(Sql, QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EVENTLOG'")) > 0)
        IndexDropped = true;
    try {
        for (;;) {
            // A version read twice means no step moved it on, and the loop would never end. A
            // database at 6, for example, has no step: the second reading finds 6 again and raises
            // the error.
            const int version = ReadVersion();
            // A version above the program's is refused on the first reading: no step can lower it.
            if (version == previous || version > kCurrentSchemaVersion) {
                throw EUpgradeError(TranslateFormat(QStringLiteral("Cannot upgrade database version %d to version %d."),
                                                    {version, kCurrentSchemaVersion}));
            }
            previous = version;
            if (version >= StopAtVersion)
                break;
            if (firstStep) {
                if (ChainNeedsBackup(version)) {
                    const bool server = !GetAppConfig().GetDataLogServer().isEmpty();
                    IUpgradeUserInterface* ui = GetUpgradeUserInterface();
                    // Without a user interface the answer counts as OK. Cancel leaves before the
                    // index is dropped and before any step runs.
                    const bool ok = !ui || ui->Confirm(server ? kConfirmServer : kConfirmLocal, kConfirmCaption);
                    if (!ok) {
                        throw EUpgradeError(TranslateText(
                            QStringLiteral("Upgrade cancelled by user. Restart Ovidane to perform upgrade.")));
                    }
                    // Only a local database is backed up here; with a server the user was asked to
                    // do it beforehand.
                    if (!server)
                        BackupDatabase();
                }
                DropEventLogIndex();
                firstStep = false;
            }
            for (const TUpgradeStep& step : UpgradeSteps()) {
                if (GetFromVersion(step) == version) {
                    RunStep(step);
                    break;
                }
            }
        }
    } catch (...) {
        // The failed step's rows that were not committed yet go: they land with its version only.
        try {
            // A failing rollback is swallowed, so that the first exception is the one passed on.
            Sql.Close();
            Sql.Transaction->RollbackRetaining();
        } catch (const std::exception&) {
        }
        // A failed run leaves the index in place, so that the next run starts as this one did.
        if (IndexDropped) {
            try {
                RecreateEventLogIndex();
            } catch (const std::exception&) {
                // The step's own failure is the one to report.
            }
        }
        throw;
    }
    RecreateEventLogIndex();
}

bool TDatabaseUpgrader::ChainNeedsBackup(int version)
{
    // Walks back from the newest version. From 34 it passes 36to37, 35to36 and 34to35, none with a
    // backup, and answers false; from 33 it also meets 33to34 and answers true. StopAtVersion
    // plays no part.
    int target = kCurrentSchemaVersion;
    while (target > version) {
        const TUpgradeStep* found = nullptr;
        for (const TUpgradeStep& step : UpgradeSteps()) {
            if (GetToVersion(step) == target) {
                found = &step;
                break;
            }
        }
        if (!found)
            return false;
        if (found->RequiresBackup)
            return true;
        target = GetFromVersion(*found);
    }
    return false;
}

void TDatabaseUpgrader::DropEventLogIndex()
{
    // Only what is there is dropped: a database whose index an earlier failure lost still upgrades,
    // and gets the index back at the end like any other.
    if (IndexDropped)
        return;
    if (IndexExists())
        ExecuteStatement(QStringLiteral("DROP INDEX iEventLogID;"));
    // Set even when there was no index to drop, so that the end of the run makes one.
    IndexDropped = true;
}

void TDatabaseUpgrader::RecreateEventLogIndex()
{
    if (!IndexDropped)
        return;
    ExecuteStatement(kCreateEventLogIndex);
    IndexDropped = false;
}

void TDatabaseUpgrader::RunStep(const TUpgradeStep& step)
{
    Sql.Close();
    std::unique_ptr<TSingleUpgrade> upgrade = step.Create(Sql);
    runningStep = GetFromVersion(step);
    // Its destructor clears the step number also when the step throws, so later commits report 0.
    struct TStepEnd {
        ~TStepEnd() { runningStep = 0; }
    } stepEnd;
    upgrade->Execute();
}

QString NewBackupStem(const QString& database, const QDateTime& now)
{
    const QFileInfo info(database);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
                         + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString stem = base;
    // Either file blocks the stem, so the backup and its log share one name: after a plain stem
    // come "-2", "-3" and so on.
    for (int n = 2; QFileInfo::exists(stem + QStringLiteral(".fbk")) || QFileInfo::exists(stem + QStringLiteral(".log")); ++n)
        stem = base + QStringLiteral("-%1").arg(n);
    return stem;
}

void TDatabaseUpgrader::BackupDatabase()
{
    IUpgradeUserInterface* ui = GetUpgradeUserInterface();
    if (ui)
        ui->ShowBackupWindow(TranslateText(QStringLiteral("Please wait while OvidaneII backs up the database.")));
    // Closes the waiting window on every way out, on the same object that opened it.
    struct THide {
        IUpgradeUserInterface* Ui;
        ~THide()
        {
            if (Ui)
                Ui->HideBackupWindow();
        }
    } hide{ui};
    const QString database = GetAppConfig().GetDataLogFile();
    const QString stem = NewBackupStem(database, QDateTime::currentDateTime());
    const QStringList lines = RunBackupService(database, stem + QStringLiteral(".fbk"));
    QByteArray log;
    for (const QString& line : lines)
        log += line.toLocal8Bit() + "\n";
    try {
        SaveFile(stem + QStringLiteral(".log"), log);
    } catch (const EFileSaveError& e) {
        // A log that cannot be written stops the upgrade too, before the first step has begun.
        throw EUpgradeError(e.Reason());
    }
}

void TDBUpgraderQI::DoQuery(TIBSQL& sql)
{
    try {
        TDatabaseUpgrader upgrader(sql);
        upgrader.StopAtVersion = StopAtVersion;
        upgrader.UpgradeDatabase();
    } catch (const std::exception& e) {
        // The program's own exceptions carry their text as a QString; other ones give bytes in the
        // local encoding. Either way the queue sees one exception type.
        const auto* own = dynamic_cast<const Exception*>(&e);
        const QString text = own ? own->Text() : QString::fromLocal8Bit(e.what());
        throw EDBQIUpgradeError(TranslateFormat(QStringLiteral("Database Upgrader Error. %s"), {text}));
    }
}

}  // namespace ovd
