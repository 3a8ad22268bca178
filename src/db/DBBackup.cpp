/*
 * Makes scheduled database backups, with a manager that keeps the schedule and a worker thread
 * that does one run. When the timer fires, the manager can ask the user through the warning hook
 * and then starts the worker. The worker writes the backup, and for a local server also prunes old
 * ones, then posts BackupCompleted or BackupFailed to the manager. That call joins the worker and
 * sets the next run time. The worker copies the configuration values and translated messages it
 * needs when it is constructed, so its run does not touch those main-thread objects.
 */
#include "db/DBBackup.h"

#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FileSave.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"
#include "db/DBUpgrade.h"
#include "platform/Guarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace ovd {

namespace {

// Raised for failures that this code detects itself. Execute catches it with the other exceptions
// and writes its class name to the error file.
class EDBBackupError : public Exception {
public:
    using Exception::Exception;
};

const char* const kEmptyBackup = "The backup tool wrote nothing to %s.";
const char* const kInsufficientSpace =
    "Insufficient disk space available to start backup. The available space must be greater than the database "
    "size before the backup will start";

// With no hook set, TimerFired asks nothing and goes straight to the backup.
std::function<int()>& WarningHook()
{
    static std::function<int()> hook;
    return hook;
}

std::unique_ptr<TDBBackupManager>& ManagerInstance()
{
    static std::unique_ptr<TDBBackupManager> instance;
    return instance;
}

std::int64_t ToMs(TDateTime value)
{
    // Rounding removes the tiny errors of times held as fractions of a day, so that equal moments
    // compare as equal.
    return std::llround(value * kMsecsPerDay);
}

// The path without its last extension.
QString WithoutExtension(const QString& path)
{
    // A dot counts only after the last slash: "/data.d/log" stays whole, while "/data.d/log.fdb"
    // loses ".fdb". With neither in the path both positions are -1 and the path is returned
    // unchanged.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.left(dot) : path;
}

QString ReplaceExtension(const QString& path, const QString& extension)
{
    return WithoutExtension(path) + extension;
}

QString TwoLines()
{
    return QStringLiteral("\n\n");
}

QString Caption(TDateTime date)
{
    return TranslateFormat(QStringLiteral("OVD2 Database Backup %s"), {BackupDateText(date)});
}

QString NextRunLine()
{
    return TranslateFormat(QStringLiteral("Next automatic backup %s"),
                           {BackupDateTimeText(GetAppConfig().GetBackupNextRunTime())});
}

int IntervalDays()
{
    return std::max(1, GetAppConfig().GetBackupInterval());
}

void SaveLines(const QString& fileName, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLocal8Bit() + "\n";
    try {
        SaveFile(fileName, bytes);
    } catch (const EFileSaveError& e) {
        // The file name is added so that the message the user sees tells which file could not be
        // written.
        throw EDBBackupError(e.Reason() + QStringLiteral(": ") + fileName);
    }
}

}  // namespace

TBackupFileNames GetBackupFileNames(const QString& databaseFile, bool serverIsLocal, const QString& dataLogDirectory,
                                    TDateTime startTime)
{
    TBackupFileNames names;
    // Fixed-width parts from year down to minute make name order equal age order, which Prune
    // relies on. Two runs within the same minute get the same names.
    const QString stamp = DateTimeToQDateTime(startTime).toString(QStringLiteral("yyyyMMdd-hhmm"));
    names.BackupFile = WithoutExtension(databaseFile) + QLatin1Char('.') + stamp + QStringLiteral(".auto.fbk");
    names.LogFile = BackupLogFileName(names.BackupFile, serverIsLocal, dataLogDirectory);
    // Only the last extension is exchanged, so a backup ending in ".auto.fbk" has a log ending in
    // ".auto.log" and an error file ending in ".auto.err".
    names.ErrorFile = ReplaceExtension(names.LogFile, QStringLiteral(".err"));
    return names;
}

QString PartialBackupFileName(const QString& backupFile)
{
    // Added after ".fbk" so that an unfinished file does not match the pattern by which Prune
    // counts backups.
    return backupFile + QStringLiteral(".part");
}

