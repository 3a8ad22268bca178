#pragma once
// When a device's alarm state and real-time data were last polled, so that its pages can show how
// old they are; its timers make the pages redraw the ages while no poll arrives.

#include "comms/base/CommTimer.h"
#include "core/DateTime.h"

#include <memory>

namespace ovd {

class TRps;

class TRpsDataAgeElement {
public:
    static constexpr int kDataTimerMs = 60000;
    static constexpr int kAlarmTimerMs = 10000;

    explicit TRpsDataAgeElement(TRps& rps, const TCommTimerFactory& timers = CreateQtCommTimer);
    TRpsDataAgeElement(const TRpsDataAgeElement&) = delete;
    TRpsDataAgeElement& operator=(const TRpsDataAgeElement&) = delete;

    // Days since the last poll; -1 when none since creation or Reset.
    double GetDataAge() const { return AgeOf(DataTime); }
    double GetAlarmAge() const { return AgeOf(AlarmTime); }
    // The device freed its MIB objects.
    void Reset();
    void DataAvailable();
    void DataChanged();
    void AlarmStateReceived();

    TRps& Rps;
    // When last polled, in UTC; 0 for never.
    TDateTime AlarmTime = 0;
    TDateTime DataTime = 0;

private:
    // Restarted after each tick, so each runs at its interval until stopped.
    class TRepeating {
    public:
        TRepeating(const TCommTimerFactory& timers, int intervalMs, TRpsDataAgeElement& owner);
        void Enable();
        void Disable() { FTimer->Stop(); }
        bool IsActive() const { return FTimer->IsActive(); }

    private:
        std::unique_ptr<ICommTimer> FTimer;
        int FIntervalMs;
    };

    static double AgeOf(TDateTime time);
    // Pages redraw the ages.
    void TimerTick();

public:
    TRepeating DataTimer;
    TRepeating AlarmTimer;
};

}  // namespace ovd
