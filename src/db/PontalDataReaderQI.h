#pragma once
// The rows of a Pontal's value table for a set of its columns, newer than a given EventID and
// inside a date window, in EventID order: only rows in which one of those columns has a value. And
// the rows of given EventIDs (a page's rows that come into sight), or of an EventID range (a column
// of every row a page holds, for a sort).
//
// The rows are read into batches of columns rather than an object per value: a plant's log holds
// millions of values. A reader given a batch hook hands each batch over as it fills (the first a
// screenful, later ones larger) on the reader thread; without one, it keeps every row in one batch.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/DateRestriction.h"

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

// One value of a row as read: an integer for a 32-bit integer column, a real for any other.
struct TPontalDataReadField {
    enum TKind { dkInteger = 0, dkReal = 1 };

    QString ColumnName;
    int Kind = dkInteger;
    bool Null = true;
    int IntegerValue = 0;
    float RealValue = 0;
};

struct TPontalDataRecord {
    int EventID = 0;
    TDateTime TimeStamp = 0;
    QString TableName;
    // In column order.
    std::vector<TPontalDataReadField> Fields;
};

// A value as stored in a batch: the bits of the integer or of the single-precision real, by the
// column's kind.
struct TPontalDataValue {
    std::uint32_t Bits = 0;
    bool Null = true;

    bool operator==(const TPontalDataValue&) const = default;
    // The read field of a column of that name and kind.
    TPontalDataReadField Field(const QString& columnName, int kind) const;
};

// Rows read together: their ids and stamps, and for each row a value of every column.
struct TPontalDataBatch {
    QString TableName;
    QStringList ColumnNames;
    std::vector<int> ColumnKinds;
    std::vector<std::int32_t> EventIds;
    std::vector<TDateTime> Stamps;
    // Row after row, ColumnNames.size() values each.
    std::vector<TPontalDataValue> Values;

    std::size_t RowCount() const { return EventIds.size(); }
    const TPontalDataValue& Value(std::size_t row, std::size_t column) const
    {
        return Values[row * std::size_t(ColumnNames.size()) + column];
    }
};

// Reads the statement's rows (EventID, time stamp, then the columns) into batches: each handed to
// hook as it fills when there is one (the first of firstRows, each later one four times larger up
// to lastRows), else all kept in one batch, returned. Stops when cancelled turns true.
TPontalDataBatch ReadPontalBatches(TIBSQL& sql, const QString& tableName, const std::atomic<bool>& cancelled,
                                   const std::function<void(TPontalDataBatch&& batch)>& hook, std::size_t firstRows,
                                   std::size_t lastRows);

class TPontalDataReaderQI : public TDBQIReader {
public:
    // Called on the reader thread; the batch is the hook's.
    using TBatchHook = std::function<void(TPontalDataBatch&& batch)>;

    TPontalDataReaderQI(int pontalId, const TDateRestriction& restriction, int lastEventId, QStringList columns)
        : PontalId(pontalId), Restriction(restriction), LastEventId(lastEventId), Columns(std::move(columns))
    {
    }
    const int PontalId;
    const TDateRestriction Restriction;
    const int LastEventId;
    const QStringList Columns;
    // Set before the item is queued.
    TBatchHook OnBatch;

    // A batch is what the main thread takes in one go: the last size keeps that to a few frames.
    static constexpr std::size_t kFirstBatchRows = 64;
    static constexpr std::size_t kLastBatchRows = 16384;

    // The statement as it is run.
    QString GetSql() const;
    // The rows kept when there is no batch hook.
    int GetCount() const { return static_cast<int>(FKept.RowCount()); }
    std::unique_ptr<TPontalDataRecord> TakeRecord(int index) const;

protected:
    void DoQuery(TIBSQL& sql) override;

private:
    TPontalDataBatch FKept;
};

// The rows of a Pontal's value table of given EventIDs with every column of the table, or of an
// EventID range with the given columns (a column the table no longer has left out), in EventID
// order, each with its EventID and time stamp. The table's EventIDs are indexed.
class TPontalRowsReaderQI : public TDBQIReader {
public:
    using TBatchHook = TPontalDataReaderQI::TBatchHook;
    // The most ids one read takes.
    static constexpr std::size_t kMaxIds = 1000;

    explicit TPontalRowsReaderQI(int pontalId, std::vector<std::int32_t> eventIds);
    TPontalRowsReaderQI(int pontalId, QStringList columns, std::int32_t firstId, std::int32_t lastId);
    const int PontalId;
    const QStringList Columns;
    // Set before the item is queued: each batch, then the end of a read that was not cancelled,
    // on the reader thread.
    TBatchHook OnBatch;
    std::function<void()> OnEnd;

    static constexpr std::size_t kLastBatchRows = 65536;

    // The statement, with the columns the table has.
    QString GetSql(const QStringList& columns) const;
    // The rows kept when there is no batch hook.
    const TPontalDataBatch& Rows() const { return FKept; }

protected:
    void DoQuery(TIBSQL& sql) override;

private:
    bool EveryColumn() const { return !FEventIds.empty(); }
    QStringList ExistingColumns(TIBSQL& sql) const;

    const std::vector<std::int32_t> FEventIds;
    const std::int32_t FFirstId = 0;
    const std::int32_t FLastId = -1;
    TPontalDataBatch FKept;
};

}  // namespace ovd
