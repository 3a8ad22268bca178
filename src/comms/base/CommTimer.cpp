#include "comms/base/CommTimer.h"

#include "platform/Guarded.h"

#include <QElapsedTimer>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace ovd {

struct TCommTimerList {
    TQtCommTimer* Head = nullptr;
    TQtCommTimer* Tail = nullptr;
    // The key under which the list is among the heads; earlier than its first timer's own once
    // that timer was started again in place, until the queue looks at it.
    std::pair<qint64, quint64> HeadKey{};
};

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
        timer.FKey = NewKey(timer.FInterval);
        timer.FQueue = this;
        // Lists stay when they empty (a thread runs a handful of intervals), and the map's nodes
        // do not move: a timer started again with its last interval skips the lookup.
        if (timer.FLastQueue != this || timer.FLastInterval != timer.FInterval) {
            timer.FLastList = &FLists[timer.FInterval];
            timer.FLastInterval = timer.FInterval;
            timer.FLastQueue = this;
        }
        TCommTimerList& list = *timer.FLastList;
        timer.FList = &list;
        timer.FPrev = list.Tail;
        timer.FNext = nullptr;
        if (list.Tail) {
            list.Tail->FNext = &timer;
        } else {
            list.Head = &timer;
            list.HeadKey = timer.FKey;
            if (FSpareHead) {
                FSpareHead.value() = {timer.FKey, &list};
                FHeads.insert(std::move(FSpareHead));
            } else {
                FHeads.emplace(timer.FKey, &list);
            }
        }
        list.Tail = &timer;
        if (FHeads.begin()->first == timer.FKey)
            Schedule();
    }

    // Starts an active timer of this queue again; a new key is later than every other of its
    // list, so the last of the list keeps its place, and a list's entry among the heads that is
    // now early is put right when the queue comes to it.
    void Restart(TQtCommTimer& timer, int intervalMs)
    {
        if (timer.FNext || timer.FInterval != std::max(intervalMs, 0)) {
            Remove(timer);
            Add(timer, intervalMs);
            return;
        }
        timer.FKey = NewKey(timer.FInterval);
    }

    // The Qt timer stays set when it was the earliest: firing early costs one look.
    void Remove(TQtCommTimer& timer)
    {
        TCommTimerList& list = *timer.FList;
        if (list.Head == &timer) {
            // The next timer of the list takes the head's node: a reply timer stopped and started
            // on every frame costs no allocation.
            auto node = FHeads.extract({list.HeadKey, &list});
            if (timer.FNext) {
                list.HeadKey = timer.FNext->FKey;
                node.value() = {list.HeadKey, &list};
                FHeads.insert(std::move(node));
            } else {
                // Kept for the next list that fills: a lone timer stopped and started costs no
                // allocation either.
                FSpareHead = std::move(node);
            }
        }
        (timer.FPrev ? timer.FPrev->FNext : list.Head) = timer.FNext;
        (timer.FNext ? timer.FNext->FPrev : list.Tail) = timer.FPrev;
        timer.FPrev = timer.FNext = nullptr;
        timer.FQueue = nullptr;
        timer.FList = nullptr;
        if (FHeads.empty())
            FTimer.stop();
    }

private:
    static constexpr qint64 kNsPerMs = 1000000;

    TQtCommTimer::TKey NewKey(int interval)
    {
        return {FClock.nsecsElapsed() + qint64{interval} * kNsPerMs, ++FStarted};
    }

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
    // timer was started later holds only later ones. An early entry is moved to its first timer's
    // key on the way.
    TQtCommTimer* Due(qint64 now, quint64 started)
    {
        auto it = FHeads.begin();
        while (it != FHeads.end()) {
            const auto [key, listOf] = *it;
            if (key.first > now)
                return nullptr;
            TCommTimerList& list = *listOf;
            if (key != list.Head->FKey) {
                auto node = FHeads.extract(it);
                list.HeadKey = list.Head->FKey;
                node.value().first = list.HeadKey;
                FHeads.insert(std::move(node));
                it = FHeads.begin();
                continue;
            }
            if (key.second <= started)
                return list.Head;
            ++it;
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
    std::unordered_map<int, TCommTimerList> FLists;
    // Keys are unique (each start has its own order), so the lists' addresses never decide.
    std::set<std::pair<TQtCommTimer::TKey, TCommTimerList*>> FHeads;
    std::set<std::pair<TQtCommTimer::TKey, TCommTimerList*>>::node_type FSpareHead;
};

TQtCommTimer::~TQtCommTimer()
{
    Stop();
}

void TQtCommTimer::Start(int intervalMs)
{
    TCommTimerQueue& queue = TCommTimerQueue::OfThisThread();
    if (FQueue == &queue) {
        queue.Restart(*this, intervalMs);
        return;
    }
    Stop();
    queue.Add(*this, intervalMs);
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
