/*
 * Turns a press, moves and a release into calls of the move callback, adding the offset stored at
 * the press so that the grabbed point stays under the pointer.
 */
#include "app/maps/MapDragControl.h"

#include <QApplication>

namespace ovd {

void TMapDragControl::Press(QPoint pointer, QPoint offset)
{
    FStart = pointer;
    FOffset = offset;
    FPressed = true;
    FDragging = false;
}

void TMapDragControl::Move(QPoint pointer)
{
    if (!FPressed)
        return;
    if (!FDragging && (pointer - FStart).manhattanLength() < QApplication::startDragDistance())
        return;
    FDragging = true;
    FMoveTo(pointer + FOffset);
}

bool TMapDragControl::Release(QPoint pointer)
{
    const bool dropped = FDragging;
    // A press that never became a drag leaves the item where it is.
    if (dropped)
        FMoveTo(pointer + FOffset);
    FPressed = false;
    FDragging = false;
    FOffset = QPoint();
    return dropped;
}

}  // namespace ovd
