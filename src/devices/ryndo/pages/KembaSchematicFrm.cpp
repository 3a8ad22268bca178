#include "devices/ryndo/pages/KembaSchematicFrm.h"

#include "devices/ryndo/kemba/KembaMeasurements.h"

namespace ovd {

// The battery temperature sits above the ampere-hours, as on the Hesta and the Jarol: at 199 it
// would lie under them (208).
TKembaSchematicForm::TKembaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoSchematicFormOf(owner, node, parentControl,
                            {.HasAuxTemperature = false, .SeverityCaptions = true, .HasWebView = true})
{
}

TRyndoSchematicObjects TKembaSchematicForm::Objects() const
{
    return MeasuredObjects(Device());
}

}  // namespace ovd
