#include "devices/belko/BelkoElements.h"

#include "devices/mini/MiniRps.h"

namespace ovd {

void TBelkoVoltages::MibSpecAvailable()
{
    MaxSystemVoltage = CreateConfigObject(QStringLiteral("csv-Max-System-Voltage"));
    MinSystemVoltage = CreateConfigObject(QStringLiteral("csv-Min-System-Voltage"));
    FloatVoltage = CreateEditableObject(QStringLiteral("csv-Float-Voltage"));
    for (auto [obj, name] : {std::pair{&OperatingVoltage, "rvc-Operating-Voltage"},
                             std::pair{&TargetVoltage, "rvc-Target-Voltage"},
                             std::pair{&ControlVoltage, "rvc-Control-Voltage"},
                             std::pair{&BusVoltage, "rana-Bus-Voltage"}}) {
        *obj = CreateRealTimeObject(QString::fromLatin1(name));
        RegisterRealTime2Object(*obj);
    }
}

void TBelkoVoltages::DestroyMibObjects()
{
    for (TMibObject** obj : {&MaxSystemVoltage, &MinSystemVoltage, &FloatVoltage}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    for (TMibObject** obj : {&OperatingVoltage, &TargetVoltage, &ControlVoltage, &BusVoltage}) {
        if (*obj)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
}

void TBelkoLoad::MibSpecAvailable()
{
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    RegisterRealTime2Object(LoadCurrent);
}

void TBelkoLoad::DestroyMibObjects()
{
    if (LoadCurrent)
        UnregisterRealTime2Object(LoadCurrent);
    ReleaseMibObject(LoadCurrent);
}

void TBelkoBatteries::MibSpecAvailable()
{
    CellsPerString = CreateEditableObject(QStringLiteral("cb-Cells-Per-String"));
    TotalBatteryCapacity = CreateEditableObject(QStringLiteral("cb-Total-Battery-Capacity"));
    BatteryCurrent = CreateRealTimeObject(QStringLiteral("rana-Battery-Current"));
    BatteryTemperature = CreateRealTimeObject(QStringLiteral("rana-Battery-Temperature"));
    DischargeCondition = CreateRealTimeObject(QStringLiteral("rbcl-Battery-Discharge-Condition"));
}

void TBelkoBatteries::RealTime1Available()
{
    if (RealTimeRegistered || !BatteryCurrent)
        return;
    for (TMibObject* obj : {BatteryCurrent, BatteryTemperature, DischargeCondition})
        RegisterRealTime2Object(obj);
    RealTimeRegistered = true;
}

void TBelkoBatteries::DestroyMibObjects()
{
    for (TMibObject** obj : {&CellsPerString, &TotalBatteryCapacity}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    for (TMibObject** obj : {&BatteryCurrent, &BatteryTemperature, &DischargeCondition}) {
        if (*obj && RealTimeRegistered)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
    RealTimeRegistered = false;
}

}  // namespace ovd
