/*
 * Shows one kind of logged events at a time and carries the user's choices from list to list.
 * Picking a kind leads to CreateQuery, which discards the list view and its query and builds new
 * ones, so the filter, sort, column widths and date restriction are kept in the form and copied
 * into the new query. Until the first list is built the query pointer is null, and handlers test
 * for that. Restoring a saved state fills in widths, sort and filter first and picks the kind
 * last, because the pick is what applies them.
 */
#include "views/forms/EventLogFrm.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/Browser.h"
#include "app/main/MainFrm.h"
#include "app/shell/AppGlobals.h"
#include "app/users/User.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"
#include "views/DataNoteManager.h"
#include "views/EventLogQuery.h"
#include "views/FilterObject.h"
#include "views/forms/DBRestrictionsFrm.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/ViewStateParts.h"
#include "views/forms/QueryListView.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovd {

// Position and kind are different numbers: the entry at position 5 has kind 21. Menu handlers pass
// the position, saved states hold the kind, and RestoreState searches this table to get from one
// to the other. Position 0 is also the list that Reset picks.
const std::array<TEventLogKindItem, 10> kEventLogKindItems = {{
    {"&All Events", 0},
    {"System &Events", 1},
    {"Alar&ms (All)", 2},
    {"&System Alarms", 3},
    {"&Rectifier Alarms", 4},
    {"String and Bloc Alarms", 21},
    {"&Config Changes", 6},
    {"Realtime Chan&ges", 15},
    {"Control &Functions", 5},
    {"Logged Chann&els", 14},
}};


// ---- TEventLogFormState ----

TEventLogFormState::TEventLogFormState()
    : FilterState(std::make_unique<TConditionListState>()), ExportDirectory(DefaultExportDirectory())
{
}

// Defined here because the header only forward-declares the filter state, and unique_ptr needs the
// complete type to delete it.
TEventLogFormState::~TEventLogFormState() = default;

// Reads the fields in the order SaveToWriter writes them, so a field added to one needs the same
// place in the other. Both tables are a count followed by that many text and number pairs; a count
// of 0 leaves the table empty.
std::unique_ptr<TEventLogFormState> TEventLogFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TEventLogFormState>();
    const int widths = reader.ReadInteger();
    for (int i = 0; i < widths; ++i) {
        // The caption is read in its own statement: as two arguments of one call, the reads could
        // run in either order and swap the fields.
        const QString caption = reader.ReadString();
        state->ColumnWidths.insert(caption, reader.ReadInteger());
    }
    const int sorts = reader.ReadInteger();
    for (int i = 0; i < sorts; ++i) {
        const QString text = reader.ReadString();
        state->SortSpec.AddInteger(text, reader.ReadInteger());
    }
    state->QueryKind = reader.ReadInteger();
    // SaveToWriter writes no identifier itself at this point; the one skipped here comes from the
    // filter state's own SaveToWriter.
    reader.ReadIdent();
    state->FilterState = TConditionListState::CreateFromReader(reader);
    state->ExportDirectory = reader.ReadString();
    state->ExportFileName = reader.ReadString();
    return state;
}

void TEventLogFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(ViewStateClassName(vpEventLog));
    writer.WriteInteger(static_cast<int>(ColumnWidths.size()));
    for (auto it = ColumnWidths.cbegin(); it != ColumnWidths.cend(); ++it) {
        writer.WriteString(it.key());
        writer.WriteInteger(it.value());
    }
    writer.WriteInteger(SortSpec.Count());
    for (int i = 0; i < SortSpec.Count(); ++i) {
        writer.WriteString(SortSpec.GetString(i));
        writer.WriteInteger(SortSpec.GetInteger(i));
    }
    writer.WriteInteger(QueryKind);
    // Used without a test, so FilterState must not be null; the constructor supplies one.
    FilterState->SaveToWriter(writer);
    writer.WriteString(ExportDirectory);
    writer.WriteString(ExportFileName);
}

std::unique_ptr<TViewFormState> TEventLogFormState::Clone() const
{
    auto copy = std::make_unique<TEventLogFormState>();
    copy->QueryKind = QueryKind;
    copy->ColumnWidths = ColumnWidths;
    CopySortSpec(SortSpec, copy->SortSpec);
    // The filter state is held by pointer, so the copy gets a clone of its own. The cast turns the
    // base pointer back into the held type, and release hands over ownership.
    copy->FilterState.reset(static_cast<TConditionListState*>(FilterState->Clone().release()));
    copy->ExportDirectory = ExportDirectory;
    copy->ExportFileName = ExportFileName;
    return copy;
}

