/*
 * Shows RPS devices as rows of a query, lets a popup menu act on the selected ones and carries the
 * page's settings to and from a stream. SetRpsIds stores which devices belong to the page,
 * ReloadRpsList turns them into records of FQuery, and RpsLV displays that query. The menu
 * handlers work on FQuery->SelectedRecords, a copy of the selection taken when the menu opens or a
 * row is double-clicked, so that copy must be made before they run. SaveState and RestoreState
 * exchange widths, sort keys, filter and export target with a TRpsListFormState, whose reader and
 * writer must keep the same field order.
 */
#include "views/forms/RpsListFrm.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/BrowserFrm.h"
#include "app/model/NodeList.h"
#include "app/pages/RPSFrm.h"
#include "app/users/User.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RpsList.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"
#include "views/DataNoteManager.h"
#include "views/FilterObject.h"
#include "views/RpsQuery.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateParts.h"

#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Picks the column layout that DefaultColumnWidths looks up for this list.
constexpr int kRpsListQueryKind = 12;

// Both the form and a fresh state start from these widths, so a state that was never filled from a
// view still holds usable values.
std::array<int, TRpsListFormState::kColumnCount> DefaultWidths()
{
    std::array<int, TRpsListFormState::kColumnCount> widths{};
    DefaultColumnWidths(kRpsListQueryKind, widths);
    return widths;
}

// A device without an Identity counts as not Pontal and so stays in the list.
bool IsPontalDevice(const TRps& rps)
{
    return rps.Identity && rps.Identity->MonitorType == TMonitorType::Pontal;
}

// Location "Site\Hall" and name "R1" give "Site\Hall\R1", the key handed to FindNodeByPath.
QString NodePathOf(const TRps& rps)
{
    return rps.Location + QLatin1Char('\\') + rps.Name;
}

}  // namespace

// ---- TRpsListFormState ----

TRpsListFormState::TRpsListFormState()
    : ColumnWidths(DefaultWidths()),
      FilterState(std::make_unique<TConditionListState>()),
      ExportDirectory(DefaultExportDirectory()),
      ExportFileName(QStringLiteral("RpsList Export.csv"))
{
}

// Defined here because the header only forward-declares TConditionListState, and unique_ptr needs
// the complete type to delete it.
TRpsListFormState::~TRpsListFormState() = default;

// Reads in exactly the order SaveToWriter writes. The leading class name must already have been
// consumed by the caller.
std::unique_ptr<TRpsListFormState> TRpsListFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TRpsListFormState>();
    // No count is stored: kColumnCount integers are read, so changing that constant changes the
    // layout of saved states.
    ReadColumnWidths(reader, state->ColumnWidths);
    ReadSortSpec(reader, state->SortSpec);
    // Steps over the identifier in front of the filter's fields; its text is not used.
    reader.ReadIdent();
    state->FilterState = TConditionListState::CreateFromReader(reader);
    state->ExportDirectory = reader.ReadString();
    state->ExportFileName = reader.ReadString();
    return state;
}

void TRpsListFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(ViewStateClassName(vpRpsList));
    WriteColumnWidths(writer, ColumnWidths);
    WriteSortSpec(writer, SortSpec);
    FilterState->SaveToWriter(writer);
    writer.WriteString(ExportDirectory);
    writer.WriteString(ExportFileName);
}

// The copy gets its own filter state, so the two objects never share or doubly delete one.
std::unique_ptr<TViewFormState> TRpsListFormState::Clone() const
{
    auto copy = std::make_unique<TRpsListFormState>();
    copy->ColumnWidths = ColumnWidths;
    CopySortSpec(SortSpec, copy->SortSpec);
    // Clone returns a base-class pointer; release hands its ownership through the cast to the
    // copy.
    copy->FilterState.reset(static_cast<TConditionListState*>(FilterState->Clone().release()));
    copy->ExportDirectory = ExportDirectory;
    copy->ExportFileName = ExportFileName;
    return copy;
}

