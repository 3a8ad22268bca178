/*
 * Lists a range of record numbers and flags those the log table already holds, using one range
 * query instead of one per number.
 */
#include "db/DBQIGetMissingLogIndexes.h"

#include "db/IBSQL.h"

namespace ovd {

TDBQIGetMissingLogIndexes::TDBQIGetMissingLogIndexes(int rpsId, int last, int first)
    : RpsId(rpsId), First(first), Last(last)
{
    // The 64-bit counter lets the loop end even when last is the largest int; last below first
    // leaves the list empty.
    for (qint64 n = first; n <= last; ++n)
        Indexes.push_back({.RecordNumber = static_cast<int>(n), .InDatabase = false});
}

void TDBQIGetMissingLogIndexes::DoQuery(TIBSQL& sql)
{
    // One text per table, so that the attachment keeps it prepared between queries.
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsId = :RpsId AND RecordNumber >= :First and "
                              "Recordnumber <= :Last ORDER BY Recordnumber ASCENDING")
                   .arg(GetTableName()));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("First")).SetAsInteger(First);
    sql.ParamByName(QStringLiteral("Last")).SetAsInteger(Last);
    sql.ExecQuery();
    for (; !sql.Eof() && !Cancelled; sql.Next()) {
        // The number's distance from First is its place in Indexes: with First 100, row 103 flags
        // entry 3. A number stored twice just sets the same flag again.
        const qint64 offset = qint64(sql.Fields(0).AsInteger()) - First;
        if (offset >= 0 && offset < static_cast<qint64>(Indexes.size()))
            Indexes[static_cast<std::size_t>(offset)].InDatabase = true;
    }
    sql.Close();
}

}  // namespace ovd
