/*
 * Shows one group's logged records in a table and keeps it in step with a data manager, a saved
 * layout and the observed device. A read runs in the manager, whose callbacks rebuild the columns
 * and raise the row count; the model then asks CellText for each cell it paints. The model holds
 * plain pointers to the manager's columns, so they must leave the model before the manager goes. A
 * column's look lives both in the shown column and in FFormState: CreateFormState copies it to the
 * saved side, ApplyColumnStates copies it back. Without a ready database there is no manager, and
 * a reason page replaces the list.
 */
#include "devices/pontal/pages/PontalDataLogFrm.h"

#include "app/browser/Browser.h"
#include "app/main/MainFrm.h"
#include "app/model/GroupNameList.h"
#include "app/shell/AppGlobals.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "db/PurgeData.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/LogChannelPropertiesFrm.h"
#include "devices/pontal/pages/PontalDataLogColumns.h"
#include "devices/pontal/pages/PontalDataLogFormState.h"
#include "devices/pontal/pages/PontalDataLogModel.h"
#include "forms/FrozenUpdates.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"
#include "views/DataQuery.h"
#include "views/PontalDataQuery.h"
#include "views/forms/DBRestrictionsFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/QueryExport.h"
#include "views/forms/QueryListView.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace ovd {

namespace {

// Replaces the columns' own widths when CreateFormState builds the layout for the first time.
constexpr int kNewColumnWidth = 60;

// Hourglass and frozen window while the columns are rebuilt.
class TBusyWindow {
public:
    explicit TBusyWindow(QWidget& window) : FFrozen(&window) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack, so each push needs exactly one pop; a copy of this
    // object would pop twice, hence the deleted copies. FFrozen is released after this body has
    // run.
    ~TBusyWindow() { QApplication::restoreOverrideCursor(); }
    TBusyWindow(const TBusyWindow&) = delete;
    TBusyWindow& operator=(const TBusyWindow&) = delete;

private:
    TFrozenUpdates FFrozen;
};

// These two keys name no logged channel, so CreatePurgeData leaves them out of its column names.
bool IsDateOrTime(const QString& key)
{
    return key == kDateFieldKey || key == kTimeFieldKey;
}

}  // namespace

TPontalDataLogForm::TPontalDataLogForm(QWidget* owner, QWidget* panel)
    : TMultilingualForm(panel), ExportDirectory(DefaultExportDirectory()), FOwner(owner),
      FModel(std::make_unique<TPontalDataLogModel>(*this))
{
    // The translation dictionaries look the page's texts up under this name: it stays as they spell it.
    setObjectName(QStringLiteral("PontalDatalogForm"));
    EmbedInPanel(*this, panel);
    CreateControls();
    // Needs the controls in place: it switches the stacked pages and, without a database, fills
    // ReasonLabel.
    SetupManager();
    if (TMainForm* main = GetMainForm())
        main->RegisterDataLogForm(this);
}

TPontalDataLogForm::~TPontalDataLogForm()
{
    if (TMainForm* main = GetMainForm())
        main->UnregisterDataLogForm(this);
    // The list goes before the model it shows, and the manager with its events cleared.
    delete DatalogLV;
    DatalogLV = nullptr;
    if (FManager) {
        // The callbacks capture this page. A late OnColumnsChanged would run RefreshColumns, which
        // uses DatalogLV, and that is already null here.
        FManager->OnColumnsChanged = nullptr;
        FManager->OnRecordsAdded = nullptr;
        FManager->OnComplete = nullptr;
        FManager.reset();
    }
    // Takes the page off the device's observer list, which would otherwise keep a pointer to a
    // destroyed page.
    Observe(nullptr);
}

