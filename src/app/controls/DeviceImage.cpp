/*
 * Stacks a rack device's layer drawings, load bar and label into one cached pixmap, which painting
 * then merely copies to the control. Draw rebuilds that pixmap and schedules the repaint, and the
 * same pixmap serves as the drag's image. For a drag, the mouse press asks the panel's callbacks
 * through BeginDrag, runs the drag to its end and reports it; on the target, enter, move and drop
 * events share one test, DragOver. A callback left unset counts as a refusal or is skipped.
 */
#include "app/controls/DeviceImage.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace ovd {
namespace {

const char* const kDeviceImageMime = "application/x-ovidane-device-image";

QPixmap BlankPicture()
{
    QPixmap p(kRackPictureWidth, kRackPictureHeight);
    p.fill(Qt::transparent);
    return p;
}

// The project's own small drawings, one per layer bit.
std::array<QPixmap, kRackLayerPictures> MakePictures()
{
    // A default QPixmap is null and cannot be painted on, so each entry is first given a
    // transparent canvas. Entry 9 gets no drawing below and stays transparent.
    std::array<QPixmap, kRackLayerPictures> pictures;
    for (QPixmap& p : pictures)
        p = BlankPicture();
    // drawRect paints one pixel beyond width and height, so at 28 × 48 this outline spans 1..26 by
    // 1..46 and leaves a one-pixel margin.
    const QRect body(1, 1, kRackPictureWidth - 3, kRackPictureHeight - 3);
    {
        QPainter g(&pictures[0]);
        g.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        g.drawRect(body);
    }
    {
        QPainter g(&pictures[1]);
        g.setPen(Qt::black);
        g.setBrush(QColor(0x30, 0x50, 0x80));
        g.drawRect(body);
        g.setBrush(QColor(0x90, 0xE0, 0x90));
        g.drawRect(7, 6, 13, 8);  // display
        g.setBrush(Qt::lightGray);
        for (int i = 0; i < 3; ++i)
            g.drawRect(7 + i * 5, 20, 3, 3);  // keys
    }
    for (int large = 0; large < 2; ++large) {
        QPainter g(&pictures[2 + large]);
        g.setPen(Qt::black);
        g.setBrush(large ? QColor(0x70, 0x70, 0x78) : QColor(0xA8, 0xA8, 0xB0));
        g.drawRect(body);
        g.setPen(Qt::darkGray);
        const int vents = large ? 9 : 5;
        for (int i = 0; i < vents; ++i)
            g.drawLine(9, 6 + i * 4, 22, 6 + i * 4);
        g.setPen(Qt::black);
        g.setBrush(Qt::green);
        g.drawEllipse(QPoint(13, 42), 2, 2);
    }
    {
        QPainter g(&pictures[4]);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Qt::red, 3));
        g.drawLine(3, 3, kRackPictureWidth - 4, kRackPictureHeight - 4);
        g.drawLine(kRackPictureWidth - 4, 3, 3, kRackPictureHeight - 4);
    }
    {
        QPainter g(&pictures[5]);
        g.setPen(Qt::black);
        g.setBrush(Qt::white);
        // The outline runs one pixel outside kRackLoadBarRect on each side, so a bar filled within
        // that rectangle leaves it visible.
        g.drawRect(kRackLoadBarRect.adjusted(-1, -1, 0, 0));
        for (int i = 0; i <= 4; ++i) {
            // Multiplying before dividing spreads the rounding: the marks lie 0, 8, 17, 26 and 35
            // pixels above the bottom.
            const int y = kRackLoadBarRect.bottom() - i * 35 / 4;
            g.drawLine(kRackLoadBarRect.right() + 1, y, kRackLoadBarRect.right() + 2, y);
        }
    }
    {
        QPainter g(&pictures[6]);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath tri;
        tri.moveTo(20, 29);
        tri.lineTo(26, 40);
        tri.lineTo(14, 40);
        tri.closeSubpath();
        g.setPen(Qt::black);
        g.setBrush(Qt::yellow);
        g.drawPath(tri);
        g.drawLine(20, 32, 20, 36);
        g.drawPoint(20, 38);
    }
    {
        QPainter g(&pictures[7]);
        g.setPen(Qt::black);
        g.setBrush(Qt::red);
        g.drawEllipse(QRect(14, 28, 12, 12));
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(20, 30, 20, 35);
        g.drawPoint(20, 38);
    }
    {
        QPainter g(&pictures[8]);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0xFF, 0x80, 0x00), 2));
        // Angles are in sixteenths of a degree: from 120° on through 300° leaves a gap from 60° to
        // 120° at the top, where the line goes.
        g.drawArc(QRect(8, 12, 12, 12), 120 * 16, 300 * 16);
        g.drawLine(14, 10, 14, 17);
    }
    return pictures;
}

}  // namespace

