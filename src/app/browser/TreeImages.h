#pragma once
// The pictures of the browser tree: the node images by kind (maps, devices, pages, their variants
// with an own alarm behaviour or own polling rates), the comms-off overlay, and the alarm marks
// drawn left of an item.

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace ovd {

// Image 19 is the overlay of a device whose comms are off; the nodes ask for it as overlay 1.
constexpr int kCommsOffOverlayImage = 19;
constexpr int kTreeImageCount = 20;
// Alarm marks: minor, major, critical, and the blank phase of a flashing mark.
constexpr int kMarkMinor = 6;
constexpr int kMarkMajor = 7;
constexpr int kMarkCritical = 8;
constexpr int kMarkFlash = 9;

const QList<QIcon>& TreeImages();
// Null for an index without a mark.
QPixmap AlarmMarkImage(int index);
// The bell of the alarm marks in another colour.
QPixmap AlarmBellPixmap(const QColor& colour);

}  // namespace ovd
