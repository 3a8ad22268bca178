#include "devices/morra/pages/MorraPages.h"

#include "devices/morra/pages/MorraSystemFrm.h"

namespace ovd {

TPageFormClass MorraIdentificationPageClass()
{
    return {};
}

TPageFormClass MorraLogManagementPageClass()
{
    return {};
}

TPageFormClass MorraStringPageClass(int stringNumber)
{
    (void)stringNumber;
    return {};
}

TPageFormClass MorraBlocPageClass(int stringNumber, int blocNumber)
{
    (void)stringNumber;
    (void)blocNumber;
    return {};
}

void RegisterMorraFormStates()
{
    RegisterRpsFormState(TMorraSystemFormState::kClassName, &TMorraSystemFormState::CreateFromStream);
}

}  // namespace ovd
