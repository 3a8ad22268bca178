/*
 * Supplies the factories with which the tree nodes open their pages, and ties each saved state's
 * class name to the function that reads it back from a stream.
 */
#include "devices/morra/pages/MorraPages.h"

#include "devices/morra/pages/MorraBlocFrm.h"
#include "devices/morra/pages/MorraIdentificationFrm.h"
#include "devices/morra/pages/MorraLogManagementFrm.h"
#include "devices/morra/pages/MorraStringFrm.h"
#include "devices/morra/pages/MorraSystemFrm.h"

namespace ovd {

TPageFormClass MorraIdentificationPageClass()
{
    return PageFormClassOf<TMorraIdentificationForm>();
}

TPageFormClass MorraLogManagementPageClass()
{
    return PageFormClassOf<TMorraLogManagementForm>();
}

TPageFormClass MorraStringPageClass(int stringNumber)
{
    // The number is captured by value because the page is built later, when the node is opened.
    // Tree numbers start at 1 and form indices at 0, so string 2 becomes index 1.
    return [stringNumber](QWidget* owner, TRpsNode& node, QWidget* panel) {
        auto* page = new TMorraStringForm(owner, node, panel, stringNumber - 1);
        // Called once the constructor has finished, when virtual calls reach the form's own
        // overrides.
        page->CreateStep();
    };
}

TPageFormClass MorraBlocPageClass(int stringNumber, int blocNumber)
{
    return [stringNumber, blocNumber](QWidget* owner, TRpsNode& node, QWidget* panel) {
        auto* page = new TMorraBlocForm(owner, node, panel, stringNumber - 1, blocNumber - 1);
        page->CreateStep();
    };
}

void RegisterMorraFormStates()
{
    // The class name is the key for finding the reader of a stored state.
    RegisterRpsFormState(TMorraSystemFormState::kClassName, &TMorraSystemFormState::CreateFromStream);
    RegisterRpsFormState(TMorraStringFormState::kClassName, &TMorraStringFormState::CreateFromStream);
    RegisterRpsFormState(TMorraBlocFormState::kClassName, &TMorraBlocFormState::CreateFromStream);
    RegisterRpsFormState(TMorraLogManagementFormState::kClassName, &TMorraLogManagementFormState::CreateFromStream);
}

}  // namespace ovd
