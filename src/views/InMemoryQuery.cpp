#include "views/InMemoryQuery.h"

#include "views/FilterObject.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace ovd {
namespace {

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

void TInMemoryQuery::Resort(TDataRecord& row)
{
    const qsizetype before = VisibleRecords.indexOf(&row);
    if (before >= 0)
        VisibleRecords.removeAt(before);
    if (Conditions->IsAccepted(row, *this))
        InsertSorted(&row);
    const qsizetype after = VisibleRecords.indexOf(&row);
    if (before >= 0 && after >= 0)
        Model().UpdateItems(static_cast<int>(std::min(before, after)), static_cast<int>(std::max(before, after)));
    else if (before >= 0 || after >= 0) {
        Model().SetItemCount(static_cast<int>(VisibleRecords.size()));
    }
}

}  // namespace ovd
