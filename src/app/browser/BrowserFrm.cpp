/*
 * Puts a browser into a window: a tree beside a page area with view tabs and a banner, plus the
 * tree's popup menu, caption editing and node dragging. Tree and tab events are passed to
 * FBrowser, which changes the node, view or page; UpdateCaptions then rebuilds the banner and
 * window title from FBrowser's state. Build has to run before FBrowser is created, because the
 * browser is handed the tree and the panel, so handlers that can run early test FBrowser for null.
 * Popup actions work on the node that PreparePopupMenu stored last. Layout, tree width, banner and
 * browser state leave through CreateFormState and return through the second constructor.
 */
#include "app/browser/BrowserFrm.h"

#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"
#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/BrowserTreeView.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/browser/TreeImages.h"
#include "app/main/MainFrm.h"
#include "app/pages/RPSFrm.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/CommsSettings.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Least width of the tree panel, and the least width SetViewLayout gives the page beside it.
constexpr int kSplitterMinSize = 30;
// Split into red, green and blue bytes by UpdateCaptions: 0x00, 0x80 and 0x00 give the green shown
// behind the banner during editing.
constexpr int kBannerColour = 0x008000;
constexpr int kBannerHelp = 1072;
constexpr int kAlarmsHelp = 1070;

// Finds the nearest device root at or above the node, the node itself included. Null when the node
// lies in no device or is null.
const TRpsRootNode* DeviceRootOf(const TNode* node)
{
    for (; node; node = node->GetParent())
        if (const auto* root = dynamic_cast<const TRpsRootNode*>(node))
            return root;
    return nullptr;
}

// Draws an arrow pointing right: the shaft runs from x 0 to 10 between y 4 and 8, and the head
// spans y 0 to 12 with its tip at (17, 6).
QPixmap ArrowPixmap()
{
    QPixmap pixmap(18, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0xc0));
    const QPointF points[] = {{0, 4}, {10, 4}, {10, 0}, {17, 6}, {10, 12}, {10, 8}, {0, 8}};
    p.drawPolygon(points, 7);
    p.end();
    return pixmap;
}

}  // namespace

// The window-layout record.

std::unique_ptr<TBrowserFormState> TBrowserFormState::CreateFromReader(TReader& reader)
{
    // Reads the fields in the order SaveToWriter writes them, apart from the leading identifier,
    // which has to be consumed before this call. A new field must be added to both at the same
    // place.
    auto state = std::make_unique<TBrowserFormState>();
    state->ViewLayout = reader.ReadInteger();
    // Accepts 0, 1 and 2; a stored 3 raises EReadError before anything further is read.
    if (state->ViewLayout < 0 || state->ViewLayout > 2)
        throw EReadError(TranslateText(QStringLiteral("BrowserFormState stored with incorrect value for ViewType.")));
    state->TreeWidth = reader.ReadInteger();
    state->BannerVisible = reader.ReadBoolean();
    // Skips the identifier that TBrowserState writes ahead of its record, since its reader starts
    // after it.
    reader.ReadIdent();
    state->BrowserState = TBrowserState::CreateFromReader(reader);
    return state;
}

void TBrowserFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(ViewLayout);
    writer.WriteInteger(TreeWidth);
    writer.WriteBoolean(BannerVisible);
    // The reader expects a nested record in every case, so a missing browser state is written as a
    // default one.
    if (BrowserState)
        BrowserState->SaveToWriter(writer);
    else
        TBrowserState().SaveToWriter(writer);
}

// The window.

TBrowserForm::TBrowserForm(TMDIContainerForm* container) : TMultilingualForm(container), FContainer(container)
{
    Build();
    // The tree has to be filled by the browser before its root item can be made current below.
    // FBrowser is set by then, so the change of item reaches GoToNode.
    FBrowser = std::make_unique<TBrowser>(*this, *TreeView, *SystemFormPanel, TreeImages());
    if (QTreeWidgetItem* root = TreeView->topLevelItem(0))
        TreeView->setCurrentItem(root);
    UpdateCaptions();
    Start();
}

