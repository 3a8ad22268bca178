/*
 * Keeps a query's visible list in step with rows held in memory. A full refresh or fetch filters
 * and sorts everything again, while the protected methods adjust one row and tell the model what
 * changed. The visible list holds row indexes, not rows.
 */
#include "views/InMemoryQuery.h"

#include "views/FilterObject.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace ovd {
namespace {

// Qt stacks override cursors, so each set needs exactly one restore; a copy would restore twice,
// hence the deleted copies.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

std::unique_ptr<TDataRecord> TInMemoryQuery::CreateRecord(TIBSQL&)
{
    return nullptr;
}

void TInMemoryQuery::Refresh()
{
    const TWaitCursor wait;
    if (!ColumnsCreated)
        CreateColumns();
    ApplyFilterAndSort();
}

void TInMemoryQuery::FetchNewRecords()
{
    const TWaitCursor wait;
    ApplyFilterAndSort();
}

void TInMemoryQuery::Resort(std::uint32_t index)
{
    const int before = VisiblePlaceOf(index);
    // The old entry must go before InsertSorted, or the row would be listed twice.
    if (before >= 0)
        VisibleRows.erase(VisibleRows.begin() + before);
    if (Conditions->IsAccepted(*Rows->Row(index), *this))
        InsertSorted(index);
    const int after = VisiblePlaceOf(index);
    // A move from place 5 to 2 repaints items 2 to 5.
    if (before >= 0 && after >= 0)
        Model().UpdateItems(std::min(before, after), std::max(before, after));
    else if (before >= 0 || after >= 0) {
        Model().SetItemCount(VisibleCount());
    }
}

void TInMemoryQuery::AddRow(std::unique_ptr<TDataRecord> row)
{
    const std::uint32_t index = Rows->Add(std::move(row));
    if (Conditions->IsAccepted(*Rows->Row(index), *this)) {
        InsertSorted(index);
        Model().SetItemCount(VisibleCount());
    }
}

void TInMemoryQuery::RemoveRow(std::uint32_t index)
{
    if (const int at = VisiblePlaceOf(index); at >= 0)
        VisibleRows.erase(VisibleRows.begin() + at);
    // Both index lists drop the row before it is freed.
    NewRows.erase(std::remove(NewRows.begin(), NewRows.end(), index), NewRows.end());
    Objects().Remove(index);
}

}  // namespace ovd
