#include "comms/base/CommTimer.h"

#include "platform/EpollReactor.h"
#include "platform/Guarded.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <unordered_map>

namespace ovd {

struct TCommTimerList {
    TQtCommTimer* Head = nullptr;
    TQtCommTimer* Tail = nullptr;
    // Whether the list has an entry among the heads. The entry's key is never later than the
    // list's first timer's own; it stays as it was when the first timer leaves or the list
    // empties, until the queue looks at it.
    bool Listed = false;
};

// The running timers of one thread, a list for each interval and coarseness in order of due time,
// the lists' first timers by due time, and the one Qt timer set no later than the earliest. A reply
// timer is started and stopped on every frame: that touches only its list, and the heads and the Qt
// timer are put right when the Qt timer fires.
class TCommTimerQueue {
public:
    TCommTimerQueue()
    {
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
        const qint64 now = Now();
        timer.FInterval = std::max(intervalMs, 0);
        timer.FRunsCoarse = RunsCoarse(timer, timer.FInterval);
        timer.FKey = NewKey(now, timer.FInterval, timer.FRunsCoarse);
        timer.FQueue = this;
        ++FRunning;
        // Lists stay when they empty (a thread runs a handful of intervals), and the map's nodes
        // do not move: a timer started again with its last interval skips the lookup. Coarse
        // timers keep lists apart: their ticks would break the order of a precise list.
        if (timer.FLastQueue != this || timer.FLastInterval != timer.FInterval
            || timer.FLastCoarse != timer.FRunsCoarse) {
            timer.FLastList = &FLists[ListKey(timer.FInterval, timer.FRunsCoarse)];
            timer.FLastInterval = timer.FInterval;
            timer.FLastCoarse = timer.FRunsCoarse;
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
            // A list still listed keeps its entry, which is earlier than this timer's key.
            if (!list.Listed)
                List(list, timer.FKey);
        }
        list.Tail = &timer;
        if (timer.FKey.first < FArmedNs)
            Arm(timer.FKey.first, now);
    }

    // Starts an active timer of this queue again; a new key is later than every other of its
    // list, so the last of the list keeps its place.
    void Restart(TQtCommTimer& timer, int intervalMs)
    {
        const int interval = std::max(intervalMs, 0);
        if (timer.FNext || timer.FInterval != interval || timer.FRunsCoarse != RunsCoarse(timer, interval)) {
            Remove(timer);
            Add(timer, intervalMs);
            return;
        }
        timer.FKey = NewKey(Now(), timer.FInterval, timer.FRunsCoarse);
    }

    // The Qt timer stays set when it was the earliest, unless none runs: firing early costs one
    // look.
    void Remove(TQtCommTimer& timer)
    {
        TCommTimerList& list = *timer.FList;
        (timer.FPrev ? timer.FPrev->FNext : list.Head) = timer.FNext;
        (timer.FNext ? timer.FNext->FPrev : list.Tail) = timer.FPrev;
        timer.FPrev = timer.FNext = nullptr;
        timer.FQueue = nullptr;
        timer.FList = nullptr;
        if (--FRunning == 0)
            Disarm();
    }

private:
    static constexpr qint64 kNsPerMs = 1000000;
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max();

    using THeads = std::set<std::pair<TQtCommTimer::TKey, TCommTimerList*>>;

    static qint64 Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static bool RunsCoarse(const TQtCommTimer& timer, int interval)
    {
        return timer.FCoarse && CoarseGridMs(interval) > 0;
    }

    static qint64 ListKey(int interval, bool coarse) { return qint64{interval} * 2 + (coarse ? 1 : 0); }

    TQtCommTimer::TKey NewKey(qint64 now, int interval, bool coarse)
    {
        const qint64 due = now + qint64{interval} * kNsPerMs;
        return {coarse ? CoarseDueNs(due, interval) : due, ++FStarted};
    }

    void List(TCommTimerList& list, TQtCommTimer::TKey key)
    {
        list.Listed = true;
        // The node of a list that emptied is kept for the next: a lone timer stopped and started
        // costs no allocation.
        if (FSpareHead) {
            FSpareHead.value() = {key, &list};
            FHeads.insert(std::move(FSpareHead));
        } else {
            FHeads.emplace(key, &list);
        }
    }

