#include "devices/ryndo/pages/GelvoSchematicFrm.h"

#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"

namespace ovd {

TGelvoSchematicForm::TGelvoSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl,
                            {.PanelHeight = 401,
                             .BatteryTemperatureTop = 199,
                             .HasAhDischarged = false,
                             .HasCriticalLamp = false,
                             .CriticalLampShown = false,
                             .HelpContext = 8001})
{
}

std::unique_ptr<TRpsFormState> TGelvoSchematicForm::CreateFormState() const
{
    return std::make_unique<TGelvoSchematicFormState>(false);
}

TRyndoSchematicObjects TGelvoSchematicForm::Objects() const
{
    const TGelvo& gelvo = Device();
    TRyndoSchematicObjects objects;
    if (gelvo.Voltages) {
        objects.ACVoltsIn = gelvo.Voltages->ACVoltage;
        objects.BusVoltage = gelvo.Voltages->BusVoltage;
        objects.SystemPower = gelvo.Voltages->SystemPower;
    }
    if (gelvo.Load) {
        objects.RectifierCurrent = gelvo.Load->RectifierCurrent;
        objects.LoadCurrent = gelvo.Load->LoadCurrent;
    }
    if (gelvo.Batteries) {
        objects.BatteryCurrent = gelvo.Batteries->BatteryCurrent;
        objects.BatteryTemperature = gelvo.Batteries->BatteryTemperature;
    }
    if (gelvo.System)
        objects.AuxTemperature = gelvo.System->AuxTemperature;
    objects.AuxTemperatureVisible = gelvo.HasAuxTemperature();
    return objects;
}

}  // namespace ovd