void TPontalDataLogForm::CreateControls()
{
    // This must stay the page's top layout: ListShown, SetupManager and ShowReason cast layout()
    // back to QStackedLayout.
    auto* stack = new QStackedLayout(this);
    FListPage = new QWidget(this);
    auto* listLayout = new QVBoxLayout(FListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    NoRpsP = new QLabel(
        QStringLiteral("No channels are being logged. Logging can be configured via the right-click menu."), FListPage);
    NoRpsP->setObjectName(QStringLiteral("NoRpsP"));
    NoRpsP->setAlignment(Qt::AlignCenter);
    NoRpsP->setMinimumHeight(41);
    NoRpsP->setWordWrap(true);
    NoRpsP->hide();
    listLayout->addWidget(NoRpsP);

    DatalogLV = new QTableView(FListPage);
    DatalogLV->setObjectName(QStringLiteral("DatalogLV"));
    DatalogLV->setModel(FModel.get());
    DatalogLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    DatalogLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DatalogLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DatalogLV->setWordWrap(false);
    ShowCutCellsInTooltips(*DatalogLV);
    DatalogLV->verticalHeader()->hide();
    // Four pixels above the font height, so a font 15 pixels high gives rows of 19.
    DatalogLV->verticalHeader()->setDefaultSectionSize(DatalogLV->fontMetrics().height() + 4);
    DatalogLV->horizontalHeader()->setSectionsClickable(true);
    DatalogLV->horizontalHeader()->setHighlightSections(false);
    connect(DatalogLV->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        RunGuarded("TPontalDataLogForm.DatalogLVColumnClick",
                   [&] { DatalogLVColumnClick(section, QGuiApplication::keyboardModifiers()); });
    });
    // The signal comes for widths set in code as well as for dragged ones; ColumnResized tells
    // them apart by FRefreshingColumns.
    connect(DatalogLV->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { ColumnResized(section, newSize); });
    // Passed as a function, not a list, because the set of columns is replaced whenever the
    // manager or its columns change.
    FitColumnsToRows(*DatalogLV, [this] { return Columns(); });
    listLayout->addWidget(DatalogLV, 1);
    stack->addWidget(FListPage);

    const TReasonPage reasonPage = CreateReasonPage(this, QStringLiteral("Data Log Unavailable"));
    FReasonPage = reasonPage.Page;
    PrefixLabel = reasonPage.Prefix;
    ReasonLabel = reasonPage.Reason;
    stack->addWidget(FReasonPage);

    DataLogPopup = new QMenu(this);
    // The lambda keeps the caption as a bare pointer for the life of the menu item, so callers
    // must pass string literals.
    const auto item = [this](QMenu* menu, const char* caption, void (TPontalDataLogForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this, [this, handler, caption] { RunGuarded(caption, [&] { (this->*handler)(); }); });
        return action;
    };
    RestrictionMI = item(DataLogPopup, "Previous days...", &TPontalDataLogForm::RestrictionMIClick);
    QMenu* exportMenu = DataLogPopup->addMenu(QStringLiteral("E&xport data"));
    ExportMI = exportMenu->menuAction();
    DisplayedExportMI = item(exportMenu, "&Displayed", &TPontalDataLogForm::DisplayedExportMIClick);
    SelectedExportMI = exportMenu->addAction(QStringLiteral("&Selected"));
    SelectedExportMI->setVisible(false);
    SelectedExportMI->setEnabled(false);
    LoggedChannelsMI = item(DataLogPopup, "&Logged Channels", &TPontalDataLogForm::LoggedChannelsMIClick);

    setContextMenuPolicy(Qt::CustomContextMenu);
    // DataLogPopupPopup runs before the menu opens, so Export is enabled by the record count of
    // that moment.
    const auto popup = [this](QWidget* on, const QPoint& at) {
        RunGuarded("TPontalDataLogForm.DataLogPopupPopup", [&] { DataLogPopupPopup(); });
        DataLogPopup->popup(on->mapToGlobal(at));
    };
    connect(this, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) { popup(this, at); });
    DatalogLV->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates. Mapping it from the
    // table itself would shift the menu by the height of the header.
    connect(DatalogLV, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(DatalogLV->viewport(), at); });
}

void TPontalDataLogForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
    SetHelpContext(DatalogLV, kHelpContext);
}

// Moves the registration from the old device to the new one, so the page observes at most one at a
// time. Null only detaches.
void TPontalDataLogForm::Observe(TRps* pontal)
{
    if (FPontal)
        FPontal->RemoveObserver(this);
    FPontal = pontal;
    if (FPontal)
        FPontal->AddObserver(this);
}

bool TPontalDataLogForm::ListShown() const
{
    return static_cast<QStackedLayout*>(layout())->currentWidget() == FListPage;
}

bool TPontalDataLogForm::IsBusy() const
{
    return FManager && FManager->IsBusy();
}

std::vector<TColumnDef*> TPontalDataLogForm::Columns() const
{
    return FModel->Columns();
}

// ---- the manager and the refreshes ----

