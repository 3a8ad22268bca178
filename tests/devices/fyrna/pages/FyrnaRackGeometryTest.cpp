// The rack arithmetic: picture sizes and shelves by rectifier size, where racks and cells stand,
// the rectifier numbers of medium and large racks (spare positions of the units shown on the
// racks beyond them), which position a point hits, and the LED colours and strokes. Layouts wider
// or taller than the 15 x 6 positions a rack holds leave the positions beyond undrawn.

#include "devices/fyrna/pages/FyrnaRackGeometry.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using S = TRectifierSize;

TMagazinesPerRack Racks(std::initializer_list<int> counts)
{
    TMagazinesPerRack racks{};
    std::copy(counts.begin(), counts.end(), racks.begin());
    return racks;
}

// The numbers of one magazine (row) of a rack, columns 1..6.
std::array<int, kRackMaxColumns> MagazineRow(const TRackNumbers& numbers, int magazine)
{
    return numbers[static_cast<std::size_t>(magazine - 1)];
}

TEST(FyrnaRackGeometry, PictureSizePlacementAndCellsBySize)
{
    struct TCase {
        S Size;
        int Width;
        int Largest;
        TRackImageSize Image;
        int Top;
        // Cells of (1, 1) and of (magazines drawn, width).
        QPoint Bottom;
        QPoint TopRight;
    };
    const TCase cases[] = {
        {S::rsMedium, 3, 6, {110, 365, 6}, 29, {5, 305}, {73, 5}},
        {S::rsLarge, 1, 15, {104, 412, 15}, 25, {5, 382}, {5, 4}},
        {S::rsTovik, 3, 4, {63, 341, 6}, 29, {3, 283}, {41, 3}},
        {S::rsKremm, 4, 4, {102, 197, 4}, 29, {3, 150}, {75, 3}},
        // The upright Marsu rack is as tall as the layout's tallest rack.
        {S::rsMarsuV, 6, 7, {120, 397, 7}, 29, {3, 339}, {98, 3}},
        {S::rsMarsuH, 2, 3, {116, 245, 12}, 29, {3, 223}, {58, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Size));
        const TRackImageSize image = RackImageSizeOf(c.Size, c.Width, c.Largest);
        EXPECT_EQ(image.Width, c.Image.Width);
        EXPECT_EQ(image.Height, c.Image.Height);
        EXPECT_EQ(image.Magazines, c.Image.Magazines);
        EXPECT_EQ(RackTop(c.Size), c.Top);
        EXPECT_EQ(RackCellOrigin(c.Size, image.Magazines, 1, 1), c.Bottom);
        EXPECT_EQ(RackCellOrigin(c.Size, image.Magazines, image.Magazines, c.Width), c.TopRight);
    }
}

TEST(FyrnaRackGeometry, MediumRacksNumberTheirPositionsAndShowTheUnitsSparePositionsBeyondTheUnits)
{
    using TRow = std::array<int, kRackMaxColumns>;
    constexpr int n = kRackNoPosition;
    constexpr int none = kRackNoRectifier;
    struct TCase {
        const char* Name;
        TRackNumbering Numbering;
        int Magazine;
        TRow Numbers;
    };
    // Tovik racks of four magazines three wide, three rectifiers a unit.
    const TRackNumbering tovik{.Size = S::rsTovik, .RackNumber = 2, .MagazineWidth = 3,
                               .MagazinesPerRack = Racks({4, 4}), .RectifiersPerUnit = 3, .MaxRectifiers = 96};
    // Kremm units of four with three fitted a magazine: past rectifier 72 the magazines show the
    // fourth position of each unit.
    const TRackNumbering kremm{.Size = S::rsKremm, .RackNumber = 2, .MagazineWidth = 3,
                               .MagazinesPerRack = Racks({15, 6}), .RectifiersPerUnit = 4, .MaxRectifiers = 0};
    const TRackNumbering full{.Size = S::rsTovik, .RackNumber = 2, .MagazineWidth = 3,
                              .MagazinesPerRack = Racks({15, 15}), .RectifiersPerUnit = 3};
    // Medium: half the element's maximum; a unit wider than the magazine numbers by the unit.
    const TRackNumbering medium{.Size = S::rsMedium, .RackNumber = 1, .MagazineWidth = 2,
                                .MagazinesPerRack = Racks({6}), .RectifiersPerUnit = 3, .MaxRectifiers = 30};
    // A layout beyond the arrays: 8 wide and 20 tall.
    const TRackNumbering wide{.Size = S::rsMarsuV, .RackNumber = 1, .MagazineWidth = 8,
                              .MagazinesPerRack = Racks({20}), .RectifiersPerUnit = 8};
    const TCase cases[] = {
        {"tovik bottom", tovik, 1, {13, 14, 15, n, n, n}},
        {"tovik top", tovik, 4, {22, 23, 24, n, n, n}},
        {"tovik empty shelf", tovik, 5, {n, n, n, n, n, n}},
        {"kremm within the units", kremm, 1, {61, 62, 63, n, n, n}},
        {"kremm spare 1", kremm, 4, {4, 8, 12, n, n, n}},
        {"kremm spare 2", kremm, 5, {16, 20, 24, n, n, n}},
        {"kremm spare 3", kremm, 6, {28, 32, 36, n, n, n}},
        {"no spare positions", full, 10, {none, none, none, n, n, n}},
        {"medium by unit", medium, 2, {4, 5, n, n, n, n}},
        {"medium beyond its maximum: each unit's third", medium, 6, {3, 6, n, n, n, n}},
        {"bounded width", wide, 1, {1, 2, 3, 4, 5, 6}},
        {"bounded height", wide, 15, {113, 114, 115, 116, 117, 118}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MagazineRow(MediumRackNumbers(c.Numbering), c.Magazine), c.Numbers);
    }
}

