/*
 * Sets a button's icon from the LED index of its process state; the constructor loads state 0
 * itself, since SetState ignores an unchanged state.
 */
#include "app/controls/LedSpeedButtonState.h"

#include "devices/framework/StateAppearance.h"

#include <QAbstractButton>

namespace ovd {

TLedSpeedButtonState::TLedSpeedButtonState(QAbstractButton& button, const std::vector<QPixmap>& images)
    : FButton(button), FImages(images)
{
    LoadGlyph();
}

void TLedSpeedButtonState::SetState(std::uint8_t state)
{
    if (state == FState)
        return;
    FState = state;
    LoadGlyph();
}

void TLedSpeedButtonState::LoadGlyph()
{
    // Cleared first, so an index outside the list leaves no icon.
    FButton.setIcon(QIcon());
    const auto index = static_cast<size_t>(GetStateAppearance(FState).LedImage);
    if (index < FImages.size()) {
        FButton.setIcon(QIcon(FImages[index]));
        FButton.setIconSize(FImages[index].size());
    }
}

}  // namespace ovd
