#pragma once
// The frame a rack of device images is drawn in: a silver block framed by navy strips with three
// shelf lines, and the navy plinth under it. A rack panel derives from it beside its page base.

#include "devices/framework/RackImages.h"

class QColor;
class QFrame;
class QWidget;

namespace ovd {

class TRackFrame {
public:
    // The block and the plinth under parent; the strips and shelves in the block.
    void BuildRackFrame(QWidget* parent);
    // The block and the plinth where placement puts them; the strips and shelves follow the size.
    void PlaceRackFrame(const TRackPlacement& placement);
    // From the top strip's lower edge to the first shelf: the first row's height.
    int FirstRowHeight() const;
    // The strips' and shelves' colour (navy unless a pending state colours them).
    void ColourRackFrame(const QColor& colour);

    QFrame* XBlockRack = nullptr;
    QFrame* XFrameRecLeft = nullptr;
    QFrame* XFrameRecRight = nullptr;
    QFrame* XFrameRecTop = nullptr;
    QFrame* XFrameRecBottom = nullptr;
    QFrame* XShelf1Rec = nullptr;
    QFrame* XShelf2Rec = nullptr;
    QFrame* XShelf3Rec = nullptr;
    QFrame* XRecBase = nullptr;
};

}  // namespace ovd
