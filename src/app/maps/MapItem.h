#pragma once
// What a hot spot and a label share on a map page: the mouse on their controls. The right button
// opens the item's menu; outside edit mode a left click opens the item; in edit mode a left press
// places the selected tool's item or grabs the item for a drag.

#include "app/maps/MapDragControl.h"

#include <QPoint>

namespace ovd {

class THotSpotForm;
class TMapItemControl;

class TMapItem {
public:
    explicit TMapItem(THotSpotForm& page);
    virtual ~TMapItem() = default;
    TMapItem(const TMapItem&) = delete;
    TMapItem& operator=(const TMapItem&) = delete;

    virtual void Layout() = 0;
    virtual void ShowMenu(QPoint globalPos) = 0;
    virtual void SetEditMode(bool on);
    // Page coordinates of the item's top-left corner.
    void MoveTo(int x, int y);

protected:
    void WireControl(TMapItemControl& control);
    // A left click outside edit mode.
    virtual void Clicked() = 0;
    // The corner that the map position names, in page coordinates.
    virtual QPoint Corner() const = 0;
    virtual void StorePosition(QPoint mapPosition) = 0;
    virtual void UpdateCursors() = 0;

    THotSpotForm& FPage;
    bool FEditMode = false;

private:
    void MouseDown(Qt::MouseButton button, QPoint pagePos, Qt::KeyboardModifiers modifiers);
    void MouseUp(Qt::MouseButton button, QPoint pagePos);

    TMapDragControl FDrag;
    // A press outside edit mode that may become a click.
    bool FClickPending = false;
};

}  // namespace ovd
