#pragma once
// The alarm states of a Fyrna device as its own alarm list works them out, and the urgent and
// non-urgent lamps that every Fyrna page with lamps shows from them.

#include <QColor>
#include <cstdint>
#include <optional>

namespace ovd {

class TRps;

// 0 no alarm; 1 and 2 acknowledged (minor, major), 4 and 5 unacknowledged (minor, major).
struct TRpsAlarmStates {
    std::uint8_t Overall = 0;
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
};

// None while the device has no alarm list (no alarm-state element yet).
std::optional<TRpsAlarmStates> FyrnaAlarmStatesOf(TRps& rps);

// The flash timer's period while an alarm is unacknowledged.
constexpr int kFyrnaLampFlashMs = 500;

struct TFyrnaLamps {
    QColor Urgent;
    QColor NonUrgent;
    // The flash timer runs.
    bool Flashing = false;
};

// The lamps for states; dark is the flash timer's off half-period, which greys only the lamp of
// an unacknowledged alarm.
TFyrnaLamps FyrnaAlarmLamps(const TRpsAlarmStates& states, bool dark);

}  // namespace ovd
