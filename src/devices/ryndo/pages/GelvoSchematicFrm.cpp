/*
 * Sets up the shared schematic page with the Gelvo's layout and adds the auxiliary temperature to
 * the objects it shows.
 */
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

TRyndoSchematicObjects TGelvoSchematicForm::Objects() const
{
    const TGelvo& gelvo = Device();
    TRyndoSchematicObjects objects = MeasuredObjects(gelvo);
    // System may not be built yet; the object then stays as MeasuredObjects left it. Visibility is
    // set separately from the device's feature test, so it does not depend on System.
    if (gelvo.System)
        objects.AuxTemperature = gelvo.System->AuxTemperature;
    objects.AuxTemperatureVisible = gelvo.HasAuxTemperature();
    return objects;
}

}  // namespace ovd
