/*
 * Works out the sort, header images and widths of data-log columns and carries the Date and Time
 * settings between two forms of saved state. The sort lives in each column's state as a position,
 * where 0 means unsorted and the lowest positive number comes first, and a direction.
 * ClickColumnSort changes these and SortHeaderImages reads them. TColumnFitter watches a list's
 * model and widens columns in queued passes. The last two functions are the two directions of the
 * same hand-over.
 */
#include "devices/pontal/pages/PontalDataLogColumns.h"

#include "core/Translations.h"
#include "devices/pontal/pages/PontalDataLogFormState.h"
#include "views/ColumnCatalogue.h"
#include "views/DataQuery.h"
#include "views/PontalDisplayRecord.h"
#include "views/forms/ColumnWidthInSight.h"
#include "views/forms/DatalogFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <algorithm>

namespace ovd {
namespace {

// Ascending when it was descending or unsorted.
std::uint8_t ToggledDirection(const TColumnState& state)
{
    return state.GetSortDirection() == TColumnState::sdAscending ? TColumnState::sdDescending : TColumnState::sdAscending;
}

void PlaceInSort(TColumnState& state, int position)
{
    // Taken before the position is set, so the toggle goes by the state as it was before the
    // click.
    const std::uint8_t direction = ToggledDirection(state);
    state.SetSortPosition(position);
    state.SetSortDirection(direction);
}

// Widens the columns of one list after the rows that arrive; a child of the list.
class TColumnFitter : public QObject {
public:
    // The columns come from a function called at each use, so no column pointer is kept between
    // passes. The list must already have its model, as the connections are made to that one.
    TColumnFitter(QTableView& list, std::function<std::vector<TColumnDef*>()> columns)
        : QObject(&list), FList(list), FColumns(std::move(columns))
    {
        // Measured over the rows in sight: a log may hold very many.
        list.horizontalHeader()->setResizeContentsPrecision(0);
        QAbstractItemModel* model = list.model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Request(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { Request(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { Request(); });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { Request(); });
        connect(list.horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) { Resized(section); });
    }

private:
    void Request()
    {
        // The first request queues a pass and later ones return until it runs: 500 insert signals
        // in a row cost one Fit.
        if (std::exchange(FQueued, true))
            return;
        QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
    }
    // A width set while a mouse button is down is the user's drag of the header.
    void Resized(int section)
    {
        // The fitter's own setColumnWidth also reports a resize; FFitting keeps it from counting
        // as a drag while a button happens to be down.
        if (FFitting || QApplication::mouseButtons() == Qt::NoButton)
            return;
        const std::vector<TColumnDef*> columns = FColumns();
        // Remembered by key, not by index, so the mark stays with the column when the order
        // changes.
        if (section >= 0 && static_cast<std::size_t>(section) < columns.size())
            FDragged.insert(columns[static_cast<std::size_t>(section)]->Key);
    }
    void Fit()
    {
        // Cleared before the work, so a request made during this pass queues another.
        FQueued = false;
        const std::vector<TColumnDef*> columns = FColumns();
        QHeaderView& header = *FList.horizontalHeader();
        FFitting = true;
        for (std::size_t i = 0; i < columns.size() && static_cast<int>(i) < header.count(); ++i) {
            const int section = static_cast<int>(i);
            // Qt reports width 0 for a hidden column, so any wanted width would look wider and
            // overwrite the stored one.
            if (FDragged.contains(columns[i]->Key) || FList.isColumnHidden(section))
                continue;
            const int wanted = ColumnContentWidth(FList, section);
            // A column 80 wide that needs 120 goes to 120 in view and state; one that needs 60
            // stays at 80.
            if (wanted > FList.columnWidth(section)) {
                FList.setColumnWidth(section, wanted);
                columns[i]->State.Width = wanted;
            }
        }
        FFitting = false;
    }

