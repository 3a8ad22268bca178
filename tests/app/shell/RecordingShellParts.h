/*
 * Takes the place of the application's shell parts for as long as an instance lives, so shell
 * routines can run without a database, devices or windows. Actions end up as names in one list,
 * whereas the questions about state are answered from public fields and leave no entry. A test
 * sets those fields, runs the routine and compares the list.
 */
#pragma once

#include "app/shell/AppGlobals.h"

#include <QStringList>
#include <functional>

namespace ovd {

// Records the parts the shell routines call, by name, in order.
class TRecordingShellParts : public IShellParts {
public:
    // Keeps the parts that were installed before, for the destructor to put back. Nested recorders
    // must end in reverse order, or one that is already gone would be installed again.
    TRecordingShellParts() { FPrevious = SetShellParts(this); }
    ~TRecordingShellParts() override { SetShellParts(FPrevious); }

    QStringList Calls;
    bool Suspended = false;
    bool TrapsDirected = false;
    int QueueCount = 0;
    // Whether the start-up flag was set while a part ran.
    QStringList CalledWhileStarting;
    // Runs inside every part, after it is recorded.
    std::function<void(const QString& name)> During;

    void OpenDatabase() override { Add("OpenDatabase"); }
    void LoadRpsList() override { Add("LoadRpsList"); }
    void UpdateNextRpsId() override { Add("UpdateNextRpsId"); }
    void LoadNodeTree() override { Add("LoadNodeTree"); }
    void CheckRpsTable() override { Add("CheckRpsTable"); }
    void LoadCallBackDevices() override { Add("LoadCallBackDevices"); }
    void LogApplicationStartup() override { Add("LogApplicationStartup"); }
    void MarkAllSuspended() override { Add("MarkAllSuspended"); }
    void StartAutoPurger() override { Add("StartAutoPurger"); }
    void StartBackupSchedule() override { Add("StartBackupSchedule"); }
    void StartCallBackServers() override { Add("StartCallBackServers"); }
    void StopCallBackServers() override { Add("StopCallBackServers"); }
    void ResumeAllComms() override { Add("ResumeAllComms"); }
    void SuspendAllComms() override { Add("SuspendAllComms"); }
    void ResumeTrapReceiver() override { Add("ResumeTrapReceiver"); }
    void FreeTrapReceiver() override { Add("FreeTrapReceiver"); }
    void LogCommsSuspended() override { Add("LogCommsSuspended"); }
    void LogCommsResumed() override { Add("LogCommsResumed"); }
    // One part gives two names, so the direction shows in the list.
    void LogSleepState(bool entering) override { Add(entering ? "LogSleep" : "LogWakeUp"); }
    void HideMainWindow() override { Add("HideMainWindow"); }
    void ShutdownAlarmNotifier() override { Add("ShutdownAlarmNotifier"); }
    void ShutdownAllRps() override { Add("ShutdownAllRps"); }
    void StopAutoPurger() override { Add("StopAutoPurger"); }
    void StopBackupSchedule() override { Add("StopBackupSchedule"); }
    void LogApplicationShutdown() override { Add("LogApplicationShutdown"); }
    // Not recorded, so an expected list does not depend on how often a routine asks.
    int WriterQueueCount() override { return QueueCount; }
    void ShowCloseForm() override { Add("ShowCloseForm"); }
    void StopDatabaseThreadsAndWait() override { Add("StopDatabaseThreadsAndWait"); }
    void TerminateApplication() override { Add("TerminateApplication"); }
    bool CommsSuspended() const override { return Suspended; }
    void SetCommsSuspended(bool value) override
    {
        // Set before the call is recorded, so that a During callback already sees the new value
        // through CommsSuspended.
        Suspended = value;
        Add(value ? "SetCommsSuspended" : "ClearCommsSuspended");
    }
    bool TrapDirectedPolling() const override { return TrapsDirected; }

private:
    void Add(const char* name)
    {
        Calls << QString::fromLatin1(name);
        // Read before During runs, since the callback may change the flag.
        if (ApplicationStartingUp())
            CalledWhileStarting << QString::fromLatin1(name);
        // A part called from inside the callback is listed after this one and runs the callback
        // again, so a callback that calls parts must pick by name or it would never end.
        if (During)
            During(QString::fromLatin1(name));
    }

    // Only borrowed: it is put back, not deleted.
    IShellParts* FPrevious = nullptr;
};

}  // namespace ovd
