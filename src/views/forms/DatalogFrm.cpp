/*
 * Shows the logged values of the selected device in a browser page, through a query and a list
 * view that are thrown away and rebuilt together. SetNode takes the selected node and device and
 * calls RecreateQuery when the device, the log kind or the place on the model's pages calls for
 * it; every rebuild ends in ReadLog, which also serves full reloads and new rows. Sort order and
 * filter cross a rebuild in FKeptState, while column widths and the date restriction stay in the
 * form. The list view must be deleted before its query. The form observes its device and has to
 * stop before either goes away.
 */
#include "views/forms/DatalogFrm.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/Browser.h"
#include "app/main/MainFrm.h"
#include "app/shell/AppGlobals.h"
#include "app/users/User.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/Node.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"
#include "views/DataLogQuery.h"
#include "views/DataNoteManager.h"
#include "views/FilterObject.h"
#include "views/forms/DBRestrictionsFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/ViewStateParts.h"
#include "views/forms/QueryListView.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovd {
namespace {

// The result is null for kNoDataLog, and for a model kind when the device's model has no logs;
// RecreateQuery then leaves the page without a list.
std::unique_ptr<TDataQuery> CreateQuery(int kind, const TRps* device, HWND form)
{
    if (kind == kOrdinaryDataLog)
        return std::make_unique<TDataLogQuery>(form);
    const IModelDataLogs* logs = kind == kNoDataLog ? nullptr : ModelDataLogsOf(device);
    return logs ? logs->CreateQuery(kind, form) : nullptr;
}

}  // namespace

// ---- TDataLogFormState ----

TDataLogFormState::TDataLogFormState()
    : ExportDirectory(DefaultExportDirectory()), FilterState(std::make_unique<TConditionListState>())
{
}

TDataLogFormState::~TDataLogFormState() = default;

// The order of the reads is the stored format and has to match SaveToWriter field by field:
// widths, sort order, filter, export directory, export file name, log kind.
std::unique_ptr<TDataLogFormState> TDataLogFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TDataLogFormState>();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const QString caption = reader.ReadString();
        // The caption is read in a statement of its own, because the order in which call arguments
        // are evaluated is not fixed and the string comes first in the stream.
        state->ColumnWidths.insert(caption, reader.ReadInteger());
    }
    reader.ReadListEnd();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const QString text = reader.ReadString();
        state->SortSpec.AddInteger(text, reader.ReadInteger());
    }
    reader.ReadListEnd();
    // The identifier in front of the filter state is read past; its value is not used here.
    reader.ReadIdent();
    state->FilterState = TConditionListState::CreateFromReader(reader);
    state->ExportDirectory = reader.ReadString();
    state->ExportFileName = reader.ReadString();
    state->ModelLogKind = reader.ReadInteger();
    return state;
}

void TDataLogFormState::SaveToWriter(TWriter& writer) const
{
    // CreateFromReader does not read this name, so its caller must have taken it from the stream
    // already.
    writer.WriteIdent(ViewStateClassName(vpDataLog));
    writer.WriteListBegin();
    for (auto it = ColumnWidths.cbegin(); it != ColumnWidths.cend(); ++it) {
        writer.WriteString(it.key());
        writer.WriteInteger(it.value());
    }
    writer.WriteListEnd();
    writer.WriteListBegin();
    // The pairs are written in sort order, and reading adds them back in the same order, so the
    // first sort column stays first.
    for (int i = 0; i < SortSpec.Count(); ++i) {
        writer.WriteString(SortSpec.GetString(i));
        writer.WriteInteger(SortSpec.GetInteger(i));
    }
    writer.WriteListEnd();
    FilterState->SaveToWriter(writer);
    writer.WriteString(ExportDirectory);
    writer.WriteString(ExportFileName);
    writer.WriteInteger(ModelLogKind);
}

