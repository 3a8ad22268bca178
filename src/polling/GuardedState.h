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
    void StartTimer(int intervalMs, std::function<void()> fired)
    {
        if (!FTimer)
            FTimer = FOwner.Services.Timers();
        FTimer->OnTimer = Guarded(std::move(fired));
        FTimer->Stop();
        if (intervalMs > 0)
            FTimer->Start(intervalMs);
    }
    void StopTimer()
    {
        if (FTimer)
            FTimer->Stop();
    }

private:
    TOwner& FOwner;
    TLifeToken FLife;
    std::unique_ptr<ICommTimer> FTimer;
};

}  // namespace ovd
