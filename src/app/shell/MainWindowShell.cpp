/*
 * Ties a window to the program's life through an event filter instead of a subclass. The first
 * Show event restores the layout, offers the log-on and arms a one-shot timer that starts
 * communications. CloseQuery runs the gates and remembers success in FClosed, which later closes
 * rely on. The static functions answer the gates' questions from the configuration, the pending
 * change list and the RPS list.
 */
#include "app/shell/MainWindowShell.h"

#include "app/shell/AppGlobals.h"
#include "app/shell/CloseFrm.h"
#include "app/shell/ShellParts.h"
#include "core/AppConfig.h"
#include "polling/GlobalPendingChangeList.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "platform/Guarded.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ovd {

int SoftStartInterval(int commsStartDelay)
{
    return commsStartDelay + 100;
}

TMainWindowShell::TMainWindowShell(QWidget* window) : QObject(window), FWindow(window)
{
    FSleepWatcher = CreateSystemSleepWatcher();
    if (FSleepWatcher)
        FSleepWatcher->OnSleepState = [](bool entering) { SetSleepState(entering); };
    FWindow->installEventFilter(this);
}

TMainWindowShell::~TMainWindowShell()
{
    FWindow->removeEventFilter(this);
}

bool TMainWindowShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow && event->type() == QEvent::Show && !FShown)
        FirstShown();
    return QObject::eventFilter(watched, event);
}

void TMainWindowShell::FirstShown()
{
    // Set before the callbacks run, so another Show event arriving during them does not run this a
    // second time.
    FShown = true;
    if (RestoreLayout)
        RestoreLayout();
    if (GetAppConfig().ForceLogon && ShowStartupLogon)
        ShowStartupLogon();
    if (!GetAppConfig().GetCommsSuspended()) {
        FSoftStart = new QTimer(this);
        FSoftStart->setSingleShot(true);
        // A configured delay of 500 gives a timer of 600 ms.
        FSoftStart->setInterval(SoftStartInterval(GetAppConfig().GetCommsStartDelay()));
        connect(FSoftStart, &QTimer::timeout, this, [this] {
            // Deleted later because the timer is still emitting the signal that runs this lambda.
            // The pointer is cleared before StartComms, so CloseQuery cannot reach the old timer.
            FSoftStart->deleteLater();
            FSoftStart = nullptr;
            RunGuarded("soft start", [] { StartComms(); });
        });
        FSoftStart->start();
    }
    if (IAlarmNotifierShell* notifier = GetAlarmNotifierShell())
        notifier->UpdateHeartbeats();
}

bool TMainWindowShell::CloseQuery(ICloseQuery& query)
{
    if (FClosed)
        return true;
    // An exception in the gates leaves FClosed false, so the window stays open.
    RunGuarded("close query", [&] { FClosed = MainWindowCloseQuery(query); });
    // A soft start still waiting would otherwise start communications after the shutdown.
    if (FClosed && FSoftStart)
        FSoftStart->stop();
    return FClosed;
}

bool TMainWindowShell::PasswordForShutdown()
{
    return GetAppConfig().PasswordForShutdown;
}

bool TMainWindowShell::HasPendingChanges()
{
    return GetGlobalPendingChangeList().GetCount() > 0;
}

bool TMainWindowShell::AnyRpsSendingPendingChanges()
{
    const TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (const TRps* rps = list.GetRps(i); rps && rps->IsSendingPendingChanges())
            return true;
    return false;
}

void TMainWindowShell::ShowCloseForm()
{
    const std::unique_ptr<ICloseFormDatabase> database = CreateCloseFormDatabase();
    const std::unique_ptr<TCloseForm> form = CreateForm<TCloseForm>(*database);
    form->exec();
}

}  // namespace ovd
