/*
 * Tests TDeviceImage through its public calls: its placement from column and row, a drawing that
 * is repeated only when an input differs, and drag and drop as ruled by the handlers a caller
 * installs. Each test builds its own parent widget first and the images after it, so the images on
 * the stack are destroyed before a parent that would otherwise delete them.
 */
#include "app/controls/DeviceImage.h"

#include <QDrag>
#include <QWidget>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(DeviceImageTest, PlacesByColumnAndRow)
{
    QWidget rack;
    TDeviceImage image(&rack, 2, 3, false);
    image.SetColumn(3);
    image.SetRow(2);
    EXPECT_EQ(image.geometry(), QRect(62, 55, 29, 51));
}

TEST(DeviceImageTest, DrawsOnlyOnChangeAndPaintsTheBar)
{
    QWidget rack;
    TDeviceImage image(&rack, 1, 1, false);
    // The first refresh always draws: the label flag starts opposite to the panel's.
    EXPECT_TRUE(image.Draw(rlEmpty, -1, false, {}));
    EXPECT_FALSE(image.Draw(rlEmpty, -1, false, {}));
    EXPECT_TRUE(image.Draw(rlRectifierSmall, -1, false, {}));
    // The level is the bar's top row in the picture: with 16, the pixels (3, 16) and (3, 37) are
    // red while (3, 15) just above is not.
    EXPECT_TRUE(image.Draw(rlRectifierSmall | rlLoadScale, 16, false, {}));
    EXPECT_FALSE(image.Draw(rlRectifierSmall | rlLoadScale, 16, false, {}));
    const QImage picture = image.Picture().toImage();
    EXPECT_EQ(picture.size(), QSize(28, 48));
    EXPECT_EQ(picture.pixelColor(3, 16), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(3, 37), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor(3, 15), QColor(Qt::red));
    EXPECT_TRUE(image.Draw(rlRectifierSmall | rlLoadScale, 20, false, {}));
    EXPECT_TRUE(image.Draw(rlRectifierSmall | rlLoadScale, 20, true, QStringLiteral("m r1")));
    EXPECT_EQ(image.Picture().toImage().pixelColor(13, 19), image.palette().color(QPalette::Highlight));
}

TEST(DeviceImageTest, DragStartsAndDropsOnlyWhereAllowed)
{
    QWidget rack;
    TDeviceImage a(&rack, 1, 1, false), b(&rack, 1, 2, false);
    QObject other;
    bool editing = false;
    QList<bool> dragStates;
    TDeviceImage* droppedFrom = nullptr;
    // Both images get handlers that read editing by reference, so flipping it below changes what
    // both allow at once.
    for (TDeviceImage* image : {&a, &b}) {
        image->CanDrag = [&] { return editing; };
        image->AcceptsDrop = [&](TDeviceImage&) { return editing; };
        image->Dropped = [&](TDeviceImage& source) { droppedFrom = &source; };
        image->DragStateChanged = [&](bool started) { dragStates << started; };
    }
    EXPECT_EQ(a.BeginDrag({5, 6}), nullptr);
    EXPECT_FALSE(b.DragOver(&a));
    editing = true;
    QDrag* drag = a.BeginDrag({5, 6});
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->hotSpot(), QPoint(5, 6));
    EXPECT_EQ(drag->pixmap().size(), QSize(28, 48));
    EXPECT_TRUE(b.DragOver(&a));
    // An image is no target for itself, even while its handler would allow the drop.
    EXPECT_FALSE(a.DragOver(&a));
    EXPECT_FALSE(b.DragOver(&other));
    // A source that is not a device image is ignored, so Dropped is not called.
    b.DropFrom(&other);
    EXPECT_EQ(droppedFrom, nullptr);
    b.DropFrom(&a);
    EXPECT_EQ(droppedFrom, &a);
    a.EndDrag();
    // The refused BeginDrag reported nothing; only the drag that started and its end are in the
    // list.
    EXPECT_EQ(dragStates, (QList<bool>{true, false}));
}

}  // namespace
}  // namespace ovd
