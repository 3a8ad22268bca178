#pragma once
// The arithmetic of a rack drawing, free of any device or widget: the sizes of each rectifier
// size's cells and shelves, where racks stand on the schematic, the size of a rack's picture, where
// a position's cell is, which rectifier number each position shows, which position a point hits,
// and the colours and strokes of the alarm LEDs.
//
// Positions count from 1; magazine 1 is the bottom shelf. A rack's state arrays hold 15 magazines
// by 6 columns: a layout may ask for more (its magazine width and counts are not bounded), and the
// positions beyond stay undrawn.

#include "devices/framework/RackLayoutDefs.h"

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QSize>
#include <array>
#include <vector>

namespace ovd {

constexpr int kRackMaxMagazines = 15;
constexpr int kRackMaxColumns = 6;
// A position outside the layout, and one that shows no rectifier.
constexpr int kRackNoPosition = -1;
constexpr int kRackNoRectifier = 255;

constexpr int kFirstRackLeft = 100;
// Racks overlap by their frame.
constexpr int kRackOverlap = 3;
constexpr int kRackBaseHeight = 6;
constexpr int kLargeRackWidth = 104;

struct TRackSizeDef {
    // 0 where computed from the layout (rsMarsuV).
    int ImageHeight;
    int Magazines;
    int MagazinePitch;
    int ColumnPitch;
    int LeftGap;
    int TopGap;
    int CellHeight;
    int CellWidth;
};

const TRackSizeDef& RackSizeDef(TRectifierSize size);
int RackTop(TRectifierSize size);

struct TRackImageSize {
    int Width = 0;
    int Height = 0;
    // Shelves drawn.
    int Magazines = 0;
};

// largestMagazineCount: the most magazines of any rack of the layout (rsMarsuV draws that many).
TRackImageSize RackImageSizeOf(TRectifierSize size, int magazineWidth, int largestMagazineCount);

// Top-left of the cell of (magazine, column) within the rack's picture.
QPoint RackCellOrigin(TRectifierSize size, int magazinesDrawn, int magazine, int column);

// What numbers a rack's positions.
struct TRackNumbering {
    TRectifierSize Size = TRectifierSize::rsMedium;
    // 1..18.
    int RackNumber = 1;
    int MagazineWidth = 0;
    TMagazinesPerRack MagazinesPerRack{};
    int RectifiersPerUnit = 0;
    int MaxRectifiers = 0;
};

// [magazine - 1][column - 1]: the rectifier number shown, kRackNoRectifier or kRackNoPosition.
using TRackNumbers = std::array<std::array<int, kRackMaxColumns>, kRackMaxMagazines>;

// Rack numbering of every size but rsLarge.
TRackNumbers MediumRackNumbers(const TRackNumbering& n);
// rsLarge: one position per magazine, in column 1.
TRackNumbers LargeRackNumbers(const TRackNumbering& n);

struct TRackHit {
    int Magazine = 0;
    // 0 beside the positions.
    int Column = 0;
    // Within the drawn positions (the 15 x 6 bound included).
    bool InPosition = false;
};

// The position under (x, y) of a rack's picture; magazine and column keep the given defaults where
// the point is not on a shelf of the rack.
TRackHit RackHitTest(TRectifierSize size, int magazinesDrawn, int magazinesOnRack, int magazineWidth, QPoint point,
                     TRackHit defaults);

// An alarm LED state 0..6 (0 none, 1..3 acknowledged or masked minor, major, critical, 4..6 the same
// unacknowledged): its colour in the flash phase.
QColor RackLedColor(int ledState, bool flashPhase);
// The horizontal strokes of a medium or large rectifier's LED relative to its cell; none for the
// sizes that draw their LEDs from pictures.
std::vector<QLine> RackLedStrokes(TRectifierSize size, QPoint cell);

}  // namespace ovd
