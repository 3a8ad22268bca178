#pragma once
// Logs the current user off after the configured number of idle minutes. Idle time is counted in
// ticks of a 10-second timer; any key, mouse button or real mouse movement in the application
// starts the count again.

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

namespace ovd {

class ICurrentUserHolder;

// The 10-second timer; calls back on the main thread.
class ILogOffTicker {
public:
    virtual ~ILogOffTicker() = default;
    virtual void Start(int intervalMs, std::function<void()> onTimeout) = 0;
};

class TLogOffTimer : public QObject {
public:
    static constexpr int kTickMs = 10000;

    // Milliseconds of a monotonic clock.
    using TClock = std::function<qint64()>;
    using TTickerFactory = std::function<std::unique_ptr<ILogOffTicker>()>;

    // Without arguments: an elapsed timer as the clock and a QTimer as the ticker.
    explicit TLogOffTimer(TClock clock = {}, TTickerFactory tickerFactory = {});
    ~TLogOffTimer() override;

    // Re-reads the configured minutes: starts or stops the timer as they turn on or off.
    void Configure();
    // Set by the main window for its lifetime; without a holder nobody is logged off.
    void SetCurrentUserHolder(ICurrentUserHolder* holder) { FHolder = holder; }

    bool IsActive() const { return FActive; }
    int LimitSeconds() const { return FLimitSeconds; }
    int IdleSeconds() const { return FIdleSeconds; }
    void Tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LogOff();

    TClock FClock;
    TTickerFactory FTickerFactory;
    std::unique_ptr<ILogOffTicker> FTicker;
    ICurrentUserHolder* FHolder = nullptr;
    bool FActive = false;
    QPoint FLastMousePos;
    int FLimitSeconds = 0;
    int FIdleSeconds = 0;
    qint64 FLastTick = 0;
};

// The program's one timer, made on first use.
TLogOffTimer& GetLogOffTimer();

}  // namespace ovd
