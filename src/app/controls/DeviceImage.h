#pragma once
// One device of a drawn rack: a 29 × 51 picture control that stacks the 28 × 48 layer pictures of
// its layer set, draws the load bar and, while the rack is edited, a label. The rack panel that
// owns it decides what it shows and whether it may be dragged and dropped on.

#include "devices/framework/RackImages.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QDrag;

namespace ovd {

// The ten layer pictures, in layer-bit order (the tenth is not used).
const std::array<QPixmap, kRackLayerPictures>& DeviceImagePictures();

class TDeviceImage : public QWidget {
    Q_OBJECT
public:
    // The label flag it last drew starts as the opposite of the panel's, so the first refresh draws.
    TDeviceImage(QWidget* parent, int monitor, int slot, bool panelLabels);

    const int Monitor;
    // 0 the monitor, 1..6 the rectifier.
    const int Slot;
    bool SlotExists = true;

    int Column() const { return FColumn; }
    int Row() const { return FRow; }
    void SetColumn(int column);
    void SetRow(int row);

    // Draws when anything shown changed; barTop < 0 hides the bar, an empty label shows none.
    // Returns whether it drew.
    bool Draw(std::uint16_t layers, int barTop, bool labels, const QString& label);
    const QPixmap& Picture() const { return FPicture; }
    std::uint16_t DrawnLayers() const { return FLayers; }
    int DrawnBarTop() const { return FBarTop; }

    // The drag, as the panel wires it: may a drag start, is a dropped image accepted, and what a
    // drop or the end of a drag does.
    std::function<bool()> CanDrag;
    std::function<bool(TDeviceImage& source)> AcceptsDrop;
    std::function<void(TDeviceImage& source)> Dropped;
    std::function<void(bool started)> DragStateChanged;

    // The steps of a drag, which the mouse and drop events call and tests drive directly. BeginDrag
    // returns the drag (its picture and hot spot set) or null when no drag may start.
    QDrag* BeginDrag(QPoint hotSpot);
    void EndDrag();
    bool DragOver(QObject* source);
    void DropFrom(QObject* source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int FColumn = 0;
    int FRow = 0;
    QPixmap FPicture;
    std::uint16_t FLayers = 0;
    int FBarTop = -1;
    bool FLabels;
    bool FDrawnOnce = false;
};

}  // namespace ovd
