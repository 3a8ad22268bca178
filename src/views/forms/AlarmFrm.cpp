/*
 * Shows the alarms of a set of devices and runs the user's actions on them. The global alarm list
 * reports changes one by one or between BeginAlarmBatch and EndAlarmBatch; a report is matched
 * against FRpsIdSet, updates the count of device models and then changes the query. InBatch holds
 * back the query's fetch until the batch or reload ends. The model counts decide which
 * clear-latched items are visible. Menu actions work on FQuery->SelectedRecords, a copy of the
 * selection that has to be taken before they read it. Widths, sort keys, filter and export target
 * travel in and out through TAlarmFormState.
 */
#include "views/forms/AlarmFrm.h"

#include "alarms/Alarm.h"
#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/browser/Browser.h"
#include "app/pages/UserAction.h"
#include "app/users/User.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"
#include "views/AlarmQuery.h"
#include "views/DataNoteManager.h"
#include "views/FilterObject.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/QueryListView.h"

#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>
#include <utility>

namespace ovd {
namespace {

// Used to enable the popup's items. The acknowledge and note editor actions ask
// MainFormCurrentUser again when they run.
const TUser& ViewUser()
{
    return BrowserCurrentUser();
}

}  // namespace

TMonitorType ClearLatchedModel(int tag)
{
    switch (tag) {
    case 2: return TMonitorType::Gelvo;
    case 3: return TMonitorType::Dumar;
    case 4: return TMonitorType::Hesta;
    case 5: return TMonitorType::Eskel;
    case 6: return TMonitorType::Jarol;
    case 7: return TMonitorType::Kemba;
    case 8: return TMonitorType::Eskel_00c;
    default: return TMonitorType::Morra;
    }
}

// ---- TAlarmFormState ----

TAlarmFormState::TAlarmFormState()
    : ColumnWidths(TAlarmForm::kDefaultWidths),
      FilterState(std::make_unique<TConditionListState>()),
      ExportDirectory(DefaultExportDirectory())
{
}

// Defined here because the header only forward-declares TConditionListState, and the unique_ptr
// needs the complete type to delete it.
TAlarmFormState::~TAlarmFormState() = default;

// Reads in exactly the order SaveToWriter writes, without the leading class name, which the caller
// has already consumed. The number of widths is not stored, so both sides rely on the same
// kColumnCount.
std::unique_ptr<TAlarmFormState> TAlarmFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TAlarmFormState>();
    for (int& width : state->ColumnWidths)
        width = reader.ReadInteger();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The text is read in a statement of its own: the order in which arguments are evaluated
        // is not fixed, and both reads inside the call could swap the two values.
        const QString text = reader.ReadString();
        state->SortSpec.AddInteger(text, reader.ReadInteger());
    }
    reader.ReadListEnd();
    // Skips the class name that the filter's state writes ahead of its fields, since
    // CreateFromReader expects to start after it.
    reader.ReadIdent();
    state->FilterState = TConditionListState::CreateFromReader(reader);
    state->ExportDirectory = reader.ReadString();
    state->ExportFileName = reader.ReadString();
    return state;
}

// Any change to the order or number of these fields needs the same change in CreateFromReader, as
// the fields carry no names by which a reader could find them.
void TAlarmFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(ViewStateClassName(vpAlarms));
    for (int width : ColumnWidths)
        writer.WriteInteger(width);
    writer.WriteListBegin();
    for (int i = 0; i < SortSpec.Count(); ++i) {
        writer.WriteString(SortSpec.GetString(i));
        writer.WriteInteger(SortSpec.GetInteger(i));
    }
    writer.WriteListEnd();
    FilterState->SaveToWriter(writer);
    writer.WriteString(ExportDirectory);
    writer.WriteString(ExportFileName);
}

std::unique_ptr<TViewFormState> TAlarmFormState::Clone() const
{
    auto copy = std::make_unique<TAlarmFormState>();
    copy->ColumnWidths = ColumnWidths;
    for (int i = 0; i < SortSpec.Count(); ++i)
        copy->SortSpec.AddInteger(SortSpec.GetString(i), SortSpec.GetInteger(i));
    // The filter state is cloned too, so the copy shares nothing with this one. Clone returns a
    // base pointer; release and the cast hand its ownership over to the derived type.
    copy->FilterState.reset(static_cast<TConditionListState*>(FilterState->Clone().release()));
    copy->ExportDirectory = ExportDirectory;
    copy->ExportFileName = ExportFileName;
    return copy;
}