QString BackupLogFileName(const QString& backupFile, bool serverIsLocal, const QString& dataLogDirectory)
{
    const QString log = ReplaceExtension(backupFile, QStringLiteral(".log"));
    if (serverIsLocal)
        return log;
    // The backup path belongs to the server's disk, so only its file name is used, inside the
    // local log directory. Without a slash the search gives -1, and adding 1 takes the whole name.
    QString directory = dataLogDirectory;
    IncludeTrailingBackslash(directory);
    return directory + log.mid(log.lastIndexOf(QLatin1Char('/')) + 1);
}

std::unique_ptr<IBackupTimer> CreateQtBackupTimer()
{
    return CreateQtWindowTimer();
}

void SetBackupWarningHook(std::function<int()> hook)
{
    WarningHook() = std::move(hook);
}

TDateTime FirstRunNotBefore(TDateTime base, int intervalDays, TDateTime now)
{
    // Whole milliseconds, so that a run due exactly now is not pushed an interval on.
    const std::int64_t first = ToMs(base);
    const std::int64_t current = ToMs(now);
    // A base that is not yet past is itself the first run.
    if (current <= first)
        return base;
    const std::int64_t interval = std::int64_t(std::max(1, intervalDays)) * 86400000;
    // Rounds up to whole intervals, which keeps runs on the slots counted from base. With a daily
    // interval and 25 hours gone, (25 h + 24 h - 1 ms) / 24 h gives 2 steps, so 48 hours after
    // base; with exactly 24 hours gone it gives 1, which is now.
    const std::int64_t steps = (current - first + interval - 1) / interval;
    return double(first + steps * interval) / kMsecsPerDay;
}