// ---- TRpsListForm ----

TRpsListForm::TRpsListForm(QWidget* owner, QWidget* panel)
    : TMultilingualForm(panel), ColumnWidths(DefaultWidths()), ExportDirectory(DefaultExportDirectory()), FOwner(owner)
{
    setObjectName(QStringLiteral("RpsListForm"));
    EmbedInPanel(*this, panel);
    // The query must exist before CreateControls, which dereferences it to build the list view.
    FQuery = std::make_unique<TRpsQuery>();
    CreateControls();
    TDataQuery::BuildLookupOrders();
    // Passes the address of the member. RpsIds is declared before FQuery and is therefore
    // destroyed after it, so the pointer stays valid for the query's whole life.
    FQuery->SetRpsIds(&RpsIds);
}

// As a child widget RpsLV would otherwise be deleted by the QWidget base, whose destructor runs
// after the members, FQuery included, are gone.
TRpsListForm::~TRpsListForm()
{
    // The list view goes before the query whose model it shows.
    delete RpsLV;
    RpsLV = nullptr;
}

void TRpsListForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RpsLV = new TQueryListView(*FQuery, this);
    RpsLV->setObjectName(QStringLiteral("RpsLV"));
    layout->addWidget(RpsLV);
    connect(RpsLV, &QAbstractItemView::doubleClicked, this,
            [this] { RunGuarded("RPS list double-click", [&] { RpsLVDblClick(); }); });

    PopupMenu1 = new QMenu(this);
    // Adds an item whose handler runs inside RunGuarded under the caption as its label. The lambda
    // keeps the bare caption pointer, so captions must be string literals or live as long as the
    // action.
    const auto item = [this](const char* caption, void (TRpsListForm::*handler)()) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this,
                [this, handler, caption] { RunGuarded(caption, [&] { (this->*handler)(); }); });
        return action;
    };
    EditNoteMI = item("Edit &note...", &TRpsListForm::EditNoteMIClick);
    DeleteNoteMI = item("Dele&te note", &TRpsListForm::DeleteNoteMIClick);
    NoteSeparator = PopupMenu1->addSeparator();
    EnableCommsMI = item("&Enable Comms", &TRpsListForm::EnableCommsMIClick);
    DisableCommsMI = item("&Disable Comms", &TRpsListForm::DisableCommsMIClick);
    RefreshAlarmsMI = item("Refresh A&larms", &TRpsListForm::RefreshAlarmsMIClick);
    RefreshDataMI = item("Re&fresh Data", &TRpsListForm::RefreshDataMIClick);
    OpenWebViewMI = item("Open &Web View", &TRpsListForm::OpenWebViewMIClick);
    PopupMenu1->addSeparator();
    FilterMI = item("&Filter...", &TRpsListForm::FilterMIClick);
    ClearFilterMI = item("Clear Fil&ter", &TRpsListForm::ClearFilterMIClick);
    PopupMenu1->addSeparator();
    QMenu* exportMenu = PopupMenu1->addMenu(QStringLiteral("E&xport data"));
    AllExportMI = exportMenu->addAction(QStringLiteral("&All"));
    AllExportMI->setVisible(false);
    DisplayedExportMI = exportMenu->addAction(QStringLiteral("&Displayed"));
    connect(DisplayedExportMI, &QAction::triggered, this, [this] { RunGuarded("export", [&] { FilteredExportMIClick(); }); });
    SelectedExportMI = exportMenu->addAction(QStringLiteral("&Selected"));
    connect(SelectedExportMI, &QAction::triggered, this, [this] { RunGuarded("export", [&] { SelectedExportMIClick(); }); });
    PopupMenu1->addSeparator();
    PropertiesMI = item("P&roperties", &TRpsListForm::PropertiesMIClick);

    // Without this policy Qt does not emit customContextMenuRequested, and the menu would not
    // open.
    RpsLV->setContextMenuPolicy(Qt::CustomContextMenu);
    // The items are set up for the current selection before the menu is shown. The position of an
    // item view's request is in viewport coordinates, hence the mapping through the viewport.
    connect(RpsLV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunGuarded("RPS list popup", [&] { PopupMenu1Popup(); });
        PopupMenu1->popup(RpsLV->viewport()->mapToGlobal(at));
    });
}