void TPontalDataLogForm::SetupManager()
{
    if (FManager) {
        FManager->OnColumnsChanged = nullptr;
        FManager->OnRecordsAdded = nullptr;
        FManager->OnComplete = nullptr;
        // Rows and columns leave the model before the manager is destroyed, because the column
        // pointers lead into it and a repaint would otherwise follow dangling ones.
        FModel->SetItemCount(0);
        FModel->SetColumns({});
        FManager.reset();
    }
    // FManager stays null on this path, which the other methods read as having no data: RefreshLog
    // returns early and CellText gives an empty string.
    if (!GetDBQueuer().IsDatabaseReady()) {
        ShowReason();
        return;
    }
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(FListPage);
    FManager = std::make_unique<TPontalDataManager>(
        [](int pontalId, int groupNumber) { return LoggedGroupFieldNames(GetRpsList(), pontalId, groupNumber); });
    FManager->OnColumnsChanged = [this] { RebuildColumns(); };
    FManager->OnRecordsAdded = [this] { RecordsAdded(); };
    // A group that never had a logged channel brings no change of columns: the strip follows the
    // columns at the end of every read too.
    FManager->OnComplete = [this] {
        NoRpsP->setVisible(FManager->GetColumnCount() == 0);
        UpdateCaption();
    };
}

void TPontalDataLogForm::ShowReason()
{
    ReasonLabel->setText(DatabaseUnavailableReason());
    SizeReasonLabel(*this, *ReasonLabel);
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(FReasonPage);
}

void TPontalDataLogForm::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    // The reason label is sized in code, so it has to follow each resize while its page is
    // showing. ShowReason sizes it before switching to that page.
    if (!ListShown())
        SizeReasonLabel(*this, *ReasonLabel);
}

// Changes only what the page points at and starts no read; the new group's rows come with a later
// RefreshLog(false). Selecting the same device and group again does nothing.
void TPontalDataLogForm::SelectGroup(TRps* pontal, int groupNumber)
{
    if (pontal == FPontal && groupNumber == FGroupNumber)
        return;
    if (ListShown() && FManager) {
        // The read is stopped before the rows are cleared, so the old group's read is told to end
        // first.
        FManager->Stop();
        ClearList();
    }
    Observe(pontal);
    FGroupNumber = groupNumber;
    // The model still has the old group's columns here, so their widths and sort go into
    // FFormState before the next read replaces them. The returned copy is not needed. Without a
    // layout yet, ApplyColumnStates makes one later.
    if (FFormState)
        CreateFormState(nullptr);
}

// Removes the rows but leaves the columns, so the headers stay and SelectGroup can still save
// their look afterwards.
void TPontalDataLogForm::ClearList()
{
    FModel->SetItemCount(0);
    if (FManager)
        FManager->ClearRecords();
}

void TPontalDataLogForm::RefreshLog(bool onlyIfChanged)
{
    // Without a manager or a ready database the strip is hidden too, since nothing is known about
    // the group's channels.
    if (ApplicationShuttingDown() || !GetDBQueuer().IsDatabaseReady() || !FManager) {
        NoRpsP->hide();
        return;
    }
    if (!FPontal) {
        ClearList();
        return;
    }
    {
        // The browser creates and refreshes the page inside its own frozen window.
        const TFrozenUpdates frozen(this);
        if (!onlyIfChanged) {
            // The manager frees its records: the list lets go of them first.
            FModel->SetItemCount(0);
            FManager->Start(FPontal->RpsId, FGroupNumber, &FRestriction);
            UpdateCaption();
        } else if (FChangeNotices > 0) {
            FManager->Refresh(&FRestriction);
            UpdateCaption();
            --FChangeNotices;
        }
    }
    // Asked again after the read was started: if the database was lost in the meantime, the reason
    // page comes up instead of a list that stays empty.
    if (!GetDBQueuer().IsDatabaseReady())
        ShowReason();
}

void TPontalDataLogForm::RecordsAdded()
{
    FModel->SetItemCount(FManager->GetRecordCount());
}

void TPontalDataLogForm::UpdateCaption()
{
    UpdateBrowserCaptions(FOwner);
}

void TPontalDataLogForm::CancelReads()
{
    if (FManager)
        FManager->Stop();
}

