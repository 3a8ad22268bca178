/*
 * Draws an alarm table from the page's callbacks and lays one editor widget over a cell while its
 * threshold is edited. The table holds no cell items: the delegate asks Cell for the contents at
 * each paint. Clicks and Enter lead to Open, which gets the object from EditableOf, fills and
 * places the editor and enters the form's edit flow; Closed puts the editor away again. Grid rows
 * count the header as row 0, so the table's own row r is grid row r + 1, and each call between the
 * two has to convert.
 */
#include "app/pages/AlarmThresholdGrid.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/DialogFocus.h"
#include "app/pages/RPSFrm.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace ovd {
namespace {

// Where a cell's text starts: right of the LED in the name column, else near the left edge.
constexpr int kLedTextOffset = 40;
constexpr int kTextOffset = 2;
constexpr int kLedLeft = 13;
constexpr int kTop = 2;

// Paints the whole cell itself without the base class, so background, LED, text and focus frame
// all have to be drawn here. The table becomes its parent, so grid.Table must be set before it is
// built.
class TAlarmGridDelegate : public QStyledItemDelegate {
public:
    TAlarmGridDelegate(const TAlarmThresholdGrid& grid, const TRPSForm& form)
        : QStyledItemDelegate(grid.Table), FGrid(grid), FForm(form)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TAlarmGridCell cell = FGrid.Cell(index.column(), index.row() + 1);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const bool nameColumn = index.column() == 0 && FGrid.NameLeds;
        // A LED number outside the image list draws no picture, but the text of the name column
        // keeps its offset, so names stay aligned.
        if (nameColumn && cell.Led >= 0 && static_cast<size_t>(cell.Led) < FForm.LedImageList.size())
            painter->drawPixmap(option.rect.left() + kLedLeft, option.rect.top() + kTop,
                                FForm.LedImageList[static_cast<size_t>(cell.Led)]);
        QColor color = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // A selected cell keeps the highlight's text colour, since the cell's own colour is meant
        // for the normal background.
        if (cell.Color && !selected)
            color = *cell.Color;
        painter->setPen(color);
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(nameColumn ? kLedTextOffset : kTextOffset, kTop, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cell.Text);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // The qualified call copies only the base part of the item's option, such as its state
            // and rectangle; the focus option has its own extra field, set next.
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
            option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
        painter->restore();
    }

private:
    const TAlarmThresholdGrid& FGrid;
    const TRPSForm& FForm;
};

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

std::vector<int> ScaledColumnWidths(const std::vector<int>& designWidths, int pixelsPerInch)
{
    std::vector<int> widths;
    widths.reserve(designWidths.size());
    // Multiplying before dividing keeps the scale: 85 at 120 pixels per inch gives 10200 / 96 =
    // 106, whereas 120 / 96 first would be 1 in whole numbers.
    for (int width : designWidths)
        widths.push_back(width * pixelsPerInch / 96);
    return widths;
}

TAlarmThresholdGrid::TAlarmThresholdGrid(TRPSForm& form, QWidget* parent, const std::vector<int>& designWidths,
                                         const QStringList& headers, int pixelsPerInch)
    : QObject(parent), FForm(form)
{
    Table = new QTableWidget(parent);
    Table->setObjectName(QStringLiteral("AlarmTable"));
    Table->setColumnCount(static_cast<int>(designWidths.size()));
    Table->setHorizontalHeaderLabels(headers);
    QFont bold = Table->horizontalHeader()->font();
    bold.setBold(true);
    Table->horizontalHeader()->setFont(bold);
    Table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->horizontalHeader()->setFixedHeight(kRowHeight);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setSelectionBehavior(QAbstractItemView::SelectItems);
    Table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Table->setItemDelegate(new TAlarmGridDelegate(*this, form));
    // These are the widths after scaling, and FitColumns later uses them as each column's minimum.
    FDesignWidths = ScaledColumnWidths(designWidths, pixelsPerInch);
    for (int c = 0; c < static_cast<int>(FDesignWidths.size()); ++c)
        Table->setColumnWidth(c, FDesignWidths[static_cast<size_t>(c)]);
    // The table is watched for Enter, the form for losing its activation; eventFilter tells them
    // apart by the watched object.
    Table->installEventFilter(this);
    form.installEventFilter(this);

    EditBox = new QLineEdit(Table->viewport());
    EditBox->setObjectName(QStringLiteral("EditBox"));
    // The edit flow hears of the box only while it is open.
    form.WireEditControl(EditBox);
    EditBox->removeEventFilter(&form);
    EditBox->hide();
    EditBox->setEnabled(false);
    Editor = EditBox;

    // The table's signals give (row, column) without the header, while the grid's methods take
    // (column, row) with it, hence the swap and the + 1.
    connect(Table, &QTableWidget::cellClicked, this, [this](int row, int col) {
        RunGuarded("TAlarmThresholdGrid.AlarmTableClick", [&] { Click(col, row + 1); });
    });
    connect(Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        RunGuarded("TAlarmThresholdGrid.AlarmTableDblClick", [&] { DblClick(col, row + 1); });
    });
    SetRowCount(1);
}

