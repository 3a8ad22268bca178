#pragma once
// The rows of a Pontal's value table for a set of its columns, newer than a given EventID and
// inside a date window: only rows in which one of those columns has a value.
//
// The rows are read into batches of columns rather than an object per value: a plant's log holds
// millions of values. A reader given a batch hook hands each batch over as it fills (the first a
// screenful, later ones larger) on the reader thread; without one, it keeps every row in one batch
// for TakeRecord.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/DateRestriction.h"

#include <QStringList>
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

}  // namespace ovd
