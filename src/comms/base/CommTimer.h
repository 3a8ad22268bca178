#pragma once
// A one-shot timer the comms objects run on, so that tests drive time themselves.

#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace ovd {

class ICommTimer {
public:
    virtual ~ICommTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    // A coarse timer falls due on the first tick, at or after its time, of a grid shared by every
    // coarse timer of its thread, a twentieth of its interval at most and never over 100 ms: the
    // polls of many devices then start together and share the thread's wake-ups. From its next
    // start.
    virtual void SetCoarse(bool coarse) { static_cast<void>(coarse); }

    std::function<void()> OnTimer;
};

// The tick of the grid a coarse timer of this interval falls due on, in ms; 0 for none (short
// intervals stay precise).
int CoarseGridMs(int intervalMs);
// The tick a coarse timer due at dueNs falls due on: the first at or after it.
qint64 CoarseDueNs(qint64 dueNs, int intervalMs);

using TCommTimerFactory = std::function<std::unique_ptr<ICommTimer>()>;

class TCommTimerQueue;
struct TCommTimerList;

// The program's timer, on the thread that started it. Every device has several, and Qt searches
// its own timers one by one on each start and stop: the program's timers of a thread share one Qt
// timer instead, set no later than the earliest of them. Timers started with the same interval
// fall due in the order they were started, so each interval keeps a list of its own: a start or a
// stop costs the same however many timers run. A timer started again while the last of its list
// (a reply timer restarted once its frame is out) stays where it is.
class TQtCommTimer : public ICommTimer {
public:
    TQtCommTimer() = default;
    ~TQtCommTimer() override;
    TQtCommTimer(const TQtCommTimer&) = delete;
    TQtCommTimer& operator=(const TQtCommTimer&) = delete;

    void Start(int intervalMs) override;
    void Stop() override;
    bool IsActive() const override { return FQueue != nullptr; }
    void SetCoarse(bool coarse) override { FCoarse = coarse; }

private:
    friend class TCommTimerQueue;
    // Due time in nanoseconds of the queue's clock, then order of starting.
    using TKey = std::pair<qint64, quint64>;

    TCommTimerQueue* FQueue = nullptr;
    TKey FKey{};
    bool FCoarse = false;
    // The neighbours in the list of the timers started with the same interval and coarseness.
    int FInterval = 0;
    bool FRunsCoarse = false;
    TCommTimerList* FList = nullptr;
    // The list of the queue, interval and coarseness this timer last ran with, kept while it is
    // stopped.
    TCommTimerQueue* FLastQueue = nullptr;
    TCommTimerList* FLastList = nullptr;
    int FLastInterval = 0;
    bool FLastCoarse = false;
    TQtCommTimer* FPrev = nullptr;
    TQtCommTimer* FNext = nullptr;
};

std::unique_ptr<ICommTimer> CreateQtCommTimer();

}  // namespace ovd
