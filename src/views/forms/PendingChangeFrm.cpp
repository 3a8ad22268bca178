/*
 * Lists the edited but unsent device values of the chosen devices and lets the user send, clear or
 * retry them. The global pending-change list reports each change to the form, which filters it by
 * RpsIds and passes it to the query whose model the list view shows. A reload runs the whole
 * global list through the same filter with fetching held back until the end. Opening the popup
 * copies the selected rows, and Clear and Retry later work on those copies. The form must be
 * registered with the global list only while its query and list view exist.
 */
#include "views/forms/PendingChangeFrm.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/pages/UserAction.h"
#include "app/users/User.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/RpsList.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"
#include "polling/GlobalPendingChangeList.h"
#include "views/PendingChangeQuery.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateParts.h"

#include <QMenu>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kPendingChangeQueryKind = 7;
// The ids of Pontal group nodes: -256 for the whole Pontal, minus the group number for one group.
constexpr int kAllPontalGroups = -256;

// The array starts as zeros, so a column that gets no default width stays 0.
std::array<int, TPendingChangeFormState::kColumnCount> DefaultWidths()
{
    std::array<int, TPendingChangeFormState::kColumnCount> widths{};
    DefaultColumnWidths(kPendingChangeQueryKind, widths);
    return widths;
}

// Each device once, in the order first met.
void TellValuesChanged(const QList<TRps*>& devices)
{
    // Null devices are skipped: A, B, A, null notifies A and then B.
    QList<TRps*> told;
    for (TRps* rps : devices)
        if (rps && !told.contains(rps)) {
            told << rps;
            rps->NotifyValuesChanged();
        }
}

}  // namespace

// ---- TPendingChangeFormState ----

TPendingChangeFormState::TPendingChangeFormState() : ColumnWidths(DefaultWidths()) {}

// Reads in the order SaveToWriter writes: widths, then sort order. The two must change together,
// or saved states are misread.
std::unique_ptr<TPendingChangeFormState> TPendingChangeFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TPendingChangeFormState>();
    ReadColumnWidths(reader, state->ColumnWidths);
    ReadSortSpec(reader, state->SortSpec);
    return state;
}

void TPendingChangeFormState::SaveToWriter(TWriter& writer) const
{
    // CreateFromReader does not read this name, so whoever calls it must have consumed the name
    // already.
    writer.WriteIdent(ViewStateClassName(vpPendingChanges));
    WriteColumnWidths(writer, ColumnWidths);
    WriteSortSpec(writer, SortSpec);
}

std::unique_ptr<TViewFormState> TPendingChangeFormState::Clone() const
{
    auto copy = std::make_unique<TPendingChangeFormState>();
    copy->ColumnWidths = ColumnWidths;
    CopySortSpec(SortSpec, copy->SortSpec);
    return copy;
}

// ---- TPendingChangeForm ----

TPendingChangeForm::TPendingChangeForm(QWidget*, QWidget* panel) : TMultilingualForm(panel), ColumnWidths(DefaultWidths())
{
    setObjectName(QStringLiteral("PendingChangeForm"));
    EmbedInPanel(*this, panel);
    // Created before the controls, because CreateControls builds the list view on *FQuery.
    FQuery = std::make_unique<TPendingChangeQuery>();
    CreateControls();
    TDataQuery::BuildLookupOrders();
    // The query gets the address of the form's own list, which SetRpsIds later refills in place.
    FQuery->SetRpsIds(&RpsIds);
    // Registered last, so that a notification finds the query and the list view in place.
    GetGlobalPendingChangeList().AddView(*this);
    FRegistered = true;
}

TPendingChangeForm::~TPendingChangeForm()
{
    // Comes first, so that no change is reported to a form already being taken apart.
    Unregister();
    // The list view goes before the query whose model it shows.
    delete PendingChangeLV;
    // Left to the QWidget destructor, this child would go after FQuery, since members are
    // destroyed before base classes.
    PendingChangeLV = nullptr;
}

