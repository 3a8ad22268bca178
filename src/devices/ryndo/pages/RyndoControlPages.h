#pragma once
// The pages of the control-process nodes that open the temperature compensation, battery current
// limit and LVD pages, by the node's untranslated caption and the device's family.

#include "app/model/RpsRootNode.h"
#include "devices/ryndo/pages/RyndoNode.h"

namespace ovd {

// Empty where the family has no such page here.
TPageFormClass RyndoControlPageFormClass(const char* caption, TRyndoFamily family);

}  // namespace ovd
