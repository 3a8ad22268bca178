#pragma once
// How the device pages show a control or process state: a caption on a coloured background.
// Colours are 0xRRGGBB values; the pages turn them into colours of their own.

#include <cstdint>

namespace ovd {

using TRgb = std::uint32_t;

constexpr int kStateAppearanceCount = 26;

struct TStateAppearance {
    TRgb BackColor;
    TRgb FontColor;
    // Untranslated; the page translates it.
    const char* Caption;
    // Index of the state's picture in a page's LED image list (0..6).
    int LedImage;
};

// Bit 7 of the state does not select the row; a state beyond the table
// shows as "Unknown".
const TStateAppearance& GetStateAppearance(std::uint8_t state);

}  // namespace ovd
