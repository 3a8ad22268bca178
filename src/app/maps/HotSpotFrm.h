#pragma once
// The page of a hot-spot node (a map, or a Pontal whose page derives from it): the background
// picture with one hot spot per child (picture, caption, alarm frame) and the map's text labels.
// Outside map editing a click opens a hot spot's node or a label's web link; in map editing the
// page places new nodes and labels where the user clicks, moves items by dragging, renames them in
// place, copies, pastes and deletes them.

#include "app/maps/AlarmFrame.h"
#include "app/maps/MapPageBrowser.h"
#include "app/pages/SystemFrm.h"

#include <QPixmap>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace ovd {

class THotSpot;
class THotSpotNode;
class TMapHotSpotDef;
class TMapLabel;
class TMapLabelDef;

class THotSpotForm : public TSystemForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1120;

    THotSpotForm(QWidget* owner, THotSpotNode& node, QWidget* panel, const TCommTimerFactory& timers = CreateQtCommTimer);
    ~THotSpotForm() override;

    // True in edit mode while a placing tool button is down.
    virtual bool IsPlacingNewItem() = 0;
    virtual bool CanPaste() = 0;

    void SetEditMode(bool value) override;
    void PropertiesChanged() override;
    void UpdateAlarmIndicators() override;
    void systemMenuPopup() override;
    void Layout();

    // Positions are pixels relative to the picture area.
    void CreateNodeAt(const TNodeClass& nodeClass, int x, int y);
    void AddLabelAt(int x, int y);
    void PasteAt(int x, int y);
    bool PlaceToolItem(int x, int y, bool shift);
    void DeleteHotSpot(const QString& name);
    // The node's hot spots came, went or moved outside the page: the page shows them as they are.
    void SyncHotSpotsWithNode();
    void DeleteMapLabel(const TMapLabelDef& label);

    THotSpotNode& HotSpotNode() const;
    // The picture area P on the page.
    QRect PictureArea() const;
    IMapPageBrowser* MapBrowser() const;
    void SetLayoutModified();
    // The page's own mouse-down: ends a running inline edit.
    void PageMouseDown();
    // The last right click, relative to P; beside the picture held to its extent.
    QPoint MenuPosition() const;
    void SetLastRightClick(QPoint pagePos);

    // The inline editor over a caption; accept gets the typed text.
    void StartInlineEdit(const QRect& caption, const QString& text, std::function<void(const QString&)> accept);
    void AcceptInlineEdit();
    void CancelInlineEdit();
    bool InlineEditing() const;

    // The hot-spot and label popup menu, prepared for the item and shown at globalPos.
    void ShowHotSpotMenu(THotSpot& hotSpot, QPoint globalPos);
    void ShowLabelMenu(TMapLabel& label, QPoint globalPos);
    // Prepares the menu without showing it (the menus' own popup handlers, tests).
    void PrepareHotSpotMenu(THotSpot& hotSpot);
    void PrepareLabelMenu(TMapLabel& label);

    const std::vector<std::unique_ptr<THotSpot>>& HotSpots() const { return FHotSpots; }
    const std::vector<std::unique_ptr<TMapLabel>>& Labels() const { return FLabels; }
    THotSpot* FindHotSpot(const QString& name) const;
    TMapLabel* FindLabel(const TMapLabelDef& def) const;
    bool BlinkTimerActive() const { return Timer1.IsActive(); }
    bool HasBackground() const { return !FBackground.isNull(); }

    QLabel* Image1 = nullptr;
    QMenu* NewMenu = nullptr;
    QAction* NewMenuItem = nullptr;
    QAction* NewMapMenuItem = nullptr;
    QAction* NewPontalMenuItem = nullptr;
    QAction* NewTextLabelMenuItem = nullptr;
    QAction* PasteMenuItem = nullptr;

    QMenu* hotSpotMenu = nullptr;
    QAction* OpenHotSpotMenuItem = nullptr;
    QMenu* NewHotSpotMenu = nullptr;
    QAction* NewHotSpotMenuItem = nullptr;
    QAction* PasteHotSpotMenuItem = nullptr;
    QAction* CopyHotSpotMenuItem = nullptr;
    QAction* DeleteHotSpotMenuItem = nullptr;
    QAction* RenameHotSpotMenuItem = nullptr;
    QAction* EnableHotSpotCommsMenuItem = nullptr;
    QAction* DisableHotSpotCommsMenuItem = nullptr;
    QAction* RefreshHotSpotAlarmsMenuItem = nullptr;
    QAction* RefreshHotSpotDataMenuItem = nullptr;
    QAction* OpenWebViewHotSpotMenuItem = nullptr;
    QMenu* HotSpotAlarmBehaviourMenu = nullptr;
    QAction* HotSpotAlarmBehaviourMenuItem = nullptr;
    TAlarmBehaviourMenuItems HotSpotAlarmBehaviourItems;
    QAction* PropertiesHotSpotMenuItem = nullptr;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The New items that a page of another kind cannot hold (a Pontal holds no maps or Pontals).
    virtual bool CanHoldNewMaps() const { return true; }

private:
    struct TNewItem {
        QAction* Action;
        const TNodeClass* NodeClass;
    };

    void BuildMenus();
    void FillNewMenu(QMenu& menu, std::vector<TNewItem>& items, QAction*& mapItem, QAction*& pontalItem,
                     QAction*& labelItem);
    void PrepareNewItems(const std::vector<TNewItem>& items, QAction* mapItem, QAction* pontalItem);
    void LoadBackground();
    void AddOnScreenHotSpot(TMapHotSpotDef& def);
    void AddOnScreenLabel(TMapLabelDef& def);
    void PropertiesClick();
    void HotSpotPropertiesClick();
    void EnableCommsClick(bool enable);
    void DeleteMenuItemClick();
    void ToggleAlarmFrames();
    void UpdateTimer();
    // The item a hot-spot menu was prepared for: a hot spot or a label.
    THotSpot* FMenuHotSpot = nullptr;
    TMapLabel* FMenuLabel = nullptr;

    TBlinkTimer Timer1;
    QPixmap FBackground;
    std::vector<std::unique_ptr<THotSpot>> FHotSpots;
    std::vector<std::unique_ptr<TMapLabel>> FLabels;
    std::vector<TNewItem> FPageNewItems;
    std::vector<TNewItem> FHotSpotNewItems;
    QAction* FHotSpotNewMapItem = nullptr;
    QAction* FHotSpotNewPontalItem = nullptr;
    QAction* FHotSpotNewLabelItem = nullptr;
    QPoint FLastRightClick;
    bool FRightClickBesidePicture = false;
    QLineEdit* FInlineEditor = nullptr;
    std::function<void(const QString&)> FInlineAccept;
    bool FInitialised = false;
};

}  // namespace ovd
