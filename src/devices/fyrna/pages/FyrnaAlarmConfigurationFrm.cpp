/*
 * Shows a device's analogue thresholds and alarm reports in two tables and edits single cells
 * through a hidden edit box or drop-down list laid over them. Page rows count the header as row 0,
 * so the Qt row is one less, and signal handlers and item access convert between the two. Clicks,
 * double clicks and Enter lead to OpenEditor, which records the cell's object and starts the
 * inherited edit flow; BeginEdit, StoreEdit and EndEdit are this page's part of that flow. On a
 * display update the row counts come first, then the sizes, then the cell texts and colours.
 */
#include "devices/fyrna/pages/FyrnaAlarmConfigurationFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

// Width at 96 pixels per inch; MakeTable scales it, so at 120 pixels per inch a column is 180 *
// 1.25 = 225 wide.
constexpr int kColumnWidth = 180;
// Counts the header row, so a new table starts with 15 data rows.
constexpr int kDesignRows = 16;
// Room for the tabs and margins around the tables, at 96 pixels per inch.
constexpr int kFrameMargin = 65;
// The smallest page area the panel is fitted into, at 96 pixels per inch.
constexpr int kMinParentHeight = 125;
// In plain pixels, not scaled; used around each table in its sheet and around the tab control in
// the panel.
constexpr int kTableMargin = 4;

// The number of captions sets the number of columns. The table becomes a child of the sheet, which
// also gets the layout that holds it.
QTableWidget* MakeTable(QWidget* sheet, const char* name, const QStringList& headers, double scale)
{
    auto* table = new QTableWidget(sheet);
    table->setObjectName(QString::fromLatin1(name));
    table->setColumnCount(static_cast<int>(headers.size()));
    QStringList captions;
    for (const QString& header : headers)
        captions << TranslateText(header);
    table->setHorizontalHeaderLabels(captions);
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    table->horizontalHeader()->setFont(bold);
    table->verticalHeader()->hide();
    // Qt's own item editors stay off, because cells are edited through the page's overlay
    // controls.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The table is made as wide as its columns, and SizeGrid adds the width of a vertical bar when
    // one is needed.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, static_cast<int>(std::lround(kColumnWidth * scale)));
    // GetGridHeight multiplies one row height by the row count, which holds only while rows cannot
    // be resized one by one.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setRowCount(kDesignRows - 1);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(kTableMargin, kTableMargin, kTableMargin, kTableMargin);
    // The alignment keeps the table at its fixed size in the top left corner; the stretch below
    // takes the spare height.
    layout->addWidget(table, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return table;
}

// Columns plus the frame on both sides: at 96 pixels per inch with a 1 pixel frame, two columns
// give 2 + 2 * 180 = 362 and three give 542.
int DesignWidthOf(const QTableWidget* table)
{
    int width = 2 * table->frameWidth();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    return width;
}

}  // namespace

std::unique_ptr<TRpsFormState> TFyrnaAlarmConfigurationFormState::CreateFromStream(TReader& reader)
{
    auto state = std::make_unique<TFyrnaAlarmConfigurationFormState>();
    // Must read what WriteFields writes, in the same order. The value is not checked here;
    // ApplyFormState ignores a tab that does not exist.
    state->ActiveTab = reader.ReadInteger();
    return state;
}

void TFyrnaAlarmConfigurationFormState::WriteFields(TWriter& writer) const
{
    writer.WriteInteger(ActiveTab);
}