std::int64_t DirectoryFreeSpace(const QString& directory)
{
    const QStorageInfo storage(directory);
    // The -1 is below any file size, so the space check in Backup refuses to start when the volume
    // cannot be read.
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

QString BackupDateText(TDateTime value)
{
    return DateTimeToQDateTime(value).date().toString(GetFormatSettings().ShortDateFormat);
}

QString BackupDateTimeText(TDateTime value)
{
    return DateTimeToQDateTime(value).toString(GetFormatSettings().ShortDateFormat + QLatin1Char(' ')
                                               + GetFormatSettings().LongTimeFormat);
}

// The thread -----------------------------------------------------------------------------------

TDBBackupThread::TDBBackupThread(TDBBackupManager& manager)
    : Manager(manager), FClock(manager.Clock()), FFreeSpace(manager.FreeSpace)
{
    const TAppConfig& config = GetAppConfig();
    DatabaseFile = config.GetDataLogFile();
    ServerName = config.GetDataLogServer();
    ServerIsLocal = config.IsDataLogServerLocal();
    DataLogDirectory = config.GetDataLogDirectory();
    // The configuration belongs to the main thread; keeping none would delete the new backup too.
    BackupsToKeep = std::max(1, config.GetBackupsToKeep());
    // The dictionary is the main thread's too.
    FInsufficientSpaceText = TranslateText(QString::fromLatin1(kInsufficientSpace));
    FEmptyBackupText = TranslateText(QString::fromLatin1(kEmptyBackup));
}

TDBBackupThread::~TDBBackupThread()
{
    // Destroying a std::thread that is still joinable terminates the program, so the run is always
    // waited for.
    WaitFor();
}

void TDBBackupThread::Start()
{
    FThread = std::thread([this] { Execute(); });
}

void TDBBackupThread::WaitFor()
{
    // Not joinable before Start or after an earlier join, so repeated calls return at once.
    if (FThread.joinable())
        FThread.join();
}

void TDBBackupThread::Execute()
{
    // Taken once per run: it forms the file names and is later stored as the time of the last
    // backup.
    StartTime = FClock();
    const TBackupFileNames names = GetBackupFileNames(DatabaseFile, ServerIsLocal, DataLogDirectory, StartTime);
    BackupFile = names.BackupFile;
    const QString serverLine = ServerName.isEmpty() ? QStringLiteral("Using embedded firebird server")
                                                    : QStringLiteral("Using firebird server on ") + ServerName;
    TDBBackupManager* manager = &Manager;
    try {
        Backup(names, serverLine);
        // The call runs later on the manager's thread and destroys this object there, so the
        // lambda holds copies and the manager pointer, never this. With the manager as context, Qt
        // drops a call still pending when the manager is destroyed.
        QMetaObject::invokeMethod(
            manager,
            [manager, file = BackupFile, start = StartTime] {
                RunGuarded("TDBBackupManager.BackupCompleted", [&] { manager->BackupCompleted(file, start); });
            },
            Qt::QueuedConnection);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        ErrorText = TruncateExceptionMessage(own ? own->Message() : QString::fromLocal8Bit(e.what()));
        try {
            SaveLines(names.ErrorFile, {QStringLiteral("An error occurred backing up the database file"),
                                        BackupDateTimeText(FClock()), QStringLiteral("Database name: ") + DatabaseFile,
                                        QStringLiteral("Backup to : ") + BackupFile,
                                        QStringLiteral("Backup log : ") + names.LogFile, serverLine,
                                        QStringLiteral("Error Details:"), ShortClassName(typeid(e)), ErrorText});
        } catch (const std::exception&) {
            // The message still names the file; the failure itself is what the user must see.
        }
        // Posted even when the error file could not be saved, so that the manager still leaves
        // bsRunning.
        QMetaObject::invokeMethod(
            manager,
            [manager, text = ErrorText, file = names.ErrorFile, start = StartTime] {
                RunGuarded("TDBBackupManager.BackupFailed", [&] { manager->BackupFailed(text, file, start); });
            },
            Qt::QueuedConnection);
    }
}

void TDBBackupThread::Backup(const TBackupFileNames& names, const QString& serverLine)
{
    if (ServerIsLocal) {
        const std::int64_t size = QFileInfo(DatabaseFile).size();
        // The backup goes into the database's own directory, so that volume is measured. Free
        // space equal to the database size is enough.
        const std::int64_t available = FFreeSpace(QFileInfo(BackupFile).absolutePath());
        if (available < size)
            throw EDBBackupError(FInsufficientSpaceText);
    }
    QStringList log{QStringLiteral("Backuplog ") + names.LogFile, serverLine};
    // A named server is put in front of the path with a colon; the embedded engine gets the bare
    // path.
    const QString database = ServerName.isEmpty() ? DatabaseFile : ServerName + QLatin1Char(':') + DatabaseFile;
    if (!ServerIsLocal) {
        // A server elsewhere writes on its own disk, out of reach of the checks and the rename.
        log += RunBackupService(database, BackupFile);
        SaveLines(names.LogFile, log);
        return;
    }
    // The backup takes its name only once it is complete: a run that is killed or fails leaves no
    // file that the clean-up could count as a kept backup.
    const QString partial = PartialBackupFileName(BackupFile);
    // Clears what a killed run of the same minute may have left under this name.
    QFile::remove(partial);
    try {
        log += RunBackupService(database, partial);
        PutInPlace(partial);
    } catch (...) {
        // Whatever went wrong, the unfinished file goes, and the exception travels on to Execute,
        // which reports it.
        QFile::remove(partial);
        throw;
    }
    // Old backups are deleted last, when the new one already has its final name. If the log cannot
    // be saved the run counts as failed and Prune is not reached.
    SaveLines(names.LogFile, log);
    Prune();
}

void TDBBackupThread::PutInPlace(const QString& partial)
{
    // QFileInfo reports size 0 for a missing file too, so this catches both an empty result and
    // none.
    if (QFileInfo(partial).size() <= 0)
        throw EDBBackupError(Format(FEmptyBackupText, {BackupFile}));
    // rename() replaces a backup of the same minute in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(BackupFile).constData()) != 0)
        throw EDBBackupError(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + BackupFile);
}

void TDBBackupThread::Prune()
{
    const QFileInfo database(DatabaseFile);
    // For "ovd.fdb" this is "ovd.*.auto.fbk", so a file without the ".auto" part is neither
    // counted nor deleted.
    const QString pattern = QFileInfo(WithoutExtension(DatabaseFile)).fileName() + QStringLiteral(".*.auto.fbk");
    const QDir directory = database.absoluteDir();
    // What killed runs left under the partial name is never a backup (this run's own is in place).
    for (const QString& stale : directory.entryList({PartialBackupFileName(pattern)}, QDir::Files))
        QFile::remove(directory.filePath(stale));
    QStringList files = directory.entryList({pattern}, QDir::Files, QDir::Name);
    // An empty file is no backup: it must not take the place of a good one among those kept.
    files.removeIf([&](const QString& name) { return QFileInfo(directory.filePath(name)).size() <= 0; });
    // The stamp in the name makes name order the age order, oldest first.
    while (files.size() > BackupsToKeep) {
        // takeFirst shortens the list even if the removal then fails, so the loop ends. With three
        // to keep and five files, the two oldest go; BackupsToKeep is at least 1, so the newest
        // stays.
        const QString oldest = directory.filePath(files.takeFirst());
        QFile::remove(oldest);
        QFile::remove(ReplaceExtension(oldest, QStringLiteral(".log")));
        QFile::remove(ReplaceExtension(oldest, QStringLiteral(".err")));
    }
}

// The manager ----------------------------------------------------------------------------------

TDBBackupManager::TDBBackupManager(std::unique_ptr<IBackupTimer> timer, TBackupClock clock)
    : FreeSpace(DirectoryFreeSpace), FTimer(timer ? std::move(timer) : CreateQtBackupTimer()), FClock(std::move(clock))
{
    if (!FClock)
        FClock = [] { return QDateTimeToDateTime(QDateTime::currentDateTime()); };
    // A timer passed in may already be enabled; it stays off until Schedule decides.
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this] { RunGuarded("TDBBackupManager.TimerFired", [this] { Tick(); }); };
    // A new installation has no run time of its own yet: the default one is long past, which would
    // start a backup a minute after the first start. Its first backup falls on the schedule's next slot.
    if (!GetAppConfig().HasBackupNextRunTime())
        RecalculateNextRun();
    else
        Schedule();
}

