#pragma once
// Reads the state of a device database that is busy updating again after the configured
// "Fyrna Database State Poll Delay(msec)", a bounded number of times.

#include "comms/base/CommTimer.h"

#include <functional>
#include <memory>

namespace ovd {

class TStatePoll {
public:
    // Ten minutes at the default delay: an update that takes longer is taken as failed.
    static constexpr int kMaxPolls = 120;

    TStatePoll(const TCommTimerFactory& timerFactory, std::function<void()> read);

    // Starts the delay; false, and nothing started, once the state has been read kMaxPolls times.
    bool Schedule();

private:
    std::unique_ptr<ICommTimer> FTimer;
    std::function<void()> FRead;
    int FPolls = 0;
};

}  // namespace ovd