// ---- TAlarmForm ----

TAlarmForm::TAlarmForm(QWidget* owner, QWidget* panel)
    : TMultilingualForm(panel), ExportDirectory(DefaultExportDirectory()), FOwner(owner)
{
    setObjectName(QStringLiteral("AlarmForm"));
    EmbedInPanel(*this, panel);
    // The query comes before the controls because the list view is built on it.
    FQuery = std::make_unique<TAlarmQuery>();
    CreateControls();
    TDataQuery::BuildLookupOrders();
    // The query is given the address of the form's own list. RpsIds is declared before FQuery and
    // is therefore destroyed after it.
    FQuery->SetRpsIds(&RpsIds);
    // Registered last, so that the alarm list's reports meet a form whose query and controls
    // exist.
    GetGlobalAlarmList().RegisterAlarmForm(this);
    FRegistered = true;
}

TAlarmForm::~TAlarmForm()
{
    // closeEvent may have unregistered the form already; the flag keeps it from being done twice.
    // This goes first so that no report arrives while the controls are taken down.
    if (FRegistered)
        GetGlobalAlarmList().UnregisterAlarmForm(this);
    // The list view goes before the query whose model it shows; its focus leaving as it goes must
    // not reach this half-destroyed form.
    AlarmLV->removeEventFilter(this);
    delete AlarmLV;
    AlarmLV = nullptr;
}

void TAlarmForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AlarmLV = new TQueryListView(*FQuery, this);
    AlarmLV->setObjectName(QStringLiteral("AlarmLV"));
    FQuery->Model().CellImages = [](int image) -> QVariant { return AlarmListImage(image); };
    FQuery->Model().StateImages = [](int image) -> QVariant { return AlarmStateImage(image); };
    layout->addWidget(AlarmLV);
    // The widths are kept when the list loses the focus and before a click sorts.
    AlarmLV->installEventFilter(this);
    connect(AlarmLV->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { SaveColumnWidths(); });

    PopupMenu1 = new QMenu(this);
    // The caption is captured as a bare pointer and used again at every click, so it must be a
    // string literal or live as long as the menu. RunGuarded wraps the handler.
    const auto item = [this](const char* caption, void (TAlarmForm::*handler)()) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this,
                [this, handler, caption] { RunGuarded(caption, [&] { (this->*handler)(); }); });
        return action;
    };
    AcknowledgeMI = item("&Acknowledge", &TAlarmForm::Acknowledge1Click);
    AcknowledgeWithNoteMI = item("A&cknowledge with note", &TAlarmForm::AcknowledgeWithNoteMIClick);
    for (const TClearLatchedItem& latched : kClearLatchedItems) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(latched.Caption));
        // The tag is also stored in the action, where ShowClearLatchedItems reads it back. The
        // items start hidden and appear once a device of their model is counted.
        action->setData(latched.Tag);
        action->setVisible(false);
        connect(action, &QAction::triggered, this,
                [this, tag = latched.Tag] { RunGuarded("clear latched alarms", [&] { ClearLatchedAlarmsClick(tag); }); });
        ClearLatchedMIs.push_back(action);
    }
    NoteSeparator = PopupMenu1->addSeparator();
    EditNoteMI = item("Edit &note...", &TAlarmForm::EditNoteMIClick);
    DeleteNoteMI = item("Dele&te note", &TAlarmForm::DeleteNoteMIClick);
    PopupMenu1->addSeparator();
    FilterMI = item("&Filter...", &TAlarmForm::FilterMIClick);
    ClearFilterMI = item("C&lear Filter", &TAlarmForm::ClearFilterMIClick);
    PopupMenu1->addSeparator();
    QMenu* exportMenu = PopupMenu1->addMenu(QStringLiteral("E&xport data"));
    // The entry that opens the submenu: disabling it closes off the whole export menu at once.
    ExportMI = exportMenu->menuAction();
    AllExportMI = exportMenu->addAction(QStringLiteral("&All"));
    AllExportMI->setVisible(false);
    DisplayedExportMI = exportMenu->addAction(QStringLiteral("&Displayed"));
    connect(DisplayedExportMI, &QAction::triggered, this, [this] { RunGuarded("export", [&] { FilteredExportMIClick(); }); });
    SelectedExportMI = exportMenu->addAction(QStringLiteral("&Selected"));
    connect(SelectedExportMI, &QAction::triggered, this, [this] { RunGuarded("export", [&] { SelectedExportMIClick(); }); });

    AlarmLV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AlarmLV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The items are brought up to date before the menu is shown. The position of the request
        // is relative to the viewport of the list, not to its frame, hence the mapping through the
        // viewport.
        RunGuarded("alarm popup", [&] { PopupMenu1Popup(); });
        PopupMenu1->popup(AlarmLV->viewport()->mapToGlobal(at));
    });
}

