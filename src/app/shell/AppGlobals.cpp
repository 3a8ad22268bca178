#include "app/shell/AppGlobals.h"

#include "core/Translations.h"
#include "db/EventLogContext.h"
#include "devices/framework/ShellState.h"

#include <QDebug>
#include <atomic>

namespace ovd {
namespace {

bool StartingUp = true;
// Also read by the log views' row readers on the database reader thread.
std::atomic<bool> ShuttingDown = false;
bool Finalised = false;
bool Sleeping = false;
IShellParts* Parts = nullptr;

IShellParts& GetParts()
{
    Q_ASSERT(Parts);
    return *Parts;
}

void SetStartingUpFlag(bool value)
{
    StartingUp = value;
    SetStartingUp(value);
}

void SetShuttingDownFlag()
{
    ShuttingDown = true;
    SetApplicationClosing(true);
}

void StopComms(IShellParts& parts)
{
    parts.SuspendAllComms();
    parts.StopCallBackServers();
    parts.FreeTrapReceiver();
}

void ResumeTrapsWhenDirected(IShellParts& parts)
{
    if (parts.TrapDirectedPolling())
        parts.ResumeTrapReceiver();
}

}  // namespace

bool ApplicationStartingUp()
{
    return StartingUp;
}

bool ApplicationShuttingDown()
{
    return ShuttingDown;
}

bool ApplicationFinalised()
{
    return Finalised;
}

bool SystemSleeping()
{
    return Sleeping;
}

IShellParts* SetShellParts(IShellParts* parts)
{
    IShellParts* previous = Parts;
    Parts = parts;
    return previous;
}

bool StartupApplication()
{
    IShellParts& parts = GetParts();
    SetStartingUpFlag(true);
    parts.OpenDatabase();
    parts.LoadRpsList();
    parts.UpdateNextRpsId();
    parts.LoadNodeTree();
    // The node tree may have removed devices.
    parts.UpdateNextRpsId();
    parts.CheckRpsTable();
    parts.LoadCallBackDevices();
    parts.LogApplicationStartup();
    parts.MarkAllSuspended();
    parts.StartAutoPurger();
    parts.StartBackupSchedule();
    SetStartingUpFlag(false);
    qInfo("Application Startup completed");
    return true;
}

void StartComms()
{
    IShellParts& parts = GetParts();
    if (parts.CommsSuspended())
        return;
    parts.StartCallBackServers();
    parts.ResumeAllComms();
    ResumeTrapsWhenDirected(parts);
}

bool ShutdownApplication()
{
    // A second close query finds the work done.
    if (Finalised || ShuttingDown)
        return true;
    IShellParts& parts = GetParts();
    SetShuttingDownFlag();
    qInfo("Application Shutdown commenced");
    parts.HideMainWindow();
    parts.FreeTrapReceiver();
    parts.ShutdownAlarmNotifier();
    parts.ShutdownAllRps();
    parts.StopCallBackServers();
    parts.StopAutoPurger();
    parts.LogApplicationShutdown();
    SetDatabaseShuttingDown(true);
    if (parts.WriterQueueCount() >= kCloseFormQueueCount)
        parts.ShowCloseForm();
    else
        parts.StopDatabaseThreadsAndWait();
    qInfo("Application Shutdown completed");
    parts.TerminateApplication();
    return true;
}

void SuspendComms()
{
    IShellParts& parts = GetParts();
    if (parts.CommsSuspended())
        return;
    parts.SetCommsSuspended(true);
    parts.LogCommsSuspended();
    StopComms(parts);
}

void ResumeComms()
{
    IShellParts& parts = GetParts();
    if (!parts.CommsSuspended())
        return;
    parts.SetCommsSuspended(false);
    parts.LogCommsResumed();
    parts.StartCallBackServers();
    parts.ResumeAllComms();
    ResumeTrapsWhenDirected(parts);
}

void SetSleepState(bool entering)
{
    IShellParts& parts = GetParts();
    // While comms are suspended the state stays awake, so comparing with it would drop the wake-up
    // event of a sleep taken then: both events are written, nothing else is done.
    if (!parts.CommsSuspended()) {
        if (entering == Sleeping)
            return;
        if (entering) {
            qInfo("Entering sleep state");
            StopComms(parts);
        } else {
            qInfo("Leaving sleep state");
            parts.StartCallBackServers();
            parts.ResumeAllComms();
            ResumeTrapsWhenDirected(parts);
        }
        Sleeping = entering;
    }
    parts.LogSleepState(entering);
}

void TranslateUnlessShuttingDown(const QString& text, QString& result)
{
    result = ShuttingDown ? QString() : TranslateText(text);
}

void FinaliseAppGlobals()
{
    SetStartingUpFlag(false);
    SetShuttingDownFlag();
    SetDatabaseShuttingDown(true);
    Finalised = true;
}

void ResetAppGlobals()
{
    StartingUp = true;
    ShuttingDown = false;
    Finalised = false;
    Sleeping = false;
    SetStartingUp(false);
    SetApplicationClosing(false);
    SetDatabaseShuttingDown(false);
}

}  // namespace ovd