// The number is the one HelpContext() returns in the header; change them together.
void TRpsListForm::SetHelpContexts()
{
    SetHelpContext(this, 1077);
    SetHelpContext(RpsLV, 1077);
}

// Only replaces the set of ids; the rows follow when ReloadRpsList runs.
bool TRpsListForm::SetRpsIds(const TIntList& ids)
{
    RpsIds.Assign(ids);
    return true;
}

// Rebuilds the rows from the RPS list. The view's widths are taken first and put back last, so
// columns the user has dragged survive the rebuild.
void TRpsListForm::ReloadRpsList()
{
    TakeColumnWidths(*RpsLV, ColumnWidths);
    setUpdatesEnabled(false);
    // Turns painting back on however the method is left, also by an exception; otherwise the page
    // would stay frozen.
    const struct TUnlock {
        QWidget* Form;
        ~TUnlock() { Form->setUpdatesEnabled(true); }
    } unlock{this};
    FQuery->ClearRecords();
    // The loop goes over the RPS list, not over RpsIds: rows are added in list order, an id
    // without a device adds nothing and a repeated id adds no second row. With ids 7, 3, 3 and
    // devices 3, 5, 7 the rows are 3 and 7, unless one of them is a Pontal device.
    const TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (TRps* rps = list.GetRps(i); rps && !IsPontalDevice(*rps) && RpsIds.IndexOf(rps->RpsId) >= 0)
            FQuery->AddRps(*rps);
    FQuery->Refresh();
    ApplyColumnWidths(*RpsLV, ColumnWidths);
}

// Works on the copied selection, not on the view's live one. A row whose Device() is null is
// dropped, so the result can be shorter than SelectedRecords.
QList<TRps*> TRpsListForm::SelectedDevices() const
{
    QList<TRps*> devices;
    for (const auto& row : FQuery->SelectedRecords)
        if (TRps* rps = static_cast<const TRpsRec&>(*row).Device())
            devices << rps;
    return devices;
}

void TRpsListForm::PopupMenu1Popup()
{
    // Everything below, and the handler the user then picks, relies on this copy.
    FQuery->CopySelectedRecords();
    const QList<TRps*> devices = SelectedDevices();
    const TUser& user = BrowserCurrentUser();
    const bool ready = GetDBQueuer().IsDatabaseReady();
    const bool selected = !FQuery->SelectedRecords.empty();
    for (QAction* action : {EditNoteMI, DeleteNoteMI, NoteSeparator})
        action->setVisible(ready);
    EditNoteMI->setEnabled(user.HasRight(ar_AcknowledgeAlarms) && ready && selected);
    DeleteNoteMI->setEnabled(EditNoteMI->isEnabled());

    bool canEnable = false;
    bool canDisable = false;
    bool active = false;
    // One suitable device is enough to enable an item. With one device on and another off, both
    // Enable and Disable are offered, and SwitchComms skips those that need no change. A stopping
    // device counts for neither.
    for (const TRps* rps : devices) {
        canEnable = canEnable || (!rps->CommsEnabled && !rps->Stopping);
        canDisable = canDisable || (rps->CommsEnabled && !rps->Stopping);
        active = active || rps->IsCommsActive();
    }
    // The user's right decides whether the two items are visible, the devices' state whether they
    // are enabled.
    const bool editComms = user.HasRight(ar_EditComms);
    EnableCommsMI->setVisible(editComms);
    DisableCommsMI->setVisible(editComms);
    EnableCommsMI->setEnabled(canEnable);
    DisableCommsMI->setEnabled(canDisable);
    RefreshAlarmsMI->setEnabled(active);
    RefreshDataMI->setEnabled(active);

    // Both sizes are tested because a row may have lost its device: two selected rows with one
    // device left are not a single selection.
    const TRps* single = FQuery->SelectedRecords.size() == 1 && devices.size() == 1 ? devices.front() : nullptr;
    // A web interface makes the item visible; it is enabled only with an Ethernet link and a host
    // that is not blank.
    OpenWebViewMI->setVisible(single && single->HasWebInterface());
    OpenWebViewMI->setEnabled(single && single->CommsSettings && single->CommsSettings->LinkType == ltEthernet
                              && !single->CommsSettings->IpHost.trimmed().isEmpty());
    ClearFilterMI->setEnabled(IsFiltered());
    SelectedExportMI->setEnabled(selected);
    PropertiesMI->setEnabled(FQuery->SelectedRecords.size() == 1);
}

