#pragma once
// The Belko's system-wide plant values: voltage limits and control voltages, load current and the
// battery values, each bound while the device's interface is known.

#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniPlantElements.h"

namespace ovd {

class TBelkoVoltages : public TMiniVoltages {
public:
    using TMiniVoltages::TMiniVoltages;
};

class TBelkoLoad : public TMiniLoad {
public:
    using TMiniLoad::TMiniLoad;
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
