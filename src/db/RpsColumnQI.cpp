#include "db/RpsColumnQI.h"

#include "db/IBSQL.h"

namespace ovd {

void TLatestEventlogNumberWriterQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE Rps SET LatestEventlogNumber = :LatestEventlogNumber WHERE Rps.RpsID = :RpsID"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("LatestEventlogNumber")).SetAsInteger(Number);
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    sql.Close();
}

void TLatestEventlogTimeStampWriterQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(
        QStringLiteral("UPDATE Rps SET LatestEventlogTimeStamp = :LatestEventlogTimeStamp WHERE Rps.RpsID = :RpsID"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("LatestEventlogTimeStamp")).SetAsDateTime(TimeStamp);
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    sql.Close();
}

}  // namespace ovd