TFyrnaAlarmConfigurationForm::TFyrnaAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaForm(owner, node, parentControl)
{
    CBPanel = new QWidget(ScrollPanel);
    CBPanel->setObjectName(QStringLiteral("CBPanel"));
    auto* panelLayout = new QVBoxLayout(CBPanel);
    panelLayout->setContentsMargins(kTableMargin, kTableMargin, kTableMargin, kTableMargin);
    PageControl1 = new QTabWidget(CBPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);

    const double scale = Scale();
    AnalogStateSheet = new QWidget;
    AnalogStateSheet->setObjectName(QStringLiteral("AnalogStateSheet"));
    PageControl1->addTab(AnalogStateSheet, QStringLiteral("Analog State Thresholds"));
    ThresholdTable = MakeTable(AnalogStateSheet, "ThresholdTable", {QStringLiteral("Alpha Label"), QStringLiteral("Threshold")}, scale);
    // The user can drag the column borders here, unlike in the reporting table.
    ThresholdTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A child of the viewport, so that the rectangle from CellRect can be used as its geometry
    // without conversion and it is clipped to the cell area.
    ThresholdEditBox = new QLineEdit(ThresholdTable->viewport());
    ThresholdEditBox->setObjectName(QStringLiteral("ThresholdEditBox"));

    ReportingSheet = new QWidget;
    ReportingSheet->setObjectName(QStringLiteral("ReportingSheet"));
    PageControl1->addTab(ReportingSheet, QStringLiteral("Alarm Reporting"));
    CallbackTable = MakeTable(ReportingSheet, "CallbackTable",
                              {QStringLiteral("Name"), QStringLiteral("Urgency"), QStringLiteral("Report")}, scale);
    CallbackTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CallbackComboBox = new TOurComboBox(CallbackTable->viewport());
    CallbackComboBox->setObjectName(QStringLiteral("CallbackComboBox"));

    for (QWidget* editor : {static_cast<QWidget*>(ThresholdEditBox), static_cast<QWidget*>(CallbackComboBox)}) {
        // The change and drop-down handlers act only for the edit control of the moment; the focus
        // and key handlers are the editor's only while it is open.
        WireEditControl(editor);
        // OpenEditor installs the filter again when it shows the editor, and EndEdit takes it off.
        editor->removeEventFilter(this);
        editor->hide();
    }
    for (QTableWidget* table : {ThresholdTable, CallbackTable}) {
        // Lets eventFilter see Enter on a table before the table does.
        table->installEventFilter(this);
        connect(table, &QTableWidget::cellClicked, this, [this, table](int row, int col) {
            // Qt's row 0 is the first data row, which the page calls row 1.
            RunGuarded("TFyrnaAlarmConfigurationForm.TableClick", [&] { TableClick(table, col, row + 1); });
        });
        connect(table, &QTableWidget::cellDoubleClicked, this, [this, table](int row, int col) {
            RunGuarded("TFyrnaAlarmConfigurationForm.TableDblClick", [&] { TableDblClick(table, col, row + 1); });
        });
    }
    // Comes last because it measures the finished layout and needs both tables and their editors
    // to exist.
    FormCreate();
}

void TFyrnaAlarmConfigurationForm::FormCreate()
{
    for (QTableWidget* table : {ThresholdTable, CallbackTable}) {
        StateOf(table).DesignWidth = DesignWidthOf(table);
        // Has to be set before GetGridHeight is called on the next line, which multiplies by it.
        FRowHeight = table->verticalHeader()->defaultSectionSize();
        // Both tables get their full size here, so that the layout's size hint below includes
        // them.
        table->setFixedSize(StateOf(table).DesignWidth, GetGridHeight(table));
    }
    // The panel around the tables: what its layout needs beyond the taller table.
    const QSize hint = CBPanel->layout()->sizeHint();
    // What is left of the hint without the taller table is the tabs and margins: a hint of 560
    // with tables of 480 gives 80.
    FFrameHeight = hint.height() - GetTablesHeight();
    const int frameWidth = hint.width() - std::max(FThreshold.DesignWidth, FReporting.DesignWidth);
    // Takes the larger of the measured and the scaled nominal frame, the same choice
    // SetScrollPanel makes for its margin.
    FDesignHeight = GetTablesHeight() + std::max(FFrameHeight, static_cast<int>(std::lround(kFrameMargin * Scale())));
    // Wide enough for the three-column reporting table with a vertical scroll bar beside it.
    FMinWidth = frameWidth + FReporting.DesignWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    FillTable(ThresholdTable);
    FillTable(CallbackTable);
}

double TFyrnaAlarmConfigurationForm::Scale() const
{
    return logicalDpiX() / 96.0;
}

