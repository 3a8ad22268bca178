#pragma once
// What the main window does for the program's life: the soft start after the window first shows,
// sleep and wake of the machine, the close gates passed once, and the answers of the close query
// that come from the program's parts rather than from the window.

#include "app/shell/CloseGates.h"
#include "app/shell/SleepWatcher.h"

#include <QObject>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace ovd {

// The soft start's delay: [Polling] "Comms Start Delay(msec)" and 100 ms more.
int SoftStartInterval(int commsStartDelay);

class TMainWindowShell : public QObject {
    Q_OBJECT
public:
    // Watches window for its first showing.
    explicit TMainWindowShell(QWidget* window);
    ~TMainWindowShell() override;

    // Null before the first showing, after the soft start and while communications are suspended.
    QTimer* SoftStartTimer() const { return FSoftStart; }
    // Called first at the first showing: the saved window layout comes back.
    std::function<void()> RestoreLayout;
    // Called at the first showing when the security settings ask for a log-on at start-up.
    std::function<void()> ShowStartupLogon;
    // The close gates; once they have let the program shut down, every later close is let through.
    bool CloseQuery(ICloseQuery& query);

    static bool PasswordForShutdown();
    static bool HasPendingChanges();
    static bool AnyRpsSendingPendingChanges();
    // The "Database busy" window, modal.
    static void ShowCloseForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FirstShown();

    QWidget* FWindow;
    QTimer* FSoftStart = nullptr;
    std::unique_ptr<ISleepWatcher> FSleepWatcher;
    bool FShown = false;
    bool FClosed = false;
};

}  // namespace ovd
