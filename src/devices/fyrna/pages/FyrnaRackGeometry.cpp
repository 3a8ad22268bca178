/*
 * Maps a rack layout to picture sizes, cell origins, rectifier numbers, hit positions and LED
 * drawing, with functions that keep no state between calls. One table of pitches, gaps and cell
 * sizes feeds the size, origin and hit functions, so a drawn cell maps back to its own position as
 * long as drawing and hit testing get the same count of drawn magazines. The two numbering
 * functions start from a grid of kRackNoPosition, fill in the rack's positions through Store, and
 * look for spare numbers in earlier units once the running number passes the highest one.
 */
#include "devices/fyrna/pages/FyrnaRackGeometry.h"

#include "app/controls/Meter.h"

#include <algorithm>

namespace ovd {
namespace {

// By TRectifierSize.
constexpr TRackSizeDef kRackSizes[kRectifierSizeCount] = {
    {.ImageHeight = 365, .Magazines = 6, .MagazinePitch = 60, .ColumnPitch = 34, .LeftGap = 2, .TopGap = 2,
     .CellHeight = 55, .CellWidth = 32},
    {.ImageHeight = 412, .Magazines = 15, .MagazinePitch = 27, .ColumnPitch = 96, .LeftGap = 2, .TopGap = 1,
     .CellHeight = 26, .CellWidth = 94},
    {.ImageHeight = 341, .Magazines = 6, .MagazinePitch = 56, .ColumnPitch = 19, .LeftGap = 0, .TopGap = 0,
     .CellHeight = 55, .CellWidth = 19},
    {.ImageHeight = 197, .Magazines = 4, .MagazinePitch = 49, .ColumnPitch = 24, .LeftGap = 0, .TopGap = 0,
     .CellHeight = 48, .CellWidth = 24},
    {.ImageHeight = 0, .Magazines = 0, .MagazinePitch = 56, .ColumnPitch = 19, .LeftGap = 0, .TopGap = 0,
     .CellHeight = 55, .CellWidth = 19},
    {.ImageHeight = 245, .Magazines = 12, .MagazinePitch = 20, .ColumnPitch = 55, .LeftGap = 0, .TopGap = 0,
     .CellHeight = 19, .CellWidth = 55},
};

// These are blue-green-red values with red in the low byte, as ColorFromBgr expects; read as RGB,
// yellow and red would come out as cyan and blue.
constexpr unsigned kSilver = 0xC0C0C0;
constexpr unsigned kYellow = 0x00FFFF;
constexpr unsigned kRed = 0x0000FF;
// By LED state: the colour with the flash phase off, then on.
constexpr unsigned kLedColours[7][2] = {
    {kSilver, kSilver}, {kYellow, kYellow}, {kRed, kRed}, {kRed, kRed},
    {kSilver, kYellow}, {kSilver, kRed},   {kSilver, kRed},
};

// A rack number outside 1..kMaxRackCount counts as a rack without magazines, so the table is not
// indexed out of range.
int MagazinesOf(const TMagazinesPerRack& racks, int rack)
{
    return rack >= 1 && rack <= kMaxRackCount ? racks[static_cast<std::size_t>(rack - 1)] : 0;
}

int MagazinesBefore(const TMagazinesPerRack& racks, int rack)
{
    int sum = 0;
    for (int i = 1; i < rack && i <= kMaxRackCount; ++i)
        sum += racks[static_cast<std::size_t>(i - 1)];
    return sum;
}

void Store(TRackNumbers& numbers, int magazine, int column, int number)
{
    if (magazine >= 1 && magazine <= kRackMaxMagazines && column >= 1 && column <= kRackMaxColumns)
        numbers[static_cast<std::size_t>(magazine - 1)][static_cast<std::size_t>(column - 1)] = number;
}

TRackNumbers EmptyNumbers()
{
    TRackNumbers numbers;
    for (auto& row : numbers)
        row.fill(kRackNoPosition);
    return numbers;
}

}  // namespace

// The enum value is the row index, so the rows of kRackSizes must stay in the order of
// TRectifierSize.
const TRackSizeDef& RackSizeDef(TRectifierSize size)
{
    return kRackSizes[static_cast<std::size_t>(size)];
}

int RackTop(TRectifierSize size)
{
    return size == TRectifierSize::rsLarge ? 25 : 29;
}

TRackImageSize RackImageSizeOf(TRectifierSize size, int magazineWidth, int largestMagazineCount)
{
    const TRackSizeDef& def = RackSizeDef(size);
    TRackImageSize image;
    image.Width = size == TRectifierSize::rsLarge ? kLargeRackWidth
                                                   : (def.CellWidth + def.LeftGap) * magazineWidth + def.LeftGap + 6;
    // The table holds no fixed height for this size. Six magazines give 6 * (55 + 1) + 5 = 341
    // pixels, and a negative count is treated as zero.
    if (size == TRectifierSize::rsMarsuV) {
        image.Magazines = std::max(0, largestMagazineCount);
        image.Height = image.Magazines * (def.CellHeight + 1) + 5;
    } else {
        image.Magazines = def.Magazines;
        image.Height = def.ImageHeight;
    }
    return image;
}

// Magazine 1 lies at the bottom while y grows downwards, hence the subtraction. With 6 medium
// magazines drawn, magazine 1, column 2 starts at x = 34 + 3 + 2 = 39 and y = 60 * 5 + 3 + 2 =
// 305.
QPoint RackCellOrigin(TRectifierSize size, int magazinesDrawn, int magazine, int column)
{
    const TRackSizeDef& def = RackSizeDef(size);
    return {def.ColumnPitch * (column - 1) + 3 + def.LeftGap, def.MagazinePitch * (magazinesDrawn - magazine) + 3 + def.TopGap};
}

// Magazines are counted on through the earlier racks, and a magazine takes up the larger of d and
// w numbers. When d exceeds w it shows the first w of its unit's numbers and leaves d - w spare,
// which positions past m then pick up.
TRackNumbers MediumRackNumbers(const TRackNumbering& n)
{
    TRackNumbers numbers = EmptyNumbers();
    const int d = n.RectifiersPerUnit;
    const int w = n.MagazineWidth;
    const bool wide = d > w;
    int m = 72;
    if (n.Size == TRectifierSize::rsMedium)
        m = n.MaxRectifiers / 2;
    else if (n.Size == TRectifierSize::rsMarsuV || n.Size == TRectifierSize::rsMarsuH)
        m = 126;
    const int first = 1 + MagazinesBefore(n.MagazinesPerRack, n.RackNumber);
    const int count = std::min(MagazinesOf(n.MagazinesPerRack, n.RackNumber), kRackMaxMagazines);
    for (int g = first; g < first + count; ++g) {
        // Only the loop is capped at the grid's columns; the number is still computed from the
        // full width, so the cap does not shift later magazines.
        for (int c = 1; c <= std::min(w, kRackMaxColumns); ++c) {
            int number = wide ? d * (g - 1) + c : w * (g - 1) + c;
            if (number > m) {
                // Beyond the last unit: the units' spare positions, counted on from the first.
                const int e = d - w;
                // Without spare positions there is nothing to fall back on, and this exit also
                // keeps e from being a zero divisor below.
                if (e < 1) {
                    number = kRackNoRectifier;
                } else {
                    // t is the running index among the spare positions and k the number of units
                    // whose spares are used up. With d = 4, w = 3 and m = 72, magazine 19 computes
                    // 73, 74, 75, giving t = 1, 2, 3 and the numbers 4, 8, 12; magazine 20 goes on
                    // with 16.
                    const int t = ((number - m) / d) * w + c;
                    const int k = (t - 1) / e;
                    number = d * k + w + (t - k * e);
                    if (number > m)
                        number = kRackNoRectifier;
                }
            }
            Store(numbers, g - first + 1, c, number);
        }
    }
    return numbers;
}

// With one rectifier per unit the numbers run on from the earlier racks' magazines. Otherwise the
// rack stands for one unit and starts at d * (rack - 1) + 1, showing at most d positions.
TRackNumbers LargeRackNumbers(const TRackNumbering& n)
{
    TRackNumbers numbers = EmptyNumbers();
    const int d = n.RectifiersPerUnit;
    const int m = n.MaxRectifiers;
    const int k = MagazinesOf(n.MagazinesPerRack, n.RackNumber);
    int first = 0;
    int last = -1;
    if (d == 1) {
        first = 1 + MagazinesBefore(n.MagazinesPerRack, n.RackNumber);
        last = first + k - 1;
    } else {
        first = d * (n.RackNumber - 1) + 1;
        last = first + std::min(d, k) - 1;
    }
    for (int number = first; number <= last; ++number) {
        const int row = number - first + 1;
        if (row > kRackMaxMagazines)
            break;
        int shown = number;
        if (number > m && d > 0) {
            // A rack beyond the units: its positions are the spare ones of the earlier racks.
            int x = number - m;
            const int q = m / d;
            // Earlier racks that are themselves beyond the units used up only their magazine
            // count, not d numbers, so the difference comes off to keep the spare index
            // continuous.
            for (int i = n.RackNumber - 1; i >= q + 1; --i)
                x -= d - MagazinesOf(n.MagazinesPerRack, i);
            // Walks the units until x falls within one's spares. With d = 12, m = 36 and 9
            // magazines per rack, rack 4 starts at 37: x = 1 shows 10, and number 40 has x = 4,
            // passes the 3 spares of rack 1 and shows 22.
            for (int i = 1; i <= q; ++i) {
                const int spare = d - MagazinesOf(n.MagazinesPerRack, i);
                if (spare >= x) {
                    shown = d * (i - 1) + MagazinesOf(n.MagazinesPerRack, i) + x;
                    break;
                }
                x -= spare;
            }
        }
        // When the spares run out, shown is still the number above m and becomes kRackNoRectifier.
        Store(numbers, row, 1, shown > m ? kRackNoRectifier : shown);
    }
    return numbers;
}

TRackHit RackHitTest(TRectifierSize size, int magazinesDrawn, int magazinesOnRack, int magazineWidth, QPoint point,
                     TRackHit defaults)
{
    const TRackSizeDef& def = RackSizeDef(size);
    TRackHit hit = defaults;
    hit.InPosition = false;
    // Inverts RackCellOrigin by pitch, so the gap after a cell belongs to that cell's position.
    hit.Magazine = magazinesDrawn - (point.y() - 3) / def.MagazinePitch;
    if (hit.Magazine < 1 || hit.Magazine > std::min(magazinesOnRack, kRackMaxMagazines))
        return hit;
    if (size == TRectifierSize::rsLarge)
        hit.Column = 1;
    else if (point.x() < 3 || point.x() > def.ColumnPitch * magazineWidth + 3)
        hit.Column = 0;
    else
        hit.Column = (point.x() - 3) / def.ColumnPitch + 1;
    // The right edge passes the test above but lands one column too far: at width 3 a medium
    // rack's x = 105 gives column 4, which is rejected here.
    hit.InPosition = hit.Column >= 1 && hit.Column <= std::min(magazineWidth, kRackMaxColumns);
    return hit;
}

QColor RackLedColor(int ledState, bool flashPhase)
{
    const int state = std::clamp(ledState, 0, 6);
    return ColorFromBgr(kLedColours[state][flashPhase ? 1 : 0]);
}

std::vector<QLine> RackLedStrokes(TRectifierSize size, QPoint cell)
{
    std::vector<QLine> strokes;
    const auto stroke = [&](int x1, int x2, int y) { strokes.emplace_back(cell.x() + x1, cell.y() + y, cell.x() + x2, cell.y() + y); };
    if (size == TRectifierSize::rsMedium) {
        for (int y : {2, 4, 6, 8, 10})
            stroke(9, 23, y);
        for (int y : {2, 4, 6})
            stroke(26, 29, y);
    } else if (size == TRectifierSize::rsLarge) {
        for (int y : {2, 3, 5, 7, 23})
            stroke(12, 22, y);
        // Short strokes at both sides leave the middle open between the full strokes at 7 and 23.
        for (int y = 9; y <= 21; y += 2) {
            stroke(12, 14, y);
            stroke(20, 22, y);
        }
    }
    return strokes;
}

}  // namespace ovd
