#pragma once
// The drawn rack that holds a rack panel's device images: a silver block framed by navy strips,
// with three shelf lines, and a navy plinth under it. The panel decides which images show; the
// frame places them, sizes the rack to them and stands it about the panel's anchor.

#include "devices/framework/RackImages.h"

#include <QPoint>
#include <QString>
#include <QSize>

#include <optional>
#include <vector>

class QFrame;
class QWidget;

namespace ovd {

class TDeviceImage;
class TMibObject;

class TRackFrame {
public:
    // The block is made under blockParent, the plinth under plinthParent.
    TRackFrame(QWidget* blockParent, QWidget* plinthParent);

    // Shifts the images (shown[i] for images[i]) to start at column and row 1, hides the others,
    // sizes the rack to the shown ones (edit mode: all, on a rack of seven columns and four rows)
    // and places it with the middle of its first shelf on centre. With none shown the rack keeps
    // emptySize, its model's usual frame. Returns the rack's size.
    QSize Arrange(const std::vector<TDeviceImage*>& images, const std::vector<bool>& shown, bool editMode, QPoint centre,
                  QSize emptySize = kRackEmptySize);

    QFrame* const Block;
    QFrame* const Left;
    QFrame* const Right;
    QFrame* const Top;
    QFrame* const Bottom;
    QFrame* const Shelf1;
    QFrame* const Shelf2;
    QFrame* const Shelf3;
    QFrame* const Plinth;
};

// What a rack image reads of the device: a flag or number once polled, none before.
bool IsPolled(const TMibObject* obj);
std::optional<bool> PolledFlag(const TMibObject* obj);
std::optional<int> PolledInteger(const TMibObject* obj);
// Real and scaled items as reals, others as integers.
std::optional<double> PolledNumber(const TMibObject* obj);
// The value the device is to hold: a pending change's while one is pending, else the polled one.
std::optional<int> CurrentIntegerOf(const TMibObject* obj);
std::optional<double> CurrentNumberOf(const TMibObject* obj);

// The warning for a user without the right to shut rectifiers down, from a rack's menu.
QString RectifierShutdownRefusal(bool shutDown, const QString& userId);

}  // namespace ovd
