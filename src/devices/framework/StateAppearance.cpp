/*
 * Maps a state byte to the colours, caption and LED picture that a page shows for it. The table is
 * constant and the lookup returns a reference into it, so callers neither own nor free the result.
 */
#include "devices/framework/StateAppearance.h"

#include <array>

namespace ovd {
namespace {

constexpr TRgb kGray = 0x808080;
constexpr TRgb kBlue = 0x0000FF;
constexpr TRgb kAqua = 0x00FFFF;
constexpr TRgb kNavy = 0x000080;
constexpr TRgb kTeal = 0x008080;
constexpr TRgb kLime = 0x00FF00;
constexpr TRgb kRed = 0xFF0000;
constexpr TRgb kWhite = 0xFFFFFF;
constexpr TRgb kBlack = 0x000000;

constexpr std::uint8_t kStateFlagBit = 0x80;

// A row's position is its state number, so rows must not be reordered or removed from the middle.
// The row count has to match kStateAppearanceCount: a missing row would be zero-filled and leave a
// null caption. Colour and picture are chosen independently; states 14 and 15 share their colours
// but use pictures 1 and 2.
const std::array<TStateAppearance, kStateAppearanceCount> kStates = {{
    /*  0 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Unknown", .LedImage = 0},
    /*  1 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Disabled", .LedImage = 0},
    /*  2 */ {.BackColor = kBlue, .FontColor = kWhite, .Caption = "Enabled", .LedImage = 4},
    /*  3 */ {.BackColor = kAqua, .FontColor = kNavy, .Caption = "Pending", .LedImage = 3},
    /*  4 */ {.BackColor = kAqua, .FontColor = kNavy, .Caption = "Suspended", .LedImage = 3},
    /*  5 */ {.BackColor = kTeal, .FontColor = kWhite, .Caption = "Starting", .LedImage = 5},
    /*  6 */ {.BackColor = kTeal, .FontColor = kWhite, .Caption = "Stopping", .LedImage = 5},
    /*  7 */ {.BackColor = kBlue, .FontColor = kWhite, .Caption = "Inactive", .LedImage = 4},
    /*  8 */ {.BackColor = kLime, .FontColor = kBlack, .Caption = "Active", .LedImage = 1},
    /*  9 */ {.BackColor = kRed, .FontColor = kWhite, .Caption = "Locked", .LedImage = 6},
    /* 10 */ {.BackColor = kRed, .FontColor = kWhite, .Caption = "Failed", .LedImage = 6},
    /* 11 */ {.BackColor = kTeal, .FontColor = kWhite, .Caption = "Reconnecting", .LedImage = 6},
    /* 12 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Not Available", .LedImage = 0},
    /* 13 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Available", .LedImage = 0},
    /* 14 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Triggered", .LedImage = 1},
    /* 15 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Not Triggered", .LedImage = 2},
    /* 16 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Float Charge", .LedImage = 5},
    /* 17 */ {.BackColor = kTeal, .FontColor = kWhite, .Caption = "Defaulting", .LedImage = 5},
    /* 18 */ {.BackColor = kRed, .FontColor = kWhite, .Caption = "Lost Control", .LedImage = 6},
    /* 19 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Unknown", .LedImage = 0},
    /* 20 */ {.BackColor = kBlue, .FontColor = kWhite, .Caption = "Idle", .LedImage = 4},
    /* 21 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "Manual", .LedImage = 0},
    /* 22 */ {.BackColor = kLime, .FontColor = kBlack, .Caption = "Disconnected", .LedImage = 1},
    /* 23 */ {.BackColor = kBlue, .FontColor = kWhite, .Caption = "Connected", .LedImage = 4},
    /* 24 */ {.BackColor = kBlue, .FontColor = kWhite, .Caption = "DeadBand", .LedImage = 4},
    /* 25 */ {.BackColor = kGray, .FontColor = kWhite, .Caption = "No Contactors", .LedImage = 0},
}};

}  // namespace

const TStateAppearance& GetStateAppearance(std::uint8_t state)
{
    // Clearing bit 7 leaves 0 to 127, so the row is never negative and just the upper bound needs
    // a check. State 0x88 becomes 8 and shows "Active"; 0x9A becomes 26, one past the last row,
    // and falls back to row 0.
    const int row = state & ~kStateFlagBit;
    return kStates[row < kStateAppearanceCount ? row : 0];
}

}  // namespace ovd