    QTableView& FList;
    std::function<std::vector<TColumnDef*>()> FColumns;
    QSet<QString> FDragged;
    bool FQueued = false;
    bool FFitting = false;
};

// The translated caption is also the key under which the old state holds this column's width.
QString DateCaption()
{
    return TranslateText(QStringLiteral("Date"));
}

QString TimeCaption()
{
    return TranslateText(QStringLiteral("Time"));
}

}  // namespace

TSortClick SortClickOf(Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, such as the keypad's, are masked out. The comparisons want exactly one key,
    // so Ctrl with Shift counts as Only.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (keys == Qt::ControlModifier)
        return TSortClick::Remove;
    if (keys == Qt::ShiftModifier)
        return TSortClick::Append;
    return TSortClick::Only;
}

void ClickColumnSort(const std::vector<TColumnDef*>& columns, TColumnDef& clicked, TSortClick click)
{
    TColumnState& state = clicked.State;
    switch (click) {
    case TSortClick::Remove:
        state.SetSortDirection(TColumnState::sdNotSorted);
        break;
    case TSortClick::Append: {
        // With positions 1 and 2 taken the column gets 3. If it held 1 itself, 2 and 3 remain; the
        // gap does no harm, as SortHeaderImages ranks by order.
        int highest = 0;
        for (const TColumnDef* column : columns)
            highest = std::max(highest, column->State.GetSortPosition());
        PlaceInSort(state, highest + 1);
        break;
    }
    case TSortClick::Only:
        // The clicked column is spared so that its direction can still toggle: ascending at
        // position 2 becomes descending at position 1.
        for (TColumnDef* column : columns)
            if (column != &clicked)
                column->State.SetSortPosition(0);
        PlaceInSort(state, 1);
        break;
    }
}

std::vector<int> SortHeaderImages(const std::vector<TColumnDef*>& columns)
{
    std::vector<std::size_t> sorted;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->State.GetSortPosition() != 0)
            sorted.push_back(i);
    // Gives ranks without gaps: positions 2 and 5 become ranks 0 and 1 of 2. Equal positions keep
    // list order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return columns[a]->State.GetSortPosition() < columns[b]->State.GetSortPosition();
    });
    std::vector<int> images(columns.size(), -1);
    const int count = static_cast<int>(sorted.size());
    for (int rank = 0; rank < count; ++rank) {
        const TColumnState& state = columns[sorted[std::size_t(rank)]]->State;
        images[sorted[std::size_t(rank)]] = SortKeyImage(rank, count, state.GetSortDirection() == TColumnState::sdDescending);
    }
    return images;
}

int ColumnContentWidth(const QTableView& list, int section)
{
    return ColumnWidthInSight(list, section);
}

void FitColumnsToRows(QTableView& list, std::function<std::vector<TColumnDef*>()> columns)
{
    // The list is the fitter's QObject parent and deletes it, so no pointer is kept.
    new TColumnFitter(list, std::move(columns));
}

void MakeFirstAscending(TPontalDataLogFormState& layout, const QString& key)
{
    // Creates the state if the key has none; the positions of the other columns are left as they
    // are.
    TColumnState& state = layout.TakeColumnState(key);
    state.SetSortPosition(1);
    state.SetSortDirection(TColumnState::sdAscending);
}

void GiveDateAndTimeToDataLogState(const TPontalDataLogFormState& layout, const QString& firstSortKey,
                                   TDataLogFormState& old)
{
    if (const TColumnState* time = layout.FindColumnState(kTimeFieldKey))
        old.ColumnWidths.insert(TimeCaption(), time->Width);
    if (const TColumnState* date = layout.FindColumnState(kDateFieldKey))
        old.ColumnWidths.insert(DateCaption(), date->Width);
    // An old state sorted by no key or by several keeps its sort, as does one whose counterpart
    // here sorts first by another column.
    if (old.SortSpec.Count() != 1 || (firstSortKey != kDateFieldKey && firstSortKey != kTimeFieldKey))
        return;
    // The first sort key must have a state in the layout, because the result is dereferenced
    // untested.
    const TColumnState& first = *layout.FindColumnState(firstSortKey);
    old.SortSpec.Clear();
    old.SortSpec.AddInteger(first.GetSortDirection() == TColumnState::sdDescending ? kSortDescending : kSortAscending,
                            firstSortKey == kDateFieldKey ? kDateColumn : kTimeColumn);
}

void TakeDateAndTimeFromDataLogState(TPontalDataLogFormState& layout, const TDataLogFormState& old)
{
    // A missing Date state is created as first and ascending. With an empty layout and an old Date
    // width of 90, Date gets position 1, ascending, width 90.
    const auto date = [&layout]() -> TColumnState& {
        if (!layout.FindColumnState(kDateFieldKey))
            MakeFirstAscending(layout, kDateFieldKey);
        return *layout.FindColumnState(kDateFieldKey);
    };
    if (old.ColumnWidths.contains(DateCaption()))
        date().Width = old.ColumnWidths.value(DateCaption());
    if (old.ColumnWidths.contains(TimeCaption()))
        layout.TakeColumnState(kTimeFieldKey).Width = old.ColumnWidths.value(TimeCaption());
    if (old.SortSpec.Count() != 1)
        return;
    const int column = old.SortSpec.GetInteger(0);
    if (column != kDateColumn && column != kTimeColumn)
        return;
    TColumnState& only = column == kDateColumn ? date() : layout.TakeColumnState(kTimeFieldKey);
    // The states are told apart by address; nothing is inserted during the loop, so the reference
    // stays good.
    for (auto& [key, state] : layout.ColumnStates)
        if (&state != &only)
            state.SetSortPosition(0);
    only.SetSortPosition(1);
    // Any text other than kSortAscending is read as descending.
    only.SetSortDirection(old.SortSpec.GetString(0) == kSortAscending ? TColumnState::sdAscending
                                                                       : TColumnState::sdDescending);
}

}  // namespace ovd