TBrowserForm::TBrowserForm(TMDIContainerForm* container, const TBrowserFormState& state)
    : TMultilingualForm(container), FContainer(container)
{
    Build();
    // A stored width of 10 becomes 30. This precedes SetViewLayout, which sizes the splitter from
    // FTreeWidth.
    FTreeWidth = std::max(state.TreeWidth, kSplitterMinSize);
    SetViewLayout(state.ViewLayout);
    if (state.BrowserState)
        FBrowser = std::make_unique<TBrowser>(*this, *state.BrowserState, *TreeView, *SystemFormPanel, TreeImages());
    else
        FBrowser = std::make_unique<TBrowser>(*this, *TreeView, *SystemFormPanel, TreeImages());
    // Covers a browser that ended up without a current node, with or without a saved state; the
    // window then starts at the root.
    if (!FBrowser->CurrentNode())
        FBrowser->SelectNode(GetNodeList().GetRoot());
    FBrowser->SelectTreeItem(FBrowser->CurrentNode());
    FBannerVisible = state.BannerVisible;
    BannerPanel->setVisible(FBannerVisible);
    {
        // The browser already has this view, so the tab is set silently; a signal would make
        // TabChanged set the view again.
        const QSignalBlocker blocker(Tabs);
        Tabs->setCurrentIndex(FBrowser->ViewType());
    }
    UpdateCaptions();
    Start();
}

TBrowserForm::~TBrowserForm()
{
    // The timers stop first, so that no tick works on flashing items or the browser while they go
    // away.
    AlarmFlashTimer.stop();
    ScrollTVTimer.stop();
    OpenBranchTimer.stop();
    FFlashing.clear();
    // The browser holds references to the tree and the panel, so it goes while they still exist.
    // reset() makes the pointer null before deleting, so CurrentItemChanged and UpdateCaptions
    // return at once if the teardown triggers them.
    FBrowser.reset();
}

