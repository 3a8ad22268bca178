/*
 * Binds the system voltages and the load current to the device's objects once its interface is
 * known, and gives them back on clean-up. Each object must leave the same list it joined:
 * configuration group 2 for the two limits and the float voltage, real-time group 2 for the
 * others.
 */
#include "devices/mini/MiniPlantElements.h"

#include "devices/mini/MiniRps.h"

namespace ovd {

void TMiniVoltages::MibSpecAvailable()
{
    MaxSystemVoltage = CreateConfigObject(QStringLiteral("csv-Max-System-Voltage"));
    MinSystemVoltage = CreateConfigObject(QStringLiteral("csv-Min-System-Voltage"));
    FloatVoltage = CreateEditableObject(QStringLiteral("csv-Float-Voltage"));
    for (auto [obj, name] : {std::pair{&OperatingVoltage, "rvc-Operating-Voltage"},
                             std::pair{&TargetVoltage, "rvc-Target-Voltage"},
                             std::pair{&ControlVoltage, "rvc-Control-Voltage"},
                             std::pair{&BusVoltage, "rana-Bus-Voltage"}}) {
        *obj = CreateRealTimeObject(QString::fromLatin1(name));
        // The real-time factory does not register, so without this call the object would not join
        // the group.
        RegisterRealTime2Object(*obj);
    }
}

void TMiniVoltages::DestroyMibObjects()
{
    for (TMibObject** obj : {&MaxSystemVoltage, &MinSystemVoltage, &FloatVoltage}) {
        // Null fields are skipped, so the destructor can run this again after an earlier clean-up.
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

void TMiniLoad::MibSpecAvailable()
{
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    RegisterRealTime2Object(LoadCurrent);
}

void TMiniLoad::DestroyMibObjects()
{
    if (LoadCurrent)
        UnregisterRealTime2Object(LoadCurrent);
    ReleaseMibObject(LoadCurrent);
}

}  // namespace ovd
