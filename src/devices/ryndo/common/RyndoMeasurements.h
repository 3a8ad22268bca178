#pragma once
// The measurement elements the four models share: voltages, load and batteries. They only bind
// their objects by name; each model gives its own item names and leaves out (empty) those it lacks.

#include "devices/ryndo/common/RyndoElement.h"

namespace ovd {

struct TRyndoVoltagesNames {
    QString MaxSystemVoltage{};
    QString MinSystemVoltage{};
    QString FloatVoltage{};
    QString OperatingVoltage{};
    QString TargetVoltage{};
    QString ControlVoltage{};
    QString BusVoltage{};
    QString ACVoltage{};
    QString SystemPower{};
};

class TRyndoVoltages : public TRyndoElement {
public:
    TRyndoVoltages(TMiniRps& rps, TRyndoVoltagesNames names) : TRyndoElement(rps), Names(std::move(names)) {}
    void MibSpecAvailable() override;

    TMibObject* MaxSystemVoltage = nullptr;
    TMibObject* MinSystemVoltage = nullptr;
    TMibObject* FloatVoltage = nullptr;
    TMibObject* OperatingVoltage = nullptr;
    TMibObject* TargetVoltage = nullptr;
    TMibObject* ControlVoltage = nullptr;
    TMibObject* BusVoltage = nullptr;
    TMibObject* ACVoltage = nullptr;
    TMibObject* SystemPower = nullptr;

private:
    const TRyndoVoltagesNames Names;
};

struct TRyndoLoadNames {
    QString LoadCurrent{};
    QString RectifierCurrent{};
    QString LoadPower{};
    // Older interfaces of most models have no load power.
    bool LoadPowerIfPresent = true;
};

class TRyndoLoad : public TRyndoElement {
public:
    TRyndoLoad(TMiniRps& rps, TRyndoLoadNames names) : TRyndoElement(rps), Names(std::move(names)) {}
    void MibSpecAvailable() override;

    TMibObject* LoadCurrent = nullptr;
    TMibObject* RectifierCurrent = nullptr;
    TMibObject* LoadPower = nullptr;

private:
    const TRyndoLoadNames Names;
};

struct TRyndoBatteriesNames {
    QString CellsPerString{};
    QString BatteryCapacity{};
    // The Kemba's battery settings are not changed from here.
    bool SettingsEditable = true;
    QString BatteryCurrent{};
    QString BatteryTemperature{};
    // Each: the first name the interface has; none binds nothing.
    QStringList AhDischarged{};
    QStringList BatteryState{};
};

class TRyndoBatteries : public TRyndoElement {
public:
    TRyndoBatteries(TMiniRps& rps, TRyndoBatteriesNames names) : TRyndoElement(rps), Names(std::move(names)) {}
    void MibSpecAvailable() override;

    TMibObject* CellsPerString = nullptr;
    TMibObject* BatteryCapacity = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TMibObject* AhDischarged = nullptr;
    TMibObject* BatteryState = nullptr;

private:
    const TRyndoBatteriesNames Names;
};

// Three phase voltages, polled in real-time group 2; the Kemba and the Jarol name them alike.
class TRyndoACMetering : public TRyndoElement {
public:
    using TRyndoElement::TRyndoElement;

    TMibObject* PhaseVoltage[3] = {};

protected:
    void BindPhaseVoltages(const QString& stem);
};

}  // namespace ovd