void TBrowserForm::Build()
{
    setWindowTitle(QStringLiteral("System Browser"));
    // Turns the dialog into a plain child widget, so that it sits inside the container instead of
    // opening as a window of its own.
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Keeps the user from dragging a pane down to nothing; ViewLayout tells hidden panes by their
    // hidden flag, not by their width.
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);

    TreeViewPanel = new QWidget(Splitter);
    TreeViewPanel->setObjectName(QStringLiteral("TreeViewPanel"));
    TreeViewPanel->setMinimumWidth(kSplitterMinSize);
    auto* treeLayout = new QVBoxLayout(TreeViewPanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView = new TBrowserTreeView(*this, TreeViewPanel);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    treeLayout->addWidget(TreeView);
    // A child of the viewport, so its position uses the same coordinates as the item rectangles
    // and mouse positions of the tree.
    DropArrow = new QLabel(TreeView->viewport());
    DropArrow->setObjectName(QStringLiteral("DropArrow"));
    DropArrow->setPixmap(ArrowPixmap());
    DropArrow->resize(DropArrow->pixmap().size());
    // Lets mouse events pass through to the tree under the arrow during a drag.
    DropArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    DropArrow->hide();

    SystemFormTabControl = new QWidget(Splitter);
    SystemFormTabControl->setObjectName(QStringLiteral("SystemFormTabControl"));
    auto* tabLayout = new QVBoxLayout(SystemFormTabControl);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    Tabs = new QTabBar(SystemFormTabControl);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setExpanding(false);
    // The order must match the bv values: a tab index goes to SetViewType as it is, and ViewType()
    // is used as the tab index when a window is restored.
    for (const char* tab : {"System", "RPS List", "Alarms", "Event Log", "Data Log", "Pending Changes"})
        Tabs->addTab(QString::fromLatin1(tab));
    tabLayout->addWidget(Tabs);
    BannerPanel = new QWidget(SystemFormTabControl);
    BannerPanel->setObjectName(QStringLiteral("BannerPanel"));
    BannerPanel->setAutoFillBackground(true);
    auto* bannerLayout = new QHBoxLayout(BannerPanel);
    bannerLayout->setContentsMargins(6, 3, 6, 3);
    Location = new QLabel(BannerPanel);
    Location->setObjectName(QStringLiteral("Location"));
    QFont bannerFont = Location->font();
    bannerFont.setBold(true);
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.25);
    Location->setFont(bannerFont);
    bannerLayout->addWidget(Location);
    tabLayout->addWidget(BannerPanel);
    SystemFormPanel = new TPagePanel(SystemFormTabControl);
    SystemFormPanel->setObjectName(QStringLiteral("SystemFormPanel"));
    tabLayout->addWidget(SystemFormPanel, 1);
    Splitter->setStretchFactor(0, 0);
    // With factors 0 and 1, extra window width goes to the page side and the tree keeps its width.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({FTreeWidth, 600});

    AlarmFlashTimer.setInterval(kAlarmFlashMs);
    ScrollTVTimer.setInterval(kScrollMs);
    OpenBranchTimer.setInterval(kOpenBranchMs);
    // Fires once per start, unlike the two repeating timers above.
    OpenBranchTimer.setSingleShot(true);
    connect(&AlarmFlashTimer, &QTimer::timeout, this, &TBrowserForm::AlarmFlashTick);
    connect(&ScrollTVTimer, &QTimer::timeout, this, &TBrowserForm::ScrollTick);
    connect(&OpenBranchTimer, &QTimer::timeout, this, &TBrowserForm::OpenBranchTick);
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { CurrentItemChanged(current); });
    connect(TreeView, &QTreeWidget::itemExpanded, this, &TBrowserForm::ItemExpanded);
    connect(TreeView, &QTreeWidget::itemCollapsed, this, &TBrowserForm::ItemCollapsed);
    // A double click on the current item leads from a list view back to the node's own page.
    // Changing the tab does the work, through TabChanged.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item == TreeView->currentItem() && FBrowser->ViewType() != bvSystem)
            Tabs->setCurrentIndex(bvSystem);
    });
    // Connected after the tabs are added, because QTabBar reports a current change as soon as the
    // first tab goes in.
    connect(Tabs, &QTabBar::currentChanged, this, &TBrowserForm::TabChanged);
    BuildPopupMenu();
}

