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

namespace ovd {

namespace {

IUpgradeUserInterface* upgradeUi = nullptr;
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
    FThread = std::thread([this] { Run(); });
}

TGuardianCheat::~TGuardianCheat()
{
    Terminate();
    FThread.join();
}

void TGuardianCheat::Terminate()
{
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
    guardianCheatIntervalMs = interval.count();
}

void TGuardianCheat::Run()
{
    std::unique_lock guard(FLock);
    while (!FTerminated) {
        if (FWake.wait_for(guard, FInterval, [this] { return FTerminated; }))
            break;
        guard.unlock();
        SendHeartBeatIfEnabled();
        guard.lock();
    }
}

namespace {

void ExecuteCommitted(TIBSQL& sql, const QString& text)
{
    sql.Close();
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
    sql.Transaction->CommitRetaining();
}

}  // namespace

void TSingleUpgrade::ExecuteStatement(const QString& text)
{
    ExecuteCommitted(Sql, text);
}

void TSingleUpgrade::ExecuteProcedure(const QString& text)
{
    Sql.ParamCheck = false;
    try {
        ExecuteStatement(text);
    } catch (...) {
        Sql.ParamCheck = true;
        throw;
    }
    Sql.ParamCheck = true;
}

void TSingleUpgrade::SetVersion(int version)
{
    ExecuteStatement(QStringLiteral("UPDATE Version SET TheVersion = %1").arg(version));
}

int GetFromVersion(const TUpgradeStep& step)
{
    return QString::fromLatin1(step.ClassName).mid(10, 2).toInt();
}

int GetToVersion(const TUpgradeStep& step)
{
    return QString::fromLatin1(step.ClassName).mid(14, 2).toInt();
}

void TDatabaseUpgrader::ExecuteStatement(const QString& text)
{
    ExecuteCommitted(Sql, text);
}

int TDatabaseUpgrader::ReadVersion()
{
    Sql.Close();
    Sql.SetSQL(QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION'"));
    Sql.ExecQuery();
    const int count = Sql.Fields(0).AsInteger();
    Sql.Close();
    if (count == 0)
        return 1;
    Sql.SetSQL(QStringLiteral("SELECT TheVersion FROM Version"));
    Sql.ExecQuery();
    if (Sql.Eof()) {
        Sql.Close();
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
    TGuardianCheat heartBeat;
    int previous = 0;
    bool firstStep = true;
    try {
        for (;;) {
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
                    const bool ok = !ui || ui->Confirm(server ? kConfirmServer : kConfirmLocal, kConfirmCaption);
                    if (!ok) {
                        throw EUpgradeError(TranslateText(
                            QStringLiteral("Upgrade cancelled by user. Restart Ovidane to perform upgrade.")));
                    }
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
    upgrade->Execute();
}

void TDatabaseUpgrader::BackupDatabase()
{
    IUpgradeUserInterface* ui = GetUpgradeUserInterface();
    if (ui)
        ui->ShowBackupWindow(TranslateText(QStringLiteral("Please wait while OvidaneII backs up the database.")));
    struct THide {
        IUpgradeUserInterface* Ui;
        ~THide()
        {
            if (Ui)
                Ui->HideBackupWindow();
        }
    } hide{ui};
    const QString database = GetAppConfig().GetDataLogFile();
    const QFileInfo info(database);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmm"));
    const QStringList lines = RunBackupService(database, stem + QStringLiteral(".fbk"));
    QByteArray log;
    for (const QString& line : lines)
        log += line.toLocal8Bit() + "\n";
    try {
        SaveFile(stem + QStringLiteral(".log"), log);
    } catch (const EFileSaveError& e) {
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
        const auto* own = dynamic_cast<const Exception*>(&e);
        const QString text = own ? own->Text() : QString::fromLocal8Bit(e.what());
        throw EDBQIUpgradeError(TranslateFormat(QStringLiteral("Database Upgrader Error. %s"), {text}));
    }
}

}  // namespace ovd
