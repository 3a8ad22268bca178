#include "app/forms/LogOffTimer.h"

#include "app/users/CurrentUser.h"
#include "app/users/UserEventLog.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ovd {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kMsPerSecond = 1000;
// The first tick after activity counts half a tick: the activity came somewhere in between.
constexpr int kFirstTickSeconds = TLogOffTimer::kTickMs / kMsPerSecond / 2;

class TQtTicker : public ILogOffTicker {
public:
    void Start(int intervalMs, std::function<void()> onTimeout) override
    {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(onTimeout));
        FTimer.start(intervalMs);
    }

private:
    QTimer FTimer;
};

// Every form on the screen: the top-level windows in the order they were made, each followed by
// the forms embedded in it (a browser's pages and views are forms too, and react to the log-off).
std::vector<QPointer<QWidget>> ScreenForms()
{
    std::vector<QPointer<QWidget>> forms;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows())
        for (QWidget* widget : widgets)
            if (widget->windowHandle() == window) {
                forms.emplace_back(widget);
                for (QDialog* embedded : widget->findChildren<QDialog*>())
                    if (!embedded->isWindow())
                        forms.emplace_back(embedded);
            }
    return forms;
}

}  // namespace

TLogOffTimer::TLogOffTimer(TClock clock, TTickerFactory tickerFactory)
    : FClock(std::move(clock)), FTickerFactory(std::move(tickerFactory))
{
    if (!FClock) {
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        FClock = [elapsed] { return elapsed->elapsed(); };
    }
    if (!FTickerFactory)
        FTickerFactory = [] { return std::make_unique<TQtTicker>(); };
}

TLogOffTimer::~TLogOffTimer()
{
    if (FActive && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TLogOffTimer::Configure()
{
    FLimitSeconds = GetAppConfig().InactivityMinutes * kSecondsPerMinute;
    if (FLimitSeconds > 0 && !FActive) {
        FTicker = FTickerFactory();
        FTicker->Start(kTickMs, [this] { Tick(); });
        QCoreApplication::instance()->installEventFilter(this);
        FActive = true;
    } else if (FLimitSeconds <= 0 && FActive) {
        QCoreApplication::instance()->removeEventFilter(this);
        FTicker.reset();
        FActive = false;
    }
}

bool TLogOffTimer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
        FIdleSeconds = 0;
        break;
    case QEvent::MouseMove: {
        // Some systems repeat the movement message of a mouse that stands still.
        const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (position != FLastMousePos) {
            FLastMousePos = position;
            FIdleSeconds = 0;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TLogOffTimer::Tick()
{
    const qint64 now = FClock();
    if (FIdleSeconds == 0)
        FIdleSeconds = kFirstTickSeconds;
    else if (now <= FLastTick)
        FIdleSeconds += kTickMs / kMsPerSecond;  // the clock went back: count one tick
    else
        FIdleSeconds += static_cast<int>((now - FLastTick) / kMsPerSecond);
    FLastTick = now;
    if (FIdleSeconds >= FLimitSeconds && FHolder && !FHolder->CurrentUser().IsDefault)
        LogOff();
}

void TLogOffTimer::LogOff()
{
    const QString userId = FHolder->CurrentUser().UserId();
    GetUserEventLog().LogUserLogoff(userId);
    FHolder->SetDefaultUser();
    // Open dialogs cancel themselves; a window may close another while this runs.
    const std::vector<QPointer<QWidget>> forms = ScreenForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it)
            SendMessage(*it, WM_CLOSE_MODAL_DIALOGS);
    ShowNonModalUserMessage(TranslateFormat(QStringLiteral("User '%s' logged off after %d minutes inactivity."),
                                            {userId, FLimitSeconds / kSecondsPerMinute}),
                            {}, TUserMessageKind::Information);
}

namespace {

TLogOffTimer*& Instance()
{
    static TLogOffTimer* timer = nullptr;
    return timer;
}

}  // namespace

TLogOffTimer& GetLogOffTimer()
{
    if (!Instance()) {
        Instance() = new TLogOffTimer;
        // Freed with the application object, while its timer and event filter can still be undone.
        qAddPostRoutine([] {
            delete Instance();
            Instance() = nullptr;
        });
    }
    return *Instance();
}

}  // namespace ovd
