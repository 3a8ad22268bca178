/*
 * Keeps a browser window's tree, current node, open page and status line in step. SelectNode and
 * SetViewType drive it: they update the open page or close it and create another. ClosePage puts
 * the page's state aside, by view kind or by page key, and the creating methods give it back to
 * the next suitable page. The browser also observes the current node's device for the status line
 * and follows the node list's notices to keep the tree items matched to the nodes. CreateState
 * gathers all this into a state from which the second constructor builds another browser.
 */
#include "app/browser/Browser.h"

#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"
#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/BrowserFrm.h"
#include "app/browser/TreeImages.h"
#include "app/main/MainFrm.h"
#include "app/maps/MapEditTools.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/RpsFormState.h"
#include "core/AppConfig.h"
#include "core/Filer.h"
#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/purge/PurgeManager.h"
#include "devices/framework/DeviceEventLog.h"
#include "polling/GlobalPendingChangeList.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "forms/FrozenUpdates.h"
#include "i18n/forms/MessageDlg.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QToolBar>
#include <QUrl>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ovd {
namespace {

// The view's kind of list page in view 1, 2, 3 and 5.
TViewPageKind KindOfView(int view)
{
    switch (view) {
    case bvRpsList:
        return vpRpsList;
    case bvAlarms:
        return vpAlarms;
    case bvEventLog:
        return vpEventLog;
    case bvDataLog:
        return vpDataLog;
    // Takes the views without a case of their own, such as bvPendingChanges. bvSystem doesn't get
    // here, because CreateViewPage branches off before it asks for a kind.
    default:
        return vpPendingChanges;
    }
}

QString ClassNameOf(const QObject& object)
{
    QString name = QString::fromLatin1(object.metaObject()->className());
    // Drops the namespace: in "ovd::TPage" the colons are at 3, so five characters go and "TPage"
    // is left. The page keys are built from this short name.
    if (const qsizetype colons = name.lastIndexOf(QStringLiteral("::")); colons >= 0)
        name.remove(0, colons + 2);
    return name;
}

}  // namespace

// The browser.

TBrowser::TBrowser(IBrowserWindow& window, QTreeWidget& tree, QWidget& panel, QList<QIcon> images)
    : FWindow(window), FTree(tree), FPanel(panel), FItems(tree, std::move(images))
{
    Init();
}

// The states are cloned, so the given state stays whole and can serve again. A path that no longer
// leads to a node leaves the browser without a current node and without a page.
TBrowser::TBrowser(IBrowserWindow& window, const TBrowserState& state, QTreeWidget& tree, QWidget& panel,
                   QList<QIcon> images)
    : FWindow(window), FTree(tree), FPanel(panel), FItems(tree, std::move(images))
{
    Init();
    for (int kind = 0; kind < kViewPageKindCount; ++kind)
        if (state.ViewStates[kind])
            FViewStates[kind] = state.ViewStates[kind]->Clone();
    FRestriction = state.Restriction;
    for (const auto& [key, pageState] : state.RpsFormStates)
        FRpsFormStates.insert_or_assign(key, pageState->Clone());
    FViewType = state.ViewType;
    FCurrentNode = GetNodeList().FindNodeByPath(state.Path);
    // Comes after the copying above, because creating the page already uses the stored states, the
    // restriction, the view type and the current node.
    CreateViewPage();
    ObserveCurrentRps();
}

void TBrowser::Init()
{
    // Set before the tree is built, so that the window can drop its reference to a flashing item
    // whenever an item is deleted.
    FItems.OnItemDeleting = [this](QTreeWidgetItem* item) { FWindow.ForgetFlashingItem(item); };
    FItems.SetOverlayImages({kCommsOffOverlayImage});
    TNodeList& list = GetNodeList();
    list.BuildTreeView(FItems);
    list.RegisterBrowser(this);
}

TBrowser::~TBrowser()
{
    // The node list may already be gone at shutdown, so it is looked up in a way that may give
    // null. Leaving the list and the device first keeps both from calling a browser that is being
    // destroyed.
    if (TNodeList* list = FindNodeList())
        list->UnregisterBrowser(this);
    Observe(nullptr);
    if (FPage) {
        FPage->hide();
        FPage->deleteLater();
    }
}

