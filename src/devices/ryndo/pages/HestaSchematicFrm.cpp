#include "devices/ryndo/pages/HestaSchematicFrm.h"

#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"

namespace ovd {

THestaSchematicForm::THestaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl,
                            {.AuxTemperatureSetWhileHidden = true, .CriticalLampShown = false, .HasWebView = true})
{
}

std::unique_ptr<TRpsFormState> THestaSchematicForm::CreateFormState() const
{
    return std::make_unique<THestaSchematicFormState>(false);
}

void THestaSchematicForm::UpdateDisplay()
{
    // The interface, known once registered, says whether there is a critical lamp and which
    // captions the other two have; a reload may change it.
    const THesta& hesta = Device();
    if (hesta.Registered) {
        if (hesta.HasCriticalSummaryAlarm() != Schematic.CriticalLampShown())
            Schematic.LayOutLamps(hesta.HasCriticalSummaryAlarm());
        if (hesta.UsesSeverities() != Schematic.SeverityCaptions())
            Schematic.SetSeverityCaptions(hesta.UsesSeverities());
    }
    TRyndoSchematicFormOf::UpdateDisplay();
}

TRyndoSchematicObjects THestaSchematicForm::Objects() const
{
    const THesta& hesta = Device();
    TRyndoSchematicObjects objects;
    if (hesta.Voltages) {
        objects.ACVoltsIn = hesta.Voltages->ACVoltage;
        objects.BusVoltage = hesta.Voltages->BusVoltage;
        objects.SystemPower = hesta.Voltages->SystemPower;
    }
    if (hesta.Load) {
        objects.RectifierCurrent = hesta.Load->RectifierCurrent;
        objects.LoadCurrent = hesta.Load->LoadCurrent;
    }
    if (hesta.Batteries) {
        objects.BatteryCurrent = hesta.Batteries->BatteryCurrent;
        objects.BatteryTemperature = hesta.Batteries->BatteryTemperature;
        objects.AhDischarged = hesta.Batteries->AhDischarged;
    }
    if (hesta.System)
        objects.AuxTemperature = hesta.System->AuxTemperature;
    objects.AuxTemperatureVisible = hesta.Identity && hesta.Identity->MonitorType == TMonitorType::Eskel;
    return objects;
}

}  // namespace ovd
