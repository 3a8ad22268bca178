#pragma once
// The program's comms timers for the end-to-end tests, which the test can also fire at once, so
// that no wait depends on a long time-out running out.

#include "comms/base/CommTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ovd::test {

// A timer of the program's own kind that the test can also fire at once.
class TLiveTimer : public ICommTimer {
public:
    explicit TLiveTimer(std::vector<TLiveTimer*>& live) : FLive(live)
    {
        FLive.push_back(this);
        FTimer.OnTimer = [this] { Fire(); };
    }
    ~TLiveTimer() override { FLive.erase(std::find(FLive.begin(), FLive.end(), this)); }
    void Start(int intervalMs) override
    {
        Interval = intervalMs;
        FTimer.Start(intervalMs);
    }
    void Stop() override { FTimer.Stop(); }
    bool IsActive() const override { return FTimer.IsActive(); }
    void Fire()
    {
        FTimer.Stop();
        if (OnTimer)
            OnTimer();
    }
    int Interval = 0;

private:
    std::vector<TLiveTimer*>& FLive;
    TQtCommTimer FTimer;
};

class TLiveTimers {
public:
    TCommTimerFactory Factory()
    {
        return [this] { return std::make_unique<TLiveTimer>(FLive); };
    }
    // Fires one running timer of that interval; true when there was one.
    bool FireOne(int intervalMs)
    {
        for (TLiveTimer* t : FLive) {
            if (t->IsActive() && t->Interval == intervalMs) {
                t->Fire();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<TLiveTimer*> FLive;
};

}  // namespace ovd::test