TDBBackupManager::~TDBBackupManager()
{
    // The worker posts its result to the manager, so it must have ended before the manager is
    // gone. A backup in progress therefore holds up the destruction until it is finished.
    FTimer->SetEnabled(false);
    if (FThread) {
        FThread->WaitFor();
        FThread.reset();
        WaitForServicesToSettle();
    }
}

void TDBBackupManager::Changed()
{
    if (OnChange)
        OnChange();
}

void TDBBackupManager::ArmTimer(std::int64_t ms)
{
    // A wait longer than the timer allows is split. For 2.5 times the maximum, the first step
    // leaves 1.5 in FRemainingMs; Tick then arms a full step and a half step before it lets
    // TimerFired run.
    const std::int64_t step = std::min(ms, kMaxTimerIntervalMs);
    FRemainingMs = ms - step;
    FTimer->SetInterval(int(step));
}

void TDBBackupManager::Schedule()
{
    const TAppConfig& config = GetAppConfig();
    const bool enabled = config.GetBackupEnabled() && !FStopped;
    FRemainingMs = 0;
    // A run time already past gives a negative difference, which is raised to the minimum wait. An
    // overdue backup thus starts from the timer soon afterwards, not from inside this call.
    if (enabled)
        ArmTimer(std::max(kMinBackupWaitMs, ToMs(config.GetBackupNextRunTime()) - ToMs(Now())));
    // Switched off first even when it is to run, so that enabling is a real change from off to on.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(enabled);
}

void TDBBackupManager::Stop()
{
    // A backup already running is not interrupted. If it succeeds it is still recorded in the
    // configuration, but no message is shown.
    FStopped = true;
    FRemainingMs = 0;
    FTimer->SetEnabled(false);
}

void TDBBackupManager::RecalculateNextRun()
{
    TAppConfig& config = GetAppConfig();
    if (config.GetBackupEnabled()) {
        // Joins the day of one setting with the time of day of the other: day 45000 and time 0.25
        // give 45000.25, six in the morning of that day.
        const TDateTime base = std::floor(config.GetBackupStartDate()) + std::fmod(config.GetBackupTime(), 1.0);
        config.SetBackupNextRunTime(FirstRunNotBefore(base, IntervalDays(), Now()));
    }
    Schedule();
}

void TDBBackupManager::AdvanceNextRun()
{
    TAppConfig& config = GetAppConfig();
    // Counts from the planned time, not from now, so a late run does not shift the schedule. A
    // planned time still ahead, as when a backup was started early, stays as it is.
    config.SetBackupNextRunTime(FirstRunNotBefore(config.GetBackupNextRunTime(), IntervalDays(), Now()));
    Changed();
    Schedule();
}

void TDBBackupManager::StartBackup()
{
    if (FState == bsRunning || FStopped)
        return;
    FThread = std::make_unique<TDBBackupThread>(*this);
    // Set only once the thread object exists: if its constructor throws, the manager is not left
    // in bsRunning.
    FState = bsRunning;
    Changed();
    FThread->Start();
}

