#pragma once
// A query whose rows are built from objects the program holds (alarms, devices, pending changes)
// rather than read from the database: a refresh or a fetch of new rows filters and sorts again.

#include "views/DataQuery.h"

namespace ovd {

class TInMemoryQuery : public TDataQuery {
public:
    using TDataQuery::TDataQuery;

    // Rows are never read.
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) override;
    // With the wait cursor; the columns are made on the first call.
    void Refresh() override;
    void FetchNewRecords() override;

    using TDataQuery::ClearRecords;
    using TDataQuery::InsertSorted;

protected:
    // Takes the row at index out of the visible list, files it again when the filter accepts it
    // and repaints what moved: the items between its old and new places when it stays visible,
    // else the count.
    void Resort(std::uint32_t index);
    // Adds the row, and shows it where the filter accepts it.
    void AddRow(std::unique_ptr<TDataRecord> row);
    // Takes the row at index out of the list and frees it.
    void RemoveRow(std::uint32_t index);
};

}  // namespace ovd