void TPontalDataLogForm::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_DESTROYED:
        // The Pontal is going: forget it without leaving its observers.
        FPontal = nullptr;
        break;
    case WM_RPS_REPLACED:
        // Observe first calls RemoveObserver on the old device, so that one must still exist when
        // this message arrives.
        Observe(reinterpret_cast<TRps*>(message.LParam_));
        break;
    case WM_RPS_LOGS_RELOADED:
        SetupManager();
        // The model has no columns at this point, so this only makes sure that FFormState exists
        // with an entry for Date. The saved looks reach the new columns through RebuildColumns.
        ApplyColumnStates();
        RefreshLog(false);
        break;
    case WM_RPS_CHANGED:
        // Only counted here; the reading waits for RefreshLog(true), which uses up one notice per
        // call. After two notices, two such calls read new rows and a third does nothing.
        ++FChangeNotices;
        break;
    case WM_RPS_LOG_CHANGED:
        RefreshLog(false);
        break;
    default:
        break;
    }
}

// ---- columns ----

void TPontalDataLogForm::RebuildColumns()
{
    const TBusyWindow busy(*this);
    std::vector<TColumnDef*> columns;
    for (int i = 0; i < FManager->GetColumnCount(); ++i)
        columns.push_back(&FManager->GetColumn(i));
    NoRpsP->setVisible(columns.empty());
    // The model must have the new columns before the next two calls, as both work on Columns().
    // SetColumns also drops the sort images, which RefreshColumns puts back.
    FModel->SetColumns(std::move(columns));
    ApplyColumnStates();
    RefreshColumns();
}

bool TPontalDataLogForm::ApplyColumnStates()
{
    // A layout made here takes the current columns' looks, so the loop below then finds an entry
    // for each of them.
    if (!FFormState)
        CreateFormState(nullptr);
    bool any = false;
    bool sortChanged = false;
    // A restored layout may lack the Date column; it then gets Date as its first sort.
    if (!FFormState->FindColumnState(kDateFieldKey))
        MakeFirstAscending(*FFormState, kDateFieldKey);
    for (TColumnDef* column : Columns()) {
        // A column without a saved entry, such as a newly logged channel, keeps the state the
        // manager gave it.
        const TColumnState* saved = FFormState->FindColumnState(column->Key);
        if (!saved)
            continue;
        any = true;
        TColumnState& state = column->State;
        // Alignment, width and sort are taken over, but not the caption, which stays as the
        // manager's column has it.
        state.Alignment = saved->Alignment;
        state.Width = saved->Width;
        if (state.GetSortPosition() != saved->GetSortPosition() || state.GetSortDirection() != saved->GetSortDirection()) {
            sortChanged = true;
            state.SetSortPosition(saved->GetSortPosition());
            state.SetSortDirection(saved->GetSortDirection());
        }
    }
    // Sorting waits until all columns have their positions, so the records are sorted once and not
    // by a half-applied order.
    if (sortChanged && FManager)
        FManager->Resort();
    return any;
}

void TPontalDataLogForm::RefreshColumns()
{
    const std::vector<TColumnDef*> columns = Columns();
    // setColumnWidth emits sectionResized at once. Without the flag, a width that the header
    // limits to its own minimum would overwrite the one in State.
    FRefreshingColumns = true;
    for (std::size_t section = 0; section < columns.size(); ++section)
        DatalogLV->setColumnWidth(static_cast<int>(section), columns[section]->State.Width);
    FRefreshingColumns = false;
    FModel->SetHeaderImages(SortHeaderImages(columns));
    FModel->Repaint();
}

// Keeps a new width in the shown column's State; FFormState learns of it only at the next
// CreateFormState.
void TPontalDataLogForm::ColumnResized(int section, int newSize)
{
    if (FRefreshingColumns || section < 0 || section >= FModel->columnCount())
        return;
    FModel->Column(section)->State.Width = newSize;
}

void TPontalDataLogForm::DatalogLVColumnClick(int section, Qt::KeyboardModifiers modifiers)
{
    if (section < 0 || section >= FModel->columnCount())
        return;
    // A click can alter the sort of other columns too, so the whole list is passed along. The new
    // order then needs both a resort and fresh header images.
    ClickColumnSort(Columns(), *FModel->Column(section), SortClickOf(modifiers));
    if (FManager)
        FManager->Resort();
    RefreshColumns();
}

QString TPontalDataLogForm::CellText(int row, int column) const
{
    // Rows show as their batches arrive, while the rest are still being read.
    if (!FManager || row < 0 || row >= FManager->GetRecordCount() || column < 0 || column >= FModel->columnCount())
        return {};
    QString text;
    // False means there is no value to show, which is written as a translated text. A cell outside
    // the loaded rows or columns gives an empty string instead.
    if (!FManager->CellText(row, FModel->Column(column)->Key, text))
        return TranslateText(QStringLiteral("db_null_data"));
    return text;
}

