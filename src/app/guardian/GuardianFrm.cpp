/*
 * Starts the main program, watches its heartbeat and restarts it when it hangs or vanishes,
 * showing the state in a window, a tray icon and a log. FState and FStamp, the time of the last
 * state change or heartbeat, drive it: the program's messages and the periodic WatchTick read them
 * and move on through SetState. A hung program gets the operator's time-out to recover, is then
 * terminated, and is launched anew once it no longer counts as running. RunGuardian wires the
 * instance messages; Start must follow construction, since it hooks the callbacks and makes the
 * first launch.
 */
#include "app/guardian/GuardianFrm.h"

#include "app/instance/AppInstance.h"
#include "app/guardian/GuardianArt.h"
#include "app/guardian/TrayNotifyIcon.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/VersionInfo.h"
#include "i18n/Dictionary.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSysInfo>
#include <QTime>
#include <QVBoxLayout>

#include <utility>

namespace ovd {

namespace {

QString RestartSwitch(int count)
{
    return QStringLiteral("/Restart=") + QString::number(count);
}

QColor Rgb(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace

TGuardianForm::TGuardianForm(TGuardianParameters parameters, TGuardianEnvironment environment,
                             TIvDictionary* dictionary)
    : FParameters(std::move(parameters)),
      FEnv(std::move(environment)),
      FDictionary(dictionary),
      FLog(GetAppConfig().GetDataPath() + QStringLiteral("Guardian.Log"))
{
    setWindowTitle(QStringLiteral("OvidaneII Guardian"));
    StateImage = new QLabel(this);
    StateImage->setObjectName(QStringLiteral("StateImage"));
    StateImage->setFixedSize(48, 48);
    StateImage->installEventFilter(this);
    // Picture 4 is the flat line, as no heartbeat has come yet.
    StateImage->setPixmap(GuardianStateImage(FStateImageIndex = 4));
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setAutoFillBackground(true);
    StateLabel->setAlignment(Qt::AlignCenter);
    StateLabel->setMinimumHeight(48);
    QFont big = StateLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    StateLabel->setFont(big);

    auto* labelRestartCount = new QLabel(QStringLiteral("Restart Count:"), this);
    RestartCountEdit = new QLineEdit(this);
    RestartCountEdit->setObjectName(QStringLiteral("RestartCountEdit"));
    RestartCountEdit->setReadOnly(true);
    RestartCountEdit->setMaximumWidth(80);
    LabelRestartIn = new QLabel(QStringLiteral("Restart In:"), this);
    LabelRestartIn->setObjectName(QStringLiteral("LabelRestartIn"));
    RestartInEdit = new QLineEdit(this);
    RestartInEdit->setObjectName(QStringLiteral("RestartInEdit"));
    RestartInEdit->setReadOnly(true);
    RestartInEdit->setMaximumWidth(80);
    auto* labelTimeout = new QLabel(QStringLiteral("Timeout:"), this);
    TimeOutTrackBar = new QSlider(Qt::Horizontal, this);
    TimeOutTrackBar->setObjectName(QStringLiteral("TimeOutTrackBar"));
    TimeOutTrackBar->setRange(0, kTimeoutPositions - 1);
    TimeOutTrackBar->setPageStep(1);
    TimeOutTrackBar->setTickPosition(QSlider::TicksBelow);
    TimeOutTrackBar->setTickInterval(1);
    TimeoutLabel = new QLabel(this);
    TimeoutLabel->setObjectName(QStringLiteral("TimeoutLabel"));
    TimeoutLabel->setMinimumWidth(60);
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setTabStopDistance(LogMemo->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    ClearLogBtn = new QPushButton(QStringLiteral("Clear Log"), this);
    ClearLogBtn->setObjectName(QStringLiteral("ClearLogBtn"));
    ClearLogBtn->hide();
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    TrayNotifyIcon = new TTrayNotifyIcon(this);
    TrayNotifyIcon->SetHint(QStringLiteral("Guardian"));

    auto* top = new QHBoxLayout;
    top->addWidget(StateImage);
    top->addWidget(StateLabel, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(labelRestartCount, 0, 0);
    grid->addWidget(RestartCountEdit, 0, 1);
    grid->addWidget(LabelRestartIn, 0, 2, Qt::AlignRight);
    grid->addWidget(RestartInEdit, 0, 3);
    grid->addWidget(labelTimeout, 1, 0);
    grid->addWidget(TimeOutTrackBar, 1, 1, 1, 3);
    grid->addWidget(TimeoutLabel, 1, 4);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ClearLogBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(grid);
    main->addWidget(LogMemo, 1);
    main->addLayout(buttons);
    resize(520, 380);

    connect(TimeOutTrackBar, &QSlider::valueChanged, this,
            [this] { RunGuarded("Guardian time-out", [this] { TimeOutTrackBarChange(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(ClearLogBtn, &QPushButton::clicked, this, [this] { RunGuarded("Guardian clear log", [this] { ClearLog(); }); });
    GuardianWatchTimer.setInterval(FParameters.WatchIntervalMs);
    connect(&GuardianWatchTimer, &QTimer::timeout, this, [this] { RunGuarded("Guardian watch", [this] { WatchTick(); }); });
    TrayNotifyIcon->OnDblClick = [this] { ShowWindow(); };
    // Hooks the caller left empty get defaults here. Without an observer there are no messages to
    // fetch, so this one may stay empty and is tested before use.
    if (!FEnv.DeliverPendingMessages && FEnv.MainObserver)
        FEnv.DeliverPendingMessages = [] { TAppInstance::DeliverPendingMessages(); };
    if (!FEnv.MainIsRunning)
        FEnv.MainIsRunning = [] { return TNamedLock::IsHeld(QString::fromLatin1(kMainInstanceName)); };
}

TGuardianForm::~TGuardianForm()
{
    FClosing = true;
    GuardianWatchTimer.stop();
    RunGuarded("Guardian end", [this] {
        // A program that is not responding is ended together with the Guardian, as the question in
        // closeEvent announces; in other states its process is only released.
        if (FState == gsNotResponding)
            TerminateApplication();
        else
            ReleaseProcessHandles();
        SetState(gsGuardianShutdown);
    });
}

void TGuardianForm::Start()
{
    // A new file gets this line before ReadAll, whose text then replaces the memo's, so the line
    // shows once although AppendLogLine has already added it there.
    if (!FLog.Exists())
        AppendLogLine(TranslateFormat(QStringLiteral("Log file created: %s"), {FLog.FileName()}));
    LogMemo->setPlainText(FLog.ReadAll());
    // Two blank lines set this run apart from the one before.
    Log({});
    Log({});
    SetState(gsGuardianStarted);
    WatchTick();

    QGuiApplication::setApplicationDisplayName(TranslateText(ApplicationTitle()));
    TrayNotifyIcon->SetIconVisible(true);

    FRestartCount = 0;
    ShowRestartCount();

    {
        // Blocked so that the handler runs exactly once, by the call below. That call is needed in
        // any case: setValue signals nothing when the slider already stands at the position, and
        // FTimeoutMs would not be set.
        const QSignalBlocker block(TimeOutTrackBar);
        TimeOutTrackBar->setValue(GuardianTimeoutPosition(GetAppConfig().GetGuardianTimeout()));
    }
    TimeOutTrackBarChange();

    if (FEnv.MainObserver) {
        // Hooked before the launch, so the program's first messages find their handlers.
        FEnv.MainObserver->OnHeartBeat = [this](TAppInstance&) { HeartBeat(); };
        FEnv.MainObserver->OnClosedByUser = [this](TAppInstance&) { ClosedByUser(); };
        FEnv.MainObserver->OnStartupCommence = [this](TAppInstance&) { StartupCommenced(); };
        FEnv.MainObserver->OnStartupComplete = [this](TAppInstance&) { StartupCompleted(); };
    }
    if (FEnv.OwnReporter)
        FEnv.OwnReporter->OnStartupCommence = [this](TAppInstance&) { OtherGuardianStarting(); };

    LaunchApplication(RestartSwitch(FRestartCount));
    if (FEnv.RunWatchTimer)
        GuardianWatchTimer.start();
    // LaunchApplication leaves its outcome in FState. In any state but gsLaunched the user
    // decides: OK ends the Guardian, Cancel leaves its window open.
    if (FState != gsLaunched) {
        ShowWindow();
        const QString warning = TranslateText(QStringLiteral("Ovidane is already running. Please shutdown Ovidane and try again."));
        if (Ask(warning, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel) == mrOk)
            FEnv.Quit ? FEnv.Quit() : QCoreApplication::exit(0);
    }
}

std::int64_t TGuardianForm::TimeoutMs() const
{
    return FTimeoutMs;
}

// Besides storing the state this restarts the time that WatchTick measures, writes the state's
// hint to the log and recolours the label, so setting the same state again still has effects.
void TGuardianForm::SetState(int state)
{
    FState = state;
    FStamp = FEnv.Clock();
    if (state == gsGuardianStarted) {
        const TRVIVersionInfo& version = GetVersionInfo();
        AppendLogLine(TranslateFormat(
            QStringLiteral("Application version %d.%d.%d (build %d)           ComputerName: %s"),
            {version.FileVersionMajor(), version.FileVersionMinor(), version.FileVersionRelease(),
             version.FileVersionBuild(), QSysInfo::machineHostName()}));
    }
    const TStateDescription& row = GuardianStateDescription(state);
    TrayNotifyIcon->SetHint(TranslateText(QString::fromLatin1(row.Hint)));
    StateLabel->setText(TranslateText(QString::fromLatin1(row.Caption)));
    QPalette palette = StateLabel->palette();
    palette.setColor(QPalette::Window, Rgb(row.Back));
    palette.setColor(QPalette::WindowText, Rgb(row.Font));
    StateLabel->setPalette(palette);
    Log(QString::fromLatin1(row.Hint));
    LabelRestartIn->setVisible(state == gsNotResponding);
    RestartInEdit->setVisible(state == gsNotResponding);
}

void TGuardianForm::Log(const QString& text)
{
    AppendLogLine(text.isEmpty() ? QString() : TranslateText(text));
}

void TGuardianForm::AppendLogLine(const QString& line)
{
    // The file is missing on the first run and after ClearLog, which also disabled the button.
    if (!FLog.Exists()) {
        FLog.Create();
        ClearLogBtn->setEnabled(true);
    }
    const QString full = line.isEmpty() ? QString() : TGuardianLog::FormatLine(line);
    LogMemo->appendPlainText(full);
    FLog.Append(full);
}

void TGuardianForm::LaunchApplication(const QString& restartSwitch)
{
    if (FEnv.MainIsRunning()) {
        SetState(gsAlreadyRunning);
        return;
    }
    SetState(gsLaunching);
    // The program started before has ended or let go of its lock: reap it before starting anew.
    ReleaseProcessHandles();
    QString error;
    const bool started = FEnv.Process->Launch(FParameters.Executable, QStringList{restartSwitch} + FParameters.Parameters, error);
    SetState(started ? gsLaunched : gsLaunchFailed);
}

// Success leads to gsTerminated, in which WatchTick waits for the program to be gone and then
// restarts it. Failure leads to gsTerminationFailed, on which WatchTick does not act. The handles
// are released either way.
void TGuardianForm::TerminateApplication()
{
    SetState(gsTerminating);
    QString error;
    if (FEnv.Process->Terminate(error)) {
        SetState(gsTerminated);
    } else {
        AppendLogLine(TranslateFormat(QStringLiteral("Termination error: %s"), {error}));
        SetState(gsTerminationFailed);
    }
    ReleaseProcessHandles();
}

void TGuardianForm::ReleaseProcessHandles()
{
    FEnv.Process->Release();
}

bool TGuardianForm::ProcessIsActive()
{
    return FEnv.Process->IsActive();
}

// While running, a heartbeat only renews the stamp, so single beats are not logged. From the
// states between gsNotResponding and gsStarted it leads to gsRunning, which also calls off a
// coming termination; other states ignore it. The range test depends on the order of the state
// constants.
void TGuardianForm::HeartBeat()
{
    if (FState == gsRunning)
        FStamp = FEnv.Clock();
    else if (FState >= gsNotResponding && FState <= gsStarted)
        SetState(gsRunning);
    else
        return;
    if (isVisible())
        SetStateImage((FStateImageIndex + 1) % 4);
}

// After a launch this is the awaited sign, and gsStarting is where WatchTick begins to time the
// program. In any other state the message is handled like the start of a second Guardian.
void TGuardianForm::StartupCommenced()
{
    if (FState == gsLaunched)
        SetState(gsStarting);
    else
        OtherGuardianStarting();
}

void TGuardianForm::StartupCompleted()
{
    SetState(gsStarted);
}

void TGuardianForm::ClosedByUser()
{
    SetState(gsShutdownByUser);
    // Asked to end, the program says so before its last steps: the Guardian waits for its end.
    if (!FEnding)
        Quit();
}

// Several paths can ask for the end, and a watch tick may ask again before the event loop stops;
// only the first request counts.
void TGuardianForm::Quit()
{
    if (std::exchange(FQuitAsked, true))
        return;
    FEnv.Quit ? FEnv.Quit() : QCoreApplication::exit(0);
}

// The first request starts the waiting time; a repeated one asks the program again without
// extending it. With no active process, or when the asking fails, the Guardian quits at once.
void TGuardianForm::TerminationRequested()
{
    if (!FEnding && !ProcessIsActive()) {
        Quit();
        return;
    }
    if (!FEnding) {
        FEnding = true;
        FEndingSince = FEnv.Clock();
        Log(QStringLiteral("Termination requested: Ovidane is asked to shut down"));
    }
    QString error;
    if (!FEnv.Process->AskToEnd(error)) {
        AppendLogLine(TranslateFormat(QStringLiteral("Termination error: %s"), {error}));
        Quit();
    }
}

// True tells WatchTick to stop there; its normal handling could take the ending program for a lost
// one and start it again.
bool TGuardianForm::WatchEnding(std::int64_t now)
{
    if (!FEnding)
        return false;
    if (!ProcessIsActive()) {
        Quit();
    } else if (now - FEndingSince > FTimeoutMs) {
        // It has not shut down within the operator's time-out: it is not responding.
        TerminateApplication();
        Quit();
    }
    return true;
}

// While the program is running the window stays as it is. Otherwise it comes to the front, and an
// extra tick brings countdown and pictures up to date at once.
void TGuardianForm::OtherGuardianStarting()
{
    if (FState == gsRunning)
        return;
    ShowWindow();
    WatchTick();
    raise();
    activateWindow();
}

// One round of watching: it blinks the pictures, gives a requested shutdown precedence, refreshes
// the countdown and then acts on the state. The clock is read once, so the comparisons of a round
// share the same time.
void TGuardianForm::WatchTick()
{
    if (FState == gsRunning) {
        SetTrayImage(0);
    } else {
        FTrayBlink = !FTrayBlink;
        SetTrayImage(FTrayBlink ? 1 : 0);
    }
    if (isVisible() && FState != gsRunning) {
        FStateBlink = !FStateBlink;
        SetStateImage(FStateBlink ? 4 : 5);
    }
    const std::int64_t now = FEnv.Clock();
    if (WatchEnding(now))
        return;
    const bool notResponding = FState == gsNotResponding;
    LabelRestartIn->setVisible(notResponding);
    RestartInEdit->setVisible(notResponding);
    if (notResponding) {
        // The rest of the time-out, never below zero. With a time-out of 120000 ms and 30000 gone,
        // 90000 are left, shown as 00:01:30. The cap below is one millisecond short of 24 hours,
        // where QTime would begin again at zero.
        const std::int64_t left = std::max<std::int64_t>(0, FStamp + FTimeoutMs - now);
        // The untranslated format writes minutes as nn, where QTime expects mm.
        const QString format = TranslateText(QStringLiteral("hh:nn:ss")).replace(QStringLiteral("nn"), QStringLiteral("mm"));
        RestartInEdit->setText(QTime(0, 0).addMSecs(static_cast<int>(std::min<std::int64_t>(left, 86399999))).toString(format));
    }

    switch (FState) {
    case gsNotResponding: {
        const bool running = FEnv.MainIsRunning();
        // A program that still runs gets the whole time-out to recover; one that is gone is
        // restarted without waiting.
        if (now - FStamp > FTimeoutMs || !running) {
            if (running)
                TerminateApplication();
            else
                Restart();
        }
        break;
    }
    case gsStarting:
    case gsStarted:
    case gsRunning:
        // A process that ended in gsRunning is launched again in the same tick, unless a waiting
        // message has changed the state.
        if (FState == gsRunning && !ProcessIsActive()) {
            if (StateChangedByPendingMessages())
                break;
            SetState(gsStarting);
            LaunchApplication(RestartSwitch(FRestartCount));
        } else if (now - FStamp > FParameters.NoHeartBeatMs && !MouseCaptured()) {
            // No sign of life for NoHeartBeatMs; in gsStarting and gsStarted the time counts from
            // when the state was set. While the operator drags the slider, the change is put off
            // to a later tick.
            SetState(gsNotResponding);
        }
        break;
    case gsTerminated:
        // A launch would be refused while the old program still counts as running; if it does so
        // for longer than TerminatedWaitMs, the termination is taken as failed.
        if (!FEnv.MainIsRunning())
            Restart();
        else if (now - FStamp > FParameters.TerminatedWaitMs)
            SetState(gsTerminationFailed);
        break;
    default:
        break;
    }
}

// A program closed by its user says so just before it ends, so its message has arrived by the
// time its end or its released lock is seen; but the tick may run first. Taking the waiting
// messages before a restart keeps a closed program from being started again.
bool TGuardianForm::StateChangedByPendingMessages()
{
    const int state = FState;
    if (FEnv.DeliverPendingMessages)
        FEnv.DeliverPendingMessages();
    return FState != state;
}

// Waiting messages come first: a heartbeat among them can bring gsNotResponding back to gsRunning,
// and then nothing is launched. The count rises only after a launch that worked.
void TGuardianForm::Restart()
{
    if (StateChangedByPendingMessages())
        return;
    LaunchApplication(RestartSwitch(FRestartCount));
    if (FState == gsLaunched) {
        ++FRestartCount;
        ShowRestartCount();
    }
}

void TGuardianForm::ShowRestartCount()
{
    RestartCountEdit->setText(QString::number(FRestartCount));
}

void TGuardianForm::TimeOutTrackBarChange()
{
    const int minutes = GuardianTimeoutMinutes(TimeOutTrackBar->value());
    // Widened first, so that the multiplication is done in 64 bits. With MinuteMs at 60000, 5
    // minutes give 300000.
    FTimeoutMs = static_cast<std::int64_t>(minutes) * FParameters.MinuteMs;
    TimeoutLabel->setText(TranslateFormat(QStringLiteral("%d min"), {minutes}));
    TAppConfig& config = GetAppConfig();
    // Start comes through here too, so the configuration is written only when the slider's minutes
    // differ from the stored ones.
    if (config.GetGuardianTimeout() != minutes)
        config.SetGuardianTimeout(minutes);
}

void TGuardianForm::ShowWindow()
{
    setWindowTitle(TranslateText(QStringLiteral("OvidaneII Guardian")));
    showNormal();
    raise();
    LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

void TGuardianForm::HideWindow()
{
    // Without a notification area a hidden window could not be found again.
    if (TTrayNotifyIcon::Available())
        hide();
    else
        showMinimized();
}

// The next AppendLogLine creates the file again and enables the button.
void TGuardianForm::ClearLog()
{
    FLog.Delete();
    LogMemo->clear();
    ClearLogBtn->setEnabled(false);
}

void TGuardianForm::SetTrayImage(int index)
{
    // While the program runs each tick asks for image 0; an unchanged index spares the redraw.
    if (index == FTrayImageIndex)
        return;
    FTrayImageIndex = index;
    TrayNotifyIcon->SetIcon(GuardianTrayImage(index));
}

void TGuardianForm::SetStateImage(int index)
{
    FStateImageIndex = index;
    StateImage->setPixmap(GuardianStateImage(index));
}

bool TGuardianForm::MouseCaptured() const
{
    return TimeOutTrackBar->isSliderDown() || QWidget::mouseGrabber() != nullptr;
}

int TGuardianForm::Ask(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons) const
{
    if (FEnv.Ask)
        return FEnv.Ask(msg, type, buttons);
    return IvMessageDlg(msg, ApplicationTitle(), type, buttons, 0, FDictionary);
}

QString TGuardianForm::ApplicationTitle() const
{
    return QGuiApplication::applicationDisplayName();
}

// While the program runs, closing only hides the window; otherwise the user is asked, and Yes ends
// the Guardian. The event is ignored first, so each path that does not reach the accept keeps the
// window. FClosing, set by the destructor, skips the question.
void TGuardianForm::closeEvent(QCloseEvent* event)
{
    if (FClosing) {
        event->accept();
        return;
    }
    RunGuarded("Guardian close", [&] {
        event->ignore();
        if (FState == gsRunning) {
            HideWindow();
            return;
        }
        // In gsNotResponding the destructor terminates the program, so the question has to say so.
        const QString question =
            FState == gsNotResponding
                ? TranslateText(QStringLiteral("Do you want to shutdown Ovidane guardian?\r\n\r\nThis will terminate Ovidane application as well."))
                : TranslateText(QStringLiteral("Do you want to shutdown Ovidane guardian?"));
        if (Ask(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
        event->accept();
        FEnv.Quit ? FEnv.Quit() : QCoreApplication::exit(0);
    });
}

void TGuardianForm::changeEvent(QEvent* event)
{
    TMultilingualForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Deferred to the event loop, so that the window is not hidden or reshaped from within its own
    // state change. A maximized window goes back to normal size.
    if (isMinimized() && TTrayNotifyIcon::Available())
        QTimer::singleShot(0, this, [this] { hide(); });
    else if (isMaximized())
        QTimer::singleShot(0, this, [this] { ShowWindow(); });
}

bool TGuardianForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StateImage && event->type() == QEvent::MouseButtonPress)
        RunGuarded("Guardian translate", [this] { Translator().Translate(); });
    return TMultilingualForm::eventFilter(watched, event);
}

void TGuardianForm::reject()
{
    // Escape in a dialog arrives here and would by default hide the window directly; close() puts
    // it under the rules of closeEvent.
    close();
}

int RunGuardian(const TGuardianParameters& parameters, TIvDictionary* dictionary)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Ovd Guardian"));
    // A Guardian hidden in the tray has no open window and must keep running.
    QApplication::setQuitOnLastWindowClosed(false);
    TAppInstanceReporter& reporter = GetAppInstanceReporter(QString::fromLatin1(kGuardianInstanceName));
    // Sent before the check for a first instance: a Guardian already running receives it and can
    // show its window.
    reporter.SendStartupCommence();
    if (!reporter.IsFirstInstance()) {
        TAppInstanceReporter::SayAlreadyRunning();
        return 0;
    }
    TAppInstanceObserver& observer = GetAppInstanceObserver(QString::fromLatin1(kMainInstanceName));
    SetGuardianDictionary(dictionary);
    // QCoreApplication::exit has no effect on a loop not yet begun, and Start can already ask to
    // quit; the flag then keeps exec from being entered.
    bool quit = false;
    {
        TGuardianEnvironment environment;
        environment.MainIsRunning = [&observer] { return observer.IsRunning(); };
        environment.MainObserver = &observer;
        environment.OwnReporter = &reporter;
        environment.Quit = [&quit] {
            quit = true;
            QCoreApplication::exit(0);
        };
        auto form = std::make_unique<TGuardianForm>(parameters, std::move(environment), dictionary);
        // A termination request (`kill`, a log-out) is passed on to the program started, and the
        // Guardian ends with its shutdown line in the log once that has ended.
        OnTerminationSignal(form.get(), [form = form.get()] {
            RunGuarded("Guardian termination", [form] { form->TerminationRequested(); });
        });
        SetApplicationMainForm(form.get());
        form->DoCreate();
        form->Start();
        reporter.SendStartupComplete();
        if (!quit)
            QApplication::exec();
        // These callbacks hold the form's address and must be gone before the form is, as the
        // observer and the reporter outlive it.
        observer.OnHeartBeat = observer.OnClosedByUser = observer.OnStartupCommence = observer.OnStartupComplete = nullptr;
        reporter.OnStartupCommence = nullptr;
        // Runs the form's destructor, with its last state change and log line, while the
        // dictionary is still set.
        form.reset();
        SetApplicationMainForm(nullptr);
    }
    SetGuardianDictionary(nullptr);
    reporter.SendClosedByUser();
    return 0;
}

}  // namespace ovd
