/*
 * Fills the elements' object pointers from the item names each model supplies, once the interface
 * description is available. Each name goes to one of three bindings: configuration, editable or
 * real-time group 2. Nothing here reads a value; other code reaches the objects through the
 * pointers.
 */
#include "devices/ryndo/common/RyndoMeasurements.h"

namespace ovd {

void TRyndoVoltages::MibSpecAvailable()
{
    BindConfig(MaxSystemVoltage, Names.MaxSystemVoltage);
    BindConfig(MinSystemVoltage, Names.MinSystemVoltage);
    BindEditable(FloatVoltage, Names.FloatVoltage);
    BindRealTime2(OperatingVoltage, Names.OperatingVoltage);
    BindRealTime2(TargetVoltage, Names.TargetVoltage);
    BindRealTime2(ControlVoltage, Names.ControlVoltage);
    BindRealTime2(BusVoltage, Names.BusVoltage);
    BindRealTime2(ACVoltage, Names.ACVoltage);
    BindRealTime2(SystemPower, Names.SystemPower);
}

void TRyndoLoad::MibSpecAvailable()
{
    BindRealTime2(LoadCurrent, Names.LoadCurrent);
    BindRealTime2(RectifierCurrent, Names.RectifierCurrent);
    // With LoadPowerIfPresent set, an interface without the item leaves LoadPower unbound; with it
    // clear, the bind is made without looking first.
    if (!Names.LoadPowerIfPresent || HasMibObject(Names.LoadPower))
        BindRealTime2(LoadPower, Names.LoadPower);
}

void TRyndoBatteries::MibSpecAvailable()
{
    if (Names.SettingsEditable) {
        BindEditable(CellsPerString, Names.CellsPerString);
        BindEditable(BatteryCapacity, Names.BatteryCapacity);
    } else {
        BindConfig(CellsPerString, Names.CellsPerString);
        BindConfig(BatteryCapacity, Names.BatteryCapacity);
    }
    BindRealTime2(BatteryCurrent, Names.BatteryCurrent);
    BindRealTime2(BatteryTemperature, Names.BatteryTemperature);
    // Of two names the first when the interface has it, else the second, which must then exist.
    const auto either = [this](const QStringList& names) {
        // A single name is used unchecked, value(0) gives an empty string for an empty list, and
        // names past the second are ignored.
        return names.size() < 2 ? names.value(0) : EitherName(names[0], names[1]);
    };
    if (!Names.AhDischarged.isEmpty())
        BindRealTime2(AhDischarged, either(Names.AhDischarged));
    if (!Names.BatteryState.isEmpty())
        BindRealTime2(BatteryState, either(Names.BatteryState));
}

void TRyndoACMetering::BindPhaseVoltages(const QString& stem)
{
    // Item names count from 1, the array from 0: PhaseVoltage[0] takes the stem plus "1",
    // PhaseVoltage[2] the stem plus "3".
    for (int phase = 0; phase < 3; ++phase)
        BindRealTime2(PhaseVoltage[phase], stem + QString::number(phase + 1));
}

}  // namespace ovd
