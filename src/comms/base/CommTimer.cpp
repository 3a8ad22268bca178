#include "comms/base/CommTimer.h"

#include "platform/Guarded.h"

#include <QElapsedTimer>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace ovd {

// The running timers of one thread, a list for each interval in order of due time, the lists'
// first timers by due time, and the one Qt timer set for the earliest.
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
        timer.FInterval = std::max(intervalMs, 0);
        timer.FKey = {FClock.nsecsElapsed() + qint64{timer.FInterval} * kNsPerMs, ++FStarted};
        timer.FQueue = this;
        TList& list = FLists[timer.FInterval];
        timer.FPrev = list.Tail;
        timer.FNext = nullptr;
        if (list.Tail) {
            list.Tail->FNext = &timer;
        } else {
            list.Head = &timer;
            FHeads.emplace(timer.FKey, timer.FInterval);
        }
        list.Tail = &timer;
        if (FHeads.begin()->first == timer.FKey)
            Schedule();
    }

    // The Qt timer stays set when it was the earliest: firing early costs one look.
    void Remove(TQtCommTimer& timer)
    {
        const auto it = FLists.find(timer.FInterval);
        TList& list = it->second;
        if (list.Head == &timer) {
            // The next timer of the list takes the head's node: a reply timer stopped and started
            // on every frame costs no allocation.
            auto node = FHeads.extract({timer.FKey, timer.FInterval});
            if (timer.FNext && node) {
                node.value() = {timer.FNext->FKey, timer.FInterval};
                FHeads.insert(std::move(node));
            } else if (timer.FNext) {
                FHeads.emplace(timer.FNext->FKey, timer.FInterval);
            }
        }
        (timer.FPrev ? timer.FPrev->FNext : list.Head) = timer.FNext;
        (timer.FNext ? timer.FNext->FPrev : list.Tail) = timer.FPrev;
        timer.FPrev = timer.FNext = nullptr;
        timer.FQueue = nullptr;
        if (!list.Head)
            FLists.erase(it);
        if (FHeads.empty())
            FTimer.stop();
    }

private:
    static constexpr qint64 kNsPerMs = 1000000;

    struct TList {
        TQtCommTimer* Head = nullptr;
        TQtCommTimer* Tail = nullptr;
    };

    void Schedule()
    {
        if (FHeads.empty()) {
            FTimer.stop();
            return;
        }
        const qint64 waitNs = FHeads.begin()->first.first - FClock.nsecsElapsed();
        // Rounded up: a timer never fires before its time.
        FTimer.start(static_cast<int>(std::max<qint64>(0, (waitNs + kNsPerMs - 1) / kNsPerMs)));
    }

    // The earliest timer due by now and started up to started; null for none. A list whose first
    // timer was started later holds only later ones.
    TQtCommTimer* Due(qint64 now, quint64 started) const
    {
        for (const auto& [key, interval] : FHeads) {
            if (key.first > now)
                return nullptr;
            if (key.second <= started)
                return FLists.at(interval).Head;
        }
        return nullptr;
    }

    // Only timers due now and started before this call fire: one restarted with no interval by a
    // handler waits for the next round, as it did on its own Qt timer.
    void FireDue()
    {
        const qint64 now = FClock.nsecsElapsed();
        const quint64 started = FStarted;
        while (TQtCommTimer* timer = Due(now, started)) {
            Remove(*timer);
            // The handler may start, stop or free any timer, this one included.
            if (timer->OnTimer)
                RunGuarded("comms timer", [timer] { timer->OnTimer(); });
        }
        Schedule();
    }

    QElapsedTimer FClock;
    QTimer FTimer;
    quint64 FStarted = 0;
    // By interval: a handful for the reply, idle and polling timers of every device.
    std::unordered_map<int, TList> FLists;
    std::set<std::pair<TQtCommTimer::TKey, int>> FHeads;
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
