#pragma once
// The rack layout of a Fyrna device edited on the rack-layout page of the properties dialog: the
// page reaches the layout through its three accessors.

#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"

#include <functional>

class QWidget;

namespace ovd {

class TFyrnaRackLayout;

// Get, Validate and Set of the layout's properties; Set then runs afterStore (when given).
TRackLayoutAccessors FyrnaRackLayoutAccessors(TFyrnaRackLayout& layout, std::function<void()> afterStore = {});
// The properties dialog on the layout's page, shown modally; true when the layout was stored.
bool EditFyrnaRackLayout(QWidget* owner, TFyrnaRackLayout& layout, std::function<void()> afterStore = {});

}  // namespace ovd
