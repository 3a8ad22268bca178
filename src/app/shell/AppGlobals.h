#pragma once
// The spine of the main program: its start-up in a fixed order, the soft start of communications, its
// shutdown in a fixed order, suspending and resuming communications for the operator and around
// system sleep, and the application-wide flags other subsystems read. Main thread only.
//
// The routines work on the program's parts through IShellParts, so that their order is one place;
// the program registers the real parts (ShellParts.h).

#include <QString>

namespace ovd {

// The application-wide flags; written only by the routines below and the finalisation.
bool ApplicationStartingUp();
bool ApplicationShuttingDown();
bool ApplicationFinalised();
bool SystemSleeping();
// The database's own flag (set once the shutdown event is queued) is DatabaseShuttingDown().

// The parts of the program the routines start, stop and ask.
class IShellParts {
public:
    virtual ~IShellParts() = default;

    // Start-up.
    virtual void OpenDatabase() = 0;  // the database layer made, its schema upgraded
    virtual void LoadRpsList() = 0;
    virtual void UpdateNextRpsId() = 0;
    virtual void LoadNodeTree() = 0;  // and devices no node refers to removed
    virtual void CheckRpsTable() = 0;
    virtual void LoadCallBackDevices() = 0;
    virtual void LogApplicationStartup() = 0;
    virtual void MarkAllSuspended() = 0;
    virtual void StartAutoPurger() = 0;
    virtual void StartBackupSchedule() = 0;

    // Communications.
    virtual void StartCallBackServers() = 0;
    virtual void StopCallBackServers() = 0;
    virtual void ResumeAllComms() = 0;
    virtual void SuspendAllComms() = 0;
    virtual void ResumeTrapReceiver() = 0;
    virtual void FreeTrapReceiver() = 0;
    virtual void LogCommsSuspended() = 0;
    virtual void LogCommsResumed() = 0;
    virtual void LogSleepState(bool entering) = 0;

    // Shutdown.
    virtual void HideMainWindow() = 0;
    virtual void ShutdownAlarmNotifier() = 0;
    virtual void ShutdownAllRps() = 0;
    virtual void StopAutoPurger() = 0;
    // No automatic backup starts and no backup message waits once the program is closing.
    virtual void StopBackupSchedule() = 0;
    virtual void LogApplicationShutdown() = 0;
    // Items waiting in the background writer's queue; 0 when it has none.
    virtual int WriterQueueCount() = 0;
    // The "Database busy" window, modal; it stops the database threads itself.
    virtual void ShowCloseForm() = 0;
    virtual void StopDatabaseThreadsAndWait() = 0;
    virtual void TerminateApplication() = 0;

    // [Polling] settings.
    virtual bool CommsSuspended() const = 0;
    virtual void SetCommsSuspended(bool value) = 0;
    virtual bool TrapDirectedPolling() const = 0;
};

// Registers the parts (not owned) and returns the previous ones; null unregisters.
IShellParts* SetShellParts(IShellParts* parts);

// From a shell queue this large at shutdown the "Database busy" window waits for it.
constexpr int kCloseFormQueueCount = 5;

// Loads everything, writes the start-up event and leaves every device suspended; nothing is
// caught here. False when a termination request ended the start (the steps after it do not run).
bool StartupApplication();
// A termination request (SIGTERM and the like): during the start-up it closes the open modal boxes
// and ends the start after its current step; afterwards it shuts the application down.
void RequestTermination();
// The soft start: callback listeners, every device, the trap receiver when configured.
void StartComms();
// Once: a second call, or one after finalisation, does nothing. Always true.
bool ShutdownApplication();
void SuspendComms();
void ResumeComms();
void SetSleepState(bool entering);

// The translation of text, empty once the application is shutting down.
void TranslateUnlessShuttingDown(const QString& text, QString& result);

// The program's end: starting up cleared, the other flags set.
void FinaliseAppGlobals();
// Tests: every flag back to its start value.
void ResetAppGlobals();

}  // namespace ovd