std::unique_ptr<TViewFormState> TDataLogFormState::Clone() const
{
    auto copy = std::make_unique<TDataLogFormState>();
    copy->ExportDirectory = ExportDirectory;
    copy->ExportFileName = ExportFileName;
    copy->ColumnWidths = ColumnWidths;
    CopySortSpec(SortSpec, copy->SortSpec);
    // Clone returns the base type, so ownership is released, the pointer cast, and the copy's own
    // filter state replaced by it.
    copy->FilterState.reset(static_cast<TConditionListState*>(FilterState->Clone().release()));
    copy->ModelLogKind = ModelLogKind;
    return copy;
}

// ---- TDatalogForm ----

TDatalogForm::TDatalogForm(QWidget* owner, QWidget* panel)
    : TMultilingualForm(panel), ExportDirectory(DefaultExportDirectory()), FOwner(owner)
{
    setObjectName(QStringLiteral("DatalogForm"));
    EmbedInPanel(*this, panel);
    CreateControls();
    // Comes after CreateControls, so the main window only gets to know a page whose controls
    // exist.
    if (TMainForm* main = GetMainForm())
        main->RegisterDataLogForm(this);
}

TDatalogForm::~TDatalogForm()
{
    if (TMainForm* main = GetMainForm())
        main->UnregisterDataLogForm(this);
    // Leaves the device's observers, or the device would go on sending messages to a deleted form.
    Observe(nullptr);
    // The list view goes before the query whose model it shows.
    delete DataLogLV;
    DataLogLV = nullptr;
}

void TDatalogForm::CreateControls()
{
    // ReadLog, CheckAvailability and ShowReason cast layout() back to this type without a check,
    // so the form's layout has to remain a QStackedLayout.
    auto* stack = new QStackedLayout(this);
    FListPage = new QWidget(this);
    auto* listLayout = new QVBoxLayout(FListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    NoDevicePanel = new QLabel(
        QStringLiteral("Datalog information is only shown when an RPS is selected in the tree view."), FListPage);
    NoDevicePanel->setObjectName(QStringLiteral("NoDevicePanel"));
    NoDevicePanel->setAlignment(Qt::AlignCenter);
    NoDevicePanel->setMinimumHeight(41);
    NoDevicePanel->hide();
    listLayout->addWidget(NoDevicePanel);
    stack->addWidget(FListPage);
    const TReasonPage reasonPage = CreateReasonPage(this, QStringLiteral("Data Log Unavailable"));
    FReasonPage = reasonPage.Page;
    PrefixLabel = reasonPage.Prefix;
    ReasonLabel = reasonPage.Reason;
    stack->addWidget(FReasonPage);

    DataLogPopup = new QMenu(this);
    // The handler is copied into the connection, but the caption is kept as a bare pointer and
    // must be a string that lives as long as the menu, such as a literal.
    const auto item = [this](QMenu* menu, const char* caption, std::function<void()> handler) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this,
                [handler, caption] { RunGuarded(caption, [&] { handler(); }); });
        return action;
    };
    EditNoteMI = item(DataLogPopup, "Edit &note...", [this] { EditNoteMIClick(); });
    DeleteNoteMI = item(DataLogPopup, "Dele&te note", [this] { DeleteNoteMIClick(); });
    DataLogPopup->addSeparator();
    // The items of all models share one running index. If the first model has two captions and the
    // second has one, the items 0, 1, 2 carry the model indexes 0, 1, 0.
    for (const auto& logs : RegisteredModelDataLogs()) {
        const std::vector<QString> captions = logs->ItemCaptions();
        for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
            QAction* action = DataLogPopup->addAction(captions[i]);
            // Taken before the action is added, so it is the position the action is about to get
            // in ModelLogMIs and FLogItems.
            const int index = static_cast<int>(ModelLogMIs.size());
            connect(action, &QAction::triggered, this,
                    [this, index] { RunGuarded("data-log radio item", [&] { ModelLogItemClick(index); }); });
            action->setCheckable(true);
            ModelLogMIs.push_back(action);
            FLogItems.push_back({.Model = logs->Model(), .Index = i});
        }
    }
    if (!ModelLogMIs.empty()) {
        // Without registered logs FLogItem stays -1, which ItemLogs answers with null.
        FLogItem = 0;
        ModelLogMIs[0]->setChecked(true);
    }
    DataLogPopup->addSeparator();
    FilterMI = item(DataLogPopup, "&Filter...", [this] { FilterMIClick(); });
    ClearFilterMI = item(DataLogPopup, "C&lear filter", [this] { ClearFilterMIClick(); });
    RestrictionMI = item(DataLogPopup, "Previous days...", [this] { RestrictionMIClick(); });
    DataLogPopup->addSeparator();
    QMenu* exportMenu = DataLogPopup->addMenu(QStringLiteral("E&xport data"));
    // The submenu's own action is kept so that the whole submenu can be disabled at once.
    ExportMI = exportMenu->menuAction();
    AllExportMI = item(exportMenu, "&All", [this] { ExportMIClick(TDataQuery::esAll); });
    AllExportMI->setVisible(false);
    DisplayedExportMI = item(exportMenu, "&Displayed", [this] { ExportMIClick(TDataQuery::esDisplayed); });
    SelectedExportMI = item(exportMenu, "&Selected", [this] { ExportMIClick(TDataQuery::esSelected); });

    // The popup also opens where there is no list yet.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // This serves the area outside the list; RecreateQuery connects each new list view separately,
    // as its positions are relative to its viewport.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(this, at); });
}

