#pragma once
// The window of one browser: the node tree on the left, a banner with the location of the current
// node, the six view tabs and the page on the right. It turns the tree's events into browser
// actions: selection, renaming, the popup menu, dragging nodes while the map layout is edited (with
// automatic scrolling and opening of branches), and the alarm marks beside the items, which flash
// while alarms wait to be acknowledged.

#include "app/browser/Browser.h"
#include "forms/MultilingualFrm.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovd {

class TMDIContainerForm;
class TBrowserTreeView;

// The browser window's part of the window-layout file.
class TBrowserFormState {
public:
    static inline const QString kClassName = QStringLiteral("TBrowserFormState");
    // The record after its identifier. Raises EStreamError descendants.
    static std::unique_ptr<TBrowserFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const;

    // 0 tree only, 1 page only, 2 both.
    int ViewLayout = 2;
    int TreeWidth = 200;
    bool BannerVisible = true;
    std::unique_ptr<TBrowserState> BrowserState;
};

class TBrowserForm : public TMultilingualForm, public IBrowserWindow {
    Q_OBJECT
public:
    enum TViewLayout : int { vlTreeOnly = 0, vlPageOnly = 1, vlBoth = 2 };
    enum TDropMode : int { dmBefore = 0, dmAfter = 1, dmInto = 2 };
    // The alarm mark shown beside an item (its state image), in item data.
    static constexpr int kStateImageRole = Qt::UserRole + 10;
    static constexpr int kAlarmFlashMs = 500;
    static constexpr int kScrollMs = 75;
    static constexpr int kOpenBranchMs = 1000;
    // The pointer this close to the tree's left or right edge scrolls it sideways.
    static constexpr int kSideScrollMargin = 20;

    // A new browser on the root map; container may be null (tests).
    explicit TBrowserForm(TMDIContainerForm* container);
    TBrowserForm(TMDIContainerForm* container, const TBrowserFormState& state);
    ~TBrowserForm() override;

    std::unique_ptr<TBrowserFormState> CreateFormState();
    TBrowser& Browser() const { return *FBrowser; }

    void ToggleTreeView();
    void TogglePageView();
    void SetViewLayout(int layout);
    int ViewLayout() const;
    void SetBannerVisible(bool visible);
    bool BannerVisible() const { return FBannerVisible; }
    bool CanGoToNext() const { return FBrowser->CanGoToNext(); }
    bool CanGoToPrevious() const { return FBrowser->CanGoToPrevious(); }
    bool CanGoToParent() const { return FBrowser->CanGoToParent(); }
    bool CanGoHome() const { return FBrowser->CanGoHome(); }

    // Called by the main window; the mode afterwards (still on after Cancel).
    bool SetEditMode(bool on);
    void EditLayoutClick();
    void EndEditMode();
    // The map-edit tool buttons of the main window while editing (the map page reads them).
    const QList<QAction*>& EditToolButtons() const { return FEditToolButtons; }

    // IBrowserWindow
    QWidget* Widget() override { return this; }
    void UpdateCaptions() override;
    void SetStatus(const QString& text, double dataAge) override;
    void EndTreeEdit() override;
    // Null forgets every item.
    void ForgetFlashingItem(QTreeWidgetItem* item) override;
    void RefreshAlarmMarks() override;

    void MarkAlarmItems(QTreeWidgetItem* item);
    void SetAlarmMark(QTreeWidgetItem* item);
    void AlarmFlashTick();
    const QList<QTreeWidgetItem*>& FlashingItems() const { return FFlashing; }
    static int StateImageOf(QTreeWidgetItem* item);

    // The popup menu for an item's node, made ready as on opening.
    void PreparePopupMenu(QTreeWidgetItem* item);
    TNode* PopupNode() const { return FPopupNode; }