void TRpsListForm::EditNoteMIClick()
{
    // The item was enabled for the user logged on when the menu opened.
    if (FQuery->SelectedRecords.empty() || !MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return;
    // Borrowed pointers: the records belong to SelectedRecords, which must not be refilled before
    // exec returns.
    QList<TDataRecord*> rows;
    for (const auto& row : FQuery->SelectedRecords)
        rows << row.get();
    std::unique_ptr<TRpsNoteEditorFM> editor = CreateForm<TRpsNoteEditorFM>(this);
    editor->LoadRecords(rows);
    editor->exec();
}

// Ids are collected after the confirmation, and only from rows that still have a device.
void TRpsListForm::DeleteNoteMIClick()
{
    if (!ConfirmDeleteNotes())
        return;
    TIntList ids;
    for (const TRps* rps : SelectedDevices())
        ids.Add(rps->RpsId);
    GetDataNoteManager().ClearRpsNotes(ids);
}

void TRpsListForm::SwitchComms(bool enable)
{
    for (TRps* rps : SelectedDevices()) {
        // Repeats the menu's test for each device, since the item is enabled as soon as one of
        // them qualifies.
        if (rps->CommsEnabled == enable || rps->Stopping)
            continue;
        // The event goes first: it records the user's act even when the switch fails.
        if (enable) {
            GetDeviceEventLog().LogCommsEnabled(rps->RpsId);
            rps->EnableComms();
        } else {
            GetDeviceEventLog().LogCommsDisabled(rps->RpsId);
            rps->DisableComms();
        }
    }
    // Called once after the loop, so the list is saved once and not for each device.
    DevicesChanged();
}

void TRpsListForm::EnableCommsMIClick()
{
    SwitchComms(true);
}

void TRpsListForm::DisableCommsMIClick()
{
    SwitchComms(false);
}

// With no browser window the page counts as not editing, and the list is saved at once.
void TRpsListForm::DevicesChanged()
{
    TBrowser* browser = Browser();
    if (browser && browser->IsMapEditMode())
        browser->SetLayoutModified();
    else
        GetRpsList().SaveToFile();
}

// The item is enabled when one selected device is active, so the inactive ones have to be passed
// over here.
void TRpsListForm::RefreshAlarmsMIClick()
{
    for (TRps* rps : SelectedDevices())
        if (rps->IsCommsActive())
            rps->PollAlarmsNow();
}

void TRpsListForm::RefreshDataMIClick()
{
    for (TRps* rps : SelectedDevices())
        if (rps->IsCommsActive())
            rps->PollDataNow();
}

// Tests the device and its settings again, because they may have changed while the menu was open;
// link type and host were checked only when it opened.
void TRpsListForm::OpenWebViewMIClick()
{
    const QList<TRps*> devices = SelectedDevices();
    if (devices.size() == 1 && devices.front()->CommsSettings)
        OpenWebViewOf(devices.front()->CommsSettings->IpHost);
}

// Acts on the first device and does nothing when no node has its path.
void TRpsListForm::PropertiesMIClick()
{
    const QList<TRps*> devices = SelectedDevices();
    TBrowser* browser = Browser();
    if (devices.isEmpty() || !browser)
        return;
    if (TNode* node = GetNodeList().FindNodeByPath(NodePathOf(*devices.front())))
        browser->ShowProperties(*node);
}

void TRpsListForm::RpsLVDblClick()
{
    // A double-click does not pass through PopupMenu1Popup, so the selection is copied here.
    FQuery->CopySelectedRecords();
    const QList<TRps*> devices = SelectedDevices();
    // The window itself is needed for its Tabs, which Browser() does not give.
    auto* window = dynamic_cast<TBrowserForm*>(FOwner);
    if (devices.isEmpty() || !window)
        return;
    TNode* node = GetNodeList().FindNodeByPath(NodePathOf(*devices.front()));
    if (!node)
        return;
    // The node is chosen before the tab changes, and nothing of this form is touched after the
    // change.
    window->Browser().GoToNode(*node);
    // The device's own pages; this page closes with the switch.
    window->Tabs->setCurrentIndex(bvSystem);
}

void TRpsListForm::FilterMIClick()
{
    EditViewFilter(*this, *FQuery, FOwner);
}

void TRpsListForm::ClearFilterMIClick()
{
    ClearViewFilter(*FQuery, FOwner);
}

// Shares directory and file name with the export of selected rows; SaveState keeps both.
void TRpsListForm::FilteredExportMIClick()
{
    ExportView(this, *FQuery, TDataQuery::esDisplayed, ExportDirectory, ExportFileName);
}

void TRpsListForm::SelectedExportMIClick()
{
    ExportView(this, *FQuery, TDataQuery::esSelected, ExportDirectory, ExportFileName);
}

// Goes by the number of conditions, not by whether they hide any row.
bool TRpsListForm::IsFiltered() const
{
    return FQuery->Conditions->Count() > 0;
}

// Null when the owner is not a TBrowserForm; callers have to test for it.
TBrowser* TRpsListForm::Browser() const
{
    auto* window = dynamic_cast<TBrowserForm*>(FOwner);
    return window ? &window->Browser() : nullptr;
}

// RestoreState copies the sort keys without touching the header, so the indicators are brought
// into line on showing.
void TRpsListForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    FQuery->UpdateSortIndicators();
}

