#pragma once
// The Guardian's window and watchdog: it starts the main program, follows its messages (startup,
// heartbeat, closed by the user), restarts it when it ends or stops answering for longer than the
// operator's time-out, keeps a log of everything it does, and sits in the notification area.
// Time, the started process and the probe of the main program's lock come from an environment,
// so that tests drive the watch tick by hand.

#include "app/instance/GuardianLog.h"
#include "app/instance/GuardianProcess.h"
#include "app/instance/GuardianStates.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MessageFrm.h"

#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace ovd {

class TAppInstanceObserver;
class TAppInstanceReporter;
class TTrayNotifyIcon;

struct TGuardianParameters {
    // The program to start and the Guardian's own parameters, passed on after "/Restart=N".
    QString Executable;
    QStringList Parameters;
    // The length of a time-out minute, and the two fixed waits; tests shorten them.
    int MinuteMs = 60000;
    int NoHeartBeatMs = 10000;
    int TerminatedWaitMs = 10000;
    int WatchIntervalMs = 500;
};

struct TGuardianEnvironment {
    TMonotonicClock Clock = SystemMonotonicClock();
    std::unique_ptr<IGuardianProcess> Process = std::make_unique<TSpawnedGuardianProcess>();
    // True while the main program holds its lock.
    std::function<bool()> MainIsRunning;
    // A modal question; returns the button's result. Default: the program's message box.
    std::function<int(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;
    // Ends the Guardian's application. Default: quits the event loop.
    std::function<void()> Quit;
    // Raises the events of the messages that have already arrived; default, with a main observer:
    // the instance layer's.
    std::function<void()> DeliverPendingMessages;
    // The instances whose messages drive the Guardian; either may be absent.
    TAppInstanceObserver* MainObserver = nullptr;
    TAppInstanceReporter* OwnReporter = nullptr;
    // False: nobody runs the watch tick but the caller (tests).
    bool RunWatchTimer = true;
};

class TGuardianForm : public TMultilingualForm {
    Q_OBJECT
public:
    TGuardianForm(TGuardianParameters parameters, TGuardianEnvironment environment,
                  TIvDictionary* dictionary = nullptr);
    ~TGuardianForm() override;

    TIvDictionary* OwnDictionary() const override { return FDictionary; }

    // The creation steps after translation: log, first state, time-out, events, first launch.
    void Start();

    int State() const { return FState; }
    int RestartCount() const { return FRestartCount; }
    std::int64_t TimeoutMs() const;
    const TGuardianLog& LogFile() const { return FLog; }
    int TrayImageIndex() const { return FTrayImageIndex; }
    int StateImageIndex() const { return FStateImageIndex; }

    void SetState(int state);
    // Logs the translation of the text; an empty text logs an empty line.
    void Log(const QString& text);
    void LaunchApplication(const QString& restartSwitch);
    void TerminateApplication();
    void ReleaseProcessHandles();
    bool ProcessIsActive();

    void HeartBeat();
    void StartupCommenced();
    void StartupCompleted();
    void ClosedByUser();
    void OtherGuardianStarting();
    // A termination request (`kill`, a log-out, a service stop): the program started is asked to end
    // and the Guardian ends once it has; with none running it ends at once.
    void TerminationRequested();
    bool Ending() const { return FEnding; }
    void WatchTick();
    // Shows the window, as a double click on the tray icon does.
    void ShowWindow();
    void ClearLog();

    // Controls, named as in the window's layout.
    QLabel* StateImage;
    QLabel* StateLabel;
    QLineEdit* RestartCountEdit;
    QLabel* LabelRestartIn;
    QLineEdit* RestartInEdit;
    QSlider* TimeOutTrackBar;
    QLabel* TimeoutLabel;
    QPlainTextEdit* LogMemo;
    QPushButton* ClearLogBtn;
    QPushButton* CloseButton;
    TTrayNotifyIcon* TrayNotifyIcon;
    QTimer GuardianWatchTimer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void AppendLogLine(const QString& line);
    void TimeOutTrackBarChange();
    void Restart();
    void Quit();
    // While ending: true when the watch has nothing else to do.
    bool WatchEnding(std::int64_t now);
    bool StateChangedByPendingMessages();
    void ShowRestartCount();
    void HideWindow();
    void SetTrayImage(int index);
    void SetStateImage(int index);
    bool MouseCaptured() const;
    int Ask(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons) const;
    QString ApplicationTitle() const;

    TGuardianParameters FParameters;
    TGuardianEnvironment FEnv;
    TIvDictionary* FDictionary;
    TGuardianLog FLog;
    int FState = gsGuardianStarted;
    std::int64_t FStamp = 0;
    std::int64_t FTimeoutMs = 0;
    int FRestartCount = 0;
    int FTrayImageIndex = -1;
    int FStateImageIndex = 0;
    bool FTrayBlink = false;
    bool FStateBlink = false;
    bool FClosing = false;
    bool FEnding = false;
    bool FQuitAsked = false;
    std::int64_t FEndingSince = 0;
};

// Runs the Guardian process until the main program is closed by its user or the Guardian is
// closed: takes the Guardian's own name (a second Guardian announces itself and returns 0), makes
// the window with the dictionary (may be null: untranslated) and runs the event loop. Needs a
// QApplication and the configuration. Returns the process's exit code.
int RunGuardian(const TGuardianParameters& parameters, TIvDictionary* dictionary);

}  // namespace ovd
