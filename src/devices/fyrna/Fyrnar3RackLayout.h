#pragma once
// The rack layout of releases 3 and 4. A controller that keeps a layout of its own ("ceds-Value")
// overrides the stored one at every configuration poll, corrected to what its rectifiers per unit
// allow, and gets every layout set here written back. Once after each configuration change the
// rectifier size follows the first fitted rectifier's power limit.

#include "devices/fyrna/FyrnaRackLayout.h"

namespace ovd {

class TFyrnar3RackLayout : public TFyrnaRackLayout {
public:
    explicit TFyrnar3RackLayout(IFyrnaDevice& device);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // The controller's layout, decoded and corrected.
    void Config2Available() override;
    void Config2Changed() override;
    // The automatic size, until it has run once after a configuration change.
    void RealTime2Available() override { SetSizeAutomatically(); }
    void RealTime2Changed() override { SetSizeAutomatically(); }

    // While the device is online.
    bool CanEdit() const override;
    bool ValidateProperties(const TRackLayoutProperties& props) override;
    // Then the layout is written to the controller.
    void SetProperties(const TRackLayoutProperties& props) override;

    // The configuration interface has the layout column.
    bool ControllerHasLayout() const { return FHasLayout; }
    // "crecta-Rectifiers-Per-Unit" to the nearest integer; 0 while unread.
    int GetRectifiersPerUnit() const;
    // Queues the write of this layout to the controller (a configuration write in the next session,
    // which opens at once); nothing when the controller keeps none. Raises ERackLayoutError for a
    // layout the record cannot hold.
    void WriteToController();

    TMibObject* LayoutObject() const { return FLayoutObject; }

private:
    void ReadControllerLayout();
    void SetSizeAutomatically();

    bool FHasLayout = false;
    TMibObject* FLayoutObject = nullptr;
    TMibObject* FPerUnit = nullptr;
    bool FSizeSetAutomatically = false;
};

}  // namespace ovd
