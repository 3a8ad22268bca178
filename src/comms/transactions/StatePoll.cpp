/*
 * Turns each Schedule call into one delayed read, stopping the timer before the callback, which
 * may lead to another Schedule.
 */
#include "comms/transactions/StatePoll.h"

#include "core/AppConfig.h"

namespace ovd {

TStatePoll::TStatePoll(const TCommTimerFactory& timerFactory, std::function<void()> read)
    : FTimer(timerFactory()), FRead(std::move(read))
{
    FTimer->OnTimer = [this] {
        FTimer->Stop();
        ++FPolls;
        FRead();
    };
}

bool TStatePoll::Schedule()
{
    // After 120 reads, call 121 returns false.
    if (FPolls >= kMaxPolls)
        return false;
    FTimer->Start(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
    return true;
}

}  // namespace ovd
