/*
 * Binds the voltage, load, battery and AC metering readings of a Gelvo to its MIB items. The first
 * three classes just hand fixed item names to their common base classes in the constructor. AC
 * metering instead binds when the MIB specification becomes available, because it must first ask
 * the device whether it has metering.
 */
#include "devices/ryndo/gelvo/GelvoMeasurements.h"

#include "devices/ryndo/gelvo/GelvoRps.h"

namespace ovd {

TGelvoVoltages::TGelvoVoltages(TMiniRps& rps)
    : TRyndoVoltages(rps, {.MaxSystemVoltage = QStringLiteral("csv-Max-System-Voltage"),
                           .MinSystemVoltage = QStringLiteral("csv-Min-System-Voltage"),
                           .FloatVoltage = QStringLiteral("csv-Float-Voltage"),
                           .OperatingVoltage = QStringLiteral("rvc-Operating-Voltage"),
                           .TargetVoltage = QStringLiteral("rvc-Target-Voltage"),
                           .ControlVoltage = QStringLiteral("rvc-Control-Voltage"),
                           .BusVoltage = QStringLiteral("rana-Bus-Voltage"),
                           .ACVoltage = QStringLiteral("rana-AC-Voltage"),
                           .SystemPower = QStringLiteral("rana-Percentage-Max-Power")})
{
}

// LoadPower is the same item that TGelvoVoltages uses as SystemPower, so both show one reading.
TGelvoLoad::TGelvoLoad(TMiniRps& rps)
    : TRyndoLoad(rps, {.LoadCurrent = QStringLiteral("rana-Load-Current"),
                       .RectifierCurrent = QStringLiteral("rana-Rectifier-Current"),
                       .LoadPower = QStringLiteral("rana-Percentage-Max-Power")})
{
}

TGelvoBatteries::TGelvoBatteries(TMiniRps& rps)
    : TRyndoBatteries(rps, {.CellsPerString = QStringLiteral("cb-Cells-Per-String"),
                            .BatteryCapacity = QStringLiteral("cb-Battery-Capacity"),
                            .BatteryCurrent = QStringLiteral("rana-Battery-Current"),
                            .BatteryTemperature = QStringLiteral("rana-Battery-Temperature")})
{
}

TGelvoACMetering::TGelvoACMetering(TGelvo& rps) : TRyndoACMetering(rps), Gelvo(rps) {}

void TGelvoACMetering::MibSpecAvailable()
{
    // Without metering nothing is bound, and the phase objects stay as they were.
    if (!Gelvo.HasACMetering())
        return;
    // The array counts from 0 and the items from 1: phase 0 binds
    // "cia-AC-Voltage-Phase-1-Rectifier".
    for (int phase = 0; phase < 3; ++phase)
        BindConfig(RectifierPhaseVoltage[phase],
                   QStringLiteral("cia-AC-Voltage-Phase-%1-Rectifier").arg(phase + 1));
    // Takes a name stem, so the trailing hyphen must stay.
    BindPhaseVoltages(QStringLiteral("rana-AC-Voltage-Phase-"));
}

}  // namespace ovd
