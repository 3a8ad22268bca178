#pragma once
// The alarm states of a Fyrna device as the device's alarm list works them out, behind a narrow
// interface that the alarm subsystem registers, and the urgent and non-urgent lamps that every
// Fyrna page with lamps shows from them.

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

class IFyrnaAlarmStates {
public:
    virtual ~IFyrnaAlarmStates() = default;
    // None while the device has no alarm-state element (before it is initialised).
    virtual std::optional<TRpsAlarmStates> AlarmStatesOf(TRps& rps) = 0;
};
// Registers the reader (not owned) and returns the previous one; null unregisters.
IFyrnaAlarmStates* SetFyrnaAlarmStates(IFyrnaAlarmStates* states);
// None without a reader or without the device's alarm-state element.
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
