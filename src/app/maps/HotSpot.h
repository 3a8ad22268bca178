#pragma once
// The on-screen form of one hot-spot definition on a map page: an alarm frame behind, the
// hot-spot picture and the caption. The map position names the caption's top-left corner; the
// picture sits centred above the caption.

#include "app/maps/MapDragControl.h"

#include <QPointer>
#include <QString>

class QLabel;

namespace ovd {

class THotSpotForm;
class TMapHotSpotDef;
class TMapItemControl;
class TNode;

class THotSpot {
public:
    THotSpot(THotSpotForm& page, TMapHotSpotDef& def);
    ~THotSpot();
    THotSpot(const THotSpot&) = delete;
    THotSpot& operator=(const THotSpot&) = delete;

    void Layout();
    void UpdateAlarmFrame();
    void ToggleAlarmFrame();
    // Selects the node in the browser, which navigates to it.
    void Open();
    void SetEditMode(bool on);
    // Page coordinates of the caption's top-left corner.
    void MoveTo(int x, int y);
    void ShowMenu(QPoint globalPos);
    void StartRename();

    TMapHotSpotDef& Def() const { return *FDef; }
    TNode* Node() const;
    bool HasPicture() const { return FHasPicture; }

    QLabel* AlarmFrame = nullptr;
    TMapItemControl* HotSpotImage = nullptr;
    TMapItemControl* HotSpotLabel = nullptr;

private:
    void LoadPicture();
    void MouseDown(Qt::MouseButton button, QPoint pagePos, Qt::KeyboardModifiers modifiers);
    void MouseUp(Qt::MouseButton button, QPoint pagePos);
    void UpdateCursors();
    void AcceptRename(const QString& name);

    THotSpotForm& FPage;
    TMapHotSpotDef* FDef;
    TMapDragControl FDrag;
    QString FLoadedPicture;
    bool FHasPicture = false;
    bool FEditMode = false;
    // A press outside edit mode that may become a click.
    bool FClickPending = false;
};

}  // namespace ovd
