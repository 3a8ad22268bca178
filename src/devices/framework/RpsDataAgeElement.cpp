#include "devices/framework/RpsDataAgeElement.h"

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

double TRpsDataAgeElement::AgeOf(TDateTime time)
{
    return time > 0 ? NowDateTime() - time : -1;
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
    DataTime = NowDateTime();
    if (!DataTimer.IsActive())
        DataTimer.Enable();
}

void TRpsDataAgeElement::DataChanged()
{
    DataTime = NowDateTime();
    DataTimer.Enable();
}

void TRpsDataAgeElement::AlarmStateReceived()
{
    AlarmTime = NowDateTime();
    AlarmTimer.Enable();
}

void TRpsDataAgeElement::TimerTick()
{
    TMessage message;
    message.Msg = WM_RPS_STATUS_CHANGED;
    Rps.NotifyObservers(message);
}

}  // namespace ovd