void TAlarmForm::SetHelpContexts()
{
    SetHelpContext(AlarmLV, 1071);
}

// The ids are kept twice: as a list for the query and the clear-latched loop, and as a set for the
// quick test made on every reported alarm. The listed rows stay as they are until ReloadAlarms.
bool TAlarmForm::SetRpsIds(const TIntList& ids)
{
    RpsIds.Assign(ids);
    FRpsIdSet.clear();
    for (int i = 0; i < RpsIds.Count(); ++i)
        FRpsIdSet.insert(RpsIds.GetItem(i));
    CountModels();
    return true;
}

// The alarm's device must be in the set in any case. A TPontalAlarm also needs its group, which
// the set holds as a negative number: an alarm of group 3 passes if -3 is there, or -256, which
// lets every group through.
bool TAlarmForm::IsForThisView(const TAlarm& alarm) const
{
    if (!FRpsIdSet.contains(alarm.GetRpsId()))
        return false;
    if (!dynamic_cast<const TPontalAlarm*>(&alarm))
        return true;
    return FRpsIdSet.contains(-256) || FRpsIdSet.contains(-alarm.GroupId());
}

void TAlarmForm::ReloadAlarms()
{
    // Taken before the records are cleared, so that RestoreColumnWidths can put the user's widths
    // back after the refresh.
    SaveColumnWidths();
    {
        setUpdatesEnabled(false);
        // The query files every row at once here, not as a batch.
        FQuery->ClearRecords();
        // Keeps AlarmAdded from fetching after every alarm; the single Refresh below does it for
        // all of them.
        InBatch = true;
        try {
            const TAlarmList& list = GetGlobalAlarmList();
            for (int i = 0; i < list.GetCount(); ++i)
                AlarmAdded(*list.GetAlarm(i));
        } catch (...) {
            // Both settings are undone before the exception goes on. Otherwise the page would stay
            // frozen and later single reports would wait for a fetch that does not come.
            InBatch = false;
            setUpdatesEnabled(true);
            throw;
        }
        InBatch = false;
        FQuery->Refresh();
        RestoreColumnWidths();
        setUpdatesEnabled(true);
    }
    // Counts afresh over every id of the view, including devices without a listed alarm, which the
    // loop above does not reach. It also raises the changed flag, so the items are always looked
    // at after a reload.
    CountModels();
    ShowClearLatchedItems();
}

void TAlarmForm::CountModels()
{
    FModelOfRps.clear();
    FModelCounts.fill(0);
    FModelCountsChanged = true;
    // Ids for which no device is found, or one without communication settings, add nothing.
    for (int id : FRpsIdSet)
        RecountModel(id);
}

// Brings the counts up to date for one device. FModelOfRps remembers the model it was counted
// under, so the right count can be lowered after a change: a device counted as Gelvo that is now
// Dumar takes one from Gelvo and adds one to Dumar. A device no longer found just loses its old
// count. The sum of the counts thus equals the size of the map.
void TAlarmForm::RecountModel(int rpsId)
{
    const TRps* rps = GetRpsList().FindRps(rpsId);
    const bool known = rps && rps->CommsSettings;
    const auto it = FModelOfRps.find(rpsId);
    if (it != FModelOfRps.end()) {
        // Nothing has changed, so the flag is left alone and the menu items need no new look.
        if (known && it->second == rps->CommsSettings->GetMonitorType())
            return;
        --FModelCounts[static_cast<std::size_t>(it->second)];
        FModelOfRps.erase(it);
        FModelCountsChanged = true;
    }
    if (!known)
        return;
    const TMonitorType model = rps->CommsSettings->GetMonitorType();
    FModelOfRps.emplace(rpsId, model);
    ++FModelCounts[static_cast<std::size_t>(model)];
    FModelCountsChanged = true;
}

