/*
 * Supplies a concrete query and row type with which the framework's reading, sorting and display
 * can be tested. Rows arrive in two ways: CreateRecord builds them from the procedure's result on
 * the reader thread, while Add and AddShown make them directly. Either way they are TTestRecord
 * objects, and Shown reports the visible ones by event id.
 */
#pragma once
// A query of the all-events layout (kind 0) over the AllEvents procedure, and its rows: enough of an
// event-log query for the framework's tests. Rows can also be made directly for the sorting tests.

#include "db/IBSQL.h"
#include "views/DataQuery.h"

#include <cmath>

namespace ovd::test {

class TTestRecord : public TDataRecord {
public:
    int EventId = 0;
    double Stamp = 0;
    int EventType = 0;
    int RpsId = -1;
    QString UserId;
    int RecordNumber = -2;

    QString GetFieldText(int column) const override
    {
        switch (column) {
        case 1:
            return DateTimeToQDateTime(Stamp).date().toString(Qt::ISODate);
        case 2:
            return DateTimeToQDateTime(Stamp).time().toString(QStringLiteral("HH:mm:ss"));
        case 4:
            return UserId;
        case 5:
            return GetRpsName(RpsId);
        case 6:
            return GetEventTypeText(EventType);
        // The data source is not stored; it is worked out from RecordNumber here, in
        // GetFieldInteger and in GetSortOrdinal alike.
        case 39:
            return GetDataSourceText(DataSourceOf(RecordNumber));
        case 42:
            return NoteLine();
        case 56:
            return RecordNumberText(RecordNumber);
        default:
            return {};
        }
    }
    int GetFieldInteger(int column) const override
    {
        switch (column) {
        case 6:
            return EventType;
        case 39:
            return DataSourceOf(RecordNumber);
        case 56:
            return RecordNumber;
        default:
            return 0;
        }
    }
    // Lookup columns sort by their rank in the lookup table, not by the raw id, so those orders
    // have to be built beforehand. Other columns fall back to their integer, so 56 sorts by the
    // record number itself.
    int GetSortOrdinal(int column) const override
    {
        switch (column) {
        case 6:
            return LookupRank(TLookupTable::EventTypes, EventType);
        case 39:
            return LookupRank(TLookupTable::DataSources, DataSourceOf(RecordNumber));
        default:
            return GetFieldInteger(column);
        }
    }
    double GetFieldFloat(int column) const override
    {
        // Date and time columns both give the full stamp, so the time column also tells apart
        // equal clock times on different days.
        switch (column) {
        case 1:
        case 2:
            return Stamp;
        default:
            return 0;
        }
    }
    int GetImageIndex(int column) const override { return column == 1 ? EventType : -1; }
    std::unique_ptr<TDataRecord> Clone() const override
    {
        auto copy = std::make_unique<TTestRecord>();
        copy->Assign(*this);
        return copy;
    }
    // The base part is copied first and for any source. The fields here are copied only from
    // another TTestRecord; a different record type leaves them unchanged.
    void Assign(const TDataRecord& source) override
    {
        TDataRecord::Assign(source);
        if (const auto* row = dynamic_cast<const TTestRecord*>(&source)) {
            EventId = row->EventId;
            Stamp = row->Stamp;
            EventType = row->EventType;
            RpsId = row->RpsId;
            UserId = row->UserId;
            RecordNumber = row->RecordNumber;
        }
    }
};

class TTestQuery : public TDataQuery {
public:
    explicit TTestQuery(HWND form = kNoWindow) : TDataQuery(form)
    {
        Title = QStringLiteral("All Events");
        QueryKind = 0;
        ProcedureName = QStringLiteral("AllEvents");
    }

    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) override
    {
        auto row = std::make_unique<TTestRecord>();
        row->EventId = sql.FieldByName(QStringLiteral("aeEventID")).AsInteger();
        row->Stamp = sql.FieldByName(QStringLiteral("aeTimeStamp")).AsDateTime();
        // Read as text and trimmed before conversion; text that is not a number becomes 0.
        row->EventType = sql.FieldByName(QStringLiteral("aeEventTypeID")).AsString().trimmed().toInt();
        row->RpsId = sql.FieldByName(QStringLiteral("aeRpsID")).AsInteger();
        row->UserId = sql.FieldByName(QStringLiteral("aeUserID")).AsString().trimmed();
        // Taken by position, as the last column of the result, so a column appended to the
        // procedure would be read in its place.
        row->RecordNumber = ReadNullableInteger(sql.FieldCount() - 1, sql);
        // Only ever raised, so rows may arrive in any id order.
        if (row->EventId > HighestId)
            HighestId = row->EventId;
        // Counted before the hook runs, so the hook sees its own row included. The row has not
        // been returned yet, and a hook that blocks holds the reader at this point.
        ++RowsCreated;
        if (OnRowCreated)
            OnRowCreated(*this);
        return row;
    }

    // Test access to the protected steps.
    using TDataQuery::InsertSorted;
    void Sort() { SortRows(VisibleRows); }
    // Puts a row in the store but not among the visible ones, which lets a test place it with
    // InsertSorted or add it to VisibleRows itself.
    TTestRecord& Add(int id, double stamp, const QString& user = {}, int eventType = 0)
    {
        auto row = std::make_unique<TTestRecord>();
        row->EventId = id;
        row->Stamp = stamp;
        row->UserId = user;
        row->EventType = eventType;
        // Taken before the move, which leaves the pointer empty.
        TTestRecord& added = *row;
        Rows->Add(std::move(row));
        return added;
    }
    std::uint32_t IndexOf(const TDataRecord& row) const { return Objects().IndexOf(&row); }
    // Added and shown last.
    TTestRecord& AddShown(int id, double stamp)
    {
        TTestRecord& row = Add(id, stamp);
        VisibleRows.push_back(IndexOf(row));
        return row;
    }
    // The event ids of the visible rows in order.
    QList<int> Shown() const
    {
        QList<int> ids;
        for (const TRowRef& row : ShownRows())
            ids << static_cast<const TTestRecord&>(*row).EventId;
        return ids;
    }

    // Atomic because the reader thread increments it while a test may be reading it.
    std::atomic<int> RowsCreated = 0;
    // Runs on the reader thread after each row.
    std::function<void(TTestQuery&)> OnRowCreated;
};

}  // namespace ovd::test
