#pragma once
// The alarm frame behind a hot spot: its fill by the node's alarm state, and the 500 ms blinking
// that marks alarms not yet acknowledged (states 4..6); acknowledged alarms (1..3) stay lit.

#include "comms/base/CommTimer.h"

#include <QColor>
#include <functional>
#include <memory>

namespace ovd {

constexpr int kAlarmBlinkMs = 500;

// Invalid for state 0 (no frame).
QColor AlarmFrameColour(int alarmState);
bool IsUnacknowledgedAlarmState(int alarmState);
// Whether the frame shows after one blink tick.
bool AlarmFrameVisibleAfterTick(bool visible, int alarmState);

// A repeating timer over the project's one-shot timer, so that tests drive the ticks.
class TBlinkTimer {
public:
    explicit TBlinkTimer(const TCommTimerFactory& timers = CreateQtCommTimer);
    void SetOnTick(std::function<void()> onTick) { FOnTick = std::move(onTick); }
    void SetActive(bool on);
    bool IsActive() const { return FTimer->IsActive(); }

private:
    std::unique_ptr<ICommTimer> FTimer;
    std::function<void()> FOnTick;
};

}  // namespace ovd
