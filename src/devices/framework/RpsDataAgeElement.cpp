#include "devices/framework/RpsDataAgeElement.h"

#include "core/VexUtils.h"
#include "devices/framework/Rps.h"

namespace ovd {

TRpsDataAgeElement::TRepeating::TRepeating(const TCommTimerFactory& timers, int intervalMs, TRpsDataAgeElement& owner)
    : FTimer(timers()), FIntervalMs(intervalMs)
{
    FTimer->OnTimer = [this, &owner] {
        Enable();
        owner.TimerTick();
    };
}

void TRpsDataAgeElement::TRepeating::Enable()
{
    FTimer->Start(FIntervalMs);
}

TRpsDataAgeElement::TRpsDataAgeElement(TRps& rps, const TCommTimerFactory& timers)
    : Rps(rps), DataTimer(timers, kDataTimerMs, *this), AlarmTimer(timers, kAlarmTimerMs, *this)
{
}

// The stamps are in UTC: only their difference is ever read, and the local time would both
// shift it with the zone and look the zone up again at every poll.
double TRpsDataAgeElement::AgeOf(TDateTime time)
{
    return time > 0 ? GetUtcNow() - time : -1;
}

void TRpsDataAgeElement::Reset()
{
    DataTime = 0;
    AlarmTime = 0;
    DataTimer.Disable();
    AlarmTimer.Disable();
}

void TRpsDataAgeElement::DataAvailable()
{
    DataTime = GetUtcNow();
    if (!DataTimer.IsActive())
        DataTimer.Enable();
}

void TRpsDataAgeElement::DataChanged()
{
    DataTime = GetUtcNow();
    DataTimer.Enable();
}

void TRpsDataAgeElement::AlarmStateReceived()
{
    AlarmTime = GetUtcNow();
    AlarmTimer.Enable();
}

void TRpsDataAgeElement::TimerTick()
{
    TMessage message;
    message.Msg = WM_RPS_STATUS_CHANGED;
    Rps.NotifyObservers(message);
}

}  // namespace ovd
