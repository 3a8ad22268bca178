#pragma once
// Timers the test fires by hand: every timer the code under test creates is kept, with its
// interval and how often it was started.

#include "comms/CommTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ovd::test {

class TManualTimer : public ICommTimer {
public:
    explicit TManualTimer(std::vector<TManualTimer*>& live) : FLive(live) { FLive.push_back(this); }
    ~TManualTimer() override { FLive.erase(std::find(FLive.begin(), FLive.end(), this)); }

    void Start(int intervalMs) override
    {
        Interval = intervalMs;
        Active = true;
        ++Starts;
    }
    void Stop() override { Active = false; }
    bool IsActive() const override { return Active; }
    void Fire()
    {
        Active = false;
        if (OnTimer)
            OnTimer();
    }

    int Interval = 0;
    int Starts = 0;
    bool Active = false;

private:
    std::vector<TManualTimer*>& FLive;
};

class TManualTimers {
public:
    TCommTimerFactory Factory()
    {
        return [this] {
            return std::make_unique<TManualTimer>(FLive);
        };
    }
    // The live timers in creation order.
    TManualTimer& At(std::size_t i) { return *FLive.at(i); }
    std::size_t Count() const { return FLive.size(); }
    // The newest running timer, or null.
    TManualTimer* LastActive()
    {
        for (auto it = FLive.rbegin(); it != FLive.rend(); ++it) {
            if ((*it)->Active)
                return *it;
        }
        return nullptr;
    }

private:
    std::vector<TManualTimer*> FLive;
};

}  // namespace ovd::test
