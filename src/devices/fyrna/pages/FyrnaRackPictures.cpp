/*
 * Paints the rack pictures in code instead of loading them: rectifier fronts, the picture lists
 * for the Marsu sizes, small LEDs and arrows. FyrnaRackPictures draws the whole set on its first
 * call and hands out that same set afterwards. The fronts are drawn at the cell sizes of the rack
 * geometry table, so a change to a cell size there needs the matching change in Draw.
 */
#include "devices/fyrna/pages/FyrnaRackPictures.h"

#include <QPainter>
#include <QPolygon>
#include <QTransform>

namespace ovd {
namespace {

const QColor kBody(0xB4, 0xB4, 0xB4);
const QColor kDarkBody(0x70, 0x70, 0x70);
const QColor kOutline(0x30, 0x30, 0x30);
const QColor kWindow(0x20, 0x20, 0x20);
const QColor kRunning(0x00, 0xC0, 0x00);
const QColor kStopped(0xD0, 0x00, 0x00);
const QColor kYellowLed(0xFF, 0xFF, 0x00);
const QColor kRedLed(0xFF, 0x00, 0x00);

// A new QPixmap has undefined contents, so it is cleared first; whatever is not painted later
// stays transparent.
QPixmap Blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An upright rectifier front: the LED window at the top, vents, the status lamp at the foot.
QPixmap UprightRectifier(int width, int height, int windowHeight, bool running)
{
    QPixmap pixmap = Blank(width, height);
    QPainter p(&pixmap);
    p.setPen(kOutline);
    p.setBrush(running ? kBody : kDarkBody);
    // A one-pixel outline covers one pixel more than the given width and height, so the minus one
    // keeps the right and bottom edges inside the picture.
    p.drawRect(0, 0, width - 1, height - 1);
    p.fillRect(2, 1, width - 4, windowHeight, kWindow);
    p.setPen(running ? kDarkBody : kOutline);
    // The vents stop short of the foot to leave room for the lamp, whose centre is 5 pixels above
    // the lower edge.
    for (int y = windowHeight + 4; y < height - 9; y += 3)
        p.drawLine(3, y, width - 4, y);
    p.setPen(Qt::NoPen);
    p.setBrush(running ? kRunning : kStopped);
    p.drawEllipse(QPoint(width / 2, height - 5), 2, 2);
    return pixmap;
}

// A lying rectifier front: the LED window on the left, vents, the status lamp on the right.
QPixmap LyingRectifier(int width, int height, int windowWidth, bool running)
{
    QPixmap pixmap = Blank(width, height);
    QPainter p(&pixmap);
    p.setPen(kOutline);
    p.setBrush(running ? kBody : kDarkBody);
    p.drawRect(0, 0, width - 1, height - 1);
    // The window is inset by half its width: a width of 14 covers x = 7 to 20, and the vents start
    // at 28.
    p.fillRect(windowWidth / 2, 1, windowWidth, height - 2, kWindow);
    p.setPen(running ? kDarkBody : kOutline);
    for (int x = windowWidth * 2; x < width - 10; x += 3)
        p.drawLine(x, 4, x, height - 5);
    p.setPen(Qt::NoPen);
    p.setBrush(running ? kRunning : kStopped);
    p.drawEllipse(QPoint(width - 6, height / 2), 2, 2);
    return pixmap;
}

// The upright Marsu list: 1 empty, 2 rectifier, 3 shut-down mark, 4 and 5 LEDs, 6 alarmed without data.
std::vector<QPixmap> SurrowUpright()
{
    constexpr int w = 19;
    constexpr int h = 55;
    // The copies share one blank until a painter opens on one of them, which detaches it. Entry 0
    // is not painted and stays transparent, so the indices can start from 1.
    std::vector<QPixmap> list(7, Blank(w, h));
    {
        QPainter p(&list[1]);
        p.setPen(kOutline);
        p.setBrush(kDarkBody);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    list[2] = UprightRectifier(w, h, 8, true);
    {
        QPainter p(&list[3]);
        // Only this strip is painted, so the picture beneath shows around the mark when it is
        // drawn over another entry.
        p.fillRect(3, h - 8, w - 6, 5, kStopped);
    }
    for (auto [index, colour] : {std::pair{4, kYellowLed}, std::pair{5, kRedLed}}) {
        QPainter p(&list[static_cast<std::size_t>(index)]);
        // The LED covers x = 4 to 14 and y = 2 to 6, inside the window of entry 2, which spans x =
        // 2 to 16 and y = 1 to 8.
        p.fillRect(4, 2, w - 8, 5, colour);
    }
    {
        QPainter p(&list[6]);
        p.setPen(kOutline);
        p.setBrush(kDarkBody);
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(kBody);
        for (int y = 4; y < h - 4; y += 6)
            p.drawLine(2, y + 4, w - 3, y);
    }
    return list;
}

// A negative angle turns counter-clockwise in Qt's downward y axis, so the top of a front, with
// its LED window, ends up on the left and 19 by 55 becomes 55 by 19. The order is kept, so an
// index means the same in both lists.
std::vector<QPixmap> Turned(const std::vector<QPixmap>& list)
{
    std::vector<QPixmap> turned;
    for (const QPixmap& pixmap : list)
        turned.push_back(pixmap.transformed(QTransform().rotate(-90)));
    return turned;
}

QPixmap Led(const QColor& colour)
{
    QPixmap pixmap(5, 5);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(kOutline);
    // The outline takes the outer ring of pixels and leaves a 3 by 3 square of the colour; no
    // brush is set, so the fill survives.
    p.drawRect(0, 0, 4, 4);
    return pixmap;
}

QPixmap Arrow(bool right)
{
    QPixmap pixmap = Blank(13, 13);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(right ? QPolygon({QPoint(4, 2), QPoint(10, 6), QPoint(4, 10)})
                        : QPolygon({QPoint(9, 2), QPoint(3, 6), QPoint(9, 10)}));
    return pixmap;
}

TFyrnaRackPictures Draw()
{
    TFyrnaRackPictures pictures;
    pictures.MediumRectifierImage = UprightRectifier(32, 55, 12, true);
    pictures.MediumRectifierShutdownImage = UprightRectifier(32, 55, 12, false);
    pictures.LargeRectifierImage = LyingRectifier(94, 26, 14, true);
    pictures.LargeRectifierShutdownImage = LyingRectifier(94, 26, 14, false);
    pictures.PellakRectifierImage = UprightRectifier(19, 55, 10, true);
    pictures.PellakRectifierShutdownImage = UprightRectifier(19, 55, 10, false);
    pictures.SurrowVImgLst = SurrowUpright();
    // Built from the upright list, which must therefore be filled first.
    pictures.SurrowHImgLst = Turned(pictures.SurrowVImgLst);
    pictures.LEDTovikImages = {Led(QColor(0xC0, 0xC0, 0xC0)), Led(kRunning), Led(kYellowLed), Led(kRedLed)};
    pictures.ArrowImageList = {Arrow(false), Arrow(true)};
    return pictures;
}

}  // namespace

// The pointer refers to a member of this object and is valid only as long as the object lives.
// Sizes without a single front picture give null, which the caller must handle.
const QPixmap* TFyrnaRackPictures::RectifierPicture(TRectifierSize size, bool running) const
{
    switch (size) {
    case TRectifierSize::rsMedium:
        return running ? &MediumRectifierImage : &MediumRectifierShutdownImage;
    case TRectifierSize::rsLarge:
        return running ? &LargeRectifierImage : &LargeRectifierShutdownImage;
    case TRectifierSize::rsTovik:
        return running ? &PellakRectifierImage : &PellakRectifierShutdownImage;
    default:
        return nullptr;
    }
}

const TFyrnaRackPictures& FyrnaRackPictures()
{
    // Drawn on first use rather than at program start, because a QPixmap needs the GUI application
    // object to exist; the first call must come after that.
    static const TFyrnaRackPictures pictures = Draw();
    return pictures;
}

}  // namespace ovd
