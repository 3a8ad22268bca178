#pragma once
// The Belko's system-wide plant values: voltage limits and control voltages, load current and the
// battery values, each bound while the device's interface is known.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TBelkoVoltages : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoVoltages() override { TBelkoVoltages::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* MaxSystemVoltage = nullptr;
    TMibObject* MinSystemVoltage = nullptr;
    TMibObject* FloatVoltage = nullptr;
    TMibObject* OperatingVoltage = nullptr;
    TMibObject* TargetVoltage = nullptr;
    TMibObject* ControlVoltage = nullptr;
    TMibObject* BusVoltage = nullptr;
};

class TBelkoLoad : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoLoad() override { TBelkoLoad::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* LoadCurrent = nullptr;
};

// The battery's real-time values join real-time group 2 only once group 1 has been read.
class TBelkoBatteries : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoBatteries() override { TBelkoBatteries::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;
    void RealTime1Changed() override { RealTime1Available(); }

    TMibObject* CellsPerString = nullptr;
    TMibObject* TotalBatteryCapacity = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TMibObject* DischargeCondition = nullptr;
    bool RealTimeRegistered = false;
};

}  // namespace ovd
