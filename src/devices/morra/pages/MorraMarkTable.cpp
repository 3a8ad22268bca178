/*
 * Makes, fills, paints and sizes grids whose cells carry their picture as a mark inside their
 * text. MorraAlarmCellMark gives the mark for an alarm state, SetMorraCell stores a cell's whole
 * string, and the delegate splits it into a picture index and the text to draw. FitMorraColumns
 * must run before FitMorraTable, which adds up the column widths it finds. Measuring and painting
 * both go through TextOf, so the width is that of the text really drawn.
 */
#include "devices/morra/pages/MorraMarkTable.h"

#include "devices/morra/pages/MorraImages.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

namespace ovd {
namespace {

constexpr int kDefaultColumnWidth = 64;
constexpr int kCellMargin = 2;

}  // namespace

QString MorraAlarmCellMark(int state)
{
    if (state == 2)
        return kMorraUrgentCellMark;
    if (state == 1)
        return kMorraNonUrgentCellMark;
    return kMorraNoCellMark;
}

TMorraMarkDelegate::TMorraMarkDelegate(QObject* parent, int urgentImage, int nonUrgentImage, int fixedColumns)
    : QStyledItemDelegate(parent), FUrgentImage(urgentImage), FNonUrgentImage(nonUrgentImage), FFixedColumns(fixedColumns)
{
}

int TMorraMarkDelegate::ImageOf(const QString& cellText) const
{
    // The urgent mark is looked for first, so it wins in a cell that holds both.
    if (cellText.contains(kMorraUrgentCellMark))
        return FUrgentImage;
    if (cellText.contains(kMorraNonUrgentCellMark))
        return FNonUrgentImage;
    return -1;
}

QString TMorraMarkDelegate::TextOf(const QString& cellText)
{
    // "/UA///12.5" gives "12.5": the text starts 3 characters after the start of the first "///".
    // A mark without "///" gives no text, and a plain caption comes back whole.
    const int at = cellText.indexOf(kMorraTextCellMark);
    if (at >= 0)
        return cellText.mid(at + kMorraTextCellMark.size());
    for (const QString& mark : {kMorraUrgentCellMark, kMorraNonUrgentCellMark, kMorraNoCellMark})
        if (cellText.contains(mark))
            return {};
    return cellText;
}

void TMorraMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString cell = index.data(Qt::DisplayRole).toString();
    const QRect rect = option.rect;
    // The painter is the view's own, so the pen set here must not leak into what it draws next.
    painter->save();
    const QPalette& palette = option.palette;
    painter->fillRect(rect, IsFixed(index.row(), index.column()) ? palette.button() : palette.base());
    // "/NI" counts as marked although it draws nothing, so its text lines up with that of cells in
    // alarm.
    const bool marked = cell.contains(kMorraUrgentCellMark) || cell.contains(kMorraNonUrgentCellMark) ||
                        cell.contains(kMorraNoCellMark);
    if (const int image = ImageOf(cell); image >= 0) {
        const QPixmap picture = MorraImage(image);
        painter->drawPixmap(rect.x() + kCellMargin, rect.y() + (rect.height() - picture.height()) / 2, picture);
    }
    painter->setPen(palette.color(QPalette::Text));
    const QRect textRect = rect.adjusted(marked ? kTextIndent : kCellMargin, 0, -kCellMargin, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, TextOf(cell));
    painter->restore();
}

QTableWidget* NewMorraTable(QWidget* parent, const char* name, int urgentImage, int nonUrgentImage, int fixedColumns)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setItemDelegate takes no ownership, so the table is also the delegate's parent and deletes
    // it.
    table->setItemDelegate(new TMorraMarkDelegate(table, urgentImage, nonUrgentImage, fixedColumns));
    return table;
}

void SetMorraCell(QTableWidget& table, int row, int column, const QString& text)
{
    // A cell outside the grid has no place: the table would neither show nor own it.
    if (row < 0 || row >= table.rowCount() || column < 0 || column >= table.columnCount())
        return;
    QTableWidgetItem* item = table.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table.setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

void FitMorraColumns(QTableWidget& table, const QString& padding, bool everyCell)
{
    const QFontMetrics metrics = table.fontMetrics();
    // Holds only for a table from NewMorraTable; with another delegate class this cast is
    // undefined behaviour.
    const auto* delegate = static_cast<const TMorraMarkDelegate*>(table.itemDelegate());
    for (int column = 0; column < table.columnCount(); ++column) {
        int width = kDefaultColumnWidth;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!everyCell && !delegate->IsFixed(row, column))
                continue;
            const QTableWidgetItem* item = table.item(row, column);
            if (!item)
                continue;
            const QString text = item->text();
            const bool marked = text.contains(kMorraUrgentCellMark) || text.contains(kMorraNonUrgentCellMark) ||
                                text.contains(kMorraNoCellMark);
            const int indent = marked ? TMorraMarkDelegate::kTextIndent : 2 * kCellMargin;
            // A text and padding of 50 pixels need 70 with a mark and 54 without; the second stays
            // at the default 64.
            width = std::max(width, metrics.horizontalAdvance(TMorraMarkDelegate::TextOf(text) + padding) + indent);
        }
        table.setColumnWidth(column, width);
    }
}

void FitMorraTable(QTableWidget& table, int visibleRows)
{
    int width = 2;
    for (int column = 0; column < table.columnCount(); ++column)
        width += table.columnWidth(column);
    int height = 2;
    for (int row = 0; row < std::min(visibleRows, table.rowCount()); ++row)
        height += table.rowHeight(row);
    // Ten rows of 30 pixels with visibleRows 4 give a height of 122, and the scroll bar's width is
    // added so that it takes no room from the columns.
    const bool scrolls = table.rowCount() > visibleRows;
    table.setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls)
        width += table.verticalScrollBar()->sizeHint().width();
    table.setFixedSize(width, height);
}

}  // namespace ovd
