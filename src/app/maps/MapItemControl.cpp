/*
 * Forwards a label's mouse events to optional callbacks, with positions converted to the page's
 * coordinates.
 */
#include "app/maps/MapItemControl.h"

#include <QMouseEvent>

namespace ovd {

TMapItemControl::TMapItemControl(QWidget* page) : QLabel(page)
{
    // Right clicks then arrive as plain mouse presses, with no separate context menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setMouseTracking(true);
}

QPoint TMapItemControl::PagePos(const QPointF& pos) const
{
    return mapToParent(pos.toPoint());
}

void TMapItemControl::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), PagePos(event->position()), event->modifiers());
    // Accepting keeps the event from also being passed on to the page underneath.
    event->accept();
}

void TMapItemControl::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(PagePos(event->position()));
    event->accept();
}

void TMapItemControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(event->button(), PagePos(event->position()));
    event->accept();
}

void TMapItemControl::enterEvent(QEnterEvent* event)
{
    if (OnEnter)
        OnEnter();
    QLabel::enterEvent(event);
}

}  // namespace ovd
