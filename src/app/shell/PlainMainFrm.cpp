/*
 * A minimal main window that is also the close query's answerer and the window the shell parts
 * call during shutdown. The constructor registers it with the shell and the instance reporter, and
 * the destructor undoes both. The first show event arms the one-shot soft start. A close event
 * passes the gates once, with FClosed holding the result, and then stops both timers before the
 * window goes.
 */
#include "app/shell/PlainMainFrm.h"

#include "app/AppInstance.h"
#include "app/UserList.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/CloseFrm.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/Translations.h"
#include "devices/framework/GlobalPendingChangeList.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "platform/Guarded.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>

namespace ovd {

int SoftStartInterval(int commsStartDelay)
{
    return commsStartDelay + 100;
}

TPlainMainForm::TPlainMainForm(TAppInstanceReporter& reporter, QWidget* parent)
    : QMainWindow(parent), FReporter(reporter)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("OvidaneII"));
    auto* label = new QLabel(TranslateText(QStringLiteral("Ovidane")), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 400);
    // Copied, so CurrentUser refers to the window's own object; without a default user FUser stays
    // as constructed.
    if (const TUser* user = GetUserList().GetDefaultUser())
        FUser = *user;
    SetShellMainWindow(this);

    FHeartBeat = new QTimer(this);
    FHeartBeat->setInterval(1000);
    connect(FHeartBeat, &QTimer::timeout, this, [this] { FReporter.SendHeartBeat(); });
    // The timer is created either way and only its start depends on the switch, so closeEvent can
    // stop it without a null check.
    if (!HasCommandLineSwitch(QStringLiteral("NoGuardian")))
        FHeartBeat->start();
    FSleepWatcher = CreateSystemSleepWatcher();
    if (FSleepWatcher)
        FSleepWatcher->OnSleepState = [](bool entering) { SetSleepState(entering); };
    // Another start of the program brings this one to the front.
    FReporter.OnStartupCommence = [this](TAppInstance&) {
        // raise alone would leave a minimised window minimised, so it is restored first.
        showNormal();
        raise();
        activateWindow();
    };
}

TPlainMainForm::~TPlainMainForm()
{
    // The callback captures this, and the reporter is still used after the window is gone; left
    // set, another start would call into a destroyed window.
    FReporter.OnStartupCommence = nullptr;
    SetShellMainWindow(nullptr);
}

void TPlainMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    // Show events come again after the window was hidden; the flag keeps a second one from arming
    // another soft start.
    FShown = true;
    if (!GetAppConfig().GetCommsSuspended()) {
        FSoftStart = new QTimer(this);
        FSoftStart->setSingleShot(true);
        FSoftStart->setInterval(SoftStartInterval(GetAppConfig().GetCommsStartDelay()));
        connect(FSoftStart, &QTimer::timeout, this, [this] {
            // The timer is still emitting here, so it is deleted only once control is back in the
            // event loop.
            FSoftStart->deleteLater();
            FSoftStart = nullptr;
            RunGuarded("soft start", [] { StartComms(); });
        });
        FSoftStart->start();
    }
    if (IAlarmNotifierShell* notifier = GetAlarmNotifierShell())
        notifier->UpdateHeartbeats();
}

void TPlainMainForm::closeEvent(QCloseEvent* event)
{
    if (!FClosed) {
        // FClosed is assigned only when the gates return; if they throw it stays false and the
        // close is refused below.
        RunGuarded("close query", [this] { FClosed = MainWindowCloseQuery(*this); });
        if (!FClosed) {
            event->ignore();
            return;
        }
    }
    FHeartBeat->stop();
    // Null once the soft start has fired or when communications were suspended at the first show.
    if (FSoftStart)
        FSoftStart->stop();
    event->accept();
}

void TPlainMainForm::ShowCloseForm()
{
    // Declared before the form, so it is destroyed after the form that was made with it.
    const std::unique_ptr<ICloseFormDatabase> database = CreateCloseFormDatabase();
    const std::unique_ptr<TCloseForm> form = CreateForm<TCloseForm>(*database);
    form->exec();
}

bool TPlainMainForm::PasswordForShutdown() const
{
    return GetAppConfig().PasswordForShutdown;
}

bool TPlainMainForm::HasPendingChanges() const
{
    return GetGlobalPendingChangeList().GetCount() > 0;
}

bool TPlainMainForm::AnyRpsSendingPendingChanges() const
{
    const TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (const TRps* rps = list.GetRps(i); rps && rps->IsSendingPendingChanges())
            return true;
    return false;
}

void TPlainMainForm::Warning(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

bool TPlainMainForm::Ask(const QString& text)
{
    // Closing the box without choosing Yes, as with Escape, counts as No.
    return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
}

}  // namespace ovd