void TAlarmThresholdGrid::SetRowCount(int rows)
{
    // Five rows become four table rows below a 19 pixel header, so the height is 19 + 4 * 19 = 95
    // plus the frame. Zero rows count as the header alone. The scroll bars are off, so a smaller
    // size would leave rows out of reach.
    Table->setRowCount(std::max(0, rows - 1));
    Table->setFixedSize(GridWidth(), Table->horizontalHeader()->height() + Table->rowCount() * kRowHeight
                                         + 2 * Table->frameWidth());
}

void TAlarmThresholdGrid::FitColumns()
{
    const QFontMetrics metrics = Table->fontMetrics();
    const QHeaderView* header = Table->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    // The header's margins on both sides and its section frame.
    const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    for (int c = 0; c < Table->columnCount(); ++c) {
        const QTableWidgetItem* caption = Table->horizontalHeaderItem(c);
        // Each call starts again from the design width, so a column widened for a long text can
        // shrink once the text is shorter.
        int width = FDesignWidths[static_cast<size_t>(c)];
        if (caption)
            width = std::max(width, headerMetrics.horizontalAdvance(caption->text()) + headerMargins);
        const int offset = c == 0 && NameLeds ? kLedTextOffset : kTextOffset;
        // A name 100 pixels wide beside a LED needs 40 + 100 + 4 = 144. The loop starts at 1 to
        // skip the header, measured above in its own font.
        for (int row = 1; row < RowCount(); ++row)
            width = std::max(width, offset + metrics.horizontalAdvance(Cell(c, row).Text) + 2 * kTextOffset);
        Table->setColumnWidth(c, width);
    }
    // The row count stays the same; the call resizes the table to the new column widths.
    SetRowCount(RowCount());
}

TOurComboBox* TAlarmThresholdGrid::UseList(const QStringList& items, const char* name,
                                           std::function<void(TOurComboBox*, const TEditableMibObject&)> showIn)
{
    auto* list = new TOurComboBox(Table->viewport());
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setCurrentIndex(0);
    FForm.WireEditControl(list);
    list->removeEventFilter(&FForm);
    list->hide();
    list->setEnabled(false);
    // From here on Open works with the list. EditBox still exists but stays hidden, and
    // NumericEditObject gives null while the list is the form's edit control.
    Editor = list;
    FShowInList = std::move(showIn);
    return list;
}

int TAlarmThresholdGrid::RowCount() const
{
    return Table->rowCount() + 1;
}

int TAlarmThresholdGrid::GridWidth() const
{
    // Three columns of 100 give 4 + 300 = 304, one pixel per grid line including both edges; the
    // header's length plus the frame is used instead when that is larger.
    int width = Table->columnCount() + 1;
    for (int c = 0; c < Table->columnCount(); ++c)
        width += Table->columnWidth(c);
    return std::max(width, Table->horizontalHeader()->length() + 2 * Table->frameWidth());
}

TAlarmGridCell TAlarmThresholdGrid::Cell(int col, int row) const
{
    return CellOf ? CellOf(col, row) : TAlarmGridCell{};
}

QRect TAlarmThresholdGrid::CellRect(int col, int row) const
{
    // The rectangle is in the viewport's coordinates, and the editors are children of the
    // viewport, so Open can use it as their geometry directly. The header row has no table index
    // and gives an empty rectangle.
    return Table->visualRect(Table->model()->index(row - 1, col));
}

void TAlarmThresholdGrid::Repaint()
{
    Table->viewport()->update();
}

void TAlarmThresholdGrid::Click(int col, int row)
{
    const QPoint cell(col, row);
    // The release of a double click lands on the cell being edited: it stays open.
    if (FOpen && FEditCell == cell)
        return;
    // The first click on a cell only records it. The record outlives an edit, so one click on the
    // cell last clicked is enough to ask for it again.
    const bool again = FLastClick == cell;
    FLastClick = cell;
    if (again) {
        // Ends an edit still open in another cell, because Open refuses while FOpen is set.
        FForm.OnEditControlExit(Editor);
        Open(col, row);
    }
}