// ---- popup ----

void TPontalDataLogForm::DataLogPopupPopup()
{
    ExportMI->setEnabled(FManager && FManager->GetRecordCount() > 0);
}

void TPontalDataLogForm::RestrictionMIClick()
{
    std::unique_ptr<TDBRestrictionsForm> dialog = CreateForm<TDBRestrictionsForm>(this, FRestriction);
    // Runs while the dialog is still open. The restriction is kept even without a manager or
    // device, so a later RefreshLog uses it. As in RefreshLog, the rows leave the list before
    // Start.
    dialog->OnApply = [this](TDBRestrictionsForm& applied) {
        FRestriction = applied.Restriction();
        if (FManager && FPontal) {
            FModel->SetItemCount(0);
            FManager->Start(FPontal->RpsId, FGroupNumber, &FRestriction);
        }
        UpdateCaption();
    };
    dialog->exec();
}

void TPontalDataLogForm::LoggedChannelsMIClick()
{
    // The cast also gives null when no device is selected, so that case ends here as well.
    auto* pontal = dynamic_cast<TPontalRps*>(FPontal);
    if (!pontal)
        return;
    std::unique_ptr<TLogChannelPropertiesForm> dialog = CreateForm<TLogChannelPropertiesForm>(this, FGroupNumber, *pontal);
    dialog->exec();
    // Goes through the main window rather than this page alone, so other open pages follow the
    // changed channels too.
    if (dialog->Applied())
        RefreshPontalDataLogViews();
}

void TPontalDataLogForm::DisplayedExportMIClick()
{
    if (const QString chosen = AskExportFile(this, ExportDirectory, ExportFileName); !chosen.isEmpty())
        RunExport([&] { ExportToFile(chosen); });
}

void TPontalDataLogForm::ExportToFile(const QString& fileName)
{
    const QString sep = TDataQuery::GetExportSeparator();
    const std::vector<TColumnDef*> columns = Columns();
    WriteExportFile(fileName, [&](const TExportSink& take) {
        const QDateTime now = QDateTime::currentDateTime();
        const TFormatSettings& settings = GetFormatSettings();
        QStringList lines;
        lines << TranslateText(QStringLiteral("Datalog")) + sep + now.toString(settings.ShortDateFormat) + sep
                     + now.toString(settings.LongTimeFormat);
        // Each caption follows a separator, so the line begins with an empty field: with ";" the
        // columns Date and Time give ";Date;Time". The records below start with an empty string to
        // stay aligned with it.
        QString captions;
        for (const TColumnDef* column : columns)
            captions += sep + column->State.Caption;
        lines << captions;
        take(lines);
        // Fixed before the loop, so an export made during a read holds the rows loaded so far.
        const int records = FManager ? FManager->GetRecordCount() : 0;
        for (int row = 0; row < records; ++row) {
            QStringList fields{QString()};
            for (int column = 0; column < static_cast<int>(columns.size()); ++column)
                fields << CellText(row, column);
            lines << TDataQuery::JoinExportFields(fields);
            // Nothing here clears lines, so the loop relies on take leaving it empty; otherwise
            // earlier lines would be written again with each record.
            take(lines);
        }
        QString sortDescription;
        if (FManager)
            FManager->GetSortDescription(sortDescription);
        lines << QString() << QString() << TranslateText(QStringLiteral("Sort Order : ")) + sep + sortDescription;
        if (FRestriction.IsActive())
            lines << TranslateText(QStringLiteral("Date Restriction: ")) + sep + FRestriction.GetDescription();
        lines << QString()
              << TranslateFormat(QStringLiteral("Data shown is for %s : %s"),
                                 {FPontal ? FPontal->Name : QString(), GetGroupNameList().GetGroupName(FGroupNumber)});
        take(lines);
    });
}

// ---- purge ----

bool TPontalDataLogForm::HasSelectedRows() const
{
    return FManager && ListShown() && DatalogLV->selectionModel() && DatalogLV->selectionModel()->hasSelection();
}

