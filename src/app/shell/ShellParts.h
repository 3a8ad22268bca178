#pragma once
// The program's real parts for the start-up and shutdown routines. The parts above the shell's
// library (the callback listeners, the alarm notifier, the main window) register themselves here.

#include "app/shell/AppGlobals.h"

#include <memory>

namespace ovd {

class THeapWarmer;

// The callback-device list and its listeners.
class ICallBackServers {
public:
    virtual ~ICallBackServers() = default;
    virtual void Load() = 0;
    virtual void StartServers() = 0;
    virtual void StopServers() = 0;
};
ICallBackServers* SetCallBackServers(ICallBackServers* servers);
// Registers the program's callback-device list and its listeners as the parts above.
void UseCallBackServerList();

// The alarm notifier's part in the program's life.
class IAlarmNotifierShell {
public:
    virtual ~IAlarmNotifierShell() = default;
    // Stopped, its timer off, every pending notification cancelled.
    virtual void Shutdown() = 0;
    // The heartbeat traps brought up to date.
    virtual void UpdateHeartbeats() = 0;
};
IAlarmNotifierShell* SetAlarmNotifierShell(IAlarmNotifierShell* notifier);
IAlarmNotifierShell* GetAlarmNotifierShell();

// The main window as the shutdown sees it.
class IShellMainWindow {
public:
    virtual ~IShellMainWindow() = default;
    virtual void HideMainWindow() = 0;
    // The "Database busy" window, modal.
    virtual void ShowCloseForm() = 0;
};
IShellMainWindow* SetShellMainWindow(IShellMainWindow* window);

class TShellParts : public IShellParts {
public:
    TShellParts();
    ~TShellParts() override;

    void OpenDatabase() override;
    void LoadRpsList() override;
    void UpdateNextRpsId() override;
    void LoadNodeTree() override;
    void CheckRpsTable() override;
    void LoadCallBackDevices() override;
    void LogApplicationStartup() override;
    void MarkAllSuspended() override;
    void StartAutoPurger() override;
    void StartBackupSchedule() override;
    void StartCallBackServers() override;
    void StopCallBackServers() override;
    void ResumeAllComms() override;
    void SuspendAllComms() override;
    void ResumeTrapReceiver() override;
    void FreeTrapReceiver() override;
    void LogCommsSuspended() override;
    void LogCommsResumed() override;
    void LogSleepState(bool entering) override;
    void HideMainWindow() override;
    void ShutdownAlarmNotifier() override;
    void ShutdownAllRps() override;
    void StopAutoPurger() override;
    void StopBackupSchedule() override;
    void LogApplicationShutdown() override;
    int WriterQueueCount() override;
    void ShowCloseForm() override;
    void StopDatabaseThreadsAndWait() override;
    void TerminateApplication() override;
    bool CommsSuspended() const override;
    void SetCommsSuspended(bool value) override;
    bool TrapDirectedPolling() const override;

private:
    std::unique_ptr<THeapWarmer> FHeapWarmer;
};

}  // namespace ovd