// Both closing and destruction come here; the flag makes the second call do nothing. Only the
// constructor registers, so a closed page gets no further reports even if it is shown again.
void TPendingChangeForm::Unregister()
{
    if (FRegistered)
        GetGlobalPendingChangeList().RemoveView(*this);
    FRegistered = false;
}

void TPendingChangeForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PendingChangeLV = new TQueryListView(*FQuery, this);
    PendingChangeLV->setObjectName(QStringLiteral("PendingChangeLV"));
    layout->addWidget(PendingChangeLV);

    PopupMenu1 = new QMenu(this);
    DownloadAllMI = PopupMenu1->addAction(QStringLiteral("&Download All"));
    connect(DownloadAllMI, &QAction::triggered, this, [this] { RunGuarded("download all", [&] { DownloadAllMIClick(); }); });
    ClearMI = PopupMenu1->addAction(QStringLiteral("&Clear"));
    // ClearOrRetryClick compares this name to tell the two items apart, so it must match the text
    // there and must not be translated.
    ClearMI->setObjectName(QStringLiteral("Clear"));
    ClearAllMI = PopupMenu1->addAction(QStringLiteral("C&lear All"));
    connect(ClearAllMI, &QAction::triggered, this, [this] { RunGuarded("clear all", [&] { ClearAllMIClick(); }); });
    RetryMI = PopupMenu1->addAction(QStringLiteral("&Retry"));
    RetryMI->setObjectName(QStringLiteral("Retry"));
    for (QAction* action : {ClearMI, RetryMI})
        connect(action, &QAction::triggered, this,
                [this, action] { RunGuarded("clear or retry", [&] { ClearOrRetryClick(*action); }); });

    PendingChangeLV->setContextMenuPolicy(Qt::CustomContextMenu);
    // Enabling the items and copying the selection come before the menu shows. popup() returns at
    // once, so the chosen item's handler runs later and relies on what was copied here. The
    // position is in viewport coordinates, as a scroll area reports it, hence the mapping through
    // the viewport.
    connect(PendingChangeLV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunGuarded("pending-change popup", [&] { PopupMenu1Popup(); });
        PopupMenu1->popup(PendingChangeLV->viewport()->mapToGlobal(at));
    });
}

void TPendingChangeForm::SetHelpContexts()
{
    SetHelpContext(this, 1078);
    SetHelpContext(PendingChangeLV, 1078);
}

// Only replaces the ids; ReloadPendingChanges is what filters the global list by them.
bool TPendingChangeForm::SetRpsIds(const TIntList& ids)
{
    RpsIds.Assign(ids);
    return true;
}

// The device's own id must be listed first, then the group is checked. With RpsIds {12, -3}, a
// change of device 12 passes in group 3 or group 0 and fails in group 4; adding -256 lets group 4
// pass too. A change without a TRps device never passes.
bool TPendingChangeForm::IsForThisView(const TEditableMibObject& change) const
{
    const auto* rps = dynamic_cast<const TRps*>(change.GetRps());
    if (!rps || RpsIds.IndexOf(rps->RpsId) < 0)
        return false;
    const int group = change.GetGroupId();
    return group == 0 || RpsIds.IndexOf(kAllPontalGroups) >= 0 || RpsIds.IndexOf(-group) >= 0;
}

// During a reload the fetch is skipped for each added change; the reload's closing Refresh stands
// in for them all.
void TPendingChangeForm::Update()
{
    if (!BulkUpdate)
        FQuery->FetchNewRecords();
}

void TPendingChangeForm::PendingChangeAdded(TEditableMibObject& change)
{
    if (!IsForThisView(change))
        return;
    FQuery->AddChange(change);
    Update();
}

void TPendingChangeForm::PendingChangeChanged(TEditableMibObject& change)
{
    if (!IsForThisView(change))
        return;
    FQuery->ChangeChanged(change);
    Update();
}