// ---- TEventLogForm ----

TEventLogForm::TEventLogForm(QWidget* owner, QWidget* panel)
    : TMultilingualForm(panel),
      Filter(std::make_unique<TConditionList>(nullptr)),
      ExportDirectory(DefaultExportDirectory()),
      FOwner(owner)
{
    setObjectName(QStringLiteral("EventLogForm"));
    EmbedInPanel(*this, panel);
    CreateControls();
    // This only chooses the page. The first list is built later, when a kind is picked or a state
    // restored.
    ShowListOrReason();
    if (TMainForm* main = GetMainForm())
        main->RegisterEventLogForm(this);
}

TEventLogForm::~TEventLogForm()
{
    if (TMainForm* main = GetMainForm())
        main->UnregisterEventLogForm(this);
    // Left to Qt, the view would go in the QWidget destructor, after the members are gone, and
    // would outlast the query whose model it shows.
    delete EventLogLV;
    EventLogLV = nullptr;
}

void TEventLogForm::CreateControls()
{
    auto* stack = new QStackedLayout(this);
    FListPage = new QWidget(this);
    auto* listLayout = new QVBoxLayout(FListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(FListPage);
    const TReasonPage reasonPage = CreateReasonPage(this, QStringLiteral("Event Log Unavailable"));
    FReasonPage = reasonPage.Page;
    PrefixLabel = reasonPage.Prefix;
    ReasonLabel = reasonPage.Reason;
    stack->addWidget(FReasonPage);

    EventLogPopup = new QMenu(this);
    // Adds an item whose handler runs inside RunGuarded. The lambda keeps the caption pointer, not
    // a copy of the text, so callers must pass string literals or text that lives as long as the
    // menu.
    const auto item = [this](QMenu* menu, const char* caption, void (TEventLogForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this,
                [this, handler, caption] { RunGuarded(caption, [&] { (this->*handler)(); }); });
        return action;
    };
    EditNoteMI = item(EventLogPopup, "Edit &note...", &TEventLogForm::EditNoteMIClick);
    DeleteNoteMI = item(EventLogPopup, "Dele&te note", &TEventLogForm::DeleteNoteMIClick);
    EventLogPopup->addSeparator();
    auto* group = new QActionGroup(this);
    for (std::size_t i = 0; i < kEventLogKindItems.size(); ++i) {
        QAction* action = EventLogPopup->addAction(QString::fromLatin1(kEventLogKindItems[i].Caption));
        action->setCheckable(true);
        group->addAction(action);
        // Uses triggered, which setChecked does not emit, so AllEventsMenuItemClick can mark the
        // item without being called again. The captured number is the position in both
        // kEventLogKindItems and KindMIs.
        connect(action, &QAction::triggered, this,
                [this, i] { RunGuarded("event list", [&] { AllEventsMenuItemClick(static_cast<int>(i)); }); });
        KindMIs.push_back(action);
    }
    KindMIs.front()->setChecked(true);
    EventLogPopup->addSeparator();
    FilterMI = item(EventLogPopup, "&Filter...", &TEventLogForm::FilterMIClick);
    ClearFilterMI = item(EventLogPopup, "C&lear Filter", &TEventLogForm::ClearFilterMIClick);
    EventLogPopup->addSeparator();
    RestrictionMI = item(EventLogPopup, "Previous days...", &TEventLogForm::RestrictionMIClick);
    EventLogPopup->addSeparator();
    QMenu* exportMenu = EventLogPopup->addMenu(QStringLiteral("E&xport data"));
    ExportMI = exportMenu->menuAction();
    AllExportMI = exportMenu->addAction(QStringLiteral("&All"));
    AllExportMI->setVisible(false);
    DisplayedExportMI = item(exportMenu, "&Displayed", &TEventLogForm::FilteredExportMIClick);
    SelectedExportMI = item(exportMenu, "&Selected", &TEventLogForm::SelectedExportMIClick);
}

void TEventLogForm::SetHelpContexts()
{
    SetHelpContext(this, 1074);
    if (EventLogLV)
        SetHelpContext(EventLogLV, 1074);
}

// Compares without regard to order. With 3, 5 stored, 5, 3 gives false, while 3, 7 gives true
// because 5 is not found. The new ids are stored either way, but the query gets them only in
// RefreshLog or CreateQuery.
bool TEventLogForm::SetRpsIds(const TIntList& ids)
{
    bool changed = ids.Count() != RpsIds.Count();
    for (int i = 0; !changed && i < RpsIds.Count(); ++i)
        changed = ids.IndexOf(RpsIds.GetItem(i)) < 0;
    RpsIds.Assign(ids);
    return changed;
}

// The first item is marked from the start, so the mark alone does not prove that a list was shown;
// without a query the answer is -1.
int TEventLogForm::MarkedKind() const
{
    for (std::size_t i = 0; i < KindMIs.size(); ++i)
        if (KindMIs[i]->isChecked() && FQuery)
            return kEventLogKindItems[i].Kind;
    return -1;
}

void TEventLogForm::AllEventsMenuItemClick(int item)
{
    if (!GetDBQueuer().IsDatabaseReady() || item < 0 || item >= static_cast<int>(KindMIs.size()))
        return;
    KindMIs[static_cast<std::size_t>(item)]->setChecked(true);
    SourceCaption = QString::fromLatin1(kEventLogKindItems[static_cast<std::size_t>(item)].Caption);
    SourceCaption.remove(SourceCaption.indexOf(QLatin1Char('&')), 1);
    UpdateCaption();
    CreateQuery();
}

void TEventLogForm::CreateQuery()
{
    if (!GetDBQueuer().IsDatabaseReady())
        return;
    // Noted before the old view is deleted, so that columns with the same caption keep their width
    // in the new list.
    SaveColumnWidths();
    int kind = 0;
    for (std::size_t i = 0; i < KindMIs.size(); ++i)
        if (KindMIs[i]->isChecked())
            kind = kEventLogKindItems[i].Kind;
    // The list view goes before the query whose model it shows.
    delete EventLogLV;
    EventLogLV = nullptr;
    FQuery = CreateEventLogQuery(kind, FHandle.Get());
    EventLogLV = new TQueryListView(*FQuery, FListPage);
    EventLogLV->setObjectName(QStringLiteral("EventLogLV"));
    FQuery->Model().ShowImage = false;
    FListPage->layout()->addWidget(EventLogLV);
    SetHelpContext(EventLogLV, 1074);
    EventLogLV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EventLogLV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The item states are set before the menu opens. The same call copies the selected rows,
        // which DeleteNoteMIClick relies on.
        RunGuarded("event-log popup", [&] { EventLogPopupPopup(); });
        EventLogPopup->popup(EventLogLV->viewport()->mapToGlobal(at));
    });
    // The sort follows every click, for the next kind.
    connect(EventLogLV->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { CopySortSpec(FQuery->SortSpec, SortSpec); });

    // Painting is held back until rows and widths are in place, so the half-built list is not
    // drawn.
    setUpdatesEnabled(false);
    if (!FLookupOrdersBuilt) {
        TDataQuery::BuildLookupOrders();
        FLookupOrdersBuilt = true;
    }
    FQuery->SetRpsIds(&RpsIds);
    // An empty sort means that no header click or saved sort has set one, so the query's default
    // applies. The default is not copied into SortSpec, and the next kind can again start from its
    // own.
    if (SortSpec.Count() == 0)
        FQuery->SetDefaultSort();
    else
        CopySortSpec(SortSpec, FQuery->SortSpec);
    // The query works on its own copy of the conditions, so edits to them reach the kept filter
    // only when FilterMIClick copies them back.
    Filter->SetQuery(FQuery.get());
    FQuery->Conditions.reset(static_cast<TConditionList*>(Filter->CreateCopy().release()));
    FQuery->Conditions->SetQuery(FQuery.get());
    *FQuery->Restriction = FRestriction;
    // The ids, sort, conditions and restriction must all be set before this call.
    FQuery->Refresh();
    EventLogLV->SetDefaultColumnWidths();
    // The widths kept from the last list or a saved layout are where this list's columns start:
    // each still widens for a row that needs more.
    EventLogLV->KeepColumnWidths();
    RestoreColumnWidths();
    setUpdatesEnabled(true);
}

