#pragma once
// Dragging a hot spot or a label in map edit mode: the left button stores the grab offset, the
// drag starts once the pointer has moved the system's drag distance, every move after that moves
// the item live and the release moves it once more to the drop position.

#include <QPoint>
#include <functional>

namespace ovd {

class TMapDragControl {
public:
    // Moves the item so that its grabbed corner is at the page position.
    explicit TMapDragControl(std::function<void(QPoint)> moveTo) : FMoveTo(std::move(moveTo)) {}

    // offset: the item's top-left corner minus the pointer, in page coordinates.
    void Press(QPoint pointer, QPoint offset);
    void Move(QPoint pointer);
    // True when a drag ended here.
    bool Release(QPoint pointer);
    bool Dragging() const { return FDragging; }
    QPoint Offset() const { return FOffset; }

private:
    std::function<void(QPoint)> FMoveTo;
    QPoint FStart;
    QPoint FOffset;
    bool FPressed = false;
    bool FDragging = false;
};

}  // namespace ovd
