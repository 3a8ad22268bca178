#pragma once
// The pages of a Morra's child nodes, as the nodes open them, and the registration of every Morra
// page's saved state.

#include "app/model/RpsRootNode.h"

namespace ovd {

TPageFormClass MorraIdentificationPageClass();
TPageFormClass MorraLogManagementPageClass();
// Numbers are 1-based.
TPageFormClass MorraStringPageClass(int stringNumber);
TPageFormClass MorraBlocPageClass(int stringNumber, int blocNumber);

void RegisterMorraFormStates();

}  // namespace ovd
