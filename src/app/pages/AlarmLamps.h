#pragma once
// The alarm states of a device as its own alarm list works them out, the urgent and non-urgent
// lamps that a device page shows from them (flashing while an alarm is unacknowledged), and the
// timer of a schematic page that keeps the browser's data age current.

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <optional>

class QLabel;

namespace ovd {

class TRps;
class TSystemForm;

// 0 no alarm; 1 and 2 acknowledged (minor, major), 4 and 5 unacknowledged (minor, major).
struct TRpsAlarmStates {
    std::uint8_t Overall = 0;
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
};

// None while the device has no alarm list (no alarm-state element yet).
std::optional<TRpsAlarmStates> RpsAlarmStatesOf(TRps& rps);

// The flash timer's period while an alarm is unacknowledged.
constexpr int kAlarmLampFlashMs = 500;

struct TAlarmLamps {
    QColor Urgent;
    QColor NonUrgent;
    // The flash timer runs.
    bool Flashing = false;
};

// The lamps for states; dark is the flash timer's off half-period, which greys only the lamp of
// an unacknowledged alarm.
TAlarmLamps AlarmLamps(const TRpsAlarmStates& states, bool dark);

// A lamp: a disc of that colour in a square of that size.
QPixmap LampPixmap(const QColor& colour, int size);

// The two lamps of a page, lit from the device's alarm list; the flash timer runs while an alarm
// is unacknowledged and its tick turns the flashing lamps dark and lit again.
class TAlarmLampPair {
public:
    // The labels are not owned; they show grey until the first Show.
    TAlarmLampPair(QLabel* urgent, QLabel* nonUrgent, int size);
    TAlarmLampPair(const TAlarmLampPair&) = delete;
    TAlarmLampPair& operator=(const TAlarmLampPair&) = delete;

    // The lamps for rps's alarm states now (grey without an alarm list).
    void Show(TRps& rps);
    // The flash timer's tick.
    void Flash(TRps& rps);
    const TAlarmLamps& Shown() const { return FShown; }

    QTimer FlashTimer;

private:
    QLabel* const FUrgent;
    QLabel* const FNonUrgent;
    const int FSize;
    bool FDark = false;
    TAlarmLamps FShown;
};

// The data-age timer of a schematic page (disabled at first, a tick a second): while the page's
// values are known it runs, and each tick has the browser refresh its status line with the
// page's data age (message 1425).
class TDataAgeTimer : public QTimer {
public:
    explicit TDataAgeTimer(TSystemForm& page);

    // Known: the timer runs; otherwise, when it ran, it stops and ticks once more.
    void Follow(bool valuesKnown);
    void Tick();

private:
    TSystemForm& FPage;
};

}  // namespace ovd
