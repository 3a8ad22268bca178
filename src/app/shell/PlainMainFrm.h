#pragma once
// The main program's window until its full main window is there: it sends the heartbeat to the
// Guardian, comes to the front when another start is tried, starts communications after the soft
// start delay, and lets the program close only through the close query's gates.

#include "app/User.h"
#include "app/shell/CloseGates.h"
#include "app/shell/ShellParts.h"
#include "app/shell/SleepWatcher.h"

#include <QMainWindow>
#include <QTimer>

class QLabel;

namespace ovd {

class TAppInstanceReporter;

class TPlainMainForm : public QMainWindow, public IShellMainWindow, public ICloseQuery {
    Q_OBJECT
public:
    explicit TPlainMainForm(TAppInstanceReporter& reporter, QWidget* parent = nullptr);
    ~TPlainMainForm() override;

    QTimer* SoftStartTimer() const { return FSoftStart; }
    QTimer* HeartBeatTimer() const { return FHeartBeat; }

    // IShellMainWindow
    void HideMainWindow() override { hide(); }
    void ShowCloseForm() override;

    // ICloseQuery
    const TUser& CurrentUser() const override { return FUser; }
    bool IsDefaultUser() const override { return FUser.IsDefault; }
    bool PasswordForShutdown() const override;
    bool HasPendingChanges() const override;
    bool AnyRpsSendingPendingChanges() const override;
    void Warning(const QString& text) override;
    bool Ask(const QString& text) override;
    TLogonResult ShutdownLogon() override { return lrCancelled; }
    bool LeaveEditMode() override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TAppInstanceReporter& FReporter;
    TUser FUser;
    QTimer* FHeartBeat = nullptr;
    QTimer* FSoftStart = nullptr;
    std::unique_ptr<ISleepWatcher> FSleepWatcher;
    bool FShown = false;
    bool FClosed = false;
};

// The soft start's delay: [Polling] "Comms Start Delay(msec)" and 100 ms more.
int SoftStartInterval(int commsStartDelay);

}  // namespace ovd