// Column dragging does not update ColumnWidths, so the widths are read from the view first.
std::unique_ptr<TViewFormState> TRpsListForm::SaveState(TViewFormState*)
{
    TakeColumnWidths(*RpsLV, ColumnWidths);
    auto state = std::make_unique<TRpsListFormState>();
    state->ColumnWidths = ColumnWidths;
    CopySortSpec(FQuery->SortSpec, state->SortSpec);
    state->FilterState.reset(static_cast<TConditionListState*>(FQuery->Conditions->CreateState().release()));
    state->ExportDirectory = ExportDirectory;
    state->ExportFileName = ExportFileName;
    return state;
}

// A state of another type is ignored and leaves the page as it is.
void TRpsListForm::RestoreState(const TViewFormState& base, const TViewFormState*)
{
    const auto* state = dynamic_cast<const TRpsListFormState*>(&base);
    if (!state)
        return;
    ColumnWidths = state->ColumnWidths;
    // The saved widths are where the columns start; each still widens for rows that need it.
    if (RpsLV)
        RpsLV->KeepColumnWidths();
    // The view must get the widths now: the next ReloadRpsList reads them back from it and would
    // otherwise overwrite the restored ones.
    ApplyColumnWidths(*RpsLV, ColumnWidths);
    CopySortSpec(state->SortSpec, FQuery->SortSpec);
    FQuery->Conditions->ApplyState(*state->FilterState);
    ExportDirectory = state->ExportDirectory;
    ExportFileName = state->ExportFileName;
}

}  // namespace ovd