void TPendingChangeForm::PendingChangeRemoved(TEditableMibObject& change)
{
    // By the object alone: its device may be going, and the copies the popup took of the
    // selection must not outlive the change either.
    std::erase_if(FQuery->SelectedRecords, [&change](const std::unique_ptr<TDataRecord>& row) {
        // Compares addresses, not contents, and the cast relies on this query's rows all being
        // TPendingChangeRec.
        return &static_cast<const TPendingChangeRec&>(*row).Change() == &change;
    });
    // No device filter ran, so this is also called for changes that this page never listed.
    FQuery->RemoveChange(change);
}

void TPendingChangeForm::ReloadPendingChanges()
{
    // Widths the user has dragged are saved before the rows go and are put back after the refresh.
    TakeColumnWidths(*PendingChangeLV, ColumnWidths);
    setUpdatesEnabled(false);
    // Its destructor also runs when an exception leaves the reload. Otherwise BulkUpdate would
    // stay true, stopping later fetches, and the page would stay frozen.
    const struct TUnlock {
        TPendingChangeForm* Form;
        ~TUnlock()
        {
            Form->BulkUpdate = false;
            Form->setUpdatesEnabled(true);
        }
    } unlock{this};
    FQuery->ClearRecords();
    BulkUpdate = true;
    const TGlobalPendingChangeList& list = GetGlobalPendingChangeList();
    // Goes through the notification handler so that a reload and a live report apply the same
    // filter.
    for (int i = 0; i < list.GetCount(); ++i)
        PendingChangeAdded(list.GetItem(i));
    BulkUpdate = false;
    FQuery->Refresh();
    ApplyColumnWidths(*PendingChangeLV, ColumnWidths);
}

// Decides which items are enabled from two sets: the visible rows for the two "All" items, the
// copied selection for Clear and Retry. Clearing needs no configuration right, but it is barred
// while a device concerned is sending its changes.
void TPendingChangeForm::PopupMenu1Popup()
{
    FQuery->CopySelectedRecords();
    const bool right = BrowserCurrentUser().HasRight(ar_ConfigChanges);
    const auto sending = [](const TDataRecord* row) {
        const TRps* rps = static_cast<const TPendingChangeRec*>(row)->Device();
        return rps && rps->IsSendingPendingChanges();
    };
    // Stays true for an empty list, which is why the item also requires rows below.
    bool downloadable = true;
    bool anySending = false;
    // VisibleRows holds positions in Objects(), not the records themselves.
    for (std::uint32_t index : FQuery->VisibleRows) {
        const TDataRecord* row = FQuery->Objects().At(index);
        const auto& rec = static_cast<const TPendingChangeRec&>(*row);
        // One visible row that cannot be sent is enough to disable Download All.
        downloadable = downloadable && rec.Change().CanDownload() && rec.Device() && rec.Device()->CanSendPendingChanges();
        anySending = anySending || sending(row);
    }
    bool selectedSending = false;
    bool retryable = false;
    for (const auto& row : FQuery->SelectedRecords) {
        selectedSending = selectedSending || sending(row.get());
        retryable = retryable || static_cast<const TPendingChangeRec&>(*row).Change().CanRetry();
    }
    const bool rows = !FQuery->VisibleRows.empty();
    DownloadAllMI->setEnabled(right && rows && downloadable);
    ClearMI->setEnabled(!FQuery->SelectedRecords.empty() && !selectedSending);
    ClearAllMI->setEnabled(rows && !anySending);
    // One retryable row suffices: with three rows selected and one retryable, the item is enabled
    // and the click calls Retry on all three.
    RetryMI->setEnabled(right && retryable);
}

void TPendingChangeForm::DownloadAllMIClick()
{
    // The item was enabled for the user logged on when the menu opened.
    if (!MainFormCurrentUser().HasRight(ar_ConfigChanges))
        return;
    // Works by device, not by row or selection. Ids for which no device is found are skipped.
    for (int i = 0; i < RpsIds.Count(); ++i)
        if (TRps* rps = GetRpsList().FindRps(RpsIds.GetItem(i)))
            rps->SendPendingChanges();
    PendingChangeLV->viewport()->update();
}

