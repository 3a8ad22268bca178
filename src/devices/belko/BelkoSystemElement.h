#pragma once
// The Belko's identity and system values, and the time the controller last started, which the
// pages add the device's seconds-on process start times to.

#include "core/DateTime.h"
#include "devices/mini/MiniElement.h"

namespace ovd {

class TBelkoSystem : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoSystem() override { TBelkoSystem::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override { ComputeLastResetTime(); }
    void RealTime2Changed() override { ComputeLastResetTime(); }

    // 0 until seconds-on has been read.
    TDateTime LastResetTime = 0;
    TMibObject* SystemType = nullptr;
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* Location = nullptr;
    TMibObject* SerialNumber = nullptr;
    TMibObject* Address = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* RunUpDate = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* BaudRate = nullptr;
    TMibObject* AuxTemperature = nullptr;
    TMibObject* SecondsOn = nullptr;
    TMibObject* HostData = nullptr;
    TMibObject* OperatingMode = nullptr;

private:
    void ComputeLastResetTime();
    // The objects polled in real-time group 2, for their release.
    QList<TMibObject**> RealTimeObjects() { return {&SystemType, &SystemSerialNumber, &SoftwareVersion,
                                                    &HardwareVersion, &RunUpDate, &AuxTemperature, &SecondsOn,
                                                    &OperatingMode}; }
    QList<TMibObject**> ConfigObjects() { return {&Location, &SerialNumber, &Address, &ConfigurationName, &BaudRate,
                                                  &HostData}; }
};

}  // namespace ovd
