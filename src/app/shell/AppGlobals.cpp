#include "app/shell/AppGlobals.h"

#include "core/Translations.h"
#include "db/EventLogContext.h"
#include "devices/framework/ShellState.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

#include <atomic>

namespace ovd {
namespace {

bool StartingUp = true;
// Also read by the log views' row readers on the database reader thread.
std::atomic<bool> ShuttingDown = false;
bool Finalised = false;
bool Sleeping = false;
bool TerminationRequested = false;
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
    using TStep = void (IShellParts::*)();
    // The node tree may remove devices: the next RPS id is taken again after it.
    static constexpr TStep kSteps[] = {
        &IShellParts::OpenDatabase,        &IShellParts::LoadRpsList,        &IShellParts::UpdateNextRpsId,
        &IShellParts::LoadNodeTree,        &IShellParts::UpdateNextRpsId,    &IShellParts::CheckRpsTable,
        &IShellParts::LoadCallBackDevices, &IShellParts::LogApplicationStartup, &IShellParts::MarkAllSuspended,
        &IShellParts::StartAutoPurger,     &IShellParts::StartBackupSchedule,
    };
    for (const TStep step : kSteps) {
        (parts.*step)();
        if (TerminationRequested) {
            SetStartingUpFlag(false);
            qInfo("Application Startup ended by a termination request");
            return false;
        }
    }
    SetStartingUpFlag(false);
    qInfo("Application Startup completed");
    return true;
}

void RequestTermination()
{
    if (!StartingUp) {
        ShutdownApplication();
        return;
    }
    TerminationRequested = true;
    // The box a step waits on returns, and the start ends after the step. A box that refuses to
    // close is left after as many tries as there are windows.
    for (qsizetype tries = QApplication::topLevelWidgets().size(); tries > 0; --tries) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            break;
        box->close();
    }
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
    parts.StopBackupSchedule();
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
    TerminationRequested = false;
    SetStartingUp(false);
    SetApplicationClosing(false);
    SetDatabaseShuttingDown(false);
}

}  // namespace ovd
