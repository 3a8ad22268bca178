#include "views/forms/QueryListView.h"

#include "platform/Guarded.h"
#include "views/DataQuery.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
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
}

void TQueryListView::SetDefaultColumnWidths()
{
    for (int section = 0; section < FQuery.Model().columnCount(); ++section)
        setColumnWidth(section, FQuery.GetDefaultColumnWidth(FQuery.GetColumnId(FQuery.Model().ColumnPosition(section))));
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