void TPendingChangeForm::ClearOrRetryClick(const QAction& item)
{
    const bool clear = item.objectName() == QStringLiteral("Clear");
    // Clear passes without the right, in line with how the popup enables it.
    if (!clear && !MainFormCurrentUser().HasRight(ar_ConfigChanges))
        return;
    // The changes first: cancelling one takes its row (never the copies) out of the list.
    QList<TEditableMibObject*> changes;
    // A cancel reported to PendingChangeRemoved erases the matching copy from SelectedRecords,
    // which would invalidate a loop still walking it. So changes and devices are both gathered
    // before anything is cancelled.
    QList<TRps*> devices;
    for (const auto& row : FQuery->SelectedRecords) {
        const auto& rec = static_cast<const TPendingChangeRec&>(*row);
        changes << &rec.Change();
        devices << rec.Device();
    }
    for (TEditableMibObject* change : changes)
        if (clear)
            change->CancelChange();
        else
            change->Retry();
    // Told once at the end: five changes on two devices give two notifications.
    TellValuesChanged(devices);
}

void TPendingChangeForm::ClearAllMIClick()
{
    // Taken before the first cancel, which frees its row.
    QList<TEditableMibObject*> changes;
    QList<TRps*> devices;
    // Walks from the last visible row to the first, so rows A, B, C are cancelled as C, B, A. It
    // reads the rows visible at the click, not the popup's copies.
    for (auto row = FQuery->VisibleRows.crbegin(); row != FQuery->VisibleRows.crend(); ++row) {
        const auto& rec = static_cast<const TPendingChangeRec&>(*FQuery->Objects().At(*row));
        changes << &rec.Change();
        devices << rec.Device();
    }
    for (TEditableMibObject* change : changes)
        change->CancelChange();
    TellValuesChanged(devices);
}

bool TPendingChangeForm::event(QEvent* e)
{
    if (e->type() == TMessageEvent::EventType()) {
        const unsigned msg = static_cast<TMessageEvent*>(e)->Message.Msg;
        if (msg == WM_RPS_CHANGED) {
            // The set of rows has not changed, so a repaint is enough.
            PendingChangeLV->viewport()->update();
            return true;
        }
        if (msg == WM_CLOSE_MODAL_DIALOGS) {
            // The user was logged off: the rows show who is logged on now.
            RunGuarded("pending changes after log-off", [this] { ReloadPendingChanges(); });
            return true;
        }
    }
    return TMultilingualForm::event(e);
}

void TPendingChangeForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // RestoreState can copy a sort order into the query without touching the header, so the arrows
    // are brought up to date here.
    FQuery->UpdateSortIndicators();
}

void TPendingChangeForm::closeEvent(QCloseEvent* e)
{
    // Closing a widget need not destroy it, so the reports are stopped here already.
    Unregister();
    TMultilingualForm::closeEvent(e);
}

std::unique_ptr<TViewFormState> TPendingChangeForm::SaveState(TViewFormState*)
{
    TakeColumnWidths(*PendingChangeLV, ColumnWidths);
    auto state = std::make_unique<TPendingChangeFormState>();
    state->ColumnWidths = ColumnWidths;
    CopySortSpec(FQuery->SortSpec, state->SortSpec);
    return state;
}

void TPendingChangeForm::RestoreState(const TViewFormState& base, const TViewFormState*)
{
    // A state of another view kind leaves the page as it is.
    const auto* state = dynamic_cast<const TPendingChangeFormState*>(&base);
    if (!state)
        return;
    ColumnWidths = state->ColumnWidths;
    // The saved widths are where the columns start; each still widens for rows that need it.
    if (PendingChangeLV)
        PendingChangeLV->KeepColumnWidths();
    // KeepColumnWidths only marks the widths for adoption at the next fit, which is queued, so
    // setting them after that call is in time.
    ApplyColumnWidths(*PendingChangeLV, ColumnWidths);
    // An empty saved order means the default sort, not unsorted rows.
    if (state->SortSpec.Count() == 0) {
        FQuery->SortSpec.Clear();
        FQuery->SetDefaultSort();
    } else {
        CopySortSpec(state->SortSpec, FQuery->SortSpec);
    }
}

}  // namespace ovd