const std::array<QPixmap, kRackLayerPictures>& DeviceImagePictures()
{
    // Built on the first call, as a QPixmap needs the running QGuiApplication; static
    // initialisation would be too early.
    static const std::array<QPixmap, kRackLayerPictures> pictures = MakePictures();
    return pictures;
}

TDeviceImage::TDeviceImage(QWidget* parent, int monitor, int slot, bool panelLabels)
    : QWidget(parent), Monitor(monitor), Slot(slot), FPicture(BlankPicture()), FLabels(!panelLabels)
{
    setFixedSize(kRackCellWidth, kRackCellHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
}

void TDeviceImage::SetColumn(int column)
{
    FColumn = column;
    move(RackImagePos(column, FRow).x(), y());
}

void TDeviceImage::SetRow(int row)
{
    FRow = row;
    move(x(), RackImagePos(FColumn, row).y());
}

bool TDeviceImage::Draw(std::uint16_t layers, int barTop, bool labels, const QString& label)
{
    if (layers == FLayers && (barTop < 0 || barTop == FBarTop) && labels == FLabels)
        return false;
    FPicture = BlankPicture();
    QPainter g(&FPicture);
    const auto& pictures = DeviceImagePictures();
    // Higher bits paint over lower ones: layers 0x22 draws picture 1, then the scale of picture 5
    // on top.
    for (int bit = 0; bit < kRackLayerPictures; ++bit)
        if (layers & (1u << bit))
            g.drawPixmap(0, 0, pictures[static_cast<size_t>(bit)]);
    // barTop is a y coordinate, so a smaller value gives a taller bar; its bottom edge stays
    // fixed.
    if (barTop >= 0)
        g.fillRect(QRect(QPoint(kRackLoadBarRect.left(), barTop), kRackLoadBarRect.bottomRight()), Qt::red);
    if (labels && !label.isEmpty()) {
        const QRect box(QPoint(2, 18), QPoint(26, 31));
        QFont font = g.font();
        font.setPointSize(8);
        g.setFont(font);
        g.fillRect(box, palette().color(QPalette::Highlight));
        g.setPen(palette().color(QPalette::HighlightedText));
        g.drawText(box, Qt::AlignCenter, label);
    }
    g.end();
    FLayers = layers;
    FBarTop = barTop;
    FLabels = labels;
    update();
    return true;
}

void TDeviceImage::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, FPicture);
}

QDrag* TDeviceImage::BeginDrag(QPoint hotSpot)
{
    if (!CanDrag || !CanDrag())
        return nullptr;
    // The control is the drag's source, which is what DragOver later receives from
    // event->source().
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // Monitor 2, slot 3 gives "23"; a slot of 0..6 keeps the last digit unambiguous.
    mime->setData(kDeviceImageMime, QByteArray::number(Monitor * 10 + Slot));
    drag->setMimeData(mime);
    drag->setPixmap(FPicture);
    drag->setHotSpot(hotSpot);
    if (DragStateChanged)
        DragStateChanged(true);
    return drag;
}

void TDeviceImage::EndDrag()
{
    if (DragStateChanged)
        DragStateChanged(false);
}

bool TDeviceImage::DragOver(QObject* source)
{
    // The cast gives null for another kind of widget and for a drag from another application,
    // whose source is null.
    auto* image = qobject_cast<TDeviceImage*>(source);
    return image && image != this && AcceptsDrop && AcceptsDrop(*image);
}

void TDeviceImage::DropFrom(QObject* source)
{
    // Tested again because this can be called directly; it also makes the cast below non-null.
    // AcceptsDrop thus runs more than once per drop and should only answer.
    if (DragOver(source) && Dropped)
        Dropped(*qobject_cast<TDeviceImage*>(source));
}

void TDeviceImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (QDrag* drag = BeginDrag(event->position().toPoint())) {
        // The panel may free its images while the drag runs (the device lost its registration).
        QPointer<TDeviceImage> self(this);
        drag->exec(Qt::MoveAction);
        if (self)
            EndDrag();
    }
}

void TDeviceImage::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused here, Qt shows the no-drop cursor.
    if (DragOver(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDeviceImage::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOver(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDeviceImage::dropEvent(QDropEvent* event)
{
    if (!DragOver(event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFrom(event->source());
}

}  // namespace ovd
