#pragma once
// The identity, battery and control summary pages a Gelvo, Hesta, Kemba or Jarol page node opens.

#include "app/model/RpsRootNode.h"
#include "devices/ryndo/pages/RyndoNode.h"

namespace ovd {

// The page of the node of that untranslated caption in the family's tree; empty for another node.
TPageFormClass RyndoOverviewPageOf(const char* caption, TRyndoFamily family);

}  // namespace ovd
