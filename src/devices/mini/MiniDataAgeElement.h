#pragma once
// The Mini family's data age: real-time group 2 marks when the device's data was last read, the
// alarm element marks the alarm state.

#include "devices/mini/MiniElement.h"
#include "devices/framework/RpsDataAgeElement.h"

#include <memory>

namespace ovd {

class TMiniDataAgeElement : public TMiniElement {
public:
    TMiniDataAgeElement(TMiniRps& rps, const TCommTimerFactory& timers);

    double GetAlarmAge() const { return DataAge->GetAlarmAge(); }
    double GetDataAge() const { return DataAge->GetDataAge(); }
    void DestroyMibObjects() override { DataAge->Reset(); }
    void RealTime2Available() override { DataAge->DataAvailable(); }
    void RealTime2Changed() override { DataAge->DataChanged(); }
    void AlarmStateReceived() { DataAge->AlarmStateReceived(); }

    const std::unique_ptr<TRpsDataAgeElement> DataAge;
};

}  // namespace ovd
