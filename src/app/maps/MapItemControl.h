#pragma once
// A control of a hot spot or label on a map page (the picture, the caption, the label's text): it
// hands its mouse events to the item it belongs to, in page coordinates, and has no context menu of
// its own (the item opens its popup on the right button).

#include <QLabel>
#include <functional>

namespace ovd {

class TMapItemControl : public QLabel {
    Q_OBJECT
public:
    explicit TMapItemControl(QWidget* page);

    // Page coordinates.
    std::function<void(Qt::MouseButton, QPoint, Qt::KeyboardModifiers)> OnMouseDown;
    std::function<void(QPoint)> OnMouseMove;
    std::function<void(Qt::MouseButton, QPoint)> OnMouseUp;
    std::function<void()> OnEnter;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QPoint PagePos(const QPointF& pos) const;
};

}  // namespace ovd
