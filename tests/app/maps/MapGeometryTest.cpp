#include "app/maps/MapGeometry.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(MapGeometryTest, RoundingTakesHalvesToTheEvenNeighbour)
{
    const struct {
        double Value;
        int Expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.Value), c.Expected) << c.Value;
}

TEST(MapGeometryTest, PictureAreaKeepsTheAspectCentredOrFillsThePage)
{
    const struct {
        QSize Client;
        QSize Picture;
        bool Aspect;
        QRect Expected;
    } cases[] = {
        {{400, 300}, {100, 50}, false, {0, 0, 400, 300}},
        {{400, 300}, {200, 100}, true, {0, 50, 400, 200}},
        {{400, 300}, {100, 300}, true, {150, 0, 100, 300}},
        // Scale 2.5: 7.5 wide comes to 8, 12.5 to 12; the offsets 46 and 44 are whole.
        {{100, 5}, {3, 2}, true, {46, 0, 8, 5}},
        {{100, 5}, {5, 2}, true, {44, 0, 12, 5}},
        // Half a pixel of slack: 0.5 comes to 0, 1.5 to 2.
        {{101, 100}, {100, 100}, true, {0, 0, 100, 100}},
        {{103, 100}, {100, 100}, true, {2, 0, 100, 100}},
        // No picture loaded: the whole page.
        {{400, 300}, {}, true, {0, 0, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureArea(c.Client, c.Picture, c.Aspect), c.Expected) << c.Client.width() << "x" << c.Picture.width();
}

TEST(MapGeometryTest, MapCoordinatesRunFromTheBottomLeftAndTruncate)
{
    const QSize area(500, 400);
    EXPECT_EQ(MapToPixel(area, 0, 0), QPoint(0, 400));
    EXPECT_EQ(MapToPixel(area, 1000, 1000), QPoint(500, 0));
    EXPECT_EQ(MapToPixel(area, 333, 500), QPoint(166, 200));
    EXPECT_EQ(PixelToMap(area, 166, 200), QPoint(332, 500));
    EXPECT_EQ(PixelToMap(area, 500, 0), QPoint(1000, 1000));
    // A page not laid out yet divides by nothing.
    EXPECT_EQ(PixelToMap(QSize(0, 0), 10, 10), QPoint(0, 0));
}

TEST(MapGeometryTest, DropsBeyondThePictureStoreTheEdgeAndMenusHoldToIt)
{
    const QRect area(10, 20, 500, 400);
    const struct {
        QPoint Pos;
        QPoint Drop;
        QPoint Menu;
    } cases[] = {
        {{5, 10}, {0, 1000}, {0, 0}},
        {{600, 500}, {1000, 0}, {500, 400}},
        {{110, 120}, {200, 750}, {100, 100}},
        {{600, 120}, {1000, 750}, {500, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropPosition(area, c.Pos), c.Drop) << c.Pos.x() << "," << c.Pos.y();
        EXPECT_EQ(MenuPosition(area, c.Pos), c.Menu) << c.Pos.x() << "," << c.Pos.y();
    }
}

TEST(MapGeometryTest, HotSpotCaptionsStayInsideThePictureWithTheirPictureAbove)
{
    const QRect area(10, 20, 500, 400);
    const QSize picture(32, 32);
    const struct {
        const char* Name;
        int X, Y;
        QSize Caption;
        QPoint CaptionAt;
    } cases[] = {
        // At the right edge the caption's right edge plus half the picture's overhang meets P's.
        {"right, wide caption", 1000, 500, {40, 13}, {470, 220}},
        {"right, narrow caption", 1000, 500, {20, 13}, {484, 220}},
        // At the left edge a narrow caption moves in by half the overhang.
        {"left, narrow caption", 0, 500, {20, 13}, {16, 220}},
        {"left, wide caption", 0, 500, {40, 13}, {10, 220}},
        // At the top the caption leaves room for the picture and its gap; at the bottom it sits on
        // the edge.
        {"top", 500, 1000, {40, 13}, {260, 55}},
        {"bottom", 500, 0, {40, 13}, {260, 407}},
        {"inside", 500, 500, {40, 13}, {260, 220}},
    };
    for (const auto& c : cases) {
        const THotSpotGeometry g = LayoutHotSpot(area, c.X, c.Y, c.Caption, picture, 1.0);
        EXPECT_EQ(g.Caption.topLeft(), c.CaptionAt) << c.Name;
        EXPECT_TRUE(area.contains(g.Caption)) << c.Name;
        EXPECT_TRUE(area.contains(g.Picture)) << c.Name;
        EXPECT_EQ(g.Picture.bottom() + 1 + kPictureCaptionGap, g.Caption.top()) << c.Name;
        EXPECT_EQ(g.Frame, g.Picture.adjusted(-1, -1, 1, 1)) << c.Name;
    }
}

TEST(MapGeometryTest, HotSpotPictureScalesAndAFrameWithoutPictureSurroundsTheCaption)
{
    const QRect area(0, 0, 500, 400);
    // 35 × 1.5 = 52.5 comes to 52; the picture is centred on the caption.
    const THotSpotGeometry scaled = LayoutHotSpot(area, 500, 500, {40, 13}, {35, 35}, 1.5);
    EXPECT_EQ(scaled.Picture, QRect(250 + 20 - 26, 200 - 52 - 3, 52, 52));

    const THotSpotGeometry bare = LayoutHotSpot(area, 500, 1000, {40, 13}, {}, 1.0);
    EXPECT_EQ(bare.Caption, QRect(250, 3, 40, 13));
    EXPECT_EQ(bare.Frame, QRect(247, 1, 46, 17));
}

TEST(MapGeometryTest, LabelsAreClampedInsideThePicture)
{
    const QRect area(10, 20, 500, 400);
    EXPECT_EQ(LayoutLabel(area, 1000, 0, {60, 15}), QPoint(450, 405));
    EXPECT_EQ(LayoutLabel(area, 0, 1000, {60, 15}), QPoint(10, 20));
    EXPECT_EQ(LayoutLabel(area, 500, 500, {60, 15}), QPoint(260, 220));
    // Wider than the picture: held at its left edge.
    EXPECT_EQ(LayoutLabel(area, 500, 500, {600, 15}), QPoint(10, 220));
}

TEST(MapGeometryTest, TheHourglassShowsFromFiftyOneItems)
{
    EXPECT_FALSE(ShowsHourglass(50));
    EXPECT_TRUE(ShowsHourglass(51));
}

}  // namespace
}  // namespace ovd::test
