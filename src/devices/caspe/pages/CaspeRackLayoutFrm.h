#pragma once
// The Caspe's rack drawn on its system page: the monitor and rectifiers 1 to 6 as device images,
// arranged from the device's layout record ("csys-Host-Data", the "RL1" record the Belko uses).
// Each image shows presence and size, alarm, shutdown, a slot not fitted and, on request, its
// load. The panel's rack and plinth live on the system page's content panel; the panel sizes the
// rack to the images it shows and reports how much taller than one shelf it has grown.

#include "devices/caspe/pages/CaspeFrm.h"

#include "app/controls/RackFrame.h"

#include <QPoint>
#include <functional>
#include <vector>

class QFrame;
class QMenu;

namespace ovd {

class TDeviceImage;
class TSystemAlarm;

class TCaspeRackLayoutForm : public TCaspeForm {
    Q_OBJECT
public:
    // The height of a rack of one shelf.
    static constexpr int kBaseHeight = 56;

    // The rack and plinth move onto parentControl; the middle of the first shelf lies on the
    // anchor's line, the rack centred on its left.
    TCaspeRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int anchorLeft, int anchorTop);
    ~TCaspeRackLayoutForm() override;

    bool GetShowLoad() const { return FShowLoad; }
    // The monitor first, then rectifiers 1 to 6; empty while the device is not registered.
    const std::vector<TDeviceImage*>& Images() const { return FImages; }
    // Rack height less one shelf's.
    int ExtraHeight() const { return FExtraHeight; }
    // Called after every arrangement.
    std::function<void()> RackResized;

    // The page moved the rack's anchor (its panels grew with their texts).
    void MoveAnchor(QPoint anchor);

    // The device's active alarm for rectifier n's image: its own, else the two rectifier alarms
    // of the whole plant.
    TSystemAlarm* FindRectifierAlarm(int n) const;

    void RackAndDeviceMenuPopup();
    void MRShowLoadClick();

    // The rack's framed block and its plinth, on the system page's content panel.
    QFrame* XBlockRack = nullptr;
    QFrame* XRecBase = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MRShowLoad = nullptr;

protected:
    void UpdateDisplay() override;
    void SetScrollPanel() override {}

private:
    void ReadRackLayout();
    void RefreshRectifier(TDeviceImage& image);
    void RefreshMonitor(TDeviceImage& image);
    void ArrangeImages();
    void FreeImages();
    bool IsDevicePresent(const TDeviceImage& image) const;
    void Popup(const QPoint& globalPos);

    TRackFrame FRack;
    QPoint FAnchor;
    int FExtraHeight = 0;
    bool FShowLoad = false;
    bool FBuilt = false;
    QString FBuiltText;
    std::vector<TDeviceImage*> FImages;
};

}  // namespace ovd
