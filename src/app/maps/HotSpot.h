#pragma once
// The on-screen form of one hot-spot definition on a map page: an alarm frame behind, the
// hot-spot picture and the caption. The map position names the caption's top-left corner; the
// picture sits centred above the caption.

#include "app/maps/MapItem.h"

#include <QString>

class QLabel;

namespace ovd {

class TMapHotSpotDef;
class TNode;

class THotSpot : public TMapItem {
public:
    THotSpot(THotSpotForm& page, TMapHotSpotDef& def);
    ~THotSpot() override;

    void Layout() override;
    void UpdateAlarmFrame();
    void ToggleAlarmFrame();
    // Selects the node in the browser, which navigates to it.
    void Open();
    void ShowMenu(QPoint globalPos) override;
    void StartRename();

    TMapHotSpotDef& Def() const { return *FDef; }
    TNode* Node() const;
    bool HasPicture() const { return FHasPicture; }

    QLabel* AlarmFrame = nullptr;
    TMapItemControl* HotSpotImage = nullptr;
    TMapItemControl* HotSpotLabel = nullptr;

protected:
    void Clicked() override { Open(); }
    QPoint Corner() const override;
    void StorePosition(QPoint mapPosition) override;
    void UpdateCursors() override;

private:
    void LoadPicture();
    void AcceptRename(const QString& name);

    TMapHotSpotDef* FDef;
    QString FLoadedPicture;
    bool FHasPicture = false;
};

}  // namespace ovd