// Takes the open page's state from the page itself and clones the stored states of the others. The
// page stays open and the browser keeps its own copies.
std::unique_ptr<TBrowserState> TBrowser::CreateState()
{
    auto state = std::make_unique<TBrowserState>();
    state->ViewType = FViewType;
    state->Path = GetCurrentPath();
    IBrowserViewPage* open = ViewPage();
    if (open) {
        // Only the log pages carry a restriction. The open page's is newer than FRestriction, so
        // it is fetched before FRestriction is copied into the state below.
        if (FViewPageKind == vpEventLog || FViewPageKind == vpDataLog || FViewPageKind == vpPontalDataLog) {
            if (TRestrictionState* restriction = open->Restriction())
                FRestriction = *restriction;
        }
        state->ViewStates[FViewPageKind] = open->SaveState(FViewStates[vpDataLog].get());
    }
    if (SystemPage())
        SaveRpsFormState();
    // The open page's kind is skipped, because a stored state of that kind would replace the one
    // just taken from the page.
    for (int kind = 0; kind < kViewPageKindCount; ++kind)
        if (!(open && kind == FViewPageKind) && FViewStates[kind])
            state->ViewStates[kind] = FViewStates[kind]->Clone();
    for (const auto& [key, pageState] : FRpsFormStates)
        state->RpsFormStates.insert_or_assign(key, pageState->Clone());
    state->Restriction = FRestriction;
    return state;
}

// Navigation.

QTreeWidgetItem* TBrowser::ItemOf(const TNode& node) const
{
    return TTreeWidgetItems::ToWidgetItem(FItems.FindItem(node));
}

TNode* TBrowser::NodeOf(QTreeWidgetItem* item)
{
    // The item carries its node's address as a number and doesn't own the node, so an item must be
    // deleted before its node is freed.
    return item ? reinterpret_cast<TNode*>(item->data(0, TTreeWidgetItems::kNodeRole).value<quintptr>()) : nullptr;
}

namespace {

// Every item of the tree, collapsed ones included, parents before children.
QList<QTreeWidgetItem*> AllItems(QTreeWidget& tree)
{
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        items << *it;
    return items;
}

}  // namespace

// Next means the following item in tree order, not the next sibling. With Root, A, A1 and B, where
// A1 is below A, B has index 3 of 4 and is the end. A node without an item gives -1 and can't move
// on.
bool TBrowser::CanGoToNext() const
{
    if (!FCurrentNode)
        return false;
    const QList<QTreeWidgetItem*> items = AllItems(FTree);
    const qsizetype index = items.indexOf(ItemOf(*FCurrentNode));
    return index >= 0 && index < items.size() - 1;
}

bool TBrowser::CanGoToPrevious() const
{
    // The root comes first in tree order, so a node with a parent has an item before it.
    return FCurrentNode && FCurrentNode->GetParent();
}

bool TBrowser::CanGoToParent() const
{
    return CanGoToPrevious();
}

bool TBrowser::CanGoHome() const
{
    return CanGoToPrevious();
}

void TBrowser::GoToNext()
{
    if (!CanGoToNext())
        return;
    const QList<QTreeWidgetItem*> items = AllItems(FTree);
    // In the tree Root, A, A1, B this leads from A to A1 and from A1 to B, even when A is
    // collapsed.
    SelectNode(NodeOf(items.value(items.indexOf(ItemOf(*FCurrentNode)) + 1)));
}

void TBrowser::GoToPrevious()
{
    if (!CanGoToPrevious())
        return;
    const QList<QTreeWidgetItem*> items = AllItems(FTree);
    const qsizetype index = items.indexOf(ItemOf(*FCurrentNode));
    // Goes back in the same tree order: from B to A1, not to its sibling A. The test also stops a
    // node without an item, whose index is -1.
    if (index > 0)
        SelectNode(NodeOf(items.value(index - 1)));
}

