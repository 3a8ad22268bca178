/*
 * Draws the small pictures in code on transparent pixmaps, so no image files are needed. An alarm
 * state becomes an index in MorraAlarmImageIndex, and MorraImage turns an index into a newly drawn
 * picture, a bloc or a round mark in the colour of the alarm.
 */
#include "devices/morra/pages/MorraImages.h"

#include <QPainter>
#include <QPolygon>

namespace ovd {
namespace {

constexpr QSize kBlocSize{14, 18};
constexpr QSize kMarkSize{16, 16};

QPixmap Bloc(const QColor& body)
{
    QPixmap picture(kBlocSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0x50, 0x50, 0x50));
    // Two terminals on top of the case.
    painter.drawRect(2, 0, 3, 2);
    painter.drawRect(8, 0, 3, 2);
    painter.setBrush(body);
    // The one-pixel pen adds one to the width and the height, so this rectangle covers 14 by 15
    // pixels, down to row 17, and just fits the 18 rows.
    painter.drawRect(0, 3, 13, 14);
    return picture;
}

QPixmap Mark(const QColor& colour)
{
    QPixmap picture(kMarkSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, 11, 11);
    return picture;
}

}  // namespace

QPixmap MorraImage(int index)
{
    switch (index) {
    case kMorraBlocImage:
        return Bloc(QColor(0x9A, 0xB8, 0xD8));
    case kMorraUrgentImage:
        return Bloc(Qt::red);
    case kMorraNonUrgentImage:
        return Bloc(Qt::yellow);
    case kMorraUrgentMark:
        return Mark(Qt::red);
    case kMorraNonUrgentMark:
        return Mark(Qt::yellow);
    default:
        return {};
    }
}

QPixmap MorraLowestVoltageMarker()
{
    QPixmap picture(14, 8);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x40, 0xC0));
    painter.drawPolygon(QPolygon({QPoint(7, 0), QPoint(13, 7), QPoint(1, 7)}));
    return picture;
}

int MorraAlarmImageIndex(int state)
{
    // State 2 gives index 10, which MorraImage draws as a red bloc.
    if (state == 2)
        return kMorraUrgentImage;
    if (state == 1)
        return kMorraNonUrgentImage;
    return -1;
}

}  // namespace ovd
