/*
 * Routes a control's mouse events to the item's menu, its click action, tool placement or a drag,
 * depending on button and edit mode. Dragging goes through FDrag, whose callback is MoveTo, so
 * each live move stores a map position, lays the item out and marks the layout modified.
 */
#include "app/maps/MapItem.h"

#include "app/maps/HotSpotFrm.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"

namespace ovd {

TMapItem::TMapItem(THotSpotForm& page) : FPage(page), FDrag([this](QPoint pos) { MoveTo(pos.x(), pos.y()); }) {}

void TMapItem::WireControl(TMapItemControl& control)
{
    // The hooks capture this, so the control must not deliver events once the item is gone.
    control.OnMouseDown = [this](Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m) { MouseDown(b, p, m); };
    control.OnMouseMove = [this](QPoint p) { FDrag.Move(p); };
    control.OnMouseUp = [this](Qt::MouseButton b, QPoint p) { MouseUp(b, p); };
    control.OnEnter = [this] { UpdateCursors(); };
}

void TMapItem::SetEditMode(bool on)
{
    FEditMode = on;
    // A click begun before the mode switch must not open the item on release.
    FClickPending = false;
    if (!on)
        FDrag.Release(QPoint());
    UpdateCursors();
}

void TMapItem::MouseDown(Qt::MouseButton button, QPoint pagePos, Qt::KeyboardModifiers modifiers)
{
    FPage.PageMouseDown();
    if (button == Qt::RightButton) {
        FPage.SetLastRightClick(pagePos);
        ShowMenu(FPage.mapToGlobal(pagePos));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (!FEditMode) {
        FClickPending = true;
        return;
    }
    // Placing takes coordinates from the picture's corner, dragging takes page coordinates; a
    // press that places nothing grabs the item.
    const QPoint picturePos = pagePos - FPage.PictureArea().topLeft();
    if (FPage.IsPlacingNewItem() && FPage.PlaceToolItem(picturePos.x(), picturePos.y(), modifiers & Qt::ShiftModifier))
        return;
    FDrag.Press(pagePos, Corner() - pagePos);
}

void TMapItem::MouseUp(Qt::MouseButton button, QPoint pagePos)
{
    if (button != Qt::LeftButton)
        return;
    if (FEditMode) {
        FDrag.Release(pagePos);
        return;
    }
    if (FClickPending) {
        FClickPending = false;
        Clicked();
    }
}

void TMapItem::MoveTo(int x, int y)
{
    StorePosition(DropPosition(FPage.PictureArea(), QPoint(x, y)));
    Layout();
    FPage.SetLayoutModified();
}

}  // namespace ovd
