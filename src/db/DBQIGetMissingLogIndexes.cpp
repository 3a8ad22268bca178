#include "db/DBQIGetMissingLogIndexes.h"

#include "db/IBSQL.h"

namespace ovd {

TDBQIGetMissingLogIndexes::TDBQIGetMissingLogIndexes(int rpsId, int last, int first)
    : RpsId(rpsId), First(first), Last(last)
{
    for (qint64 n = first; n <= last; ++n)
        Indexes.push_back({.RecordNumber = static_cast<int>(n), .InDatabase = false});
}

void TDBQIGetMissingLogIndexes::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsId = %2 AND RecordNumber >= %3 and Recordnumber <= %4 "
                              "ORDER BY Recordnumber ASCENDING")
                   .arg(GetTableName())
                   .arg(RpsId)
                   .arg(First)
                   .arg(Last));
    sql.Prepare();
    sql.ExecQuery();
    for (; !sql.Eof() && !Cancelled; sql.Next()) {
        const qint64 offset = qint64(sql.Fields(0).AsInteger()) - First;
        if (offset >= 0 && offset < static_cast<qint64>(Indexes.size()))
            Indexes[static_cast<std::size_t>(offset)].InDatabase = true;
    }
    sql.Close();
}

}  // namespace ovd
