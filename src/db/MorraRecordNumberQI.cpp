/*
 * Stores and fetches the latest record numbers, choosing the column by log type. The base writer
 * and reader each run a fixed sequence and leave the varying parts to virtual methods: one
 * supplies the column text, the other binds or reads the matching values. The discharge classes
 * override both to add the log number. The event-log reader stands apart, since its number is in
 * the device's own row.
 */
#include "db/MorraRecordNumberQI.h"

#include "db/IBSQL.h"

namespace ovd {

namespace {

int NumberOrNone(const TIBField& field)
{
    return field.IsNull() ? kMorraNoRecordNumber : field.AsInteger();
}

}  // namespace

// Column names can't be bound as parameters, so they are put into the SQL text, and only the
// literals below get there. For ltOVD2Logged, as for an unknown type, this raises before a
// statement is set.
QString MorraRecordNumberColumn(std::uint8_t logType)
{
    switch (logType) {
    case ltWeeklyFloat:
        return QStringLiteral("Weekly");
    case ltYearlyFloat:
        return QStringLiteral("Yearly");
    case ltFullDischarge:
        return QStringLiteral("DischargeRecordNumber");
    case ltPartialDischargeA:
        return QStringLiteral("PartialA");
    case ltPartialDischargeB:
        return QStringLiteral("PartialB");
    default:
        throw EDBQIError(QStringLiteral("Log type %1 has no record number.").arg(logType));
    }
}

// Only the three discharge logs have such a column; the weekly and yearly logs raise here although
// they do have a record number.
QString MorraLogNumberColumn(std::uint8_t logType)
{
    switch (logType) {
    case ltFullDischarge:
        return QStringLiteral("DischargeLogNumber");
    case ltPartialDischargeA:
        return QStringLiteral("PartialALognumber");
    case ltPartialDischargeB:
        return QStringLiteral("PartialBLognumber");
    default:
        throw EDBQIError(QStringLiteral("Log type %1 has no log number.").arg(logType));
    }
}

// For ltPartialDischargeA the base class gives "UPDATE MorraLatestLogNumbers SET PartialA =
// :RecordNumber WHERE ...". When the key matches no row, nothing is stored.
void TMorraRecordNumberWriterQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE MorraLatestLogNumbers ") + AssignedColumns()
               + QStringLiteral("WHERE RpsID = :RpsID and StringNumber = :StringNumber"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(StringNumber);
    BindValues(sql);
    sql.ExecQuery();
    sql.Close();
}

// The trailing space separates the assignment from the WHERE that follows. An override must end in
// a space too, and its placeholders must be those BindValues sets.
QString TMorraRecordNumberWriterQI::AssignedColumns() const
{
    return QStringLiteral("SET ") + MorraRecordNumberColumn(LogType) + QStringLiteral(" = :RecordNumber ");
}

void TMorraRecordNumberWriterQI::BindValues(TIBSQL& sql) const
{
    sql.ParamByName(QStringLiteral("RecordNumber")).SetAsInteger(RecordNumber);
}

QString TDischargeRecordNumberWriterQI::AssignedColumns() const
{
    return QStringLiteral(" SET ") + MorraRecordNumberColumn(LogType) + QStringLiteral(" = :RecordNumber, ")
           + MorraLogNumberColumn(LogType) + QStringLiteral(" = :LogNumber  ");
}

// The base binds :RecordNumber, which the longer SET text still contains.
void TDischargeRecordNumberWriterQI::BindValues(TIBSQL& sql) const
{
    TMorraRecordNumberWriterQI::BindValues(sql);
    sql.ParamByName(QStringLiteral("LogNumber")).SetAsInteger(LogNumber);
}

QString TMorraRecordNumberReaderQI::SelectedColumns() const
{
    return MorraRecordNumberColumn(LogType);
}

void TMorraRecordNumberReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("Select ") + SelectedColumns()
               + QStringLiteral(" FROM MorraLatestLogNumbers  WHERE RpsID = :RpsID and StringNumber = :StringNumber"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(StringNumber);
    sql.ExecQuery();
    // Without a row ReadResult isn't called, and the result members keep the values they had
    // before the query.
    if (!sql.Eof())
        ReadResult(sql);
    sql.Close();
}

void TMorraRecordNumberReaderQI::ReadResult(TIBSQL& sql)
{
    RecordNumber = NumberOrNone(sql.Fields(0));
}

// The order matters: ReadResult takes the record number from field 0 and the log number from field
// 1.
QString TMorraDischargeRecordNumberReaderQI::SelectedColumns() const
{
    return MorraRecordNumberColumn(LogType) + QLatin1Char(',') + MorraLogNumberColumn(LogType);
}

void TMorraDischargeRecordNumberReaderQI::ReadResult(TIBSQL& sql)
{
    TMorraRecordNumberReaderQI::ReadResult(sql);
    // A NULL gives 0 here, unlike the record number, where it gives kMorraNoRecordNumber.
    LogNumber = sql.Fields(1).IsNull() ? 0 : sql.Fields(1).AsInteger();
}

void TMorraEventlogRecordNumberReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("Select LatestEventlogNumber FROM Rps  WHERE RpsID = :RpsID "));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    if (!sql.Eof())
        RecordNumber = NumberOrNone(sql.Fields(0));
    sql.Close();
}

}  // namespace ovd