    // Dragging a node inside the tree; positions are in the tree's viewport.
    bool CanDragItem(QTreeWidgetItem* item) const;
    void BeginNodeDrag(QTreeWidgetItem* item);
    // Accepted or not; places the arrow and runs the timers.
    bool DragOver(const QPoint& pos);
    // The drop where the pointer is, when it is accepted.
    void DropAt(const QPoint& pos);
    void EndNodeDrag();
    bool Dragging() const { return FDragItem != nullptr; }
    int DropMode() const { return FDropMode; }
    QTreeWidgetItem* DropTarget() const { return FDropTarget; }
    // The drop of dragged onto target in a mode, with its refusals and question.
    void DropNode(TNode& dragged, TNode& target, int mode);
    void ScrollTick();
    void OpenBranchTick();
    bool ScrollingLeft() const { return FScrollLeft; }
    bool ScrollingRight() const { return FScrollRight; }
    bool ScrollingUp() const { return FScrollUp; }
    bool ScrollingDown() const { return FScrollDown; }
    // Label editing of an item whose node may be renamed, in edit mode only.
    void StartLabelEdit(QTreeWidgetItem* item);
    // Renames an item through the node's validation, as the end of label editing does.
    void RenameItem(QTreeWidgetItem* item, const QString& text);

    // After the window was translated: every item's text from its node's caption, devices' names
    // and locations, the banner, the alarm marks and the page.
    void LanguageChanged();

    // Controls.
    QWidget* TreeViewPanel = nullptr;
    TBrowserTreeView* TreeView = nullptr;
    QLabel* DropArrow = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* SystemFormTabControl = nullptr;
    QTabBar* Tabs = nullptr;
    QWidget* BannerPanel = nullptr;
    QLabel* Location = nullptr;
    QWidget* SystemFormPanel = nullptr;
    QTimer AlarmFlashTimer;
    QTimer ScrollTVTimer;
    QTimer OpenBranchTimer;
    QMenu* TreeViewPopupMenu = nullptr;
    QAction* DeleteMenuItem = nullptr;
    QAction* RenameMenuItem = nullptr;
    QAction* N3 = nullptr;
    QAction* EnableCommsMI = nullptr;
    QAction* DisableCommsMI = nullptr;
    QAction* RefreshAlarmsMI = nullptr;
    QAction* RefreshDataMI = nullptr;
    QAction* OpenWebViewMI = nullptr;
    QMenu* AlarmBehaviourMenu = nullptr;
    QAction* AlarmBehaviourMenuItem = nullptr;
    TAlarmBehaviourMenuItems AlarmBehaviourItems;
    QAction* PropertiesMenuItem = nullptr;

    // The URL "Open Web View" opens for a device.
    static QUrl WebViewUrl(const TRps& rps);

    // Tree events, public for the tree view.
    void TreeMousePress(QMouseEvent* e);
    void TreeMouseMove(QMouseEvent* e);
    void TreeMouseRelease(QMouseEvent* e);
    void TreeKeyRelease(QKeyEvent* e);

protected:
    void SetHelpContexts() override;

private:
    void Build();
    void BuildPopupMenu();
    void Start();
    void StartFlashTimer();
    bool TreeShown() const;
    void CurrentItemChanged(QTreeWidgetItem* current);
    void ItemExpanded(QTreeWidgetItem* item);
    void ItemCollapsed(QTreeWidgetItem* item);
    void ClearMarksBelow(QTreeWidgetItem* item);
    void ClearMark(QTreeWidgetItem* item);
    void TabChanged(int index);
    void PopupAt(QTreeWidgetItem* item, const QPoint& globalPos);
    void RefreshData(bool alarms);
    void OpenWebView();
    QString NodeText(TNode& node) const;
    int TextLeft(QTreeWidgetItem* item) const;
    void PlaceArrow(QTreeWidgetItem* item, int mode);
    void TestAutoScroll(const QPoint& pos);
    void StopDragTimers();
    void SetTreeItemTexts(QTreeWidgetItem* item);

    TMDIContainerForm* FContainer;
    std::unique_ptr<TBrowser> FBrowser;
    QList<QTreeWidgetItem*> FFlashing;
    bool FFlashPhase = false;
    bool FSwitchingEditMode = false;
    QTreeWidgetItem* FPopupItem = nullptr;
    TNode* FPopupNode = nullptr;
    QPoint FMouseDownPos;
    QTreeWidgetItem* FPressItem = nullptr;
    QTreeWidgetItem* FDragItem = nullptr;
    QTreeWidgetItem* FDropTarget = nullptr;
    QTreeWidgetItem* FPreviousDropTarget = nullptr;
    int FDropMode = dmInto;
    bool FDropAccepted = false;
    int FTreeWidth = 200;
    bool FBannerVisible = true;
    bool FScrollLeft = false;
    bool FScrollRight = false;
    bool FScrollUp = false;
    bool FScrollDown = false;
    bool FDragLeftTree = false;
    QList<QAction*> FEditToolButtons;
};

}  // namespace ovd
