#pragma once
// The properties dialog made for a map label and for a Fyrna rack layout, each with its one page.

#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"

#include <memory>

class QWidget;

namespace ovd {

class TMapLabelDef;
class TPropertiesForm;

std::unique_ptr<TPropertiesForm> CreatePropertiesForMapLabel(QWidget* owner, TMapLabelDef& def);
std::unique_ptr<TPropertiesForm> CreatePropertiesForRackLayout(QWidget* owner, TRackLayoutAccessors accessors);
// Shows the dialog modally; true when anything was stored.
bool ShowMapLabelProperties(QWidget* owner, TMapLabelDef& def);

}  // namespace ovd
