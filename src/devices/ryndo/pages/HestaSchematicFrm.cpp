#include "devices/ryndo/pages/HestaSchematicFrm.h"

#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"

namespace ovd {

THestaSchematicForm::THestaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl,
                            {.AuxTemperatureSetWhileHidden = true, .CriticalLampShown = false, .HasWebView = true})
{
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
    TRyndoSchematicObjects objects = MeasuredObjects(hesta);
    if (hesta.System)
        objects.AuxTemperature = hesta.System->AuxTemperature;
    objects.AuxTemperatureVisible = hesta.Identity && hesta.Identity->MonitorType == TMonitorType::Eskel;
    return objects;
}

}  // namespace ovd
