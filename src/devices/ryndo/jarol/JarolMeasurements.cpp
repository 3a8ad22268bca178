/*
 * Hands the Jarol's object names to the shared voltage, load and battery elements, whose base
 * constructors receive them as one structure; no other logic is added.
 */
#include "devices/ryndo/jarol/JarolMeasurements.h"

namespace ovd {

// Designated initialisers must follow the order in which the structure declares its members, and a
// member left out takes its default.
TJarolVoltages::TJarolVoltages(TMiniRps& rps)
    : TRyndoVoltages(rps, {.MaxSystemVoltage = QStringLiteral("cSystemControlsConfig-Maximum-System-Voltage"),
                           .MinSystemVoltage = QStringLiteral("cSystemControlsConfig-Minimum-System-Voltage"),
                           .FloatVoltage = QStringLiteral("cSystemControlsConfig-Float-Voltage"),
                           .OperatingVoltage = QStringLiteral("rOperatingVoltage-Operating-Voltage"),
                           .TargetVoltage = QStringLiteral("rOperatingVoltage-Target-Voltage"),
                           .ControlVoltage = QStringLiteral("rOperatingVoltage-Control-Voltage"),
                           .BusVoltage = QStringLiteral("rSystemAnalogs-Bus-Voltage"),
                           .ACVoltage = QStringLiteral("rSystemAnalogs-AC-Voltage"),
                           .SystemPower = QStringLiteral("rSystemAnalogs-System-Power-Percentage")})
{
}

// The load power is read from the same percentage object that the voltages element uses as system
// power, so a renamed object has to be changed in both places.
TJarolLoad::TJarolLoad(TMiniRps& rps)
    : TRyndoLoad(rps, {.LoadCurrent = QStringLiteral("rSystemAnalogs-Load-Current"),
                       .RectifierCurrent = QStringLiteral("rSystemAnalogs-Rectifier-Current"),
                       .LoadPower = QStringLiteral("rSystemAnalogs-System-Power-Percentage"),
                       .LoadPowerIfPresent = false})
{
}

// The discharged ampere-hours are given as a braced list, here with a single name.
TJarolBatteries::TJarolBatteries(TMiniRps& rps)
    : TRyndoBatteries(rps, {.CellsPerString = QStringLiteral("cBatteryConfiguration-Cells-Per-String"),
                            .BatteryCapacity = QStringLiteral("cBatteryConfiguration-Battery-Capacity"),
                            .BatteryCurrent = QStringLiteral("rSystemAnalogs-Battery-Current"),
                            .BatteryTemperature = QStringLiteral("rSystemAnalogs-Battery-Temperature"),
                            .AhDischarged = {QStringLiteral("rControlProcess-Amp-Hours-Discharged")}})
{
}

}  // namespace ovd
