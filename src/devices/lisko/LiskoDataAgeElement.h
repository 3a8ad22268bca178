#pragma once
// How old the Lisko's data and alarm state are: real-time list 2 marks the data, the alarm
// poll the alarm state.

#include "devices/framework/RpsDataAgeElement.h"
#include "devices/lisko/LiskoElement.h"

#include <memory>

namespace ovd {

class TLiskoDataAgeElement : public TLiskoElement {
public:
    TLiskoDataAgeElement(ILiskoDevice& device, const TCommTimerFactory& timers)
        : TLiskoElement(device), DataAge(std::make_unique<TRpsDataAgeElement>(Rps, timers))
    {
    }
    ~TLiskoDataAgeElement() override { DestroyMibObjects(); }

    // Days, -1 if never.
    double GetAlarmAge() const { return DataAge->GetAlarmAge(); }
    double GetDataAge() const { return DataAge->GetDataAge(); }
    void AlarmStateReceived() { DataAge->AlarmStateReceived(); }
    void RealTime2Available() override { DataAge->DataAvailable(); }
    void RealTime2Changed() override { DataAge->DataChanged(); }
    void DestroyMibObjects() override { DataAge->Reset(); }

    const std::unique_ptr<TRpsDataAgeElement> DataAge;
};

}  // namespace ovd