void TBrowser::GoToParent()
{
    if (FCurrentNode && FCurrentNode->GetParent())
        SelectNode(FCurrentNode->GetParent());
}

void TBrowser::GoToHome()
{
    if (FCurrentNode && FCurrentNode->GetParent())
        SelectNode(GetNodeList().GetRoot());
}

void TBrowser::GoToNode(TNode& node)
{
    SelectNode(&node);
}

void TBrowser::GoToNodePath(const QString& path)
{
    TNode* node = GetNodeList().FindNodeByPath(path);
    // An unknown path gives null, which SelectNode ignores, so the browser stays where it is.
    if (node != FCurrentNode)
        SelectNode(node);
}

QString TBrowser::GetCurrentPath() const
{
    return FCurrentNode ? FCurrentNode->GetPath() : QString();
}

// Needs a current node; the callers make sure of one. At the root the event log is also given id
// 0, besides the ids that the node adds.
void TBrowser::GatherIds(TIntList& ids) const
{
    FCurrentNode->AddRpsIds(ids);
    if (FViewType == bvEventLog && !FCurrentNode->GetParent())
        ids.Add(0);
}

bool TBrowser::IsPontalGroupNode(const TNode& node) const
{
    const auto& services = BrowserModelServices();
    // Group numbers start at 0, so a negative one means that the node is no group. Without the
    // service no node counts as a group.
    return services.GroupNumberOfNode && services.GroupNumberOfNode(node) >= 0;
}

// Moves the browser to another node. Views whose page can show any node keep it and give it new
// ids; the others close the page and create a new one. Null and the current node are ignored,
// which also ends a call that comes back through the tree's selection.
void TBrowser::SelectNode(TNode* node)
{
    if (!node || node == FCurrentNode)
        return;
    // Set before the rest, because GatherIds and CreateViewPage work on the current node.
    FCurrentNode = node;
    IBrowserViewPage* open = ViewPage();
    TIntList ids;
    GatherIds(ids);
    switch (FViewType) {
    case bvSystem: {
        const TFrozenUpdates frozen(FWindow.Widget());
        // The current node has already changed, but the closing page's state is still filed
        // correctly, since PageKey asks the page for its node.
        ClosePage();
        CreateViewPage();
        break;
    }
    case bvRpsList:
    case bvAlarms:
    case bvPendingChanges:
        if (open) {
            open->SetRpsIds(ids);
            open->Reload();
        }
        break;
    case bvEventLog:
        // The log is read again only when SetRpsIds returns true.
        if (open && open->SetRpsIds(ids))
            open->RefreshLog(false);
        break;
    case bvDataLog: {
        const bool group = IsPontalGroupNode(*node);
        // From one group to another the open group page is kept and just switched. Changing
        // between a group and another node needs a different kind of page, so the page is
        // replaced.
        if (group && open && FViewPageKind == vpPontalDataLog) {
            if (TRps* pontal = BrowserModelServices().PontalOfNode(*node))
                open->SelectGroup(*pontal, BrowserModelServices().GroupNumberOfNode(*node));
            open->RefreshLog(false);
        } else if (group || !open || FViewPageKind != vpDataLog) {
            const TFrozenUpdates frozen(FWindow.Widget());
            ClosePage();
            CreateViewPage();
        } else {
            open->SetNode(*node, DeviceOf(*node));
        }
        break;
    }
    default:
        break;
    }
    ObserveCurrentRps();
    FWindow.UpdateCaptions();
    SelectTreeItem(FCurrentNode);
}

void TBrowser::SelectTreeItem(TNode* node)
{
    if (!node)
        return;
    // Leaves the tree alone when the item is already current, as it is when the selection began in
    // the tree.
    if (QTreeWidgetItem* item = ItemOf(*node); item && FTree.currentItem() != item)
        FTree.setCurrentItem(item);
}

// Pages.

TSystemForm* TBrowser::SystemPage() const
{
    // FViewPage is set for list and log pages only, so a page without it is one that a node made
    // through CreateForm.
    return FPage && !FViewPage ? qobject_cast<TSystemForm*>(FPage.data()) : nullptr;
}

