#pragma once
// The base of the polling engine's states that own a request or a timer: their events reach them
// only while they are alive and current, and always inside the owner's dispatch, so that a state
// that causes its own replacement is freed only after the event has returned.

#include "comms/base/CommTimer.h"
#include "devices/framework/PollingComms.h"

#include <functional>
#include <memory>

namespace ovd {

// TOwner offers IsCurrent(state), Dispatch(event) and Services.
template <class TBase, class TOwner>
class TGuardedState : public TBase {
public:
    explicit TGuardedState(TOwner& owner) : TBase(owner), FOwner(owner) {}

protected:
    template <class F>
    auto Guarded(F f)
    {
        return [life = FLife.Watch(), this, f = std::move(f)](auto&&... args) {
            if (life.expired() || !FOwner.IsCurrent(*this))
                return;
            FOwner.Dispatch([&](TBase&) { f(args...); });
        };
    }
    // The state's one timer, made on first use; an interval of 0 leaves it stopped.
    void StartTimer(int intervalMs, std::function<void()> fired) { Start(intervalMs, std::move(fired), false); }
    // The timer of a periodic poll: coarse, so that the polls of many devices fall due together.
    void StartPollTimer(int intervalMs, std::function<void()> fired) { Start(intervalMs, std::move(fired), true); }
    void StopTimer()
    {
        if (FTimer)
            FTimer->Stop();
    }

private:
    void Start(int intervalMs, std::function<void()> fired, bool coarse)
    {
        if (!FTimer)
            FTimer = FOwner.Services.Timers();
        FTimer->OnTimer = Guarded(std::move(fired));
        FTimer->Stop();
        FTimer->SetCoarse(coarse);
        if (intervalMs > 0)
            FTimer->Start(intervalMs);
    }

    TOwner& FOwner;
    TLifeToken FLife;
    std::unique_ptr<ICommTimer> FTimer;
};

}  // namespace ovd
