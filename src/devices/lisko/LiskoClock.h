#pragma once
// The controller's clock, read at every real-time poll: when clock updates are enabled and it has
// drifted beyond the configured accuracy, it is set to the computer's time and the correction is
// logged. A failed update is tried again at the next poll that finds the clock out.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"

#include <memory>

namespace ovd {

class TLiskoClock : public TLiskoElement {
public:
    using TLiskoElement::TLiskoElement;
    ~TLiskoClock() override;

    void MibSpecAvailable() override;
    void RealTime1Available() override { CheckClock(); }
    void RealTime1Changed() override { CheckClock(); }
    void PollingDisabled() override { UpdateInProgress = false; }
    void DestroyMibObjects() override;

    bool Destroying = false;
    TCommandHandle ClockHandle = 0;
    bool UpdateInProgress = false;
    // The computer's time minus the device's when the update was queued, in days.
    double Difference = 0;
    // Always the computer's date and time.
    std::unique_ptr<TMibObject> PcDate;
    std::unique_ptr<TMibObject> PcTime;
    // Days since 1 January 1970 and seconds since midnight.
    std::unique_ptr<TMibObject> DeviceDate;
    std::unique_ptr<TMibObject> DeviceTime;

private:
    void CheckClock();
    void ClockSet(double difference);

    TLifeToken FLife;
};

}  // namespace ovd