void TEventLogForm::RefreshLog(bool newRowsOnly)
{
    if (ApplicationShuttingDown() || !GetDBQueuer().IsDatabaseReady() || !FQuery)
        return;
    SaveColumnWidths();
    FQuery->SetRpsIds(&RpsIds);
    setUpdatesEnabled(false);
    if (newRowsOnly)
        FQuery->FetchNewRecords();
    else
        FQuery->Refresh();
    setUpdatesEnabled(true);
    // The connection can be lost during the read, so readiness is asked again, and the reason page
    // replaces the list if it is gone.
    if (GetDBQueuer().IsDatabaseReady())
        RestoreColumnWidths();
    else
        ShowListOrReason();
}

void TEventLogForm::Reset()
{
    // Only the kind goes back to All Events. The filter, sort and widths stay, as CreateQuery
    // applies them to the list it builds.
    AllEventsMenuItemClick(0);
    if (FQuery)
        FQuery->UpdateSortIndicators();
}

void TEventLogForm::ResetLog()
{
    // Switched first and separately, because Reset builds nothing while the database is not ready.
    ShowListOrReason();
    Reset();
}

void TEventLogForm::ShowListOrReason()
{
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (GetDBQueuer().IsDatabaseReady()) {
        stack->setCurrentWidget(FListPage);
        return;
    }
    ReasonLabel->setText(DatabaseUnavailableReason());
    // Sized here because resizeEvent passes over the label while its page is hidden.
    ovd::SizeReasonLabel(*this, *ReasonLabel);
    stack->setCurrentWidget(FReasonPage);
}