void TBrowser::SetViewType(int view)
{
    if (view == FViewType || view < 0 || view >= kBrowserViewCount)
        return;
    // ClosePage files the old page's state under FViewPageKind, not under the view type, so the
    // type can change first.
    FViewType = view;
    const TFrozenUpdates frozen(FWindow.Widget());
    ClosePage();
    CreateViewPage();
    UpdateStatusInfo();
}

void TBrowser::RecreatePage()
{
    const TFrozenUpdates frozen(FWindow.Widget());
    // ClosePage stores the page's state and CreateViewPage gives it back, so the new page carries
    // on from the old one.
    ClosePage();
    CreateViewPage();
}

// Creates the page of a kind and prepares it before it is shown. Without a factory, or when the
// factory gives null, the browser stays without a page. A stored state is used once and dropped;
// ClosePage stores a fresh one.
void TBrowser::ShowViewPage(TViewPageKind kind)
{
    const TViewPageFactory factory = FindViewPageFactory(kind);
    IBrowserViewPage* page = factory ? factory(FWindow.Widget(), &FPanel) : nullptr;
    if (!page)
        return;
    FViewPage = page;
    FViewPageKind = kind;
    FPage = page->Widget();
    TIntList ids;
    GatherIds(ids);
    switch (kind) {
    case vpEventLog:
        page->SetRpsIds(ids);
        if (TRestrictionState* restriction = page->Restriction())
            *restriction = FRestriction;
        // The ids and the restriction are already set when the state is restored. A page opened
        // for the first time has no state and starts with its default query.
        if (FViewStates[kind])
            page->RestoreState(*FViewStates[kind], nullptr);
        else
            page->SelectDefaultQuery();
        FViewStates[kind].reset();
        break;
    case vpPontalDataLog: {
        if (TRestrictionState* restriction = page->Restriction())
            *restriction = FRestriction;
        // The group page also gets the plain data log's state. That one isn't reset here, so it is
        // still there for the next plain data log page.
        if (FViewStates[kind])
            page->RestoreState(*FViewStates[kind], FViewStates[vpDataLog].get());
        FViewStates[kind].reset();
        // Selected after the state is restored, so that the current node decides which group is
        // shown.
        if (TRps* pontal = BrowserModelServices().PontalOfNode(*FCurrentNode))
            page->SelectGroup(*pontal, BrowserModelServices().GroupNumberOfNode(*FCurrentNode));
        page->RefreshLog(false);
        break;
    }
    case vpDataLog:
        if (TRestrictionState* restriction = page->Restriction())
            *restriction = FRestriction;
        if (FViewStates[kind])
            page->RestoreState(*FViewStates[kind], nullptr);
        FViewStates[kind].reset();
        // Follows the restoring for the same reason: the page must show the current node, not the
        // one it was left on.
        page->SetNode(*FCurrentNode, DeviceOf(*FCurrentNode));
        break;
    default:
        page->SetRpsIds(ids);
        if (FViewStates[kind])
            page->RestoreState(*FViewStates[kind], nullptr);
        FViewStates[kind].reset();
        // Loads only now, with the ids and the restored state in place.
        page->Reload();
        break;
    }
    FPage->show();
}

void TBrowser::CreateViewPage()
{
    if (!FCurrentNode)
        return;
    if (FViewType != bvSystem) {
        // A group node in the data-log view has its own kind of page; KindOfView knows only the
        // plain one.
        const bool pontalGroup = FViewType == bvDataLog && IsPontalGroupNode(*FCurrentNode);
        ShowViewPage(pontalGroup ? vpPontalDataLog : KindOfView(FViewType));
        return;
    }
    // A closed page stays in the panel until its deferred deletion: a node without a page must not
    // find it as its own.
    const TSystemForm* closing = TSystemForm::PageIn(&FPanel);
    FCurrentNode->CreateForm(FWindow.Widget(), &FPanel, FEditMode);
    // CreateForm's page is found through the panel. If none turns up, or just the closing one,
    // FPage stays null and the panel shows no page for this node.
    TSystemForm* page = TSystemForm::PageIn(&FPanel);
    if (!page || page == closing)
        return;
    FPage = page;
    // Must be null before the state is restored, because SystemPage recognises the page by it and
    // RestoreRpsFormState gets the page from there.
    FViewPage = nullptr;
    page->SetBrowser(this);
    if (qobject_cast<TRPSForm*>(page))
        RestoreRpsFormState();
    page->show();
}

