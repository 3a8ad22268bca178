#pragma once
// The automatic purger: a timer that fires at the configured time of day every few days, warns the
// user for 30 seconds and then has the purge manager start the automatic purge. It gives way to a
// manual purge (and comes back a delay after it ends) and to a deletion (and comes back after the
// delay). Main thread only.

#include "db/WindowTimer.h"
#include "db/purge/PurgeManager.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

enum TAutoPurgerState : std::uint8_t {
    apsNotScheduled = 0,
    apsScheduled = 1,
    apsWaitingForManualPurge = 2,
    apsDelayed = 3,
    apsWarning = 4,
};

// The results of the warning.
constexpr int kAutoPurgeWarningPurgeNow = 1;
constexpr int kAutoPurgeWarningCancel = 2;
constexpr int kAutoPurgeWarningDelay = 4;
// The windows' library registers the modal warning; without one the purge starts at once.
void SetAutoPurgeWarningHook(std::function<int()> hook);

constexpr std::int64_t kMsPerDay = 86400000;
constexpr int kMsPerMinute = 60000;

class TAutoPurger {
public:
    // The program's timer and the manager's clock unless a test gives its own timer.
    explicit TAutoPurger(TPurgeManager& manager, std::unique_ptr<IWindowTimer> timer = nullptr);
    TAutoPurger(const TAutoPurger&) = delete;
    TAutoPurger& operator=(const TAutoPurger&) = delete;
    ~TAutoPurger();

    TAutoPurgerState State() const { return FState; }
    IWindowTimer& Timer() { return *FTimer; }

    void Start() { Schedule(); }
    void Stop() { FTimer->SetEnabled(false); }
    void Schedule();
    void TimerFired();

private:
    void ShowWarning();
    void Delay();
    void ManualPurgeEnded() { Delay(); }

    TPurgeManager& FManager;
    std::unique_ptr<IWindowTimer> FTimer;
    TAutoPurgerState FState = apsNotScheduled;
    std::shared_ptr<TAutoPurger*> FSelf;
};

// The milliseconds from now to the next run: the next occurrence of the time of day, then
// frequency - 1 whole days more.
std::int64_t AutoPurgeInterval(int frequency, TDateTime scheduledTime, TDateTime now);

// The program's purger over the program's purge manager, made on first use.
TAutoPurger& GetAutoPurger();
bool AutoPurgerExists();
void FreeAutoPurger();

}  // namespace ovd
