#include "views/forms/QueryListView.h"

#include "platform/Guarded.h"
#include "views/DataQuery.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace ovd {
namespace {

constexpr int kImagesPerDirection = 11;
constexpr int kImageSize = 16;

}  // namespace

TQueryListView::TQueryListView(TDataQuery& query, QWidget* parent) : QTableView(parent), FQuery(query)
{
    setModel(&query.Model());
    query.SetSelectionModel(selectionModel());
    query.Model().HeaderImages = [](int image) -> QVariant { return SortImage(image); };
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded("list header click", [&] { HeaderClicked(section); }); });
    connect(&query.Model(), &QAbstractItemModel::modelReset, this, &TQueryListView::RowsArrived);
}

void TQueryListView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        // Widths set before the list was first seen are its defaults.
        for (int section = 0; section < FQuery.Model().columnCount(); ++section)
            if (!FFitWidths.contains(section))
                FFitWidths[section] = columnWidth(section);
        RowsArrived();
    }
}

void TQueryListView::RowsArrived()
{
    if (FWidthsKept || FRowsFitted || FFitQueued || !FShownOnce)
        return;
    // After the event that filled the list: its view puts its remembered widths back first.
    FFitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFitQueued = false;
            RunGuarded("list column fit", [&] { FitColumnsToContents(); });
        },
        Qt::QueuedConnection);
}

int TQueryListView::ColumnFitWidth(int section) const
{
    return std::max(horizontalHeader()->sectionSizeHint(section), sizeHintForColumn(section));
}

void TQueryListView::FitColumnsToContents()
{
    if (FWidthsKept)
        return;
    for (int section = 0; section < FQuery.Model().columnCount(); ++section) {
        const int width = columnWidth(section);
        if (FFitWidths.value(section, -1) != width)
            continue;
        const int wanted = ColumnFitWidth(section);
        if (wanted > width) {
            setColumnWidth(section, wanted);
            FFitWidths[section] = wanted;
        }
    }
    if (FQuery.Model().rowCount() > 0)
        FRowsFitted = true;
}

void TQueryListView::SetDefaultColumnWidths()
{
    for (int section = 0; section < FQuery.Model().columnCount(); ++section) {
        const int width = FQuery.GetDefaultColumnWidth(FQuery.GetColumnId(FQuery.Model().ColumnPosition(section)));
        setColumnWidth(section, width);
        FFitWidths[section] = width;
    }
}

void TQueryListView::HeaderClicked(int section)
{
    const int column = FQuery.GetColumnId(FQuery.Model().ColumnPosition(section));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    FQuery.SortByColumn(column, TDataQuery::GetSortModifier(QGuiApplication::keyboardModifiers()));
}

QPixmap TQueryListView::SortImage(int image)
{
    static std::array<QPixmap, 2 * kImagesPerDirection + 1> cache;
    if (image < 1 || image > 2 * kImagesPerDirection)
        return {};
    QPixmap& pixmap = cache[static_cast<std::size_t>(image)];
    if (!pixmap.isNull())
        return pixmap;
    const bool descending = image > kImagesPerDirection;
    const int step = descending ? image - kImagesPerDirection : image;
    pixmap = QPixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    if (descending) {
        arrow.moveTo(1, 5);
        arrow.lineTo(9, 5);
        arrow.lineTo(5, 11);
    } else {
        arrow.moveTo(1, 11);
        arrow.lineTo(9, 11);
        arrow.lineTo(5, 5);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(64, 64, 64));
    if (step > 1) {
        QFont font = painter.font();
        font.setPixelSize(8);
        painter.setFont(font);
        const QString number = step == kImagesPerDirection ? QStringLiteral("+") : QString::number(step - 1);
        painter.drawText(QRect(9, 6, 7, 10), Qt::AlignCenter, number);
    }
    return pixmap;
}

}  // namespace ovd