void TDatalogForm::ShowPopup(QWidget* on, const QPoint& at)
{
    // The items are enabled or disabled before the menu is shown, since popup() returns without
    // waiting for a choice.
    RunGuarded("data-log popup", [&] { DataLogPopupPopup(); });
    DataLogPopup->popup(on->mapToGlobal(at));
}

void TDatalogForm::SetHelpContexts()
{
    SetHelpContext(this, 1076);
    // The list view comes and goes with the query, so it may be missing here; RecreateQuery sets
    // the help context of each new one.
    if (DataLogLV)
        SetHelpContext(DataLogLV, 1076);
}

int TDatalogForm::RpsId() const
{
    return FDevice ? FDevice->RpsId : -1;
}

bool TDatalogForm::NoDevicePanelShown() const
{
    // Asks for the panel's own hidden flag, because isVisible() would also be false while the form
    // or the list page is not on screen.
    return !NoDevicePanel->isHidden();
}

// The only place that joins or leaves a device's observers. Null means no device. RpsMessage
// clears FDevice directly when the device is being destroyed, so the old pointer is not used here
// afterwards.
void TDatalogForm::Observe(TRps* device)
{
    if (FDevice)
        FDevice->RemoveObserver(this);
    FDevice = device;
    if (FDevice)
        FDevice->AddObserver(this);
}

const IModelDataLogs* TDatalogForm::ItemLogs() const
{
    // Looked up by model type on each call, so no pointer to a model's logs is kept between calls.
    return FLogItem < 0 ? nullptr : FindModelDataLogs(FLogItems[FLogItem].Model);
}

int TDatalogForm::GetLogKind(const TRps* device, const TModelLogPlace& place) const
{
    const IModelDataLogs* logs = ModelDataLogsOf(device);
    // A model without logs of its own always shows the ordinary data log, whichever radio item is
    // checked.
    if (!logs)
        return kOrdinaryDataLog;
    // The checked item belongs to another model, so there is nothing to show until the user picks
    // an item of this device's model.
    if (logs != ItemLogs())
        return kNoDataLog;
    return logs->LogKind(FLogItems[FLogItem].Index, place);
}