TEST(FyrnaRackGeometry, LargeRacksHoldOneRectifierAMagazine)
{
    struct TCase {
        const char* Name;
        TRackNumbering Numbering;
        std::array<int, 6> Numbers;
    };
    constexpr int n = kRackNoPosition;
    constexpr int none = kRackNoRectifier;
    const auto large = [](int rack, TMagazinesPerRack racks, int perUnit, int max) {
        return TRackNumbering{.Size = S::rsLarge, .RackNumber = rack, .MagazineWidth = 1, .MagazinesPerRack = racks,
                              .RectifiersPerUnit = perUnit, .MaxRectifiers = max};
    };
    const TCase cases[] = {
        // One a unit: numbered on from the earlier racks' magazines.
        {"one a unit", large(2, Racks({5, 4}), 1, 20), {6, 7, 8, 9, n, n}},
        // A unit a rack: the rack's unit, as far as its magazines go.
        {"a unit a rack", large(2, Racks({3, 4, 5}), 5, 10), {6, 7, 8, 9, n, n}},
        // Past the units: the spare magazines of racks 1 and 2, then none.
        {"spares", large(3, Racks({3, 4, 5}), 5, 10), {4, 5, 10, none, none, n}},
        {"no unit size yet", large(1, Racks({3}), 0, 0), {n, n, n, n, n, n}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRackNumbers numbers = LargeRackNumbers(c.Numbering);
        for (int m = 1; m <= 6; ++m)
            EXPECT_EQ(numbers[static_cast<std::size_t>(m - 1)][0], c.Numbers[static_cast<std::size_t>(m - 1)]) << m;
        EXPECT_EQ(numbers[0][1], n);
    }
}

TEST(FyrnaRackGeometry, HitTestFindsThePositionUnderAPoint)
{
    struct TCase {
        const char* Name;
        S Size;
        int Drawn;
        int OnRack;
        int Width;
        QPoint Point;
        TRackHit Hit;
    };
    const TRackHit defaults{.Magazine = 7, .Column = 2};
    const TCase cases[] = {
        {"bottom left", S::rsMedium, 6, 6, 3, {5, 315}, {1, 1, true}},
        {"top right", S::rsMedium, 6, 6, 3, {104, 10}, {6, 3, true}},
        {"left of the cells", S::rsMedium, 6, 6, 3, {2, 100}, {5, 0, false}},
        {"right of the cells", S::rsMedium, 6, 6, 3, {106, 100}, {5, 0, false}},
        {"shelf not on the rack keeps the defaults", S::rsTovik, 6, 4, 3, {10, 10}, {6, 2, false}},
        {"large: the one column", S::rsLarge, 15, 15, 1, {90, 390}, {1, 1, true}},
        {"beyond the 6 columns", S::rsMarsuH, 12, 12, 8, {55 * 6 + 10, 230}, {1, 7, false}},
        {"beyond the 15 magazines", S::rsMarsuV, 20, 20, 1, {10, 10}, {20, 2, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRackHit hit = RackHitTest(c.Size, c.Drawn, c.OnRack, c.Width, c.Point, defaults);
        EXPECT_EQ(hit.Magazine, c.Hit.Magazine);
        EXPECT_EQ(hit.Column, c.Hit.Column);
        EXPECT_EQ(hit.InPosition, c.Hit.InPosition);
    }
}

TEST(FyrnaRackGeometry, LedColoursFlashOnlyWhileUnacknowledgedAndStrokesBySize)
{
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor yellow(0xFF, 0xFF, 0x00);
    const QColor red(0xFF, 0x00, 0x00);
    // By LED state: phase off, phase on.
    const std::pair<QColor, QColor> colours[] = {{silver, silver}, {yellow, yellow}, {red, red}, {red, red},
                                                 {silver, yellow}, {silver, red},    {silver, red}};
    for (int state = 0; state < 7; ++state) {
        EXPECT_EQ(RackLedColor(state, false), colours[state].first) << state;
        EXPECT_EQ(RackLedColor(state, true), colours[state].second) << state;
    }

    const QPoint cell(10, 20);
    const std::vector<QLine> medium = RackLedStrokes(S::rsMedium, cell);
    ASSERT_EQ(medium.size(), 8u);
    EXPECT_EQ(medium.front(), QLine(19, 22, 33, 22));
    EXPECT_EQ(medium.back(), QLine(36, 26, 39, 26));
    const std::vector<QLine> large = RackLedStrokes(S::rsLarge, cell);
    ASSERT_EQ(large.size(), 19u);
    EXPECT_EQ(large[4], QLine(22, 43, 32, 43));
    EXPECT_EQ(large.back(), QLine(30, 41, 32, 41));
    for (S size : {S::rsTovik, S::rsKremm, S::rsMarsuV, S::rsMarsuH})
        EXPECT_TRUE(RackLedStrokes(size, cell).empty());
}

}  // namespace
}  // namespace ovd::test