std::unique_ptr<TPontalRPurgeData> TPontalDataLogForm::CreatePurgeData()
{
    if (!FManager)
        return nullptr;
    // With no row selected the result still has the column names but no event ids.
    auto data = std::make_unique<TPontalRPurgeData>();
    for (const TColumnDef* column : Columns())
        if (!IsDateOrTime(column->Key))
            data->AddColumnName(column->Key);
    const QModelIndexList rows = DatalogLV->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows) {
        // The selection is in list rows, which may outnumber the manager's records; such rows are
        // skipped.
        if (row.row() >= FManager->GetRecordCount())
            continue;
        const TPontalRow record = FManager->GetRecord(row.row());
        data->AddEventId(record.EventID());
        // Set again for each record, so the last selected one decides.
        data->TableName = record.TableName();
    }
    DatalogLV->clearSelection();
    return data;
}

// ---- the saved layout ----

std::unique_ptr<TPontalDataLogFormState> TPontalDataLogForm::CreateFormState(TDataLogFormState* oldDataLogState)
{
    // Entries of columns not shown now are left in place, so a channel that is logged again later
    // gets its old look back. The caller receives a clone and cannot change the page's own layout
    // through it.
    const bool isNew = !FFormState;
    if (isNew)
        FFormState = std::make_unique<TPontalDataLogFormState>();
    for (const TColumnDef* column : Columns()) {
        TColumnState& saved = FFormState->TakeColumnState(column->Key);
        saved = column->State;
        if (isNew)
            saved.Width = kNewColumnWidth;
    }
    // A page opened for the first time sorts by date.
    if (isNew)
        MakeFirstAscending(*FFormState, kDateFieldKey);
    if (oldDataLogState) {
        // Looks for the lowest sort position, where 0 means unsorted. With Date at 2, Time at 0
        // and a channel at 1, the channel's key is found; with no sorted column the key stays
        // empty.
        QString firstSortKey;
        int first = 0;
        for (const auto& [key, state] : FFormState->ColumnStates)
            if (state.GetSortPosition() != 0 && (first == 0 || state.GetSortPosition() < first)) {
                first = state.GetSortPosition();
                firstSortKey = key;
            }
        GiveDateAndTimeToDataLogState(*FFormState, firstSortKey, *oldDataLogState);
    }
    FFormState->ExportDirectory = ExportDirectory;
    FFormState->ExportFileName = ExportFileName;
    return FFormState->CloneState();
}

void TPontalDataLogForm::ApplyFormState(const TPontalDataLogFormState& state, const TDataLogFormState* oldDataLogState)
{
    // The page works on its own copy, so taking over the Date and Time settings below leaves the
    // caller's state unchanged.
    FFormState = state.CloneState();
    if (oldDataLogState)
        TakeDateAndTimeFromDataLogState(*FFormState, *oldDataLogState);
    // Before the first read there are no columns and ApplyColumnStates returns false; the layout
    // is then applied when RebuildColumns runs.
    if (ListShown() && ApplyColumnStates())
        RefreshColumns();
    ExportDirectory = state.ExportDirectory;
    ExportFileName = state.ExportFileName;
}

std::unique_ptr<TViewFormState> TPontalDataLogForm::SaveState(TViewFormState* dataLogState)
{
    // A null or differently typed state casts to null, and CreateFormState then skips the exchange
    // of Date and Time settings.
    return CreateFormState(dynamic_cast<TDataLogFormState*>(dataLogState));
}

void TPontalDataLogForm::RestoreState(const TViewFormState& state, const TViewFormState* dataLogState)
{
    // A state of another class is ignored and the page keeps its present layout.
    if (const auto* own = dynamic_cast<const TPontalDataLogFormState*>(&state))
        ApplyFormState(*own, dynamic_cast<const TDataLogFormState*>(dataLogState));
}

// ---- registration ----

void RegisterPontalDataLogPage()
{
    RegisterViewPageFactory(vpPontalDataLog, [](QWidget* owner, QWidget* panel) -> IBrowserViewPage* {
        // The browser takes a plain pointer, so the unique_ptr has to let go of the page or it
        // would be destroyed on return.
        return CreateForm<TPontalDataLogForm>(owner, panel).release();
    });
    RegisterViewStateReader(vpPontalDataLog, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TPontalDataLogFormState::CreateFromReader(reader);
    });
    // The refresher looks the main window up at each call and does nothing when there is none.
    SetPontalDataLogViewsRefresher([] {
        if (TMainForm* main = GetMainForm())
            main->RefreshPontalDataLogForms();
    });
}

}  // namespace ovd