void TDatalogForm::SetNode(TNode& node, TRps* device)
{
    // Collects the reasons for a rebuild, so that several changes at once cost one rebuild and a
    // selection that changes nothing costs none.
    bool rebuild = false;
    if (device != FDevice) {
        Observe(device);
        rebuild = true;
    }
    TModelLogPlace place;
    const IModelDataLogs* pages = nullptr;
    // The first registered model that recognises the node decides its place.
    for (const auto& logs : RegisteredModelDataLogs())
        if (logs->PlaceOf(node, place)) {
            pages = logs.get();
            break;
        }
    const int kind = GetLogKind(device, place);
    rebuild = rebuild || kind != FLogKind;
    if (&node != FNode) {
        // The node's pages judge by the old and the new place whether to read again, so FPlace is
        // replaced only after that test. A node on no model's page needs a rebuild only when the
        // last place had a string number: going from string 3 to such a node rebuilds, going from
        // 0 does not.
        FNode = &node;
        if (pages)
            rebuild = rebuild || pages->ReadsAgain(kind, FPlace, place);
        else
            rebuild = rebuild || FPlace.StringNumber != 0;
        FPlace = place;
    }
    // Runs after FDevice and FPlace are up to date, because the rebuild works out the log kind and
    // sets up the query from them.
    if (rebuild)
        RecreateQuery();
}

void TDatalogForm::RecreateQuery()
{
    // The state is taken while the query and the list view still exist, as it reads both. Without
    // a query FKeptState is left alone, so a sort order and filter from an earlier query or from
    // RestoreState wait for the next one.
    if (FQuery) {
        std::unique_ptr<TViewFormState> state = SaveState(nullptr);
        FKeptState.reset(static_cast<TDataLogFormState*>(state.release()));
        delete DataLogLV;
        DataLogLV = nullptr;
        FQuery.reset();
    }
    FLogKind = GetLogKind(FDevice, FPlace);
    FQuery = CreateQuery(FLogKind, FDevice, FHandle.Get());
    if (FQuery) {
        DataLogLV = new TQueryListView(*FQuery, FListPage);
        DataLogLV->setObjectName(QStringLiteral("DataLogLV"));
        FQuery->Model().ShowImage = false;
        FListPage->layout()->addWidget(DataLogLV);
        SetHelpContext(DataLogLV, 1076);
        DataLogLV->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DataLogLV, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { ShowPopup(DataLogLV->viewport(), at); });
        TDataQuery::BuildLookupOrders();
        // The default order goes in first and gives way only to a kept order that has entries; an
        // empty one leaves the default in force.
        FQuery->SetDefaultSort();
        if (FKeptState) {
            if (FKeptState->SortSpec.Count() > 0)
                CopySortSpec(FKeptState->SortSpec, FQuery->SortSpec);
            FQuery->Conditions->ApplyState(*FKeptState->FilterState);
        }
    }
    // Runs without a query too, so that ReadLog can still choose the right page and hide the
    // panel.
    ReloadLog();
}

void TDatalogForm::ReloadLog()
{
    ReadLog(false, RpsId());
}

void TDatalogForm::RefreshNewRows(int rpsId)
{
    ReadLog(true, rpsId);
}

void TDatalogForm::RefreshLog(bool newRowsOnly)
{
    if (newRowsOnly)
        RefreshNewRows(RpsId());
    else
        ReloadLog();
}

void TDatalogForm::SetUpQuery()
{
    if (auto* query = dynamic_cast<TDataLogQuery*>(FQuery.get())) {
        // Uses the device without a test, so this may be called only while there is one, as
        // ReadLog does.
        query->SetRpsId(FDevice->RpsId);
        return;
    }
    if (const IModelDataLogs* logs = ModelDataLogsOf(FDevice); logs && FQuery)
        logs->SetUpQuery(*FQuery, *FDevice, FPlace);
}

