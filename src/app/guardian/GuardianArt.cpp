/*
 * Draws each Guardian picture on demand: a filled shield on a transparent square, with an optional
 * mark painted over it. The index picks the fill colour and, for state pictures, the mark, so a
 * picture blinks or beats when the caller asks for another index.
 */
#include "app/guardian/GuardianArt.h"

#include <QPainter>
#include <QPainterPath>

namespace ovd {

namespace {

// A shield: the Guardian's mark.
QPainterPath Shield(qreal size)
{
    QPainterPath path;
    // The margin is a tenth of the side, 4.8 pixels at size 48; the two curves mirror each other
    // about the vertical centre line.
    const qreal m = size * 0.1;
    path.moveTo(size / 2, m);
    path.lineTo(size - m, size * 0.25);
    path.cubicTo(size - m, size * 0.65, size * 0.7, size * 0.85, size / 2, size - m);
    path.cubicTo(size * 0.3, size * 0.85, m, size * 0.65, m, size * 0.25);
    path.closeSubpath();
    return path;
}

QPixmap Draw(int size, const QColor& fill, const std::function<void(QPainter&)>& mark)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x40), size / 16.0));
    painter.setBrush(fill);
    painter.drawPath(Shield(size));
    mark(painter);
    return pixmap;
}

}  // namespace

QIcon GuardianTrayImage(int index)
{
    // Even indexes are the strong shade and odd ones the pale one: 0 and 1 are blue, 2 and 3
    // green.
    const bool lit = index % 2 == 0;
    const QColor fill = index < 2 ? (lit ? QColor(0x30, 0x80, 0xFF) : QColor(0x90, 0xB0, 0xE0))
                                  : (lit ? QColor(0x40, 0xA0, 0x40) : QColor(0xA0, 0xD0, 0xA0));
    return QIcon(Draw(32, fill, [](QPainter&) {}));
}

QPixmap GuardianStateImage(int index)
{
    constexpr int kSize = 48;
    if (index >= 4) {
        // Missing heartbeat: a flat line, blinking.
        const QColor fill = index == 4 ? QColor(0xE0, 0x40, 0x40) : QColor(0xF0, 0xC0, 0xC0);
        return Draw(kSize, fill, [](QPainter& p) {
            p.setPen(QPen(Qt::white, 3));
            p.drawLine(QPointF(12, 24), QPointF(36, 24));
        });
    }
    // A heartbeat trace whose peak moves along with each beat.
    return Draw(kSize, QColor(0x30, 0xA0, 0x40), [index](QPainter& p) {
        p.setPen(QPen(Qt::white, 2.5));
        // Index 0 puts the peak at x 14 and index 3 at 32. The trace is back on its base line at
        // peak + 6, for index 3 at 38, exactly where it ends, so a larger index would not fit.
        const qreal peak = 14 + index * 6;
        QPainterPath trace;
        trace.moveTo(10, 26);
        trace.lineTo(peak - 3, 26);
        trace.lineTo(peak, 14);
        trace.lineTo(peak + 3, 32);
        trace.lineTo(peak + 6, 26);
        trace.lineTo(38, 26);
        p.drawPath(trace);
    });
}

}  // namespace ovd