void TFyrnaAlarmConfigurationForm::SetHelpContexts()
{
    SetHelpContext(this, 0);
    SetHelpContext(AnalogStateSheet, 1462);
    SetHelpContext(ThresholdTable, 1462);
    SetHelpContext(ReportingSheet, 1463);
    SetHelpContext(CallbackTable, 1463);
}

// Cells ---------------------------------------------------------------------------------------

TEditableMibObject* TFyrnaAlarmConfigurationForm::GetThresholdObject(int col, int row) const
{
    const TFyrnaAnalogStateTable* states = GetFyrna().AnalogStateTable;
    // Only the threshold column is editable. The header, rows past the active states and a device
    // without a state table give null, and OpenEditor then does nothing.
    if (col != 1 || !states || row < 1 || row > states->GetActiveCount())
        return nullptr;
    // The cast gives null for an object that is not editable, so such a threshold is shown but
    // cannot be opened.
    return dynamic_cast<TEditableMibObject*>(states->GetActiveEntry(row - 1).NominalThreshold);
}

TEditableMibObject* TFyrnaAlarmConfigurationForm::GetReportObject(int col, int row) const
{
    const TFyrnaAlarmConfigElement* config = GetFyrna().AlarmConfig;
    // Same rule as for thresholds, with the report column as the editable one.
    if (col != 2 || !config || row < 1 || row > config->GetReportedCount())
        return nullptr;
    return dynamic_cast<TEditableMibObject*>(config->GetReportedAlarmConfig(row - 1)->GetReportObject());
}

int TFyrnaAlarmConfigurationForm::RowCount(const QTableWidget* table) const
{
    // Qt does not count the header as a row, so 15 table rows make 16 here.
    return table->rowCount() + 1;
}

QString TFyrnaAlarmConfigurationForm::CellText(const QTableWidget* table, int col, int row) const
{
    if (row == 0)
        return table->horizontalHeaderItem(col) ? table->horizontalHeaderItem(col)->text() : QString();
    const TFyrna& fyrna = GetFyrna();
    // Until the device is registered each data cell shows a question mark, whatever its column.
    if (!fyrna.Registered)
        return QStringLiteral("?");
    if (table == ThresholdTable) {
        const TFyrnaAnalogStateTable* states = fyrna.AnalogStateTable;
        // A table can have more rows than there are states, as when FormCreate fills the initial
        // 15; the surplus rows stay blank.
        if (!states || row > states->GetActiveCount())
            return {};
        const TAnalogTableEntry& entry = states->GetActiveEntry(row - 1);
        return FyrnaObjectText(col == 0 ? entry.AlphaLabel : entry.NominalThreshold);
    }
    const TFyrnaAlarmConfigElement* config = fyrna.AlarmConfig;
    if (!config || row > config->GetReportedCount())
        return {};
    const TFyrnaReportedAlarmConfig& alarm = *config->GetReportedAlarmConfig(row - 1);
    switch (col) {
    case 0:
        return alarm.GetName();
    case 1:
        return TranslateText(alarm.IsUrgent() ? QStringLiteral("Urgent") : QStringLiteral("Non-Urgent"));
    default:
        // An alarm without a report object shows N/A, and GetReportObject gives null for it, so no
        // editor opens there.
        return alarm.GetReportObject() ? alarm.GetReportObject()->GetValueAsString() : TranslateText(QStringLiteral("N/A"));
    }
}

QColor TFyrnaAlarmConfigurationForm::CellColor(const QTableWidget* table, int col, int row) const
{
    const TEditableMibObject* obj = nullptr;
    if (GetFyrna().Registered)
        obj = table == ThresholdTable ? GetThresholdObject(col, row) : GetReportObject(col, row);
    // Only cells with an editable object take the colour of that object's state; labels, names,
    // urgency and blank rows use the normal text colour.
    return obj ? GetStateColor(obj->GetState()) : palette().color(QPalette::Text);
}

QRect TFyrnaAlarmConfigurationForm::CellRect(const QTableWidget* table, int col, int row) const
{
    // The rectangle is relative to the viewport and follows scrolling. Row 0 makes an invalid
    // index, for which Qt returns an empty rectangle.
    return table->visualRect(table->model()->index(row - 1, col));
}

