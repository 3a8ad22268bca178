#include "app/controls/OurComboBox.h"

namespace ovd {

void TOurComboBox::showPopup()
{
    FDroppedDown = true;
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

void TOurComboBox::hidePopup()
{
    // The list hides before the view hands over the item chosen.
    const bool wasDroppedDown = FDroppedDown;
    FDroppedDown = false;
    if (wasDroppedDown && OnCloseUp)
        OnCloseUp();
    QComboBox::hidePopup();
}

}  // namespace ovd
