/*
 * Draws a straight arrow whose size and length are tied together in both directions. Setters that
 * change the geometry store the value and call AdjustSize, which resizes the widget; resizeEvent
 * then derives the length back from the size. Setters of angle, pens and brush only repaint.
 * paintEvent works in coordinates along and across the arrow, so one piece of code serves all four
 * directions.
 */
#include "app/controls/Arrow.h"

#include "core/Translations.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace ovd {
namespace {

// The control's size beyond the arrow's length and breadth.
constexpr int kBorder = 4;

}  // namespace

TArrow::TArrow(QWidget* parent)
    : QWidget(parent), FLinePen(Qt::black), FArrowHeadPen(Qt::black), FBrush(Qt::white)
{
    AdjustSize();
}

// The direction is stored before resizing because resizeEvent uses it to pick the side to measure:
// from right to down, 54 x 11 becomes 11 x 54 and the length stays 50.
void TArrow::SetLineDirection(TLineDirection value)
{
    FLineDirection = value;
    AdjustSize();
}

void TArrow::SetLineLength(int value)
{
    FLineLength = value;
    AdjustSize();
}

void TArrow::SetLineWidth(int value)
{
    FLineWidth = value;
    AdjustSize();
}

void TArrow::SetArrowHead(bool value)
{
    FArrowHead = value;
    AdjustSize();
}

void TArrow::SetArrowHeadSize(int value)
{
    FArrowHeadSize = value;
    AdjustSize();
}

void TArrow::SetArrowHeadAngle(int value)
{
    if (value < kMinHeadAngle || value > kMaxHeadAngle)
        throw EPropertyError(TranslateFormat(QStringLiteral("Arrow head angle must be between %d and %d."),
                                             {kMinHeadAngle, kMaxHeadAngle}));
    FArrowHeadAngle = value;
    // The head lies within the line length, so another angle moves the joint with the shaft but
    // not the widget's size.
    update();
}

void TArrow::SetLinePen(const QPen& value)
{
    FLinePen = value;
    update();
}

void TArrow::SetArrowHeadPen(const QPen& value)
{
    FArrowHeadPen = value;
    update();
}

void TArrow::SetBrush(const QBrush& value)
{
    FBrush = value;
    update();
}

double TArrow::HeadLength() const
{
    return std::tan(FArrowHeadAngle * std::numbers::pi / 180) * FArrowHeadSize / 2;
}

void TArrow::AdjustSize()
{
    const int extent = FArrowHead ? std::max(FArrowHeadSize, FLineWidth) : FLineWidth;
    if (IsHorizontal())
        resize(FLineLength + kBorder, extent + kBorder);
    else
        resize(extent + kBorder, FLineLength + kBorder);
    // Needed because a resize to the same size triggers no repaint, for instance when a smaller
    // head is still hidden by a wide line.
    update();
}

void TArrow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Undoes the border added in AdjustSize, so 54 gives 50 again; a width of 104 set from outside
    // makes the length 100.
    FLineLength = (IsHorizontal() ? width() : height()) - kBorder;
}

void TArrow::paintEvent(QPaintEvent* e)
{
    (void)e;
    QPainter painter(this);
    painter.setBrush(FBrush);
    if (!FArrowHead) {
        painter.setPen(FLinePen);
        // A one-pixel outline extends one pixel past the rectangle's width and height, hence the
        // -1 to keep it inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    const bool horizontal = IsHorizontal();
    // Along the arrow: where it starts and which way it runs; across it: the shaft's position.
    const int across = horizontal ? (height() - FLineWidth) / 2 : (width() - FLineWidth) / 2;
    const int start = FLineDirection == TLineDirection::ldUp || FLineDirection == TLineDirection::ldLeft ? FLineLength : 0;
    const int sign = FLineDirection == TLineDirection::ldDown || FLineDirection == TLineDirection::ldRight ? 1 : -1;
    // For the default arrow pointing right this is 0 + lround(50 - 9.6) = 40; pointing left it is
    // 50 - 40 = 10.
    const int shaftEnd = start + sign * static_cast<int>(std::lround(FLineLength - HeadLength()));
    const auto point = [horizontal](double along, double acrossAt) {
        return horizontal ? QPointF(along, acrossAt) : QPointF(acrossAt, along);
    };

    painter.setPen(FLinePen);
    const QPointF a = point(start, across);
    // Runs two pixels into the head so that no gap shows at the joint.
    const QPointF b = point(shaftEnd + 2 * sign, across + FLineWidth + 1);
    // For up and left the end lies before the start, so the rectangle must be normalized to get a
    // positive size.
    painter.drawRect(QRectF(a, b).normalized());

    painter.setPen(FArrowHeadPen);
    const double centre = across + FLineWidth / 2;
    const QPointF tip = point(start + sign * FLineLength, centre);
    const int from = static_cast<int>(std::lround(centre - FArrowHeadSize / 2.0));
    const int to = static_cast<int>(std::lround(centre + FArrowHeadSize / 2.0));
    // Fills the head as a fan of lines from the tip: with the defaults the centre is 5, so the
    // lines end at 2 to 9 across.
    for (int i = from; i <= to; ++i)
        painter.drawLine(tip, point(shaftEnd, i));
}

}  // namespace ovd