// Stores what the page would lose, then lets go of it. Calling it without a page does nothing.
void TBrowser::ClosePage()
{
    if (!FPage)
        return;
    if (IBrowserViewPage* view = ViewPage()) {
        const bool log = FViewPageKind == vpEventLog || FViewPageKind == vpDataLog || FViewPageKind == vpPontalDataLog;
        // Reads are cancelled before the state is taken and the page goes away.
        if (log)
            view->CancelReads();
        FViewStates[FViewPageKind] = view->SaveState(FViewStates[vpDataLog].get());
        if (log)
            if (TRestrictionState* restriction = view->Restriction())
                FRestriction = *restriction;
    } else if (SystemPage()) {
        SaveRpsFormState();
    }
    QWidget* page = FPage.data();
    // Cleared before the page is hidden, so that code run by the hiding no longer finds it as the
    // open page.
    FPage = nullptr;
    FViewPage = nullptr;
    page->hide();
    // Deferred because the call may have started in the page itself, for example by a click that
    // selects another node.
    page->deleteLater();
}

// Names the slot for a page's state. A page of class TPage for device 12 gets "TPage.12", for
// group 3 of pontal 12 "TPage.12G3", and without a device "TPage.". A suffix from the
// PageKeySuffix service takes precedence.
QString TBrowser::PageKey(const TSystemForm& page)
{
    const QString className = ClassNameOf(page);
    const auto& services = BrowserModelServices();
    QString suffix = services.PageKeySuffix ? services.PageKeySuffix(page) : QString();
    if (suffix.isEmpty()) {
        const TNode& node = page.Node();
        if (const TRps* rps = DeviceOf(node)) {
            suffix = QString::number(rps->RpsId);
        } else if (const TRps* pontal = services.PontalOfNode ? services.PontalOfNode(node) : nullptr) {
            suffix = QString::number(pontal->RpsId);
            if (const int group = services.GroupNumberOfNode ? services.GroupNumberOfNode(node) : -1; group >= 0)
                suffix += QLatin1Char('G') + QString::number(group);
        }
    }
    return className + QLatin1Char('.') + suffix;
}

void TBrowser::SaveRpsFormState()
{
    auto* page = qobject_cast<TRPSForm*>(SystemPage());
    if (!page)
        return;
    std::unique_ptr<TRpsFormState> state = page->CreateFormState();
    // A page that gives no state leaves an earlier one under its key untouched.
    if (state)
        FRpsFormStates.insert_or_assign(PageKey(*page), std::move(state));
}

void TBrowser::RestoreRpsFormState()
{
    auto* page = qobject_cast<TRPSForm*>(SystemPage());
    if (!page || FRpsFormStates.empty())
        return;
    auto found = FRpsFormStates.find(PageKey(*page));
    if (found == FRpsFormStates.end()) {
        // A state of another device's page of the same class serves when this one has none.
        const QString prefix = ClassNameOf(*page) + QLatin1Char('.');
        found = FRpsFormStates.find(prefix);
        if (found == FRpsFormStates.end()) {
            // Finds the first key at or after the prefix. With "TPage.12" and "TPage.7" stored, a
            // page for device 9 gets the state of "TPage.12". The prefix test below is needed
            // because the key found may belong to another class.
            found = FRpsFormStates.lower_bound(prefix);
            if (found != FRpsFormStates.end() && !found->first.startsWith(prefix, Qt::CaseInsensitive))
                found = FRpsFormStates.end();
        }
    }
    // The state stays in the map after use, unlike the view states, so it can also serve other
    // pages of the class.
    if (found != FRpsFormStates.end())
        page->ApplyFormState(*found->second);
}