void TAlarmThresholdGrid::DblClick(int col, int row)
{
    const QPoint cell(col, row);
    FLastClick = cell;
    if (FOpen && FEditCell == cell)
        return;
    FForm.OnEditControlExit(Editor);
    Open(col, row);
}

void TAlarmThresholdGrid::Open(int col, int row)
{
    if (FOpen || !FForm.CanEdit() || !EditableOf)
        return;
    TEditableMibObject* obj = EditableOf(col, row);
    if (!obj)
        return;
    // Recorded before the editor enters the edit flow, since a page's BeginEdit finds its object
    // through NumericEditObject.
    FEditCell = QPoint(col, row);
    FEditObject = obj;
    if (auto* list = qobject_cast<TOurComboBox*>(Editor)) {
        if (FShowInList)
            FShowInList(list, *obj);
    } else {
        FForm.ShowMibObjectInEdit(EditBox, *obj);
    }
    Editor->installEventFilter(&FForm);
    // Installed last, the grid's key handler sees Enter and Escape first.
    Editor->installEventFilter(this);
    Editor->setGeometry(CellRect(col, row));
    Editor->show();
    Editor->setEnabled(true);
    Editor->raise();
    // Set before the focus moves, because the event filter and the click handlers rely on it. The
    // editor is already shown and enabled by now, as a hidden or disabled widget cannot take the
    // focus.
    FOpen = true;
    Editor->setFocus(Qt::OtherFocusReason);
    FForm.OnEditControlEnter(Editor);
}

TEditableMibObject* TAlarmThresholdGrid::NumericEditObject() const
{
    // The form may be editing some other control of the page, in which case the grid's object must
    // not be taken for that edit.
    if (FForm.EditControl() != EditBox || !FEditObject || !FEditObject->GetSpec())
        return nullptr;
    const TSysType type = FEditObject->GetSpec()->GetSysType();
    return type == TSysType::stInteger || type == TSysType::stReal ? FEditObject : nullptr;
}

void TAlarmThresholdGrid::Closed()
{
    // A page's EndEdit calls this for its other edits too, so with nothing open there is nothing
    // to undo.
    if (!FOpen && !Editor->isVisible())
        return;
    // Taken before FEditCell is reset, or the cell to repaint would be lost.
    const QRect cell = CellRect(FEditCell.x(), FEditCell.y());
    FOpen = false;
    FEditObject = nullptr;
    // The filters come off before the box is hidden, because hiding a focused widget moves the
    // focus and the form would hear of it as another exit.
    Editor->removeEventFilter(&FForm);
    Editor->removeEventFilter(this);
    Editor->hide();
    Editor->setEnabled(false);
    FEditCell = QPoint(-1, -1);
    Table->viewport()->repaint(cell);
}

bool TAlarmThresholdGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The window that lost the focus tells its child widgets by WindowDeactivate; a page on its own
    // hears of it as an activation change.
    const bool deactivated = event->type() == QEvent::WindowDeactivate
                             || (event->type() == QEvent::ActivationChange && !FForm.isActiveWindow());
    // An edit stays open when a dialog took the focus; otherwise losing the activation ends it the
    // way leaving the box does.
    if (watched == &FForm && deactivated && FOpen && !DialogTookFocus())
        RunGuarded("TAlarmThresholdGrid.FormDeactivate", [this] { FForm.OnEditControlExit(Editor); });
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == Table && IsEnter(key)) {
        RunGuarded("TAlarmThresholdGrid.AlarmTableKeyPress", [this] {
            const QModelIndex current = Table->currentIndex();
            if (current.isValid())
                Open(current.column(), current.row() + 1);
        });
        // The key is consumed even if no editor opened, so the table does not handle Enter as
        // well.
        return true;
    }
    if (watched == Editor && FOpen && (IsEnter(key) || key == Qt::Key_Escape)) {
        RunGuarded("TAlarmThresholdGrid.OnEditControlKeyPress", [&] {
            // Enter takes the same path as leaving the box. Escape goes to the page's Cancel, and
            // without one only the focus moves.
            if (IsEnter(key))
                FForm.OnEditControlExit(Editor);
            else if (Cancel)
                Cancel();
            Table->setFocus(Qt::OtherFocusReason);
        });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ovd
