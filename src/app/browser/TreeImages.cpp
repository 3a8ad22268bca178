/*
 * Paints the browser tree's 16 by 16 pictures with QPainter instead of loading image files.
 * Picture composes one image from small drawing functions: a base chosen by kind, then corner
 * marks for the variants. TreeImages keeps the finished list for the whole run, while the alarm
 * bells are drawn afresh on each call. The drawing functions set their own pen and brush, so none
 * relies on what was painted before it.
 */
#include "app/browser/TreeImages.h"

#include "devices/framework/Node.h"

#include <QPainter>
#include <QPainterPath>

namespace ovd {
namespace {

constexpr int kSize = 16;

void DrawMap(QPainter& p)
{
    p.setPen(QColor(0x2e, 0x6b, 0x2e));
    p.setBrush(QColor(0x9c, 0xd4, 0x8a));
    p.drawRect(1, 3, 13, 10);
    p.setPen(QColor(0x2a, 0x5d, 0xa8));
    p.drawLine(3, 10, 6, 6);
    p.drawLine(6, 6, 9, 9);
    p.drawLine(9, 9, 12, 5);
}

void DrawDevice(QPainter& p)
{
    p.setPen(QColor(0x33, 0x33, 0x55));
    p.setBrush(QColor(0x8f, 0xa8, 0xd8));
    p.drawRect(3, 1, 9, 13);
    p.setBrush(QColor(0x40, 0xc0, 0x40));
    p.drawRect(5, 3, 5, 2);
    p.setPen(QColor(0x33, 0x33, 0x55));
    for (int y = 7; y <= 11; y += 2)
        p.drawLine(5, y, 10, y);
}

void DrawPontal(QPainter& p)
{
    p.setPen(QColor(0x55, 0x33, 0x66));
    p.setBrush(QColor(0xd0, 0xb0, 0xe0));
    p.drawEllipse(1, 1, 13, 13);
    p.drawLine(4, 8, 11, 8);
    p.drawLine(8, 4, 8, 11);
}

// The band's hue wraps at 360 to stay in the range fromHsv accepts: kind 4 gives 148, kind 10
// gives 370 % 360 = 10.
void DrawPage(QPainter& p, int kind)
{
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 13);
    // Each page kind gets a band of its own colour.
    p.setBrush(QColor::fromHsv((kind * 37) % 360, 140, 220));
    p.drawRect(5, 3, 6, 3);
    p.drawLine(5, 9, 11, 9);
    p.drawLine(5, 11, 11, 11);
}

// Takes x 9 to 15, clear of the rates mark at 0 to 6, so one device picture can carry both.
void DrawBehaviourMark(QPainter& p)
{
    p.setPen(QColor(0x80, 0x50, 0x00));
    p.setBrush(QColor(0xff, 0xc8, 0x20));
    p.drawEllipse(9, 9, 6, 6);
}

void DrawRatesMark(QPainter& p)
{
    p.setPen(QColor(0x10, 0x10, 0x60));
    p.setBrush(Qt::white);
    p.drawEllipse(0, 9, 6, 6);
    p.drawLine(3, 12, 3, 10);
    p.drawLine(3, 12, 5, 12);
}

// Paints nothing but the cross; the background stays transparent so that the device shows through
// when this is laid over its image.
void DrawCommsOff(QPainter& p)
{
    QPen pen(QColor(0xd0, 0x00, 0x00));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawLine(2, 2, 13, 13);
    p.drawLine(13, 2, 2, 13);
}

QIcon Picture(int index)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    auto base = [&p](int kind) {
        if (kind == 0 || kind == 1)
            DrawMap(p);
        else if (kind == kImageDeviceKind)
            DrawDevice(p);
        else if (kind == 3)
            DrawPontal(p);
        else
            DrawPage(p, kind);
    };
    if (index == kCommsOffOverlayImage) {
        DrawCommsOff(p);
    } else if (index >= kImageOwnBehaviourOffset && index < kImageOwnBehaviourOffset + kFirstImageWithoutBehaviourVariant) {
        // Taking the offset away gives back the plain kind, so a variant changes along with its
        // base drawing.
        base(index - kImageOwnBehaviourOffset);
        DrawBehaviourMark(p);
    } else if (index == kImageOwnPollingRates) {
        DrawDevice(p);
        DrawRatesMark(p);
    } else if (index == kImageOwnBehaviourAndPollingRates) {
        DrawDevice(p);
        DrawRatesMark(p);
        DrawBehaviourMark(p);
    } else {
        // An index without a case above also lands here and, unless base names its kind, gets a
        // page picture rather than an empty icon.
        base(index);
    }
    p.end();
    return QIcon(pixmap);
}

}  // namespace

const QList<QIcon>& TreeImages()
{
    // Built on the first call, not at program load, because a QPixmap needs the QGuiApplication to
    // exist.
    static const QList<QIcon> images = [] {
        QList<QIcon> list;
        // Appending in index order makes the list position equal the image index, which callers
        // rely on when they look up a picture.
        for (int i = 0; i < kTreeImageCount; ++i)
            list << Picture(i);
        return list;
    }();
    return images;
}

QPixmap AlarmMarkImage(int index)
{
    QColor colour;
    switch (index) {
    case kMarkMinor:
        colour = QColor(0xf0, 0xd0, 0x00);
        break;
    case kMarkMajor:
        colour = QColor(0xff, 0x80, 0x00);
        break;
    case kMarkCritical:
        colour = QColor(0xe0, 0x00, 0x00);
        break;
    case kMarkFlash:
        colour = QColor(0xf4, 0xf4, 0xf4);
        break;
    default:
        return {};
    }
    return AlarmBellPixmap(colour);
}

QPixmap AlarmBellPixmap(const QColor& colour)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(colour);
    QPainterPath bell;
    bell.moveTo(8, 2);
    bell.cubicTo(3, 2, 4, 11, 2, 12);
    bell.lineTo(14, 12);
    bell.cubicTo(12, 11, 13, 2, 8, 2);
    p.drawPath(bell);
    p.drawEllipse(6, 12, 4, 3);
    p.end();
    return pixmap;
}

}  // namespace ovd
