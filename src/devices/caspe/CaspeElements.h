#pragma once
// The Caspe's plant values and identity: system, voltages, load, batteries, AC metering, and the
// monitor with its six rectifiers.

#include "core/DateTime.h"
#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniRectifier.h"

#include <array>
#include <memory>

namespace ovd {

class TCaspeSystem : public TMiniElement {
public:
    // The battery-kind flag's value for a battery reported as one string; any other means trays.
    static constexpr int kBatteryIsString = 20;

    using TMiniElement::TMiniElement;
    ~TCaspeSystem() override { TCaspeSystem::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override { ComputeStartTime(); }
    void RealTime2Changed() override { ComputeStartTime(); }

    // When the controller last started; 0 until seconds-on has been read.
    TDateTime GetStartTime() const { return StartTime; }
    // False while the flag has not been read.
    bool IsBatteryString() const;

    TDateTime StartTime = 0;
    TMibObject* SystemType = nullptr;
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* Location = nullptr;
    TMibObject* SerialNumber = nullptr;
    TMibObject* Address = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* RunUpDate = nullptr;
    TMibObject* BaudRate = nullptr;
    TMibObject* BatteryKindFlag = nullptr;
    TMibObject* HostData = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* SecondsOn = nullptr;
    TMibObject* AuxTemperature = nullptr;

private:
    void ComputeStartTime();
};

class TCaspeVoltages : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TCaspeVoltages() override { TCaspeVoltages::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* FloatVoltage = nullptr;
    TMibObject* BusVoltage = nullptr;
};

class TCaspeLoad : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TCaspeLoad() override { TCaspeLoad::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* LoadCurrent = nullptr;
};

// The battery's real-time values join real-time group 2 once group 1 has been read in the
// registration poll.
class TCaspeBatteries : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TCaspeBatteries() override { TCaspeBatteries::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;

    QList<TMibObject*> RealTimeObjects() const
    {
        return {BatteryCurrent, BatteryTemperature, NumberOfTrays, StateOfHealth, ReserveTime, StateOfCharge,
                DischargeCondition};
    }

    TMibObject* CellsPerString = nullptr;
    TMibObject* C10Capacity = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TMibObject* NumberOfTrays = nullptr;
    TMibObject* StateOfHealth = nullptr;
    TMibObject* ReserveTime = nullptr;
    TMibObject* StateOfCharge = nullptr;
    TMibObject* DischargeCondition = nullptr;
    bool RealTimeRegistered = false;
};

class TCaspeACMetering : public TMiniElement {
public:
    // The metering flag's value when metering is fitted.
    static constexpr int kFitted = 20;

    using TMiniElement::TMiniElement;
    ~TCaspeACMetering() override { TCaspeACMetering::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // False while the flag has not been read.
    bool IsFitted() const;

    TMibObject* MeteringFlag = nullptr;
    TMibObject* ACVoltage = nullptr;
    TMibObject* ACCurrent = nullptr;
};

using TCaspeRectifierState = TMiniRectifierState;

// One rectifier position.
class TCaspeRectifier : public TMiniRectifier {
public:
    TCaspeRectifier(TMiniRps& rps, int number) : TMiniRectifier(rps), Number(number) {}

    // The five cells of the number; presence, faults and shutdown join real-time group 1.
    void BindObjects(int number);

    int Number;

protected:
    int EventNumber() const override { return Number; }
};

// The six rectifiers with their output power and rated current; every event goes on to rectifiers
// 1 to 6 in order.
class TCaspeRectifiers : public TMiniElement {
public:
    static constexpr int kRectifiers = 6;

    explicit TCaspeRectifiers(TMiniRps& rps);
    ~TCaspeRectifiers() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RpsRegistered() override { Forward(&TMiniElement::RpsRegistered); }
    void PollComplete() override { Forward(&TMiniElement::PollComplete); }
    void PollingDisabled() override { Forward(&TMiniElement::PollingDisabled); }
    void RealTime1Available() override { Forward(&TMiniElement::RealTime1Available); }
    void RealTime1Changed() override { Forward(&TMiniElement::RealTime1Changed); }
    void RealTime2Changed() override { Forward(&TMiniElement::RealTime2Changed); }

    // Number 1 to 6.
    TCaspeRectifier& GetRectifier(int number) const { return *Rectifiers.at(static_cast<size_t>(number - 1)); }

    std::array<std::unique_ptr<TCaspeRectifier>, kRectifiers> Rectifiers;
    TMibObject* OutputPower = nullptr;
    TMibObject* RatedCurrent = nullptr;
    bool Bound = false;
    bool Destroying = false;

private:
    void Forward(void (TMiniElement::*hook)());
};

// The monitor's alarm-LED summaries; it passes its events on to the rectifiers.
class TCaspeMonitor : public TMiniElement {
public:
    explicit TCaspeMonitor(TMiniRps& rps);
    ~TCaspeMonitor() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RpsRegistered() override { Rectifiers->RpsRegistered(); }
    void PollComplete() override { Rectifiers->PollComplete(); }
    void PollingDisabled() override { Rectifiers->PollingDisabled(); }
    void RealTime1Available() override { Rectifiers->RealTime1Available(); }
    void RealTime1Changed() override { Rectifiers->RealTime1Changed(); }
    void RealTime2Changed() override { Rectifiers->RealTime2Changed(); }

    // The name the rectifier messages use.
    void GetMonitorName(QString& name) const;

    std::unique_ptr<TCaspeRectifiers> Rectifiers;
    TMibObject* UrgentSummary = nullptr;
    TMibObject* NonUrgentSummary = nullptr;
};

}  // namespace ovd
