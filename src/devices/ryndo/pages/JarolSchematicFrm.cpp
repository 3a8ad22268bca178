#include "devices/ryndo/pages/JarolSchematicFrm.h"

#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"

namespace ovd {

TJarolSchematicForm::TJarolSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl, {.SeverityCaptions = true})
{
}

TRyndoSchematicObjects TJarolSchematicForm::Objects() const
{
    const TJarol& jarol = Device();
    TRyndoSchematicObjects objects;
    if (jarol.Voltages) {
        objects.ACVoltsIn = jarol.Voltages->ACVoltage;
        objects.BusVoltage = jarol.Voltages->BusVoltage;
        objects.SystemPower = jarol.Voltages->SystemPower;
    }
    if (jarol.Load) {
        objects.RectifierCurrent = jarol.Load->RectifierCurrent;
        objects.LoadCurrent = jarol.Load->LoadCurrent;
    }
    if (jarol.Batteries) {
        objects.BatteryCurrent = jarol.Batteries->BatteryCurrent;
        objects.BatteryTemperature = jarol.Batteries->BatteryTemperature;
        objects.AhDischarged = jarol.Batteries->AhDischarged;
    }
    if (jarol.System)
        objects.AuxTemperature = jarol.System->AuxTemperature;
    objects.AuxTemperatureVisible = true;
    return objects;
}

}  // namespace ovd