void TBrowserForm::BuildPopupMenu()
{
    // The menu is built once. Its actions read FPopupNode when triggered rather than capturing a
    // node, so PreparePopupMenu must run before each popup.
    TreeViewPopupMenu = new QMenu(this);
    TreeViewPopupMenu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
    auto item = [this](const char* caption, auto slot) {
        QAction* a = TreeViewPopupMenu->addAction(QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    DeleteMenuItem = item("Dele&te", [this] {
        if (FPopupNode)
            FBrowser->DeleteHotSpot(*FPopupNode);
    });
    // TreeKeyRelease handles the same key for the current item, whereas this action works on the
    // popup's node.
    DeleteMenuItem->setShortcut(QKeySequence(Qt::Key_Delete));
    RenameMenuItem = item("Rena&me", [this] { StartLabelEdit(FPopupItem); });
    RenameMenuItem->setShortcut(QKeySequence(Qt::Key_F2));
    N3 = TreeViewPopupMenu->addSeparator();
    EnableCommsMI = item("&Enable Comms", [this] {
        if (FPopupNode)
            FBrowser->EnableComms(*FPopupNode);
    });
    DisableCommsMI = item("&Disable Comms", [this] {
        if (FPopupNode)
            FBrowser->DisableComms(*FPopupNode);
    });
    RefreshAlarmsMI = item("Refresh A&larms", [this] { RefreshData(true); });
    RefreshDataMI = item("Re&fresh Data", [this] { RefreshData(false); });
    TreeViewPopupMenu->addSeparator();
    OpenWebViewMI = item("Open &Web View", &TBrowserForm::OpenWebView);
    TreeViewPopupMenu->addSeparator();
    AlarmBehaviourMenu = TreeViewPopupMenu->addMenu(QStringLiteral("&Alarm Behaviour"));
    AlarmBehaviourMenuItem = AlarmBehaviourMenu->menuAction();
    AlarmBehaviourItems.ViewEditBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("&View Behaviour"));
    AlarmBehaviourItems.Separator = AlarmBehaviourMenu->addSeparator();
    AlarmBehaviourItems.CopyParentBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("&Copy Behaviour from <above>"));
    AlarmBehaviourItems.DeleteThisBehaviour = AlarmBehaviourMenu->addAction(QStringLiteral("Delete &this Behaviour"));
    AlarmBehaviourItems.DeleteChildBehaviours = AlarmBehaviourMenu->addAction(QStringLiteral("Delete &all Child Behaviours"));
    // Prepares the submenu again at the moment it opens, in addition to the call in
    // PreparePopupMenu.
    connect(AlarmBehaviourMenu, &QMenu::aboutToShow, this, [this] {
        if (FPopupNode)
            GetAlarmBehaviourMenuEventContainer().Prepare(*FPopupNode, AlarmBehaviourItems);
    });
    PropertiesMenuItem = item("P&roperties", [this] {
        if (FPopupNode)
            FBrowser->ShowProperties(*FPopupNode);
    });
}

void TBrowserForm::SetHelpContexts()
{
    SetHelpContext(this, 1080);
    SetHelpContext(TreeView, 1090);
}

void TBrowserForm::Start()
{
    RefreshAlarmMarks();
    show();
}

// Layouts.

int TBrowserForm::ViewLayout() const
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false for
    // both panels while the window is not yet shown, as during construction.
    if (TreeViewPanel->isHidden())
        return vlPageOnly;
    return SystemFormTabControl->isHidden() ? vlTreeOnly : vlBoth;
}

bool TBrowserForm::TreeShown() const
{
    return !TreeViewPanel->isHidden();
}

void TBrowserForm::SetViewLayout(int layout)
{
    // The user's splitter position is read before the page is hidden, since afterwards the tree
    // takes the full width.
    if (ViewLayout() == vlBoth && layout == vlTreeOnly)
        FTreeWidth = Splitter->sizes().value(0, FTreeWidth);
    TreeViewPanel->setHidden(layout == vlPageOnly);
    SystemFormTabControl->setHidden(layout == vlTreeOnly);
    if (layout == vlBoth) {
        // With a tree width of 200 and a splitter of 800 the panes get 200 and 600. A splitter of
        // 100, not yet laid out, counts as 230 and gives 200 and 30, so the page width is never
        // negative.
        const int total = std::max(Splitter->width(), FTreeWidth + kSplitterMinSize);
        Splitter->setSizes({FTreeWidth, total - FTreeWidth});
    }
    StartFlashTimer();
    // The restoring constructor sets the layout before the browser exists.
    if (FBrowser)
        UpdateCaptions();
}

void TBrowserForm::ToggleTreeView()
{
    // Does nothing in the tree-only layout, because hiding the tree there would leave an empty
    // window.
    const int layout = ViewLayout();
    if (layout == vlBoth)
        SetViewLayout(vlPageOnly);
    else if (layout == vlPageOnly)
        SetViewLayout(vlBoth);
}

void TBrowserForm::TogglePageView()
{
    // Likewise does nothing in the page-only layout, so one pane stays shown.
    const int layout = ViewLayout();
    if (layout == vlBoth)
        SetViewLayout(vlTreeOnly);
    else if (layout == vlTreeOnly)
        SetViewLayout(vlBoth);
}

