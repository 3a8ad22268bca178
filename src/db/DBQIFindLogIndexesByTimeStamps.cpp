/*
 * Finds the stored record numbers on either side of a moment in one device's log, by running one
 * query backward and one forward in time on the item's single statement.
 */
#include "db/DBQIFindLogIndexesByTimeStamps.h"

#include "db/IBSQL.h"

namespace ovd {

int TDBQIFindLogIndexesByTimeStamps::FirstNumber(TIBSQL& sql, const QString& table, const char* comparison,
                                                 const char* order) const
{
    // The sort runs away from the time, so the first row is the nearest. With rows at 10:00 and
    // 10:05 and a time of 10:05, "<" gives the 10:00 row; the row at exactly 10:05 matches neither
    // side.
    sql.SetSQL(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsId = :rpsid AND theTimeStamp %2 :atimestamp AND "
                              "RecordNumber >= :minRemoteLogNumber ORDER BY theTimeStamp %3")
                   .arg(table, QLatin1String(comparison), QLatin1String(order)));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("rpsid")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("atimestamp")).SetAsDateTime(TimeStamp);
    // Rows that were never a device's record, or lost their number, have negative numbers.
    sql.ParamByName(QStringLiteral("minRemoteLogNumber")).SetAsInteger(0);
    sql.ExecQuery();
    const int number = sql.Eof() ? -1 : sql.Fields(0).AsInteger();
    sql.Close();
    return number;
}

void TDBQIFindLogIndexesByTimeStamps::DoQuery(TIBSQL& sql)
{
    QString table;
    GetTableName(table);
    BeforeNumber = FirstNumber(sql, table, "<", "DESCENDING");
    AfterNumber = FirstNumber(sql, table, ">", "ASCENDING");
}

}  // namespace ovd
