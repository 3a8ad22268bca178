#pragma once
// The rows of a Pontal's value table for a set of its columns, newer than a given EventID and
// inside a date window: only rows in which one of those columns has a value.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/DateRestriction.h"

#include <QStringList>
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

class TPontalDataReaderQI : public TDBQIReader {
public:
    TPontalDataReaderQI(int pontalId, const TDateRestriction& restriction, int lastEventId, QStringList columns)
        : PontalId(pontalId), Restriction(restriction), LastEventId(lastEventId), Columns(std::move(columns))
    {
    }
    const int PontalId;
    const TDateRestriction Restriction;
    const int LastEventId;
    const QStringList Columns;

    // The statement as it is run.
    QString GetSql() const;
    int GetCount() const { return static_cast<int>(FRecords.size()); }
    // The caller owns the record from then on; its place stays empty.
    std::unique_ptr<TPontalDataRecord> TakeRecord(int index);

protected:
    void DoQuery(TIBSQL& sql) override;

private:
    std::vector<std::unique_ptr<TPontalDataRecord>> FRecords;
};

}  // namespace ovd
