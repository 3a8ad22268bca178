#pragma once
// The schema upgrade: the work item that brings any older database to the version the program
// needs, one step class per schema version, the backup taken before steps that need one, and the
// heartbeat thread that keeps the watchdog content while the main thread is busy.

#include "db/DBQueueItem.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ovd {

class TIBSQL;

constexpr int kCurrentSchemaVersion = 37;
// The longest description of an alarm or a command the event log stores (from schema 37).
constexpr int kEventDescriptionLength = 2000;

// What the upgrade shows the user; the windows' library registers it. Without one every question
// is answered OK and nothing is shown.
class IUpgradeUserInterface {
public:
    virtual ~IUpgradeUserInterface() = default;
    // True for OK, false for Cancel.
    virtual bool Confirm(const QString& text, const QString& caption) = 0;
    // The waiting window with a text and no progress bar, and its end.
    virtual void ShowBackupWindow(const QString& text) = 0;
    virtual void HideBackupWindow() = 0;
    // The waiting window with its progress bar (0 to 100).
    virtual void BeginProgress() = 0;
    virtual void SetProgress(int position) = 0;
    virtual void EndProgress() = 0;
};
void SetUpgradeUserInterface(IUpgradeUserInterface* ui);
IUpgradeUserInterface* GetUpgradeUserInterface();

// The main window's heartbeat broadcast; called from the heartbeat thread, so it must only read a
// flag and post. Nothing registered, nothing sent.
void SetHeartBeatHook(std::function<void()> hook);
void SendHeartBeatIfEnabled();

// Calls the heartbeat every Interval until told to end; started at once.
class TGuardianCheat {
public:
    explicit TGuardianCheat(std::chrono::milliseconds interval = DefaultInterval());
    ~TGuardianCheat();
    void Terminate();
    // 3000 ms unless a test shortens it.
    static std::chrono::milliseconds DefaultInterval();
    static void SetDefaultInterval(std::chrono::milliseconds interval);

private:
    void Run();
    std::chrono::milliseconds FInterval;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    std::thread FThread;
};

class EUpgradeError : public EDBQIError {
public:
    using EDBQIError::EDBQIError;
};

// One schema step on the upgrade's statement.
class TSingleUpgrade {
public:
    explicit TSingleUpgrade(TIBSQL& sql) : Sql(sql) {}
    virtual ~TSingleUpgrade() = default;
    virtual void Execute() = 0;

protected:
    // A run cut anywhere (the process killed) must be able to run the step again: a change of the
    // metadata commits on its own and is skipped when the database has it already (an object
    // created or dropped, a column added or dropped); a change of rows (INSERT, UPDATE, DELETE)
    // stays uncommitted until SetVersion commits it with the new version.
    void ExecuteStatement(const QString& text);
    // A change of rows committed at once, for a copy that must be safe before what follows drops
    // its source; run again it must give the same rows.
    void ExecuteCommittedData(const QString& text);
    // A procedure body goes to the server with its own ":name" references untouched.
    void ExecuteProcedure(const QString& text);
    void SetVersion(int version);
    TIBSQL& Sql;

private:
    void CheckNoDataPending(const QString& text) const;
    bool FDataPending = false;
};

// For tests: called after every commit the upgrade makes, with the from-version of the step that
// made it (0 outside the steps) and its statement; a test ends the process there.
void SetUpgradeCommitHook(std::function<void(int step, const QString& statement)> hook);
// True when the statement's change of the metadata is in the database already: what a create
// makes exists, what a drop removes is gone. False for any other statement.
bool UpgradeStatementDone(TIBSQL& sql, const QString& text);

struct TUpgradeStep {
    const char* ClassName;
    bool RequiresBackup;
    std::unique_ptr<TSingleUpgrade> (*Create)(TIBSQL& sql);
};
// The twenty-two steps, in chain order.
const std::vector<TUpgradeStep>& UpgradeSteps();
// From the class name: the two digits after "TDBUpgrade", and the two after "to".
int GetFromVersion(const TUpgradeStep& step);
int GetToVersion(const TUpgradeStep& step);

class TDatabaseUpgrader {
public:
    explicit TDatabaseUpgrader(TIBSQL& sql) : Sql(sql) {}
    void UpgradeDatabase();
    // For tests: the chain ends once this version is reached.
    int StopAtVersion = kCurrentSchemaVersion;

    static bool ChainNeedsBackup(int version);
    void BackupDatabase();
    void DropEventLogIndex();
    void RecreateEventLogIndex();
    void RunStep(const TUpgradeStep& step);
    int ReadVersion();
    bool IndexExists();

private:
    void ExecuteStatement(const QString& text);
    TIBSQL& Sql;
    bool IndexDropped = false;
};

// The backup files of a database taken before an upgrade: "<name>.<date>-<time>.fbk" and its ".log"
// beside it, the stem made unique so that no earlier backup is ever replaced.
QString NewBackupStem(const QString& database, const QDateTime& now);

class TDBUpgraderQI : public TDBQIWriter {
public:
    // For tests: see TDatabaseUpgrader::StopAtVersion.
    int StopAtVersion = kCurrentSchemaVersion;

protected:
    void DoQuery(TIBSQL& sql) override;
};

// The services manager's verbose backup of a database into a file; its output lines are returned.
// "host:path" runs the server's service, which writes the file on its own host.
QStringList RunBackupService(const QString& databaseName, const QString& backupFile);
// Waits until a second has passed since the last service run ended: ending the embedded engine
// sooner crashes it. Called before the program or a test ends.
void WaitForServicesToSettle();

}  // namespace ovd
