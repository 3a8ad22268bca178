#pragma once
// The racks of a Belko drawn as 28 device images (per controller a monitor and six rectifiers),
// arranged from the device's own layout record ("csys-Host-Data"). From its menu the user shows
// the loads, shuts rectifiers down and starts them, and, with configuration rights, arranges the
// images by dragging, marks which slots exist or applies a stored arrangement; every arrangement
// change is a pending change of the layout object. The Belko system page holds the panel.

#include "app/controls/RackFrame.h"
#include "devices/belko/pages/BelkoFrm.h"

#include <QPoint>
#include <vector>

class QFrame;
class QMenu;

namespace ovd {

class TBelkoMonitor;
class TBelkoRectifier;
class TDeviceImage;
class TEditableMibObject;

// The application-wide flag: a rack layout panel is being edited. It lives in the main window
// when there is one.
bool& RackLayoutEditingFlag();

class TBelkoRackLayoutForm : public TBelkoForm, public TRackFrame {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 2134;

    TBelkoRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int centreLeft, int centreTop);
    ~TBelkoRackLayoutForm() override;

    bool GetShowLoad() const { return FShowLoad; }
    void SetShowLoad(bool value);
    bool EditingRackLayout() const { return FEditMode; }
    bool Dragging() const { return FDragging; }
    // Record order: monitor 1 slot 0..6, then monitors 2..4; empty until built.
    const std::vector<TDeviceImage*>& Images() const { return FImages; }
    TDeviceImage* Image(int monitor, int slot) const;
    // The menu as opened on an image, or on the rack with null.
    void PopupOn(TDeviceImage* image);

    // Menu handlers.
    void RackAndDeviceMenuPopup();
    void MREditRackLayoutClick();
    void MRShowLoadClick();
    void MRLPresetClick(int tag);
    void MDSlotExistClick();
    void MDShutdownStartupClick();
    void FormDestroy();

    QMenu* PopupMenu = nullptr;
    QAction* MRShowLoad = nullptr;
    QMenu* MRLayout = nullptr;
    QAction* MRLayoutItem = nullptr;
    std::vector<QAction*> MRLPresets;  // MRLDefault, MRLPreset1..5
    QAction* MRLEditRackLayout = nullptr;
    QAction* MDSeparatorAct = nullptr;
    QAction* MDSlotExist = nullptr;
    QAction* MDShutdown = nullptr;
    QAction* MDOpen = nullptr;

protected:
    void UpdateDisplay() override;
    void SetScrollPanel() override {}
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;

private:
    void ReadRackLayout();
    void RefreshImage(TDeviceImage& image);
    void ArrangeImages();
    void WriteRackLayout();
    void ToggleEditMode();
    void FreeImages();
    void SetNewRecord(const QByteArray& record);
    TEditableMibObject* LayoutObject() const;
    bool SlavesExist() const;
    bool IsDevicePresent(const TDeviceImage& image) const;
    TBelkoMonitor& MonitorOf(const TDeviceImage& image) const;
    TBelkoRectifier* RectifierOf(const TDeviceImage& image) const;
    void DropOn(TDeviceImage& target, TDeviceImage& source);
    void ColourRack();

    QPoint FCentre;
    bool FEditMode = false;
    bool FLabels = false;
    bool FShowLoad = false;
    bool FDragging = false;
    bool FBuilt = false;
    QString FBuiltText;
    std::vector<TDeviceImage*> FImages;
    TDeviceImage* FMenuImage = nullptr;
};

}  // namespace ovd
