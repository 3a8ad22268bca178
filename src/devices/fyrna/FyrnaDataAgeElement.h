#pragma once
// The Fyrna data age: real-time group 2 marks when the device's values were last read, the
// alarm-state element marks the alarm state; an interface reload forgets both.

#include "devices/framework/RpsDataAgeElement.h"
#include "devices/fyrna/FyrnaElement.h"

#include <memory>

namespace ovd {

class TFyrnaDataAgeElement : public TFyrnaElement {
public:
    TFyrnaDataAgeElement(IFyrnaDevice& device, const TCommTimerFactory& timers);

    // Days since the last poll, -1 when none.
    double GetAlarmAge() const { return DataAge->GetAlarmAge(); }
    double GetDataAge() const { return DataAge->GetDataAge(); }
    void AlarmStateReceived() { DataAge->AlarmStateReceived(); }

    void DestroyMibObjects() override { DataAge->Reset(); }
    void RealTime2Available() override { DataAge->DataAvailable(); }
    void RealTime2Changed() override { DataAge->DataChanged(); }

    const std::unique_ptr<TRpsDataAgeElement> DataAge;
};

}  // namespace ovd