void TDatalogForm::ReadLog(bool newRows, int rpsId)
{
    if (ApplicationShuttingDown())
        return;
    auto* stack = static_cast<QStackedLayout*>(layout());
    // Checked before anything else touches the query: without a database the reason page covers
    // the list and nothing is read.
    if (!GetDBQueuer().IsDatabaseReady()) {
        ShowReason();
        return;
    }
    stack->setCurrentWidget(FListPage);
    // No query means the checked log item does not belong to the device's model. The device is
    // there, so the panel asking for one is hidden.
    if (!FQuery) {
        NoDevicePanel->hide();
        return;
    }
    // FPreviousDevice starts as the form itself, so the first read without a device still goes on
    // to clear the rows and hide the columns. Once that is done it is null, and further reads
    // without a device stop here.
    if (!FDevice && !FPreviousDevice) {
        NoDevicePanel->show();
        return;
    }
    // The user's current widths are saved before the read and put back by ApplyColumnWidths after
    // it. Painting is off in between, so the steps in the middle do not show.
    RememberColumnWidths();
    setUpdatesEnabled(false);
    *FQuery->Restriction = FRestriction;
    NoDevicePanel->setVisible(!FDevice);
    if (FDevice) {
        SetUpQuery();
        // A call for new rows fetches only when they belong to the shown device; those of another
        // device are ignored. A full read takes no notice of rpsId.
        if (!newRows)
            FQuery->Refresh();
        else if (rpsId == FDevice->RpsId)
            FQuery->FetchNewRecords();
    } else {
        FQuery->ClearRecords();
    }
    ApplyColumnWidths();
    setUpdatesEnabled(true);
    // Later tested only for null, so it does no harm that the pointer stays behind after the
    // device is destroyed.
    FPreviousDevice = FDevice;
}

void TDatalogForm::CheckAvailability()
{
    if (GetDBQueuer().IsDatabaseReady()) {
        static_cast<QStackedLayout*>(layout())->setCurrentWidget(FListPage);
        // Starts the reading as well, since RecreateQuery ends in ReloadLog.
        RecreateQuery();
    } else {
        ShowReason();
    }
}

void TDatalogForm::ShowReason()
{
    ReasonLabel->setText(DatabaseUnavailableReason());
    ovd::SizeReasonLabel(*this, *ReasonLabel);
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(FReasonPage);
}

void TDatalogForm::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    // ShowReason sizes the label itself when the page comes up, so a hidden label needs no work
    // here.
    if (ReasonLabel->isVisible())
        ovd::SizeReasonLabel(*this, *ReasonLabel);
}

void TDatalogForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    if (FQuery)
        FQuery->UpdateSortIndicators();
}

bool TDatalogForm::event(QEvent* e)
{
    // All events of this type end here, whatever message they carry; a change in the query's
    // reading state updates the browser captions.
    if (e->type() == TMessageEvent::EventType()) {
        const TMessage& message = static_cast<TMessageEvent*>(e)->Message;
        if (message.Msg == WM_QUERY_READING_CHANGED)
            UpdateCaption();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TDatalogForm::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_REPLACED:
        // The message carries the pointer to the new device object. Observing it moves the form
        // off the old object, without a read at this point.
        Observe(reinterpret_cast<TRps*>(message.LParam_));
        break;
    case WM_RPS_DESTROYED:
        // The device is going: forget it without leaving its observers.
        FDevice = nullptr;
        break;
    case WM_RPS_LOG_CHANGED:
        ReloadLog();
        break;
    case WM_RPS_LOGS_RELOADED:
        CheckAvailability();
        ReloadLog();
        break;
    default:
        // The model's logs decide which other messages change their layout; a device without such
        // logs ignores them.
        if (const IModelDataLogs* logs = ModelDataLogsOf(FDevice); logs && logs->LaysOutAgainOn(message.Msg))
            RecreateQuery();
        break;
    }
}

void TDatalogForm::RememberColumnWidths()
{
    // Hidden columns have no width of their own to remember.
    if (DataLogLV && FQuery && !FColumnsHidden)
        ovd::RememberColumnWidths(*DataLogLV, *FQuery, ColumnWidths);
}