void TBrowser::PagePropertiesChanged()
{
    if (TSystemForm* page = SystemPage())
        page->PropertiesChanged();
}

void TBrowser::UpdatePageAlarmIndicators()
{
    if (TSystemForm* page = SystemPage())
        page->UpdateAlarmIndicators();
}

// The observed device.

TRps* TBrowser::DeviceOf(const TNode& node)
{
    const auto* deviceNode = dynamic_cast<const TRpsNode*>(&node);
    // Null for nodes that aren't device nodes, such as group nodes or folders; callers must test
    // it.
    return deviceNode ? deviceNode->Rps : nullptr;
}

void TBrowser::Observe(TRps* rps)
{
    // Returning early for the same device avoids registering the browser with it twice.
    if (rps == FObservedRps)
        return;
    if (FObservedRps)
        FObservedRps->RemoveObserver(this);
    FObservedRps = rps;
    if (FObservedRps)
        FObservedRps->AddObserver(this);
}

void TBrowser::ObserveCurrentRps()
{
    if (!FCurrentNode)
        return;
    if (TRps* rps = DeviceOf(*FCurrentNode)) {
        Observe(rps);
        UpdateStatusInfo();
        return;
    }
    // A node without a device shows its caption, with -1 for an age that isn't known.
    Observe(nullptr);
    FWindow.SetStatus(FCurrentNode->GetDisplayCaption(), -1);
}

void TBrowser::UpdateStatusInfo()
{
    if (!FObservedRps)
        return;
    double age = -1;
    // A page with a data age of its own goes before the device's real-time age, so the status line
    // tells the age of what is on screen.
    if (auto* page = qobject_cast<TRPSForm*>(SystemPage()); page && page->HasDataAge())
        age = page->GetDataAge();
    else
        age = FObservedRps->GetRealTimeDataAge();
    FWindow.SetStatus(FObservedRps->Name + QStringLiteral(" - ") + FObservedRps->StatusText, age);
}

void TBrowser::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_STATUS_CHANGED:
        UpdateStatusInfo();
        break;
    case WM_RPS_DESTROYED:
        // The device is going: forget it without leaving its observers.
        FObservedRps = nullptr;
        break;
    case WM_RPS_REPLACED:
        if (FObservedRps)
            FObservedRps->RemoveObserver(this);
        // The message carries the new device's address, or null for none. The old device must
        // still exist at this point, because the browser has just left its observers.
        FObservedRps = reinterpret_cast<TRps*>(message.LParam_);
        if (FObservedRps)
            FObservedRps->AddObserver(this);
        UpdateStatusInfo();
        break;
    default:
        break;
    }
}

// Node-list notices.

void TBrowser::NodeRenamed(TNode& node)
{
    FLayoutModified = true;
    if (QTreeWidgetItem* item = ItemOf(node))
        item->setText(0, node.GetDisplayCaption());
    FWindow.UpdateCaptions();
    // The open page belongs to the renamed node's parent, so it is told that something below it
    // has changed.
    if (node.GetParent() == FCurrentNode && FViewType == bvSystem)
        PagePropertiesChanged();
}

void TBrowser::NodeDeleting(TNode& node)
{
    // The current node goes with the node: the browser moves to the node's parent first.
    for (const TNode* n = FCurrentNode; n; n = n->GetParent()) {
        if (n == &node) {
            // Reached when the deleted node is the current one or lies above it. With Root, A and
            // A1 and the browser on A1, deleting A moves it to Root.
            SelectNode(node.GetParent());
            break;
        }
    }
    // The node is about to be freed: its item (and those below it) must not outlive it.
    node.DeleteTreeItem(FItems);
}

void TBrowser::NodeAdded(TNode& node)
{
    // Adds no second item for a node that has one, and none for a node whose parent isn't in this
    // tree.
    if (!FItems.FindItem(node) && node.GetParent() && FItems.FindItem(*node.GetParent()))
        node.InsertTreeItem(FItems);
}