void TDBBackupManager::Tick()
{
    if (FStopped)
        return;
    if (FRemainingMs > 0) {
        ArmTimer(FRemainingMs);
        return;
    }
    TimerFired();
}

void TDBBackupManager::TimerFired()
{
    // Off before the warning, so that the timer cannot fire again while the question waits for an
    // answer. A delay or cancellation arms it again here, a started backup when it ends.
    FTimer->SetEnabled(false);
    FRemainingMs = 0;
    if (FStopped)
        return;
    // The delay is over, so the question below is put to the user again.
    if (FState == bsDelayed)
        FState = bsIdle;
    // When the previous backup is still running, this slot is given up, not queued behind it.
    if (FState == bsRunning) {
        AdvanceNextRun();
        ShowNonModalUserMessage(
            TranslateText(QStringLiteral("Skipping automatic backup as there is a backup currently active.")) + TwoLines()
                + NextRunLine(),
            Caption(Now()), TUserMessageKind::Warning);
        return;
    }
    const int result = WarningHook() ? WarningHook()() : kBackupWarningBackupNow;
    // A shutdown while the warning was up closed it: nothing starts and nothing more is said.
    if (FStopped)
        return;
    if (result == kBackupWarningDelay) {
        // The configured next run time is left alone, as the slot is only postponed. FRemainingMs
        // is already 0, so the next Tick goes straight to TimerFired.
        FState = bsDelayed;
        FTimer->SetInterval(kBackupDelayMs);
        FTimer->SetEnabled(true);
    } else if (result == kBackupWarningCancel) {
        AdvanceNextRun();
        ShowNonModalUserMessage(TranslateText(QStringLiteral("Automatic backup cancelled.")) + TwoLines() + NextRunLine(),
                                Caption(Now()), TUserMessageKind::Warning);
    } else {
        StartBackup();
    }
}

void TDBBackupManager::WaitForBackupThread()
{
    if (FThread)
        FThread->WaitFor();
}

void TDBBackupManager::BackupCompleted(const QString& backupFile, TDateTime startTime)
{
    if (FThread) {
        // The worker posts this call as its last act, so the wait is short.
        FThread->WaitFor();
        FThread.reset();
    }
    // Set before AdvanceNextRun, whose Changed call lets the listener see the manager idle again.
    FState = bsIdle;
    TAppConfig& config = GetAppConfig();
    config.SetLastBackupDateTime(startTime);
    config.SetLastBackupFile(backupFile);
    AdvanceNextRun();
    if (FStopped)
        return;
    const QString text = TranslateText(QStringLiteral("Backup of Event and Datalog completed.")) + TwoLines()
                         + TranslateFormat(QStringLiteral("  Start time %s"), {BackupDateTimeText(startTime)})
                         + QLatin1Char('\n')
                         + TranslateFormat(QStringLiteral("  Finish time %s"), {BackupDateTimeText(Now())})
                         + TwoLines() + NextRunLine();
    ShowNonModalUserMessage(text, Caption(startTime), TUserMessageKind::Information);
}

void TDBBackupManager::BackupFailed(const QString& errorText, const QString& errorFile, TDateTime startTime)
{
    if (FThread) {
        FThread->WaitFor();
        FThread.reset();
    }
    FState = bsIdle;
    // A failed run is not repeated at once but waits for the next slot. The stored last backup
    // time and file remain those of the last success.
    AdvanceNextRun();
    if (FStopped)
        return;
    const QString text = TranslateText(QStringLiteral("Error during backup of Event and Datalog.")) + TwoLines()
                         + errorText + TwoLines()
                         + TranslateFormat(QStringLiteral("Details in %s"), {errorFile}) + TwoLines() + NextRunLine();
    ShowNonModalUserMessage(text, Caption(startTime), TUserMessageKind::Error);
}

TDBBackupManager& GetDBBackupManager()
{
    // The first call also reads the configuration and arms the timer through the constructor;
    // DBBackupManagerExists asks without that effect.
    auto& instance = ManagerInstance();
    if (!instance)
        instance = std::make_unique<TDBBackupManager>();
    return *instance;
}

bool DBBackupManagerExists()
{
    return ManagerInstance() != nullptr;
}

void FreeDBBackupManager()
{
    // Can take as long as a running backup, because the destructor waits for the worker.
    ManagerInstance().reset();
}

}  // namespace ovd
