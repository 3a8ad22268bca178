#include "db/MorraRecordNumberQI.h"

#include "db/IBSQL.h"

namespace ovd {

namespace {

QString LogNumberColumn(std::uint8_t logType)
{
    switch (logType) {
    case mlFullDischarge:
        return QStringLiteral("DischargeLogNumber");
    case mlPartialDischargeA:
        return QStringLiteral("PartialALognumber");
    case mlPartialDischargeB:
        return QStringLiteral("PartialBLognumber");
    default:
        throw EDBQIError(QStringLiteral("Log type %1 has no log number.").arg(logType));
    }
}

}  // namespace

QString TMorraRecordNumberReaderQI::RecordNumberColumn() const
{
    switch (LogType) {
    case mlWeekly:
        return QStringLiteral("Weekly");
    case mlYearly:
        return QStringLiteral("Yearly");
    case mlFullDischarge:
        return QStringLiteral("DischargeRecordNumber");
    case mlPartialDischargeA:
        return QStringLiteral("PartialA");
    case mlPartialDischargeB:
        return QStringLiteral("PartialB");
    default:
        throw EDBQIError(QStringLiteral("Log type %1 has no record number.").arg(LogType));
    }
}

QString TMorraRecordNumberReaderQI::SelectedColumns() const
{
    return RecordNumberColumn();
}

void TMorraRecordNumberReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("Select ") + SelectedColumns()
               + QStringLiteral(" FROM MorraLatestLogNumbers  WHERE RpsID = :RpsID and StringNumber = :StringNumber"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(StringNumber);
    sql.ExecQuery();
    if (!sql.Eof())
        ReadResult(sql);
    sql.Close();
}

void TMorraRecordNumberReaderQI::ReadResult(TIBSQL& sql)
{
    RecordNumber = sql.Fields(0).IsNull() ? -2 : sql.Fields(0).AsInteger();
}

QString TMorraDischargeRecordNumberReaderQI::SelectedColumns() const
{
    return RecordNumberColumn() + QLatin1Char(',') + LogNumberColumn(LogType);
}

void TMorraDischargeRecordNumberReaderQI::ReadResult(TIBSQL& sql)
{
    TMorraRecordNumberReaderQI::ReadResult(sql);
    LogNumber = sql.Fields(1).IsNull() ? 0 : sql.Fields(1).AsInteger();
}

}  // namespace ovd
