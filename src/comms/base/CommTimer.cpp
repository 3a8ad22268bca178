#include "comms/base/CommTimer.h"

#include "platform/Guarded.h"

#include <QElapsedTimer>
#include <algorithm>

namespace ovd {

// The running timers of one thread by due time, and the one Qt timer set for the earliest.
class TCommTimerQueue {
public:
    TCommTimerQueue()
    {
        FClock.start();
        FTimer.setSingleShot(true);
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { FireDue(); });
    }

    // Never freed: timers owned by objects that outlive the thread's own variables (the
    // program's singletons) still leave it when they go.
    static TCommTimerQueue& OfThisThread()
    {
        thread_local auto* queue = new TCommTimerQueue;
        return *queue;
    }

    void Add(TQtCommTimer& timer, int intervalMs)
    {
        timer.FKey = {FClock.nsecsElapsed() + qint64{std::max(intervalMs, 0)} * kNsPerMs, ++FStarted};
        timer.FQueue = this;
        FDue.emplace(timer.FKey, &timer);
        if (FDue.begin()->second == &timer)
            Reschedule();
    }

    // The timer's Qt timer stays set when it was the earliest: firing early costs one look.
    void Remove(TQtCommTimer& timer)
    {
        FDue.erase(timer.FKey);
        timer.FQueue = nullptr;
        if (FDue.empty())
            FTimer.stop();
    }

private:
    static constexpr qint64 kNsPerMs = 1000000;

    void Reschedule()
    {
        if (FDue.empty()) {
            FTimer.stop();
            return;
        }
        const qint64 waitNs = FDue.begin()->first.first - FClock.nsecsElapsed();
        // Rounded up: a timer never fires before its time.
        FTimer.start(static_cast<int>(std::max<qint64>(0, (waitNs + kNsPerMs - 1) / kNsPerMs)));
    }

    // Only timers due now and started before this call fire: one restarted with no interval by a
    // handler waits for the next round, as it did on its own Qt timer.
    void FireDue()
    {
        const qint64 now = FClock.nsecsElapsed();
        const quint64 started = FStarted;
        for (auto it = FDue.begin(); it != FDue.end() && it->first.first <= now;) {
            if (it->first.second > started) {
                ++it;
                continue;
            }
            TQtCommTimer* timer = it->second;
            FDue.erase(it);
            timer->FQueue = nullptr;
            // The handler may start, stop or free any timer, this one included.
            if (timer->OnTimer)
                RunGuarded("comms timer", [timer] { timer->OnTimer(); });
            it = FDue.begin();
        }
        Reschedule();
    }

    QElapsedTimer FClock;
    QTimer FTimer;
    quint64 FStarted = 0;
    std::map<TQtCommTimer::TKey, TQtCommTimer*> FDue;
};

TQtCommTimer::~TQtCommTimer()
{
    Stop();
}

void TQtCommTimer::Start(int intervalMs)
{
    Stop();
    TCommTimerQueue::OfThisThread().Add(*this, intervalMs);
}

void TQtCommTimer::Stop()
{
    if (FQueue)
        FQueue->Remove(*this);
}

std::unique_ptr<ICommTimer> CreateQtCommTimer()
{
    return std::make_unique<TQtCommTimer>();
}

}  // namespace ovd