void TFyrnaAlarmConfigurationForm::FillTable(QTableWidget* table)
{
    for (int row = 1; row < RowCount(table); ++row) {
        for (int col = 0; col < table->columnCount(); ++col) {
            QTableWidgetItem* item = table->item(row - 1, col);
            // Rows added by setRowCount have no items yet. An item is made once, owned by the
            // table from setItem on, and reused by later updates.
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(row - 1, col, item);
            }
            item->setText(CellText(table, col, row));
            item->setForeground(CellColor(table, col, row));
        }
    }
}

// Display and sizing ---------------------------------------------------------------------------------

void TFyrnaAlarmConfigurationForm::UpdateDisplay()
{
    // Has to run before the fills, since they walk the current rows and new rows need their items.
    AdjustRowCounts();
    FillTable(ThresholdTable);
    FillTable(CallbackTable);
}

void TFyrnaAlarmConfigurationForm::AdjustRowCounts()
{
    const TFyrna& fyrna = GetFyrna();
    // A missing table or configuration counts as no entries.
    const int thresholds = fyrna.AnalogStateTable ? fyrna.AnalogStateTable->GetActiveCount() : 0;
    const int reported = fyrna.AlarmConfig ? fyrna.AlarmConfig->GetReportedCount() : 0;
    ThresholdTable->setRowCount(FyrnaAlarmTableRows(fyrna.Registered, thresholds) - 1);
    CallbackTable->setRowCount(FyrnaAlarmTableRows(fyrna.Registered, reported) - 1);
    // The full height of the tables follows from their row counts, so the panel is fitted again
    // after a change.
    SetScrollPanel();
}

int TFyrnaAlarmConfigurationForm::GetGridHeight(const QTableWidget* table) const
{
    // With a header of 25, 15 rows of 30 and a 1 pixel frame this is 25 + 450 + 2 = 477.
    return table->horizontalHeader()->sizeHint().height() + table->rowCount() * FRowHeight + 2 * table->frameWidth();
}

int TFyrnaAlarmConfigurationForm::GetTablesHeight() const
{
    return std::max(GetGridHeight(ThresholdTable), GetGridHeight(CallbackTable));
}

void TFyrnaAlarmConfigurationForm::SizeGrid(QTableWidget* table, int height)
{
    const int full = GetGridHeight(table);
    const int shown = std::min(height, full);
    // A shortened table is widened by its scroll bar so that the bar does not cover the last
    // column: a full height of 477 cut to 300 with a bar of 16 makes a 362 wide table 378.
    const int barWidth = shown < full ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    table->setFixedSize(StateOf(table).DesignWidth + barWidth, shown);
}

void TFyrnaAlarmConfigurationForm::SetScrollPanel()
{
    if (!CBPanel)
        return;
    const double scale = Scale();
    // Never less than the tabs and margins really take.
    const int margin = std::max(FFrameHeight, static_cast<int>(std::lround(kFrameMargin * scale)));
    // The room is measured on the parent where there is one, otherwise on the page itself.
    const QWidget* area = parentWidget() ? parentWidget() : this;
    const int height = FyrnaAlarmPanelHeight(FDesignHeight, GetTablesHeight(), margin, area->size(),
                                             static_cast<int>(std::lround(kMinParentHeight * scale)), FMinWidth);
    // The tables get what the panel height leaves after tabs and margins; SizeGrid caps that at
    // each table's own full height.
    SizeGrid(ThresholdTable, height - margin);
    SizeGrid(CallbackTable, height - margin);
    // The width is read after both grids are sized, because a scroll bar makes them wider.
    CBPanel->setFixedSize(CBPanel->layout()->sizeHint().width(), height);
    ScrollPanel->resize(CBPanel->size());
    ScrollPanel->show();
}

void TFyrnaAlarmConfigurationForm::resizeEvent(QResizeEvent* e)
{
    RunGuarded("TFyrnaAlarmConfigurationForm.FormResize", [this] { SetScrollPanel(); });
    TFyrnaForm::resizeEvent(e);
}

// View state -----------------------------------------------------------------------------------------

