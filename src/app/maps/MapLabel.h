#pragma once
// The on-screen form of one text label on a map page; a label with a web link opens it on a click
// outside map editing.

#include "app/maps/MapItem.h"

namespace ovd {

class TMapLabelDef;

class TMapLabel : public TMapItem {
public:
    TMapLabel(THotSpotForm& page, TMapLabelDef& def);
    ~TMapLabel() override;

    void Layout() override;
    void ShowMenu(QPoint globalPos) override;
    void StartTextEdit();
    // False when the link is refused or nothing opened it.
    bool OpenLink();

    TMapLabelDef& Def() const { return *FDef; }

    TMapItemControl* MapLabelLabel = nullptr;

protected:
    void Clicked() override;
    QPoint Corner() const override;
    void StorePosition(QPoint mapPosition) override;
    void UpdateCursors() override;

private:
    void AcceptText(const QString& text);

    TMapLabelDef* FDef;
};

}  // namespace ovd
