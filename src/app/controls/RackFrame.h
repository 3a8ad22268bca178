#pragma once
// The drawn rack that holds a rack panel's device images: a silver block framed by navy strips,
// with three shelf lines, and a navy plinth under it. The panel decides which images show; the
// frame places them, sizes the rack to them and stands it about the panel's anchor.

#include <QPoint>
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
    // and places it with the middle of its first shelf on centre. Returns the rack's size.
    QSize Arrange(const std::vector<TDeviceImage*>& images, const std::vector<bool>& shown, bool editMode, QPoint centre);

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
std::optional<bool> PolledFlag(const TMibObject* obj);
std::optional<double> PolledNumber(const TMibObject* obj);

}  // namespace ovd
