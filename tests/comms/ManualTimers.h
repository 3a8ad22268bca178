#pragma once
// Timers the test fires by hand: the factory keeps track of every timer the code under test
// creates and still holds.

#include "comms/base/CommTimer.h"
#include "comms/FakeDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ovd::test {

// A fake timer that the factory below can find while it lives.
class TManualTimer : public TFakeTimer {
public:
    explicit TManualTimer(std::vector<TManualTimer*>& live) : FLive(live) { FLive.push_back(this); }
    ~TManualTimer() override { FLive.erase(std::find(FLive.begin(), FLive.end(), this)); }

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
            if ((*it)->IsActive())
                return *it;
        }
        return nullptr;
    }

private:
    std::vector<TManualTimer*> FLive;
};

}  // namespace ovd::test
