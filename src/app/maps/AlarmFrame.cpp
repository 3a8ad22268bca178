/*
 * Maps alarm states to frame colours and blink phases, and drives the blinking with a timer that
 * restarts itself.
 */
#include "app/maps/AlarmFrame.h"

namespace ovd {
namespace {

constexpr int kFirstUnacknowledgedState = 4;
constexpr int kLastAlarmState = 6;

}  // namespace

QColor AlarmFrameColour(int alarmState)
{
    switch (alarmState) {
    case 1:
    case 4:
        return QColor(0xFF, 0xFF, 0x00);
    case 2:
    case 5:
        return QColor(0xFF, 0x00, 0x00);
    case 3:
    case 6:
        return QColor(0xFF, 0x00, 0xFF);
    default:
        return {};
    }
}

bool IsUnacknowledgedAlarmState(int alarmState)
{
    return alarmState >= kFirstUnacknowledgedState && alarmState <= kLastAlarmState;
}

bool AlarmFrameVisibleAfterTick(bool visible, int alarmState)
{
    // A lit frame in state 5 goes dark, while one in state 2 stays lit.
    if (visible)
        return !(alarmState == 0 || IsUnacknowledgedAlarmState(alarmState));
    return alarmState != 0;
}

TBlinkTimer::TBlinkTimer(const TCommTimerFactory& timers) : FTimer(timers())
{
    FTimer->OnTimer = [this] {
        // Restarted before the callback, so that a callback calling SetActive(false) really stops
        // the blinking.
        FTimer->Start(kAlarmBlinkMs);
        if (FOnTick)
            FOnTick();
    };
}

void TBlinkTimer::SetActive(bool on)
{
    // A running timer is left alone, so repeated activation does not delay the next tick.
    if (!on)
        FTimer->Stop();
    else if (!FTimer->IsActive())
        FTimer->Start(kAlarmBlinkMs);
}

}  // namespace ovd
