#pragma once
// The scheduled backup of the event and data logs: the manager on the main thread keeps the
// schedule of the [DataLog] settings with its timer, warns before an automatic backup, runs each
// backup on a thread of its own through the server's backup service, prunes old backups and
// reports the outcome in a non-modal message.

#include "core/DateTime.h"
#include "db/WindowTimer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace ovd {

// The three files of one backup started at a given time.
struct TBackupFileNames {
    QString BackupFile;  // the server's path: the server writes it
    QString LogFile;     // on this computer
    QString ErrorFile;
};
TBackupFileNames GetBackupFileNames(const QString& databaseFile, bool serverIsLocal, const QString& dataLogDirectory,
                                    TDateTime startTime);
// The log file of a backup file, by the same rule.
QString BackupLogFileName(const QString& backupFile, bool serverIsLocal, const QString& dataLogDirectory);
// The name a backup is written under until it is known complete; no clean-up counts it.
QString PartialBackupFileName(const QString& backupFile);

using IBackupTimer = IWindowTimer;
std::unique_ptr<IBackupTimer> CreateQtBackupTimer();

using TBackupClock = std::function<TDateTime()>;

// The results of the warning before an automatic backup.
constexpr int kBackupWarningBackupNow = 1;
constexpr int kBackupWarningDelay = 2;
constexpr int kBackupWarningCancel = 7;
// The windows' library registers the modal warning; without one the backup starts at once.
void SetBackupWarningHook(std::function<int()> hook);

constexpr int kBackupDelayMs = 1800000;
constexpr std::int64_t kMinBackupWaitMs = 60000;
// A QTimer waits at most this long; longer waits are made of several.
constexpr std::int64_t kMaxTimerIntervalMs = 2147483647;

enum TBackupState : std::uint8_t { bsIdle = 0, bsRunning = 1, bsDelayed = 2 };

class TDBBackupManager;

// One backup; it copies the settings it needs when it is made and reports to the manager on the
// main thread.
class TDBBackupThread {
public:
    explicit TDBBackupThread(TDBBackupManager& manager);
    ~TDBBackupThread();
    void Start();
    void WaitFor();

    TDBBackupManager& Manager;
    QString DatabaseFile;
    QString ServerName;
    bool ServerIsLocal = true;
    QString DataLogDirectory;
    int BackupsToKeep = 4;
    TDateTime StartTime = 0;
    QString BackupFile;
    QString ErrorText;

private:
    void Execute();
    void Backup(const TBackupFileNames& names, const QString& serverLine);
    void Prune();
    // Checks the finished backup and gives it its own name.
    void PutInPlace(const QString& partial);
    TBackupClock FClock;
    std::function<std::int64_t(const QString&)> FFreeSpace;
    QString FInsufficientSpaceText;
    QString FEmptyBackupText;
    std::thread FThread;
};

class TDBBackupManager : public QObject {
public:
    // The program's timer and clock unless a test gives its own. Schedules at once.
    explicit TDBBackupManager(std::unique_ptr<IBackupTimer> timer = nullptr, TBackupClock clock = {});
    // Waits for a running backup, whose report then never arrives.
    ~TDBBackupManager() override;

    TBackupState State() const { return FState; }
    IBackupTimer& Timer() { return *FTimer; }
    TDateTime Now() const { return FClock(); }
    const TBackupClock& Clock() const { return FClock; }
    // The open dialog's refresh.
    std::function<void()> OnChange;
    // The free space of a directory available to this user; tests give their own.
    std::function<std::int64_t(const QString& directory)> FreeSpace;

    void Schedule();
    // The shutdown: the timer stops for good, no backup starts any more and a running one ends
    // without a message, so nothing waits for a click.
    void Stop();
    bool Stopped() const { return FStopped; }
    void RecalculateNextRun();
    void AdvanceNextRun();
    void BackupNow() { StartBackup(); }
    void StartBackup();
    void TimerFired();
    void BackupCompleted(const QString& backupFile, TDateTime startTime);
    void BackupFailed(const QString& errorText, const QString& errorFile, TDateTime startTime);
    // For tests: blocks until the running backup has ended (its report is still to come).
    void WaitForBackupThread();

private:
    void Tick();
    void ArmTimer(std::int64_t ms);
    void Changed();
    std::unique_ptr<IBackupTimer> FTimer;
    TBackupClock FClock;
    TBackupState FState = bsIdle;
    std::unique_ptr<TDBBackupThread> FThread;
    // What is left of a wait longer than the timer can hold.
    std::int64_t FRemainingMs = 0;
    bool FStopped = false;
};

// The first of base + k x intervalDays (k = 0, 1, ...) that is not before now.
TDateTime FirstRunNotBefore(TDateTime base, int intervalDays, TDateTime now);
// The free space of the directory available to this user; -1 when it cannot be read.
std::int64_t DirectoryFreeSpace(const QString& directory);
QString BackupDateText(TDateTime value);
QString BackupDateTimeText(TDateTime value);

// The program's manager, made on first use (and scheduled then); freed at the end.
TDBBackupManager& GetDBBackupManager();
bool DBBackupManagerExists();
void FreeDBBackupManager();

}  // namespace ovd