void TAlarmForm::ShowClearLatchedItems()
{
    // At every batch of alarms: the items are looked at only when a count of models changed.
    if (!std::exchange(FModelCountsChanged, false))
        return;
    for (QAction* action : ClearLatchedMIs)
        action->setVisible(ClearLatchedVisible(action->data().toInt()));
}

// The popup and the Alarm menu's interface both ask here, so they agree on which items apply.
bool TAlarmForm::ClearLatchedVisible(int tag) const
{
    return FModelCounts[static_cast<std::size_t>(ClearLatchedModel(tag))] > 0;
}

// Has to be paired with EndAlarmBatch: until then added, changed and removed alarms reach the
// query without being fetched into the list.
void TAlarmForm::BeginAlarmBatch()
{
    InBatch = true;
    FQuery->BeginBatch();
}

// A wish to reload is followed only while the query has no columns. Once it has them the batch is
// filed into the list as it stands, which keeps the selection.
void TAlarmForm::EndAlarmBatch(bool reload)
{
    InBatch = false;
    // A list never filled yet gets its columns from a reload.
    if (reload && !FQuery->ColumnsCreated) {
        ReloadAlarms();
        return;
    }
    // The rows the batch changed move in the list; the others and the selection stay.
    FQuery->EndBatch();
    ShowClearLatchedItems();
}

void TAlarmForm::AlarmAdded(TAlarm& alarm)
{
    if (alarm.Masked() || !IsForThisView(alarm))
        return;
    // Done after the test above, so that only devices of this view are counted, and before the row
    // is added, because the device may have changed its model since the last report.
    RecountModel(alarm.GetRpsId());
    FQuery->AddAlarm(alarm);
    if (!InBatch)
        FQuery->FetchNewRecords();
}

// A change can move an alarm in or out of the list. Listed and now masked: removed. Listed and
// unmasked: updated. Not listed and unmasked: added. Not listed and masked: left out.
void TAlarmForm::AlarmChanged(TAlarm& alarm)
{
    if (!IsForThisView(alarm))
        return;
    RecountModel(alarm.GetRpsId());
    if (FQuery->FindAlarm(alarm)) {
        if (alarm.Masked())
            FQuery->RemoveAlarm(alarm);
        else
            FQuery->UpdateAlarm(alarm);
    } else if (!alarm.Masked()) {
        FQuery->AddAlarm(alarm);
    }
    if (!InBatch)
        FQuery->FetchNewRecords();
}

void TAlarmForm::AlarmRemoved(TAlarm& alarm)
{
    if (!IsForThisView(alarm))
        return;
    RecountModel(alarm.GetRpsId());
    // The alarm may have no row, for example because it was masked, so it is looked up before the
    // removal.
    if (FQuery->FindAlarm(alarm))
        FQuery->RemoveAlarm(alarm);
    if (!InBatch)
        FQuery->FetchNewRecords();
}

// Despite being const it replaces FQuery->SelectedRecords with the current selection, and
// PopupMenu1Popup relies on that. Rows whose alarm is gone return null and are passed over.
bool TAlarmForm::HasUnacknowledgedSelection() const
{
    FQuery->CopySelectedRecords();
    for (const auto& row : FQuery->SelectedRecords)
        if (const TAlarm* alarm = static_cast<const TAlarmRec&>(*row).Alarm(); alarm && !alarm->Acknowledged())
            return true;
    return false;
}

