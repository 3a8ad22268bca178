#pragma once
// The page of a map node: places what the main window's map-edit tool buttons select and pastes
// what the copy buffer holds.

#include "app/maps/HotSpotFrm.h"

namespace ovd {

class TMapNode;

class TMapForm : public THotSpotForm {
    Q_OBJECT
public:
    TMapForm(QWidget* owner, TMapNode& node, QWidget* panel, const TCommTimerFactory& timers = CreateQtCommTimer);

    bool IsPlacingNewItem() override;
    bool CanPaste() override;
};

// The map page as the map node's form, and the hot-spot, map-label and password pages in the
// properties dialog.
void RegisterMapPages();

}  // namespace ovd