std::unique_ptr<TRpsFormState> TFyrnaAlarmConfigurationForm::CreateFormState() const
{
    auto state = std::make_unique<TFyrnaAlarmConfigurationFormState>();
    state->ActiveTab = PageControl1->currentIndex();
    return state;
}

void TFyrnaAlarmConfigurationForm::ApplyFormState(const TRpsFormState& state)
{
    const auto* tab = dynamic_cast<const TFyrnaAlarmConfigurationFormState*>(&state);
    // A state of another form class fails the cast, and a stored tab other than 0 or 1 is ignored;
    // in both cases the current tab stays.
    if (tab && (tab->ActiveTab == 0 || tab->ActiveTab == 1))
        PageControl1->setCurrentIndex(tab->ActiveTab);
}

// In-place editing -------------------------------------------------------------------------------------

TFyrnaAlarmConfigurationForm::TTableState& TFyrnaAlarmConfigurationForm::StateOf(const QTableWidget* table)
{
    // Anything but the threshold table is taken as the reporting table, as in EditorOf.
    return table == ThresholdTable ? FThreshold : FReporting;
}

QWidget* TFyrnaAlarmConfigurationForm::EditorOf(const QTableWidget* table) const
{
    return table == ThresholdTable ? static_cast<QWidget*>(ThresholdEditBox) : static_cast<QWidget*>(CallbackComboBox);
}

// Null for a widget that is not one of the two in-place editors; eventFilter and BeginEdit use
// this as their test.
QTableWidget* TFyrnaAlarmConfigurationForm::TableOf(const QWidget* editor) const
{
    if (editor == ThresholdEditBox)
        return ThresholdTable;
    if (editor == CallbackComboBox)
        return CallbackTable;
    return nullptr;
}

void TFyrnaAlarmConfigurationForm::TableClick(QTableWidget* table, int col, int row)
{
    TTableState& state = StateOf(table);
    const QPoint cell(col, row);
    if (FInPlaceOpen && EditControl() == EditorOf(table)) {
        // A click on the cell being edited (the release of a double click) leaves it open.
        if (state.Editor == cell)
            return;
        // The editor is open on another cell of this table, so that edit is left before the new
        // click counts.
        OnEditControlExit(EditorOf(table));
    }
    // The first click on a cell only marks it. Clicking (1,3), (1,4) and (1,4) again opens the
    // editor on the third click.
    if (state.LastClick == cell)
        OpenEditor(table, col, row);
    state.LastClick = cell;
}

void TFyrnaAlarmConfigurationForm::TableDblClick(QTableWidget* table, int col, int row)
{
    if (FInPlaceOpen && EditControl() == EditorOf(table)) {
        // The first click of the pair may already have opened this cell through TableClick.
        if (StateOf(table).Editor == QPoint(col, row))
            return;
        OnEditControlExit(EditorOf(table));
    }
    StateOf(table).LastClick = QPoint(col, row);
    OpenEditor(table, col, row);
}

void TFyrnaAlarmConfigurationForm::TableKeyPress(QTableWidget* table)
{
    const QModelIndex current = table->currentIndex();
    if (current.isValid())
        OpenEditor(table, current.column(), current.row() + 1);
}

void TFyrnaAlarmConfigurationForm::OpenEditor(QTableWidget* table, int col, int row)
{
    TEditableMibObject* obj = table == ThresholdTable ? GetThresholdObject(col, row) : GetReportObject(col, row);
    // One object and one flag serve both tables, so a second editor must not open while one is
    // open.
    if (!obj || !CanEdit() || FInPlaceOpen)
        return;
    StateOf(table).Editor = QPoint(col, row);
    // BeginEdit takes the object to edit from here, so it has to be set before the edit flow is
    // entered below.
    FInPlaceObject = obj;
    QWidget* editor = EditorOf(table);
    if (table == ThresholdTable)
        ShowMibObjectInEdit(ThresholdEditBox, *obj);
    else
        ShowMibObjectInComboBox(CallbackComboBox, *obj);
    editor->installEventFilter(this);
    editor->setGeometry(CellRect(table, col, row));
    editor->show();
    editor->setEnabled(true);
    editor->raise();
    // Set before the focus moves, so that handlers run by the focus change already find the editor
    // open.
    FInPlaceOpen = true;
    editor->setFocus(Qt::OtherFocusReason);
    OnEditControlEnter(editor);
}

bool TFyrnaAlarmConfigurationForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (auto* table = qobject_cast<QTableWidget*>(watched); table && enter) {
            RunGuarded("TFyrnaAlarmConfigurationForm.TableKeyPress", [&] { TableKeyPress(table); });
            // Enter on a table is used up here even when the current cell cannot be edited.
            return true;
        }
        if (widget && TableOf(widget) && (enter || key == Qt::Key_Escape)) {
            // Stays false unless the handler reports success, and the key then goes on to the base
            // class.
            bool handled = false;
            // Both Enter keys are passed as Key_Return, because OnInPlaceKeyPress treats any other
            // key as Escape.
            RunGuarded("TFyrnaAlarmConfigurationForm.OnEditControlKeyPress",
                       [&] { handled = OnInPlaceKeyPress(widget, enter ? Qt::Key_Return : Qt::Key_Escape); });
            if (handled)
                return true;
        }
    }
    return TFyrnaForm::eventFilter(watched, event);
}

bool TFyrnaAlarmConfigurationForm::OnInPlaceKeyPress(QWidget* editor, int key)
{
    if (editor != EditControl())
        return false;
    QTableWidget* table = TableOf(editor);
    if (key == Qt::Key_Return) {
        // Enter leaves the edit the same way as a click on another cell does.
        OnEditControlExit(editor);
    } else {
        // The editor can be open without an edit under way; then there is nothing to cancel and it
        // is just closed.
        if (Editing())
            CancelEdit();
        EndEdit();
    }
    table->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFyrnaAlarmConfigurationForm::BeginEdit()
{
    // Needs both a recorded object and one of the in-place editors as the current control;
    // otherwise no edit starts.
    if (FInPlaceObject && TableOf(EditControl()))
        EditMibObject(*FInPlaceObject);
}

void TFyrnaAlarmConfigurationForm::StoreEdit()
{
    // The current control decides which store routine runs; the base class's StoreEdit follows in
    // each case.
    if (EditControl() == CallbackComboBox)
        StoreEditText2();
    else if (EditControl() == ThresholdEditBox)
        StoreEditText3();
    TFyrnaForm::StoreEdit();
}

void TFyrnaAlarmConfigurationForm::CommitEdit(QWidget* control)
{
    (void)control;
    // Storing comes first, since EndEdit forgets the object and hides the editor.
    StoreEdit();
    EndEdit();
}

void TFyrnaAlarmConfigurationForm::EndEdit()
{
    // Kept for the loop below, because the flag is cleared before the editors are hidden.
    const bool wasOpen = FInPlaceOpen;
    FInPlaceOpen = false;
    FInPlaceObject = nullptr;
    for (QTableWidget* table : {ThresholdTable, CallbackTable}) {
        QWidget* editor = EditorOf(table);
        // Closes the current edit control, and also an editor still visible from an open edit that
        // is no longer the current control.
        if (editor != EditControl() && !(wasOpen && editor->isVisible()))
            continue;
        // Without its focus handler the hidden editor does not leave the edit a second time.
        editor->removeEventFilter(this);
        editor->hide();
        // LastClick is kept, so a single further click on the same cell opens it again.
        StateOf(table).Editor = QPoint(-1, -1);
        table->viewport()->update();
    }
    // Comes after the loop, which still asks EditControl() which editor is in use.
    TFyrnaForm::EndEdit();
}

void TFyrnaAlarmConfigurationForm::changeEvent(QEvent* e)
{
    // Qt sends this event on gaining and on losing activation; only the loss closes an open
    // editor, and a running edit is stored first rather than dropped.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && FInPlaceOpen) {
        RunGuarded("TFyrnaAlarmConfigurationForm.FormDeactivate", [this] {
            if (Editing())
                StoreEdit();
            EndEdit();
        });
    }
    TFyrnaForm::changeEvent(e);
}

}  // namespace ovd