// Works on SelectedRecords as it stands; the caller must have copied the selection first.
void TAlarmForm::AcknowledgeSelection()
{
    // The items were enabled for the user logged on when the menu opened.
    if (!MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return;
    TAlarmList& list = GetGlobalAlarmList();
    // Handles, not alarms: acknowledging one may free another of the selection (never the
    // other way round, but a freed alarm must not be touched).
    std::vector<std::uint64_t> handles;
    for (const auto& row : FQuery->SelectedRecords)
        handles.push_back(static_cast<const TAlarmRec&>(*row).Handle());
    // Groups the acknowledgements into one update of the list. EndUpdate has to follow on the
    // exception path too, or the list would be left in its update.
    list.BeginUpdate();
    try {
        // A handle whose alarm has meanwhile left the list finds null, and the cast passes null
        // on, so it is skipped.
        for (std::uint64_t handle : handles)
            if (auto* alarm = dynamic_cast<TAlarm*>(list.FindListedAlarm(handle)))
                alarm->Acknowledge();
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

void TAlarmForm::Acknowledge1Click()
{
    FQuery->CopySelectedRecords();
    AcknowledgeSelection();
}

// Returns false without opening anything if the selection is empty or the user lacks the right, so
// AcknowledgeWithNoteMIClick then acknowledges nothing.
bool TAlarmForm::OpenNoteEditor(bool hideApply)
{
    FQuery->CopySelectedRecords();
    if (FQuery->SelectedRecords.empty() || !MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return false;
    // These are borrowed pointers: SelectedRecords owns the rows and must not be copied anew while
    // the editor is using them.
    QList<TDataRecord*> rows;
    for (const auto& row : FQuery->SelectedRecords)
        rows << row.get();
    return RunAlarmNoteEditor(this, rows, hideApply);
}

void TAlarmForm::AcknowledgeWithNoteMIClick()
{
    // The editor works on the selection copied when it opened; the acknowledgement takes the same.
    if (OpenNoteEditor(true))
        AcknowledgeSelection();
}

void TAlarmForm::EditNoteMIClick()
{
    OpenNoteEditor(false);
}

// Takes the selection that was copied when the popup opened and does not copy it again. Rows whose
// alarm is gone are skipped, and with no ids left the manager is not called.
void TAlarmForm::DeleteNoteMIClick()
{
    if (!ConfirmDeleteNotes())
        return;
    TIntList noteIds;
    for (const auto& row : FQuery->SelectedRecords)
        if (const TAlarm* alarm = static_cast<const TAlarmRec&>(*row).Alarm())
            noteIds.Add(alarm->NoteId());
    if (noteIds.Count() > 0)
        GetDataNoteManager().ClearEventLogNotes(noteIds);
}

void TAlarmForm::ClearLatchedAlarmsClick(int tag)
{
    const TMonitorType model = ClearLatchedModel(tag);
    const QString name = TranslateText(MonitorTypeName(model));
    // The refusal captures the name by reference, which holds because the action is used up within
    // this function. The question names the model twice, so its text takes two arguments.
    const TUserAction clear{
        .Right = ar_ControlProcesses,
        .Refusal =
            [&](const QString& userId) {
                return TranslateFormat(QStringLiteral("Cannot clear 'latched' %s alarms because user '%s' does not have "
                                                      "control process access rights."),
                                       {name, userId});
            },
        .Question = TranslateFormat(
            QStringLiteral("Clear 'latched' %s alarms?\r\n\r\nThis will clear any 'latched' alarms :\r\n\r\n        -    on "
                           "all %s's on and below this level \r\n        -    if they have communications enabled.\r\n\r\nDo "
                           "you wish to continue?"),
            {name, name})};
    if (!ConfirmUserAction(clear))
        return;
    // The devices are looked up after the user has answered, so one that disappeared or changed
    // its model while the question was open is passed over, as are those without active
    // communications.
    for (int i = 0; i < RpsIds.Count(); ++i) {
        TRps* rps = GetRpsList().FindRps(RpsIds.GetItem(i));
        if (rps && rps->CommsSettings && rps->CommsSettings->GetMonitorType() == model && rps->IsCommsActive())
            rps->ClearLatchedAlarms();
    }
}

void TAlarmForm::FilterMIClick()
{
    EditViewFilter(*this, *FQuery, FOwner);
}

void TAlarmForm::ClearFilterMIClick()
{
    ClearViewFilter(*FQuery, FOwner);
}

void TAlarmForm::FilteredExportMIClick()
{
    // Both exports use the same directory and file name, which SaveState stores with the view;
    // they differ just in the rows they take.
    ExportView(this, *FQuery, TDataQuery::esDisplayed, ExportDirectory, ExportFileName);
}

void TAlarmForm::SelectedExportMIClick()
{
    ExportView(this, *FQuery, TDataQuery::esSelected, ExportDirectory, ExportFileName);
}

void TAlarmForm::PopupMenu1Popup()
{
    // Must come first: it copies the selection, from which the test for selected rows below reads.
    const bool unacknowledged = HasUnacknowledgedSelection();
    const bool right = ViewUser().HasRight(ar_AcknowledgeAlarms);
    const bool ready = GetDBQueuer().IsDatabaseReady();
    const bool selected = !FQuery->SelectedRecords.empty();
    AcknowledgeMI->setEnabled(right && unacknowledged);
    // The note items depend on the database and disappear with their separator while it is not
    // ready. Plain acknowledging stays in the menu.
    for (QAction* action : {NoteSeparator, EditNoteMI, DeleteNoteMI, AcknowledgeWithNoteMI})
        action->setVisible(ready);
    EditNoteMI->setEnabled(right && selected);
    DeleteNoteMI->setEnabled(right && selected);
    AcknowledgeWithNoteMI->setEnabled(right && unacknowledged);
    ClearFilterMI->setEnabled(FQuery->Conditions->Count() > 0);
    SelectedExportMI->setEnabled(selected);
    ExportMI->setEnabled(!FQuery->VisibleRows.empty());
}

bool TAlarmForm::IsFiltered() const
{
    return FQuery->Conditions->Count() > 0;
}

// Bounded by the columns that exist as well as by the array's ten places. Before the list has any
// columns nothing is copied, so default or restored widths survive the save at the start of the
// first reload.
void TAlarmForm::SaveColumnWidths()
{
    const int columns = FQuery->Model().columnCount();
    for (int i = 0; i < columns && i < TAlarmFormState::kColumnCount; ++i)
        ColumnWidths[static_cast<std::size_t>(i)] = AlarmLV->columnWidth(i);
}

void TAlarmForm::RestoreColumnWidths()
{
    // Widths can be set only on existing columns, which is why ReloadAlarms calls this after the
    // refresh.
    const int columns = FQuery->Model().columnCount();
    for (int i = 0; i < columns && i < TAlarmFormState::kColumnCount; ++i)
        AlarmLV->setColumnWidth(i, ColumnWidths[static_cast<std::size_t>(i)]);
}

bool TAlarmForm::eventFilter(QObject* watched, QEvent* e)
{
    // The event is only watched, not consumed: it goes on to the base class, whose answer decides.
    if (watched == AlarmLV && e->type() == QEvent::FocusOut)
        SaveColumnWidths();
    return TMultilingualForm::eventFilter(watched, e);
}

void TAlarmForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // RestoreState replaces the sort keys without updating the header's indicators, so they are
    // brought into line when the page is shown.
    FQuery->UpdateSortIndicators();
}

void TAlarmForm::closeEvent(QCloseEvent* e)
{
    if (FRegistered)
        GetGlobalAlarmList().UnregisterAlarmForm(this);
    // Tells the destructor that the form is already unregistered. A closed form gets no more
    // reports even if it is deleted much later.
    FRegistered = false;
    TMultilingualForm::closeEvent(e);
}

std::unique_ptr<TViewFormState> TAlarmForm::SaveState(TViewFormState*)
{
    // The list's current widths are read first, since the user may have dragged a column since
    // they were last kept.
    SaveColumnWidths();
    auto state = std::make_unique<TAlarmFormState>();
    state->ColumnWidths = ColumnWidths;
    for (int i = 0; i < FQuery->SortSpec.Count(); ++i)
        state->SortSpec.AddInteger(FQuery->SortSpec.GetString(i), FQuery->SortSpec.GetInteger(i));
    state->FilterState.reset(static_cast<TConditionListState*>(FQuery->Conditions->CreateState().release()));
    state->ExportDirectory = ExportDirectory;
    state->ExportFileName = ExportFileName;
    return state;
}

void TAlarmForm::RestoreState(const TViewFormState& base, const TViewFormState*)
{
    // A state that belongs to another kind of view is ignored and the form keeps its settings.
    const auto* state = dynamic_cast<const TAlarmFormState*>(&base);
    if (!state)
        return;
    ColumnWidths = state->ColumnWidths;
    // The saved widths are where the columns start; each still widens for rows that need it.
    if (AlarmLV)
        AlarmLV->KeepColumnWidths();
    // Takes effect on columns that exist already. For a list not yet filled the widths wait in
    // ColumnWidths until ReloadAlarms applies them.
    RestoreColumnWidths();
    // The present keys go first, so that the saved ones replace them and are not added behind
    // them.
    FQuery->SortSpec.Clear();
    for (int i = 0; i < state->SortSpec.Count(); ++i)
        FQuery->SortSpec.AddInteger(state->SortSpec.GetString(i), state->SortSpec.GetInteger(i));
    FQuery->Conditions->ApplyState(*state->FilterState);
    ExportDirectory = state->ExportDirectory;
    ExportFileName = state->ExportFileName;
}

}  // namespace ovd
