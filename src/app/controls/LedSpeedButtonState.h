#pragma once
// A process-state LED shown as a speed button's glyph: the state's picture from a page's LED image
// list, by the LED column of the state-appearance table. The glyph is reloaded only when the state
// changes.

#include <QPixmap>
#include <cstdint>
#include <vector>

class QAbstractButton;

namespace ovd {

class TLedSpeedButtonState {
public:
    // Neither the button nor the images are owned; the button shows state 0's picture.
    TLedSpeedButtonState(QAbstractButton& button, const std::vector<QPixmap>& images);

    void SetState(std::uint8_t state);
    std::uint8_t State() const { return FState; }

private:
    void LoadGlyph();

    QAbstractButton& FButton;
    const std::vector<QPixmap>& FImages;
    std::uint8_t FState = 0;
};

}  // namespace ovd