void TBrowserForm::SetBannerVisible(bool visible)
{
    FBannerVisible = visible;
    BannerPanel->setVisible(visible);
    if (FContainer)
        FContainer->ApplyCaption();
}

std::unique_ptr<TBrowserFormState> TBrowserForm::CreateFormState()
{
    auto state = std::make_unique<TBrowserFormState>();
    state->ViewLayout = ViewLayout();
    // The splitter's figure is the user's width just when both panes are shown; in other layouts
    // the remembered width is stored.
    state->TreeWidth = ViewLayout() == vlBoth ? Splitter->sizes().value(0, FTreeWidth) : FTreeWidth;
    state->BannerVisible = FBannerVisible;
    state->BrowserState = FBrowser->CreateState();
    return state;
}

// Edit mode.

bool TBrowserForm::SetEditMode(bool on)
{
    // Set for the whole call, which may show message boxes and thus keep processing events in the
    // meantime.
    FSwitchingEditMode = true;
    FBrowser->SetEditMode(on);
    FSwitchingEditMode = false;
    FEditToolButtons.clear();
    // Asks the browser again instead of trusting the argument: Cancel keeps editing on, and
    // pending changes keep it off. The return value reports the same real state.
    if (FBrowser->EditMode())
        if (TMainForm* main = GetMainForm())
            FEditToolButtons = main->EditToolBar()->actions();
    UpdateCaptions();
    return FBrowser->EditMode();
}

void TBrowserForm::EditLayoutClick()
{
    // Goes through the main window, whose own flag decides the direction of the switch, rather
    // than through SetEditMode of this window.
    if (TMainForm* main = GetMainForm())
        main->SetEditLayoutMode(!main->EditingLayout);
}

void TBrowserForm::EndEditMode()
{
    if (!FBrowser->EditMode())
        return;
    FBrowser->EndEditMode();
    UpdateCaptions();
}

// Captions.

QString TBrowserForm::NodeText(TNode& node) const
{
    // A device root is named with its place, a page below it with its device. For a device Pump in
    // Hall the root gives "Hall - Pump", and its pages begin with "Pump - ".
    if (const auto* device = dynamic_cast<const TRpsNode*>(&node)) {
        if (device->IsRootNode())
            return (node.GetParent() ? node.GetParent()->GetDisplayCaption() + QStringLiteral(" - ") : QString()) +
                   node.GetDisplayCaption();
        const TRpsRootNode* root = DeviceRootOf(&node);
        return (root ? root->GetDisplayCaption() + QStringLiteral(" - ") : QString()) + device->GetQualifiedCaption();
    }
    return node.GetDisplayCaption();
}