void TEventLogForm::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    if (ReasonLabel->isVisible())
        ovd::SizeReasonLabel(*this, *ReasonLabel);
}

void TEventLogForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    if (FQuery)
        FQuery->UpdateSortIndicators();
}

bool TEventLogForm::event(QEvent* e)
{
    // Every TMessageEvent ends here, whether or not its message number is handled, and does not
    // reach the base class.
    if (e->type() == TMessageEvent::EventType()) {
        const TMessage& message = static_cast<TMessageEvent*>(e)->Message;
        if (message.Msg == WM_QUERY_READING_CHANGED)
            UpdateCaption();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TEventLogForm::SaveColumnWidths()
{
    if (EventLogLV && FQuery)
        ovd::RememberColumnWidths(*EventLogLV, *FQuery, ColumnWidths);
}

void TEventLogForm::RestoreColumnWidths()
{
    if (EventLogLV && FQuery)
        ovd::ApplyColumnWidths(*EventLogLV, *FQuery, ColumnWidths);
}

void TEventLogForm::UpdateCaption()
{
    UpdateBrowserCaptions(FOwner);
}

void TEventLogForm::CancelReads()
{
    if (FQuery)
        FQuery->CancelReads();
}

bool TEventLogForm::IsFiltered() const
{
    // Asks the query's conditions, not the kept filter, so a restored filter does not count until
    // a list exists.
    return FQuery && FQuery->Conditions->Count() > 0;
}

bool TEventLogForm::IsWaiting() const
{
    return FQuery && FQuery->PendingCount > 0;
}

void TEventLogForm::FilterMIClick()
{
    if (!FQuery)
        return;
    std::unique_ptr<TDataFilterForm> editor = CreateForm<TDataFilterForm>(this);
    editor->LoadQuery(*FQuery);
    if (editor->exec() != QDialog::Accepted)
        return;
    // The accepted conditions go into the kept filter for the next kind. That copy is detached
    // because the next pick replaces this query; CreateQuery binds the filter to the new one.
    Filter.reset(static_cast<TConditionList*>(FQuery->Conditions->CreateCopy().release()));
    Filter->SetQuery(nullptr);
    UpdateCaption();
    FQuery->ApplyFilterAndSort();
}

void TEventLogForm::ClearFilterMIClick()
{
    // Cleared even without a query, or a restored filter would come back with the next list.
    Filter->Clear();
    if (!FQuery)
        return;
    FQuery->Conditions->Clear();
    UpdateCaption();
    FQuery->ApplyFilterAndSort();
}

void TEventLogForm::RestrictionMIClick()
{
    std::unique_ptr<TDBRestrictionsForm> dialog = CreateForm<TDBRestrictionsForm>(this, FRestriction);
    dialog->OnApply = [this](TDBRestrictionsForm& applied) {
        // Stored in the form first, so it also holds for later lists and when there is no query
        // yet. The refresh is a full one, since a changed range can drop rows as well as add older
        // ones.
        FRestriction = applied.Restriction();
        if (FQuery)
            *FQuery->Restriction = FRestriction;
        RefreshLog(false);
        UpdateCaption();
    };
    dialog->exec();
}

void TEventLogForm::FilteredExportMIClick()
{
    // The directory and file name are passed by reference, so the user's choice is offered again
    // at the next export and goes into the saved state.
    if (FQuery)
        ExportView(this, *FQuery, TDataQuery::esDisplayed, ExportDirectory, ExportFileName);
}

void TEventLogForm::SelectedExportMIClick()
{
    if (FQuery)
        ExportView(this, *FQuery, TDataQuery::esSelected, ExportDirectory, ExportFileName);
}

void TEventLogForm::EditNoteMIClick()
{
    if (!FQuery)
        return;
    std::unique_ptr<TEventlogNoteEditorFM> editor = CreateForm<TEventlogNoteEditorFM>(this);
    EditSelectedNotes(*FQuery, *editor);
}

void TEventLogForm::DeleteNoteMIClick()
{
    if (!FQuery || !ConfirmDeleteNotes())
        return;
    // Uses the rows last copied into SelectedRecords, which happens when the popup opens; the
    // selection is not copied again here.
    const TIntList noteIds = SelectedNoteKeys(*FQuery);
    if (noteIds.Count() > 0)
        GetDataNoteManager().ClearEventLogNotes(noteIds);
}

void TEventLogForm::EventLogPopupPopup()
{
    const bool ready = GetDBQueuer().IsDatabaseReady();
    const bool right = BrowserCurrentUser().HasRight(ar_AcknowledgeAlarms);
    if (FQuery)
        FQuery->CopySelectedRecords();
    const bool selected = FQuery && !FQuery->SelectedRecords.empty();
    bool anyNote = false;
    if (FQuery)
        for (const auto& row : FQuery->SelectedRecords)
            anyNote = anyNote || !row->Note.isEmpty();
    EditNoteMI->setEnabled(right && ready && selected);
    DeleteNoteMI->setEnabled(right && ready && selected && anyNote);
    // This disables the whole submenu, so with no visible rows Displayed cannot be reached
    // although its own item stays enabled.
    ExportMI->setEnabled(ready && FQuery && !FQuery->VisibleRows.empty());
    DisplayedExportMI->setEnabled(ready);
    AllExportMI->setEnabled(ready);
    SelectedExportMI->setEnabled(ready && selected);
    FilterMI->setEnabled(ready);
    ClearFilterMI->setEnabled(ready && IsFiltered());
    for (QAction* action : KindMIs)
        action->setEnabled(ready);
    RestrictionMI->setEnabled(ready);
}

std::unique_ptr<TViewFormState> TEventLogForm::SaveState(TViewFormState*)
{
    auto state = std::make_unique<TEventLogFormState>();
    state->QueryKind = MarkedKind();
    // ColumnWidths is otherwise updated only when the list is replaced or refreshed, so the widths
    // on screen are fetched first.
    SaveColumnWidths();
    state->ColumnWidths = ColumnWidths;
    CopySortSpec(SortSpec, state->SortSpec);
    state->FilterState.reset(static_cast<TConditionListState*>(Filter->CreateState().release()));
    state->ExportDirectory = ExportDirectory;
    state->ExportFileName = ExportFileName;
    return state;
}

void TEventLogForm::RestoreState(const TViewFormState& base, const TViewFormState*)
{
    const auto* state = dynamic_cast<const TEventLogFormState*>(&base);
    if (!state)
        return;
    ColumnWidths = state->ColumnWidths;
    // The saved widths are where the columns start; each still widens for rows that need it.
    if (EventLogLV)
        EventLogLV->KeepColumnWidths();
    // Also put on the current list, because CreateQuery reads that list's widths back before
    // deleting it and would otherwise overwrite the restored ones.
    RestoreColumnWidths();
    CopySortSpec(state->SortSpec, SortSpec);
    Filter->ApplyState(*state->FilterState);
    ExportDirectory = state->ExportDirectory;
    ExportFileName = state->ExportFileName;
    // A saved kind of -1 matches no entry, so no list is built and the restored values wait for
    // the next pick.
    for (std::size_t i = 0; i < kEventLogKindItems.size(); ++i)
        if (kEventLogKindItems[i].Kind == state->QueryKind) {
            AllEventsMenuItemClick(static_cast<int>(i));
            break;
        }
}

}  // namespace ovd
