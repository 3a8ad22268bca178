// The browser's actions that change the layout or the devices: the tree popup's properties,
// deletion and comms switching, and map editing with its save, discard and cancel.

#include "app/browser/Browser.h"

#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"
#include "app/main/MainFrm.h"
#include "app/pages/RPSFrm.h"
#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/purge/PurgeManager.h"
#include "devices/framework/DeviceEventLog.h"
#include "polling/GlobalPendingChangeList.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "i18n/forms/MessageDlg.h"

#include <QApplication>
#include <QTreeWidget>

namespace ovd {
namespace {

// The static lives inside the function, so it exists from the first use on, and SetMapEditPurge
// and both delete helpers share this one object.
TMapEditPurge& Purge()
{
    static TMapEditPurge purge;
    return purge;
}

// DeleteRpsData and DeletePontalData are tested separately, so a caller may replace one and leave
// the other with the purge manager.
void DeleteRpsData(int rpsId)
{
    if (Purge().DeleteRpsData)
        Purge().DeleteRpsData(rpsId);
    else
        GetPurgeManager().DeleteRpsData(rpsId);
}

void DeletePontalData(int pontalId)
{
    if (Purge().DeletePontalData)
        Purge().DeletePontalData(pontalId);
    else
        GetPurgeManager().DeletePontalData(pontalId);
}

// Qt stacks override cursors, so each set needs exactly one restore. Tying the restore to the
// destructor covers every early return of SaveEdit; copying is barred because a copy would restore
// a second time.
class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

TIntList IdsOf(const QStringList& ids)
{
    // The browser records ids as text while the pontal service takes integers. Text that is not a
    // number would become 0.
    TIntList list;
    for (const QString& id : ids)
        list.Add(id.toInt());
    return list;
}

// The button pressed.
int Ask(const QString& text, TMsgDlgButtons buttons)
{
    return IvMessageDlg(text, {}, TMsgDlgType::mtConfirmation, buttons, 0);
}

}  // namespace

void SetMapEditPurge(TMapEditPurge purge)
{
    Purge() = std::move(purge);
}

// Tree popup actions.

void TBrowser::ShowProperties(TNode& node)
{
    // Without a registered service no dialog opens, and nothing is marked as modified or saved.
    const auto& show = BrowserModelServices().ShowProperties;
    if (!show)
        return;
    // Stays empty unless the node is the current one or a direct child of it, such as a hot spot
    // on the open map. In those cases the open page has to pick up the stored properties.
    std::function<void()> afterStore;
    if (&node == FCurrentNode || (FCurrentNode && FCurrentNode == node.GetParent()))
        afterStore = [this] { PagePropertiesChanged(); };
    // A node without a parent is the map itself. A node that is no device node counts as a hot
    // spot, and so does a device's root node during map editing. Device pages, and device roots
    // outside editing, keep pkNode.
    TBrowserModelServices::TPropertiesKind kind = TBrowserModelServices::pkNode;
    const auto* deviceNode = dynamic_cast<const TRpsNode*>(&node);
    if (!node.GetParent())
        kind = TBrowserModelServices::pkMap;
    else if (!deviceNode || (deviceNode->IsRootNode() && FEditMode))
        kind = TBrowserModelServices::pkHotSpot;
    if (!show(FWindow.Widget(), node, kind, afterStore))
        return;
    // While editing, the change waits for SaveEdit, so that it can still be discarded. Outside
    // editing there is no later save step, so the device list is written at once.
    if (FEditMode)
        FLayoutModified = true;
    else
        GetRpsList().SaveToFile();
}

void TBrowser::DeleteHotSpot(TNode& node)
{
    if (Ask(DeleteHotSpotQuestion(HoldsLoggedChannels(node)), TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo) != mrYes)
        return;
    // The cast also gives null for a node without a parent, so the root of the tree is not
    // deleted.
    auto* parent = dynamic_cast<THotSpotNode*>(node.GetParent());
    if (!parent)
        return;
    FLayoutModified = true;
    // Walks from the current node up to the root. If the deleted node is met, the current node is
    // it or lies below it, so the selection moves to the parent first; otherwise FCurrentNode
    // would point into the deleted branch.
    for (const TNode* n = FCurrentNode; n; n = n->GetParent()) {
        if (n == &node) {
            SelectNode(parent);
            break;
        }
    }
    // The tree item goes first because it points at the node. The node reference must not be used
    // after DeleteChildNode.
    node.DeleteTreeItem(FItems);
    parent->DeleteChildNode(node);
    // The open map page of the parent shows the map without the hot spot.
    if (FViewType == bvSystem && FCurrentNode == parent)
        RecreatePage();
}

// Searches the node and then its children depth first, stopping at the first device with a logged
// channel. Without a counting service the answer is false.
bool TBrowser::HoldsLoggedChannels(const TNode& node) const
{
    const auto& count = BrowserModelServices().LoggedChannelCount;
    if (!count)
        return false;
    if (const TRps* rps = DeviceOf(node); rps && count(*rps) > 0)
        return true;
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (HoldsLoggedChannels(*node.GetChild(i)))
            return true;
    return false;
}

void TBrowser::EnableComms(TNode& node)
{
    TRps* rps = DeviceOf(node);
    if (!rps)
        return;
    // Logging and switching happen just on a real change and not while the device is stopping. The
    // save or the modified mark below follows in either case.
    if (!rps->CommsEnabled && !rps->Stopping) {
        GetDeviceEventLog().LogCommsEnabled(rps->RpsId);
        rps->EnableComms();
    }
    if (FEditMode)
        FLayoutModified = true;
    else
        GetRpsList().SaveToFile();
}

void TBrowser::DisableComms(TNode& node)
{
    TRps* rps = DeviceOf(node);
    if (!rps)
        return;
    // The mirror of EnableComms: a device already disabled or stopping gets neither a log entry
    // nor a second switch.
    if (rps->CommsEnabled && !rps->Stopping) {
        GetDeviceEventLog().LogCommsDisabled(rps->RpsId);
        rps->DisableComms();
    }
    if (FEditMode)
        FLayoutModified = true;
    else
        GetRpsList().SaveToFile();
}

// Map editing.

void TBrowser::SetEditMode(bool on)
{
    if (!on) {
        if (!FEditMode)
            return;
        // Settles a caption that is still being typed before FLayoutModified is read and the
        // question is asked.
        FWindow.EndTreeEdit();
        // An unmodified layout takes the Yes path without a question. Any answer other than Yes or
        // No leaves edit mode on.
        const int answer = FLayoutModified ? Ask(TranslateText(QStringLiteral("Do you want to save changes to the map layout?")),
                                                 TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel)
                                           : mrYes;
        if (answer == mrYes) {
            // A layout that did not reach the disk stays open for editing; the failing save said why.
            if (!SaveEdit())
                return;
        } else if (answer == mrNo)
            DiscardEdit();
        else
            return;
        // Must follow SaveEdit or DiscardEdit, because both read the recorded id lists that this
        // call clears.
        LeaveEditRecords();
        GetCopyNodeBuffer().Clear();
        return;
    }
    if (FEditMode)
        return;
    // The page's edit control is left before the pending changes are counted, so the count is not
    // taken in the middle of an entry.
    if (auto* page = qobject_cast<TRPSForm*>(SystemPage()))
        page->LeaveEditControl();
    // The refusal leaves FEditMode false, so callers have to read EditMode() to learn whether the
    // switch took place.
    if (GetGlobalPendingChangeList().GetCount() > 0) {
        IvMessageDlg(TranslateText(QStringLiteral("The map layout cannot be edited while there are pending changes.")),
                     {}, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0);
        return;
    }
    FLayoutModified = false;
    FEditMode = true;
    SetMapLayoutEditMode(true);
    if (TSystemForm* page = SystemPage())
        page->SetEditMode(true);
    if (const auto& begin = BrowserModelServices().BeginPontalMapEdit)
        begin();
    // Starts the records afresh, so a later save or discard purges just the devices of this
    // editing session.
    FDeletedRpsIds.clear();
    FDeletedPontalIds.clear();
    FAddedRpsIds.clear();
    FAddedPontalIds.clear();
}

// Ends editing without asking: a modified layout is saved, and there is no way to discard or
// cancel here.
void TBrowser::EndEditMode()
{
    if (!FEditMode)
        return;
    if (FLayoutModified)
        SaveEdit();
    LeaveEditRecords();
}

void TBrowser::LeaveEditRecords()
{
    FLayoutModified = false;
    FEditMode = false;
    SetMapLayoutEditMode(false);
    if (TSystemForm* page = SystemPage())
        page->SetEditMode(false);
    FDeletedRpsIds.clear();
    FDeletedPontalIds.clear();
    FAddedRpsIds.clear();
    FAddedPontalIds.clear();
}

void TBrowser::PurgeRecorded(const QStringList& rpsIds, const QStringList& pontalIds)
{
    for (const QString& id : rpsIds)
        DeleteRpsData(id.toInt());
    for (const QString& id : pontalIds)
        DeletePontalData(id.toInt());
}

bool TBrowser::SaveEdit()
{
    THourglass hourglass;
    // The node tree names the devices of the list: a tree left old beside a new list would bring
    // a deleted device back with default settings at the next start. Both or neither.
    TSaveTogether together;
    TRpsList& rpsList = GetRpsList();
    // The backup is taken before the save, while the file still holds the previous list. The node
    // list below follows the same order.
    rpsList.BackupFile();
    if (!rpsList.SaveToFile())
        return false;
    TNodeList& nodeList = GetNodeList();
    nodeList.BackupFile();
    if (!nodeList.SaveToFile())
        return false;
    try {
        // The early returns above skip this call, which is how the two files stand or fall
        // together.
        together.Commit();
    } catch (EFileSaveError& e) {
        WriteFaultReport(e);
        ShowWarningBox(e.Text());
        return false;
    }
    // Only a saved layout lets the deleted devices' rows go: the files on disk still name them
    // until then.
    if (const auto& end = BrowserModelServices().EndPontalMapEdit)
        end(true, IdsOf(FDeletedRpsIds));
    PurgeRecorded(FDeletedRpsIds, FDeletedPontalIds);
    return true;
}

void TBrowser::DiscardEdit()
{
    // Tears everything down from the outside in: page and observer, polling, tree items, nodes,
    // devices. Then it rebuilds from the files in the opposite direction, devices before the nodes
    // that refer to them.
    THourglass hourglass;
    if (const auto& end = BrowserModelServices().EndPontalMapEdit)
        end(false, TIntList());
    {
        // Blocked signals keep the window's current-item handler from navigating during the
        // teardown.
        const QSignalBlocker blocker(&FTree);
        FTree.setCurrentItem(nullptr);
    }
    // Taken as text while the current node still exists; the node pointer does not survive the
    // reload, but the path can be looked up afterwards.
    const QString path = GetCurrentPath();
    ClosePage();
    FCurrentNode = nullptr;
    Observe(nullptr);
    TMainForm* main = GetMainForm();
    if (main)
        main->setEnabled(false);
    TRpsList& rpsList = GetRpsList();
    // Shutdown is requested for all devices first and then awaited, so no polling is running when
    // the nodes and the device list are cleared.
    rpsList.ShutdownAll();
    rpsList.WaitForPollingToStop();
    TNodeList& nodeList = GetNodeList();
    {
        // The items go before the nodes they point at.
        const QSignalBlocker blocker(&FTree);
        while (TTreeItem* item = FItems.GetFirstItem()) {
            FItems.ItemDeleting(item);
            FItems.DeleteItem(item);
        }
    }
    nodeList.Clear();
    if (main)
        main->setEnabled(true);
    rpsList.Clear();
    rpsList.LoadFromFile();
    // A reload must not restart communication that is suspended for the whole application.
    if (GetAppConfig().GetCommsSuspended())
        rpsList.MarkAllSuspended();
    else
        rpsList.StartAllComms();
    // A file that no longer reads leaves an empty layout and every device of the list.
    nodeList.LoadOrUseEmptyLayout();
    nodeList.RemoveUnreferencedRps();
    // Saving purges the deleted devices, discarding the added ones. If device 12 was added and the
    // user answers No, 12 is in FAddedRpsIds and its data goes, while a device deleted in the
    // session returns from the file with its data.
    PurgeRecorded(FAddedRpsIds, FAddedPontalIds);
    {
        const QSignalBlocker blocker(&FTree);
        nodeList.BuildTreeView(FItems);
    }
    // Looks the old path up among the newly loaded nodes. The page, the observed device and the
    // tree selection below all depend on this result, so it comes first.
    FCurrentNode = nodeList.FindNodeByPath(path);
    CreateViewPage();
    ObserveCurrentRps();
    SelectTreeItem(FCurrentNode);
    FWindow.RefreshAlarmMarks();
    FWindow.UpdateCaptions();
}

}  // namespace ovd
