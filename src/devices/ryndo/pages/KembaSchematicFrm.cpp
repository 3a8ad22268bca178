#include "devices/ryndo/pages/KembaSchematicFrm.h"

#include "devices/ryndo/kemba/KembaMeasurements.h"

namespace ovd {

// The battery temperature sits above the ampere-hours, as on the Hesta and the Jarol: one pixel
// row lower it would lie under them.
TKembaSchematicForm::TKembaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl,
                            {.HasAuxTemperature = false, .SeverityCaptions = true, .HasWebView = true})
{
}

TRyndoSchematicObjects TKembaSchematicForm::Objects() const
{
    const TKemba& kemba = Device();
    TRyndoSchematicObjects objects;
    if (kemba.Voltages) {
        objects.ACVoltsIn = kemba.Voltages->ACVoltage;
        objects.BusVoltage = kemba.Voltages->BusVoltage;
        objects.SystemPower = kemba.Voltages->SystemPower;
    }
    if (kemba.Load) {
        objects.RectifierCurrent = kemba.Load->RectifierCurrent;
        objects.LoadCurrent = kemba.Load->LoadCurrent;
    }
    if (kemba.Batteries) {
        objects.BatteryCurrent = kemba.Batteries->BatteryCurrent;
        objects.BatteryTemperature = kemba.Batteries->BatteryTemperature;
        objects.AhDischarged = kemba.Batteries->AhDischarged;
    }
    return objects;
}

}  // namespace ovd
