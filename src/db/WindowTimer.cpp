#include "db/WindowTimer.h"

#include <QTimer>

namespace ovd {

namespace {

class TQtWindowTimer : public IWindowTimer {
public:
    TQtWindowTimer()
    {
        // A coarse timer may fire a twentieth of its interval early: a day on the longest waits.
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void SetInterval(int ms) override { FTimer.setInterval(ms); }
    int Interval() const override { return FTimer.interval(); }
    void SetEnabled(bool enabled) override
    {
        if (!enabled)
            FTimer.stop();
        else if (!FTimer.isActive())
            FTimer.start();
    }
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

}  // namespace

std::unique_ptr<IWindowTimer> CreateQtWindowTimer()
{
    return std::make_unique<TQtWindowTimer>();
}

}  // namespace ovd
