/*
 * Supplies the schematic page with a Jarol's measured objects and auxiliary temperature, read from
 * the device at each call.
 */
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
    TRyndoSchematicObjects objects = MeasuredObjects(jarol);
    // Without a System the object stays as MeasuredObjects left it, yet its place is shown.
    if (jarol.System)
        objects.AuxTemperature = jarol.System->AuxTemperature;
    objects.AuxTemperatureVisible = true;
    return objects;
}

}  // namespace ovd