void TDatalogForm::ApplyColumnWidths()
{
    if (!DataLogLV || !FQuery)
        return;
    // Without a device all columns get zero width. The flag stops RememberColumnWidths from
    // storing those zeros over the user's widths.
    FColumnsHidden = !FDevice;
    if (FColumnsHidden) {
        for (int section = 0; section < FQuery->Model().columnCount(); ++section)
            DataLogLV->setColumnWidth(section, 0);
        return;
    }
    // Defaults go first, so that columns without a remembered width still get a usable one.
    DataLogLV->SetDefaultColumnWidths();
    ovd::ApplyColumnWidths(*DataLogLV, *FQuery, ColumnWidths);
}

void TDatalogForm::UpdateCaption()
{
    UpdateBrowserCaptions(FOwner);
}

void TDatalogForm::CancelReads()
{
    if (FQuery)
        FQuery->CancelReads();
}

bool TDatalogForm::IsFiltered() const
{
    return FQuery && FQuery->Conditions->Count() > 0;
}

bool TDatalogForm::IsWaiting() const
{
    return FQuery && FQuery->PendingCount > 0;
}

QString TDatalogForm::QueryCaption() const
{
    return FQuery ? FQuery->Title : QString();
}

// ---- popup ----

void TDatalogForm::DataLogPopupPopup()
{
    const bool ready = GetDBQueuer().IsDatabaseReady();
    const bool shown = ready && !NoDevicePanelShown();
    const IModelDataLogs* logs = ModelDataLogsOf(FDevice);
    // Refreshes the copied selection first, because the tests for a selection and for notes below
    // read SelectedRecords.
    if (FQuery)
        FQuery->CopySelectedRecords();
    const bool selected = FQuery && !FQuery->SelectedRecords.empty();
    bool anyNote = false;
    if (FQuery)
        for (const auto& row : FQuery->SelectedRecords)
            anyNote = anyNote || !row->Note.isEmpty();
    // Notes can be edited only in the ordinary data log, with at least one row selected and by a
    // user who may acknowledge alarms.
    const bool notes = BrowserCurrentUser().HasRight(ar_AcknowledgeAlarms) && shown && !logs && selected;
    EditNoteMI->setEnabled(notes);
    DeleteNoteMI->setEnabled(notes && anyNote);
    // Only the items of the device's own model can be picked; for an ordinary device all of them
    // are disabled.
    for (std::size_t i = 0; i < ModelLogMIs.size(); ++i)
        ModelLogMIs[i]->setEnabled(logs && logs->Model() == FLogItems[i].Model);
    FilterMI->setEnabled(shown);
    ClearFilterMI->setEnabled(shown && IsFiltered());
    RestrictionMI->setEnabled(shown);
    ExportMI->setEnabled(shown && FQuery && !FQuery->VisibleRows.empty());
    AllExportMI->setEnabled(shown);
    DisplayedExportMI->setEnabled(shown);
    SelectedExportMI->setEnabled(shown && selected);
}

void TDatalogForm::ModelLogItemClick(int item)
{
    if (item < 0 || item >= static_cast<int>(ModelLogMIs.size()))
        return;
    // Compared before FLogItem is overwritten, so a click on the item already chosen rebuilds
    // nothing.
    const bool changed = item != FLogItem;
    FLogItem = item;
    // The actions form no exclusive group, and a click toggles its action. Setting every check
    // mark here clears the old one and restores the mark when the checked item is clicked again.
    for (std::size_t i = 0; i < ModelLogMIs.size(); ++i)
        ModelLogMIs[i]->setChecked(static_cast<int>(i) == item);
    if (changed)
        RecreateQuery();
}

void TDatalogForm::EditNoteMIClick()
{
    if (!FQuery)
        return;
    std::unique_ptr<TDatalogNoteEditorFM> editor = CreateForm<TDatalogNoteEditorFM>(this);
    EditSelectedNotes(*FQuery, *editor);
}