    static bool IsSettled(const THeads::value_type& entry)
    {
        const TQtCommTimer* head = entry.second->Head;
        return head && head->FKey == entry.first;
    }

    // Moves an entry to its list's first timer's key, or takes it out once the list is empty.
    void Settle(THeads::iterator it)
    {
        auto node = FHeads.extract(it);
        TCommTimerList& list = *node.value().second;
        if (!list.Head) {
            list.Listed = false;
            FSpareHead = std::move(node);
            return;
        }
        node.value().first = list.Head->FKey;
        FHeads.insert(std::move(node));
    }

    void Arm(qint64 dueNs, qint64 now)
    {
        FArmedNs = dueNs;
        // Rounded up: a timer never fires before its time.
        const qint64 waitNs = dueNs - now;
        FTimer.start(static_cast<int>(std::max<qint64>(0, (waitNs + kNsPerMs - 1) / kNsPerMs)));
    }

    void Disarm()
    {
        FArmedNs = kNever;
        FTimer.stop();
    }

    // Sets the Qt timer for the earliest timer, settling the entries before it.
    void Schedule()
    {
        while (!FHeads.empty()) {
            const auto it = FHeads.begin();
            if (IsSettled(*it)) {
                if (it->first.first != FArmedNs)
                    Arm(it->first.first, Now());
                return;
            }
            Settle(it);
        }
        Disarm();
    }

    // The earliest timer due by now and started up to started; null for none. A list whose first
    // timer was started later holds only later ones. Entries are settled on the way.
    TQtCommTimer* Due(qint64 now, quint64 started)
    {
        auto it = FHeads.begin();
        while (it != FHeads.end()) {
            if (it->first.first > now)
                return nullptr;
            if (!IsSettled(*it)) {
                Settle(it);
                it = FHeads.begin();
                continue;
            }
            if (it->first.second <= started)
                return it->second->Head;
            ++it;
        }
        return nullptr;
    }

    // Only timers due now and started before this call fire: one restarted with no interval by a
    // handler waits for the next round, as it did on its own Qt timer.
    void FireDue()
    {
        FArmedNs = kNever;
        // Input that came in while the thread was held up elsewhere is read first, so that a
        // reply that came in time stops its timer before the timer can take it for lost.
        if (Due(Now(), FStarted))
            TEpollReactor::TakeReadyOnThisThread();
        const qint64 now = Now();
        const quint64 started = FStarted;
        while (TQtCommTimer* timer = Due(now, started)) {
            Remove(*timer);
            // The handler may start, stop or free any timer, this one included.
            if (timer->OnTimer)
                RunGuarded("comms timer", [timer] { timer->OnTimer(); });
        }
        Schedule();
    }

    QTimer FTimer;
    quint64 FStarted = 0;
    int FRunning = 0;
    // The time the Qt timer is set for, never later than the earliest timer's; kNever when unset.
    qint64 FArmedNs = kNever;
    // By interval and coarseness: a handful for the reply, idle and polling timers of every device.
    std::unordered_map<qint64, TCommTimerList> FLists;
    // Keys are unique (each start has its own order), so the lists' addresses never decide.
    THeads FHeads;
    THeads::node_type FSpareHead;
};

int CoarseGridMs(int intervalMs)
{
    // Each tick divides the next, so the ticks of a finer grid include those of every coarser.
    static constexpr int kTicks[] = {100, 50, 20, 10, 5, 2};
    for (const int tick : kTicks) {
        if (tick * 20 <= intervalMs)
            return tick;
    }
    return 0;
}

qint64 CoarseDueNs(qint64 dueNs, int intervalMs)
{
    const qint64 tickNs = qint64{CoarseGridMs(intervalMs)} * 1000000;
    if (tickNs == 0)
        return dueNs;
    // Up, never early: timers started anywhere in one tick (the polls of one session, say, and the
    // data they stored) fall due on the same tick again.
    return (dueNs + tickNs - 1) / tickNs * tickNs;
}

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