void TBrowser::NodeImageChanged(TNode& node)
{
    FLayoutModified = true;
    if (QTreeWidgetItem* item = ItemOf(node)) {
        // Keeps the low seven bits as the image index: 0x85 gives 5.
        const int image = node.GetImageIndex() & 0x7F;
        FItems.SetImages(TTreeWidgetItems::ToTreeItem(item), image, image, node.GetOverlayIndex());
    }
}

void TBrowser::UpdateItemImages(QTreeWidgetItem* item)
{
    if (TNode* node = NodeOf(item)) {
        const int image = node->GetImageIndex() & 0x7F;
        FItems.SetImages(TTreeWidgetItems::ToTreeItem(item), image, image, node->GetOverlayIndex());
    }
    // Children are visited even when the item itself has no node.
    for (int i = 0; i < item->childCount(); ++i)
        UpdateItemImages(item->child(i));
}

void TBrowser::RefreshTree()
{
    for (int i = 0; i < FTree.topLevelItemCount(); ++i)
        UpdateItemImages(FTree.topLevelItem(i));
    FWindow.RefreshAlarmMarks();
    FTree.viewport()->update();
}

// Moves the item with everything below it; the nodes themselves aren't touched. An item without a
// parent, the root's, can't be moved.
void TBrowser::MoveTreeItem(TNode& node, TNode& target, int mode)
{
    QTreeWidgetItem* item = ItemOf(node);
    QTreeWidgetItem* targetItem = ItemOf(target);
    if (!item || !targetItem || !item->parent())
        return;
    const bool wasCurrent = FTree.currentItem() == item;
    const bool expanded = item->isExpanded();
    {
        // Taking the current item out makes the tree choose another. Without the blocker that
        // would look like a selection by the user.
        const QSignalBlocker blocker(&FTree);
        item->parent()->takeChild(item->parent()->indexOfChild(item));
        if (mode == TNodeList::mmInto) {
            targetItem->addChild(item);
        } else if (QTreeWidgetItem* parent = targetItem->parent()) {
            // The target's index is read after the item is out, so it needs no correction: moving
            // A after C in A, B, C leaves C at 1 and inserts at 2, giving B, C, A.
            parent->insertChild(parent->indexOfChild(targetItem) + (mode == TNodeList::mmAfter ? 1 : 0), item);
        }
        // The tree forgets an item's expansion and its being current when the item is taken out,
        // so both are put back.
        item->setExpanded(expanded);
        if (wasCurrent)
            FTree.setCurrentItem(item);
    }
}

void TBrowser::Record(QStringList& list, int id)
{
    // Ids are recorded only while editing; otherwise the list stays as it was.
    if (FEditMode)
        list << QString::number(id);
}

void TBrowser::PrepareAlarmBehaviourMenu(TNode& node, const TAlarmBehaviourMenuItems& items)
{
    GetAlarmBehaviourMenuEventContainer().Prepare(node, items);
}

// The map page's tools: the main window's edit tool bar, which only the editing browser holds.

TMapTool TBrowser::PlacingTool() const
{
    TMainForm* main = GetMainForm();
    // Without edit mode, a main window or its tool bar, the result is the default tool.
    return FEditMode && main && main->EditToolBar() ? MapToolOf(main->EditToolBar()->actions()) : TMapTool();
}

void TBrowser::SelectCursorTool()
{
    TMainForm* main = GetMainForm();
    if (FEditMode && main && main->EditToolBar())
        PressCursorTool(main->EditToolBar()->actions());
}

bool TBrowser::CanOpenWebView(const TRps& rps) const
{
    // The settings are tested before they are read, and a host of nothing but blanks counts as
    // none.
    return rps.HasWebInterface() && rps.CommsSettings && rps.CommsSettings->LinkType == ltEthernet
           && !rps.CommsSettings->IpHost.trimmed().isEmpty();
}

void TBrowser::OpenWebView(const TRps& rps)
{
    // Asked again here, because the address below reads CommsSettings, which may be null for a
    // device that fails the test.
    if (CanOpenWebView(rps))
        QDesktopServices::openUrl(QUrl(WebViewUrl(rps.CommsSettings->IpHost)));
}

}  // namespace ovd