void TBrowserForm::UpdateCaptions()
{
    // There may be no browser yet during construction, or no node; the captions then stay as they
    // are.
    TNode* node = FBrowser ? FBrowser->CurrentNode() : nullptr;
    if (!node)
        return;
    const QString text = NodeText(*node);
    IBrowserViewPage* page = FBrowser->ViewPage();
    const QString filtered = page && page->IsFiltered()
                                 ? QStringLiteral(" (") + TranslateText(QStringLiteral("Filtered")) + QLatin1Char(')')
                                 : QString();
    // Adds text just for an active restriction, so an unrestricted log shows no trailing
    // separator.
    auto restriction = [page] {
        const TRestrictionState* r = page ? page->Restriction() : nullptr;
        return r && r->IsActive() ? QStringLiteral(" - ") + r->GetDescription() : QString();
    };
    auto waiting = [page] {
        return page && page->IsWaiting() ? QStringLiteral(" : ") + TranslateText(QStringLiteral("Waiting...")) : QString();
    };
    QString banner;
    // Starts from the page's own help context; the system and alarm views replace it below.
    int help = page ? page->HelpContext() : 0;
    switch (FBrowser->ViewType()) {
    case bvSystem:
        banner = text;
        help = kBannerHelp;
        break;
    case bvRpsList:
        banner = TranslateText(QStringLiteral("RPS List")) + filtered;
        break;
    case bvAlarms:
        banner = TranslateText(QStringLiteral("Alarm List")) + filtered;
        help = kAlarmsHelp;
        break;
    case bvEventLog:
        banner = TranslateText(QStringLiteral("Event Log"));
        // The parts follow a fixed order: query, restriction, filter mark, waiting mark. Without a
        // page the plain view name remains.
        if (page)
            banner += QStringLiteral(" - ") + page->QueryCaption() + restriction() + filtered + waiting();
        break;
    case bvDataLog:
        banner = TranslateText(QStringLiteral("Data Log"));
        // Within a device the log is named after the device root, even when a page node is
        // current. A node with a group number of 0 or more is named by its own text, and other
        // nodes leave just the view name.
        if (const TRpsRootNode* root = DeviceRootOf(node)) {
            banner += QStringLiteral(" - ") + root->GetDisplayCaption();
            if (page)
                banner += QLatin1Char(' ') + page->QueryCaption() + restriction() + filtered + waiting();
        } else if (BrowserModelServices().GroupNumberOfNode && BrowserModelServices().GroupNumberOfNode(*node) >= 0) {
            banner += QStringLiteral(" - ") + text + restriction() + waiting();
        }
        break;
    default:
        banner = TranslateText(QStringLiteral("Pending Changes List"));
        break;
    }
    Location->setText(banner);
    SetHelpContext(BannerPanel, help);
    SetHelpContext(SystemFormTabControl, help);
    // Outside editing the background is the application's disabled text colour, which serves as a
    // backdrop for the white text.
    QPalette palette = BannerPanel->palette();
    palette.setColor(QPalette::Window, FBrowser->EditMode() ? QColor(kBannerColour >> 16, (kBannerColour >> 8) & 0xFF, kBannerColour & 0xFF)
                                                             : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    palette.setColor(QPalette::WindowText, Qt::white);
    BannerPanel->setPalette(palette);
    Location->setPalette(palette);
    const QString caption =
        FBrowser->EditMode() ? banner + TranslateText(QStringLiteral(" - [ editing ]")) : banner;
    setWindowTitle(caption);
    if (FContainer)
        FContainer->SetTitle(caption);
}

void TBrowserForm::SetStatus(const QString& text, double dataAge)
{
    if (FContainer)
        FContainer->ShowStatus(text, dataAge);
}

// Tree events.

void TBrowserForm::CurrentItemChanged(QTreeWidgetItem* current)
{
    // The browser fills the tree inside its constructor, before FBrowser is assigned, so signals
    // from that phase end here.
    if (!FBrowser)
        return;
    if (TNode* node = TBrowser::NodeOf(current))
        FBrowser->GoToNode(*node);
    // Runs even when the new item has no node, so the navigation state is refreshed for an empty
    // selection too.
    if (TMainForm* main = GetMainForm())
        main->UpdateNavigation();
}

void TBrowserForm::TabChanged(int index)
{
    if (!FBrowser)
        return;
    // The view changes first, because UpdateCaptions reads the view type and the page from the
    // browser.
    FBrowser->SetViewType(index);
    UpdateCaptions();
}

void TBrowserForm::EndTreeEdit()
{
    if (TreeView->IsEditing()) {
        TreeView->CommitEdit();
        // Lets events queued by the commit run before the caller goes on, for instance to ask
        // about saving.
        QCoreApplication::processEvents();
    }
}

void TBrowserForm::RenameItem(QTreeWidgetItem* item, const QString& text)
{
    TNode* node = TBrowser::NodeOf(item);
    if (!node)
        return;
    QString errorText;
    // The node decides whether the text is acceptable. The item then shows the node's display
    // caption, which need not equal the typed text.
    if (node->ValidateCaption(text, errorText)) {
        node->SetCaption(text);
        item->setText(0, node->GetDisplayCaption());
        UpdateCaptions();
        return;
    }
    IvMessageDlg(errorText, {}, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0);
    // The node was not changed, so its caption replaces the rejected text in the tree.
    item->setText(0, node->GetDisplayCaption());
}

void TBrowserForm::StartLabelEdit(QTreeWidgetItem* item)
{
    const TNode* node = TBrowser::NodeOf(item);
    if (!node || !FBrowser->EditMode() || !node->CanRename())
        return;
    // QTreeWidget does not open an editor on an item without this flag, so it has to be set before
    // editItem.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    TreeView->editItem(item);
}

void TBrowserForm::TreeMousePress(QMouseEvent* e)
{
    FMouseDownPos = e->position().toPoint();
    QTreeWidgetItem* item = TreeView->itemAt(FMouseDownPos);
    // Forgets the item of an earlier press, so that a later move cannot start dragging it.
    FPressItem = nullptr;
    // The press just remembers the item; TreeMouseMove starts the drag once the mouse has moved
    // far enough, so a plain click still selects.
    if (e->button() == Qt::LeftButton && FBrowser->EditMode() && CanDragItem(item))
        FPressItem = item;
    else if (e->button() == Qt::RightButton && item)
        PopupAt(item, TreeView->viewport()->mapToGlobal(FMouseDownPos));
}

void TBrowserForm::TreeMouseMove(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // While a drag runs, moves do nothing but update its target.
    if (FDragItem) {
        DragOver(pos);
        return;
    }
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down starts the drag. The left button must still be held.
    if (FPressItem && (e->buttons() & Qt::LeftButton) &&
        (pos - FMouseDownPos).manhattanLength() >= QApplication::startDragDistance())
        BeginNodeDrag(FPressItem);
}

void TBrowserForm::TreeMouseRelease(QMouseEvent* e)
{
    FPressItem = nullptr;
    if (!FDragItem)
        return;
    // The drop must come before EndNodeDrag, while the drag is still in progress.
    DropAt(e->position().toPoint());
    EndNodeDrag();
}

void TBrowserForm::TreeKeyRelease(QKeyEvent* e)
{
    // Keys belong to the open caption editor. Without this test, pressing Delete while correcting
    // a caption would offer to delete the node.
    if (TreeView->IsEditing())
        return;
    QTreeWidgetItem* item = TreeView->currentItem();
    TNode* node = TBrowser::NodeOf(item);
    if (!node)
        return;
    switch (e->key()) {
    case Qt::Key_Menu:
        // A key press has no mouse position, so the menu opens at the centre of the item.
        PopupAt(item, TreeView->viewport()->mapToGlobal(TreeView->visualItemRect(item).center()));
        break;
    case Qt::Key_F2:
        StartLabelEdit(item);
        break;
    case Qt::Key_Delete:
        // The key bypasses the menu, so the conditions that hide or disable its Delete entry are
        // tested again here.
        if (FBrowser->EditMode() && node->CanDelete())
            FBrowser->DeleteHotSpot(*node);
        break;
    default:
        break;
    }
}

// The popup menu.

void TBrowserForm::PreparePopupMenu(QTreeWidgetItem* item)
{
    // Stored for the actions, which run later, after the menu has closed. With no node the entries
    // keep their previous state.
    FPopupItem = item;
    FPopupNode = TBrowser::NodeOf(item);
    TNode* node = FPopupNode;
    if (!node)
        return;
    const bool edit = FBrowser->EditMode();
    // Edit mode decides whether the edit entries appear at all; the node's own rules then decide
    // whether they are enabled.
    DeleteMenuItem->setVisible(edit);
    RenameMenuItem->setVisible(edit);
    N3->setVisible(edit);
    DeleteMenuItem->setEnabled(node->CanDelete());
    RenameMenuItem->setEnabled(node->CanRename());
    TRps* rps = TBrowser::DeviceOf(*node);
    // Outside map editing, properties are offered for devices alone.
    PropertiesMenuItem->setVisible(edit || rps);
    const bool comms = rps && BrowserCurrentUser().HasRight(ar_EditComms);
    EnableCommsMI->setVisible(comms);
    DisableCommsMI->setVisible(comms);
    if (rps) {
        // At most one of the two entries is enabled, and neither while the device is stopping.
        EnableCommsMI->setEnabled(!rps->CommsEnabled && !rps->Stopping);
        DisableCommsMI->setEnabled(rps->CommsEnabled && !rps->Stopping);
    }
    const auto& services = BrowserModelServices();
    TRps* pontal = services.PontalOfNode ? services.PontalOfNode(*node) : nullptr;
    const bool refresh = rps || pontal;
    // A device goes by its own comms. A node without a device goes by its pontal, where one member
    // with active comms is enough.
    const bool active = rps ? rps->IsCommsActive()
                            : pontal && services.AnyMemberCommsActive && services.AnyMemberCommsActive(*pontal);
    for (QAction* a : {RefreshAlarmsMI, RefreshDataMI}) {
        a->setVisible(refresh);
        a->setEnabled(active);
    }
    const bool web = rps && rps->HasWebInterface();
    OpenWebViewMI->setVisible(web);
    // The address is built from the host, so the entry needs an Ethernet link and a host that is
    // not blank. OpenWebView relies on this test, as it reads CommsSettings without checking it.
    OpenWebViewMI->setEnabled(web && rps->CommsSettings && rps->CommsSettings->LinkType == ltEthernet &&
                              !rps->CommsSettings->IpHost.trimmed().isEmpty());
    AlarmBehaviourMenuItem->setVisible(true);
    GetAlarmBehaviourMenuEventContainer().Prepare(*node, AlarmBehaviourItems);
}

void TBrowserForm::PopupAt(QTreeWidgetItem* item, const QPoint& globalPos)
{
    PreparePopupMenu(item);
    TreeViewPopupMenu->popup(globalPos);
}

void TBrowserForm::RefreshData(bool alarms)
{
    if (!FPopupNode)
        return;
    // A device is polled just while its comms are active. Other nodes fall back on their pontal,
    // for which the menu entry has already checked the members.
    TRps* rps = TBrowser::DeviceOf(*FPopupNode);
    if (rps && !rps->IsCommsActive())
        return;
    if (!rps && BrowserModelServices().PontalOfNode)
        rps = BrowserModelServices().PontalOfNode(*FPopupNode);
    if (!rps)
        return;
    if (alarms)
        rps->PollAlarmsNow();
    else
        rps->PollDataNow();
}

void TBrowserForm::OpenWebView()
{
    if (const TRps* rps = FPopupNode ? TBrowser::DeviceOf(*FPopupNode) : nullptr)
        QDesktopServices::openUrl(QUrl(WebViewUrl(rps->CommsSettings->IpHost)));
}

// Language.

void TBrowserForm::SetTreeItemTexts(QTreeWidgetItem* item)
{
    if (TNode* node = TBrowser::NodeOf(item)) {
        item->setText(0, node->GetDisplayCaption());
        // The device keeps copies of its name and location, taken from translated captions, so
        // they are refreshed together with the tree text. The location is the display path of the
        // parent and stays unchanged without one.
        if (auto* root = dynamic_cast<TRpsRootNode*>(node); root && root->Rps) {
            root->Rps->Name = node->GetDisplayCaption();
            if (node->GetParent())
                root->Rps->Location = node->GetParent()->GetDisplayPath();
        }
    }
    for (int i = 0; i < item->childCount(); ++i)
        SetTreeItemTexts(item->child(i));
}

void TBrowserForm::LanguageChanged()
{
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        SetTreeItemTexts(TreeView->topLevelItem(i));
    UpdateCaptions();
    RefreshAlarmMarks();
    // Comes last, so that the new page is built after the device names and locations have been
    // updated.
    FBrowser->RecreatePage();
}

}  // namespace ovd
