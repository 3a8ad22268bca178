#pragma once
// The Abrin's rack drawn as one row of six device images: rectifiers 1 to 5 and the controller.
// Each shows whether its rectifier is present and how big it is, its alarm, whether it is shut
// down and, on request, its load as a bar. From the menu the user shows the loads and shuts a
// rectifier down or starts it. The positions are fixed; the Abrin system page holds the panel.

#include "app/controls/RackFrame.h"
#include "devices/abrin/pages/AbrinFrm.h"

#include <QPoint>
#include <cstdint>
#include <vector>

class QFrame;
class QMenu;

namespace ovd {

class TAbrinRectifier;
class TDeviceImage;

class TAbrinRackLayoutForm : public TAbrinForm {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 2134;
    static constexpr int kRectifiers = 5;
    static constexpr int kControllerColumn = 6;

    TAbrinRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int centreLeft, int centreTop);

    bool GetShowLoad() const { return FShowLoad; }
    void SetShowLoad(bool value);
    // Index 0 the controller, 1..5 the rectifiers; empty while the device is not registered.
    const std::vector<TDeviceImage*>& Images() const { return FImages; }
    // The menu as opened on an image, or on the rack with null.
    void PopupOn(TDeviceImage* image);

    // Menu handlers.
    void RackAndDeviceMenuPopup();
    void MRShowLoadClick();
    void MDShutdownStartupClick();

    // The rack and its plinth, on the page that holds the panel.
    QFrame* XBlockRack = nullptr;
    QFrame* XRecBase = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MRShowLoad = nullptr;
    QAction* MRLayoutItem = nullptr;
    QAction* MDSeparatorAct = nullptr;
    QAction* MDSlotExist = nullptr;
    QAction* MDShutdown = nullptr;
    QAction* MDOpen = nullptr;

protected:
    void Initialise() override;
    void UpdateDisplay() override;
    void SetScrollPanel() override {}

private:
    void CreateImages();
    void FreeImages();
    void RefreshImage(TDeviceImage& image);
    void ArrangeImages();
    bool IsDevicePresent(const TDeviceImage& image) const;
    TAbrinRectifier* RectifierOf(const TDeviceImage& image) const;
    // The urgency of the first active alarm of the rectifier's own slot, then of the two slots
    // over several rectifiers; none when no such alarm is active.
    bool FindRectifierAlarm(int rectifier, bool& urgent) const;

    TRackFrame FRack;
    QPoint FCentre;
    bool FShowLoad = false;
    std::vector<TDeviceImage*> FImages;
    TDeviceImage* FMenuImage = nullptr;
};

}  // namespace ovd