void TDatalogForm::DeleteNoteMIClick()
{
    // The query is tested first, so the user is not asked to confirm when there is nothing to
    // delete from.
    if (!FQuery || !ConfirmDeleteNotes())
        return;
    const TIntList dataIds = SelectedNoteKeys(*FQuery);
    if (dataIds.Count() > 0)
        GetDataNoteManager().ClearDataLogNotes(dataIds);
}

void TDatalogForm::FilterMIClick()
{
    if (FQuery)
        EditViewFilter(*this, *FQuery, FOwner);
}

void TDatalogForm::ClearFilterMIClick()
{
    if (FQuery)
        ClearViewFilter(*FQuery, FOwner);
}

void TDatalogForm::RestrictionMIClick()
{
    std::unique_ptr<TDBRestrictionsForm> dialog = CreateForm<TDBRestrictionsForm>(this, FRestriction);
    dialog->OnApply = [this](TDBRestrictionsForm& applied) {
        // The form keeps its own copy because a query lasts only until the next rebuild; ReadLog
        // hands the copy to the current query before each read.
        FRestriction = applied.Restriction();
        if (FQuery)
            *FQuery->Restriction = FRestriction;
        ReloadLog();
        UpdateCaption();
    };
    dialog->exec();
}

void TDatalogForm::ExportMIClick(int scope)
{
    if (FQuery)
        ExportView(this, *FQuery, scope, ExportDirectory, ExportFileName);
}

// ---- state ----

std::unique_ptr<TViewFormState> TDatalogForm::SaveState(TViewFormState*)
{
    auto state = std::make_unique<TDataLogFormState>();
    // Brings ColumnWidths up to date with what the user has dragged since the last read, so it
    // must come before the copy.
    RememberColumnWidths();
    state->ColumnWidths = ColumnWidths;
    if (FQuery) {
        CopySortSpec(FQuery->SortSpec, state->SortSpec);
        state->FilterState.reset(static_cast<TConditionListState*>(FQuery->Conditions->CreateState().release()));
    }
    state->ExportDirectory = ExportDirectory;
    state->ExportFileName = ExportFileName;
    // Stores the kind the model keeps for the item and not the position in the menu, which depends
    // on which models are registered and in what order.
    if (const IModelDataLogs* logs = ItemLogs())
        state->ModelLogKind = logs->SavedKind(FLogItems[FLogItem].Index, FPlace);
    return state;
}

void TDatalogForm::RestoreState(const TViewFormState& base, const TViewFormState*)
{
    // A state of another view's type is ignored and changes nothing.
    const auto* state = dynamic_cast<const TDataLogFormState*>(&base);
    if (!state)
        return;
    ColumnWidths = state->ColumnWidths;
    // The saved widths are where the columns start; each still widens for rows that need it.
    if (DataLogLV)
        DataLogLV->KeepColumnWidths();
    ApplyColumnWidths();
    // With a query, sort order and filter apply at once, and an empty saved sort order leaves the
    // present one. Without a query a copy waits in FKeptState for RecreateQuery.
    if (FQuery) {
        if (state->SortSpec.Count() > 0)
            CopySortSpec(state->SortSpec, FQuery->SortSpec);
        FQuery->Conditions->ApplyState(*state->FilterState);
    } else {
        FKeptState.reset(static_cast<TDataLogFormState*>(state->Clone().release()));
    }
    for (std::size_t i = 0; i < FLogItems.size(); ++i) {
        const IModelDataLogs* logs = FindModelDataLogs(FLogItems[i].Model);
        // A saved kind of 0 stands for no model log and matches no item, so the checked item stays
        // as it is.
        if (logs && state->ModelLogKind != 0 && logs->ItemOfSavedKind(state->ModelLogKind) == FLogItems[i].Index) {
            // May rebuild the query. Since widths, sort order and filter were restored above, the
            // rebuild saves them and carries them over to the new query.
            ModelLogItemClick(static_cast<int>(i));
            break;
        }
    }
    ExportDirectory = state->ExportDirectory;
    ExportFileName = state->ExportFileName;
}

}  // namespace ovd
