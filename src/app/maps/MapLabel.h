#pragma once
// The on-screen form of one text label on a map page; a label with a web link opens it on a click
// outside map editing.

#include "app/maps/MapDragControl.h"

class QLabel;

namespace ovd {

class THotSpotForm;
class TMapItemControl;
class TMapLabelDef;

class TMapLabel {
public:
    TMapLabel(THotSpotForm& page, TMapLabelDef& def);
    ~TMapLabel();
    TMapLabel(const TMapLabel&) = delete;
    TMapLabel& operator=(const TMapLabel&) = delete;

    void Layout();
    void SetEditMode(bool on);
    // Page coordinates of the label's top-left corner.
    void MoveTo(int x, int y);
    void ShowMenu(QPoint globalPos);
    void StartTextEdit();
    // False when the link is refused or nothing opened it.
    bool OpenLink();

    TMapLabelDef& Def() const { return *FDef; }

    TMapItemControl* MapLabelLabel = nullptr;

private:
    void MouseDown(Qt::MouseButton button, QPoint pagePos, Qt::KeyboardModifiers modifiers);
    void MouseUp(Qt::MouseButton button, QPoint pagePos);
    void UpdateCursor();
    void AcceptText(const QString& text);

    THotSpotForm& FPage;
    TMapLabelDef* FDef;
    TMapDragControl FDrag;
    bool FEditMode = false;
    bool FClickPending = false;
};

}  // namespace ovd
