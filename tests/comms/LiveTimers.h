#pragma once
// Qt timers for the end-to-end tests that the test can also fire at once, so that no wait depends
// on a long time-out running out.

#include "comms/base/CommTimer.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace ovd::test {

// A Qt timer that the test can also fire at once.
class TLiveTimer : public ICommTimer {
public:
    explicit TLiveTimer(std::vector<TLiveTimer*>& live) : FLive(live)
    {
        FLive.push_back(this);
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Fire(); });
    }
    ~TLiveTimer() override { FLive.erase(std::find(FLive.begin(), FLive.end(), this)); }
    void Start(int intervalMs) override
    {
        Interval = intervalMs;
        FTimer.start(intervalMs);
    }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }
    void Fire()
    {
        FTimer.stop();
        if (OnTimer)
            OnTimer();
    }
    int Interval = 0;

private:
    std::vector<TLiveTimer*>& FLive;
    QTimer FTimer;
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
