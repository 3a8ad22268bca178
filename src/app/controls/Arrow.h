#pragma once
// An arrow graphic of the device pages' diagrams: a shaft with an optional head, pointing up, down,
// left or right. The control sizes itself to the arrow; resizing it sets the length instead.

#include "core/Exception.h"

#include <QBrush>
#include <QPen>
#include <QWidget>

namespace ovd {

// A property value the control refuses.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

enum class TLineDirection { ldUp, ldDown, ldLeft, ldRight };

class TArrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeadAngle = 10;
    static constexpr int kMaxHeadAngle = 80;

    explicit TArrow(QWidget* parent = nullptr);

    TLineDirection LineDirection() const { return FLineDirection; }
    void SetLineDirection(TLineDirection value);
    int LineLength() const { return FLineLength; }
    void SetLineLength(int value);
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int value);
    bool ArrowHead() const { return FArrowHead; }
    void SetArrowHead(bool value);
    int ArrowHeadSize() const { return FArrowHeadSize; }
    void SetArrowHeadSize(int value);
    int ArrowHeadAngle() const { return FArrowHeadAngle; }
    // Degrees; outside 10..80 raises EPropertyError and keeps the angle.
    void SetArrowHeadAngle(int value);
    // Assigning copies; every change repaints.
    const QPen& LinePen() const { return FLinePen; }
    void SetLinePen(const QPen& value);
    const QPen& ArrowHeadPen() const { return FArrowHeadPen; }
    void SetArrowHeadPen(const QPen& value);
    const QBrush& Brush() const { return FBrush; }
    void SetBrush(const QBrush& value);

    // tan(ArrowHeadAngle) x ArrowHeadSize / 2.
    double HeadLength() const;
    bool IsHorizontal() const
    {
        return FLineDirection == TLineDirection::ldLeft || FLineDirection == TLineDirection::ldRight;
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void AdjustSize();

    TLineDirection FLineDirection = TLineDirection::ldRight;
    int FLineLength = 50;
    int FLineWidth = 2;
    bool FArrowHead = true;
    int FArrowHeadSize = 7;
    int FArrowHeadAngle = 70;
    QPen FLinePen;
    QPen FArrowHeadPen;
    QBrush FBrush;
};

}  // namespace ovd
