/*
 * Fetches logged rows from a Pontal's value table, either those after a known EventID or chosen
 * ones by id list or range. Both readers build a SELECT that starts with EVENTID and theTimeStamp
 * and hand the running statement to ReadPontalBatches, which packs the rows into compact batches.
 * With OnBatch set the batches go to that hook as they fill; otherwise the whole result ends up in
 * FKept. Cancelled is checked before each row, and a cancelled read leaves FKept as it was.
 */
#include "db/PontalDataReaderQI.h"

#include "db/IBSQL.h"
#include "db/PontalData.h"

#include <QDateTime>
#include <algorithm>
#include <bit>
#include <utility>

namespace ovd {

// Bits holds either an integer or a float in the same 32 bits, so kind must be the one the value
// was packed with. The float 1.0 is stored as 0x3F800000 and would read as 1065353216 if taken for
// an integer.
TPontalDataReadField TPontalDataValue::Field(const QString& columnName, int kind) const
{
    TPontalDataReadField field;
    field.ColumnName = columnName;
    field.Kind = kind;
    field.Null = Null;
    if (!Null) {
        if (kind == TPontalDataReadField::dkInteger)
            field.IntegerValue = std::bit_cast<std::int32_t>(Bits);
        else
            field.RealValue = std::bit_cast<float>(Bits);
    }
    return field;
}

// Rows in which all the requested columns are NULL are left out. Columns must hold at least one
// name, as the condition in parentheses is built from it.
QString TPontalDataReaderQI::GetSql() const
{
    QString anyValue;
    // Columns A and B give "A is not null or B is not null ". The last one is recognised by its
    // address and not its text, so a name that occurs twice doesn't end the chain early.
    for (const QString& column : Columns)
        anyValue += column + (&column == &Columns.last() ? QStringLiteral(" is not null ") : QStringLiteral(" is not null or "));
    const QString columns = Columns.join(QLatin1Char(','));
    const QString table = GetPontalTableName(PontalId);
    // In EventID order: the page finds a row by its id, and the rows of a refresh follow those held.
    if (Restriction.Kind == TDateRestriction::rkNone)
        return QStringLiteral("SELECT EVENTID, theTimeStamp, %1 FROM %2 WHERE EVENTID > %3 and ( %4 ) ORDER BY EVENTID")
            .arg(columns, table)
            .arg(LastEventId)
            .arg(anyValue);
    return QStringLiteral("SELECT EVENTID, theTimeStamp, %1 FROM %2  WHERE EVENTID > %3 AND thetimestamp > :gt and "
                          "thetimestamp < :lt  AND ( %4 ) ORDER BY EVENTID")
        .arg(columns, table)
        .arg(LastEventId)
        .arg(anyValue);
}

// Builds a fresh record from the kept batch, which stays unchanged, so the same index can be taken
// again. There are rows to take only after a read without OnBatch.
std::unique_ptr<TPontalDataRecord> TPontalDataReaderQI::TakeRecord(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const auto row = static_cast<std::size_t>(index);
    auto record = std::make_unique<TPontalDataRecord>();
    record->EventID = FKept.EventIds[row];
    record->TimeStamp = FKept.Stamps[row];
    record->TableName = FKept.TableName;
    for (qsizetype c = 0; c < FKept.ColumnNames.size(); ++c)
        record->Fields.push_back(FKept.Value(row, std::size_t(c)).Field(FKept.ColumnNames[c], FKept.ColumnKinds[std::size_t(c)]));
    return record;
}

void TPontalDataReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(GetSql());
    // Only the restricted text contains :gt and :lt. The range is worked out from the current time
    // at each run, so a relative one moves along when the query is repeated. Both limits are
    // exclusive.
    if (Restriction.Kind != TDateRestriction::rkNone) {
        TDateTime greaterThan = 0;
        TDateTime lessThan = 0;
        Restriction.GetDateRange(QDateTimeToDateTime(QDateTime::currentDateTime()), greaterThan, lessThan);
        sql.Prepare();
        sql.ParamByName(QStringLiteral("gt")).SetAsDateTime(greaterThan);
        sql.ParamByName(QStringLiteral("lt")).SetAsDateTime(lessThan);
    }
    sql.ExecQuery();
    TPontalDataBatch kept = ReadPontalBatches(sql, GetPontalTableName(PontalId), Cancelled, OnBatch, kFirstBatchRows, kLastBatchRows);
    // With a hook the rows have already been handed over, and a cancelled read returns only part
    // of them.
    if (!OnBatch && !Cancelled)
        FKept = std::move(kept);
}

// Expects a statement that has been run, and closes it. Without a hook it returns all rows read;
// with one it returns an empty batch, or on cancellation the rows not yet handed over.
TPontalDataBatch ReadPontalBatches(TIBSQL& sql, const QString& tableName, const std::atomic<bool>& cancelled,
                                   const std::function<void(TPontalDataBatch&& batch)>& hook, std::size_t firstRows,
                                   std::size_t lastRows)
{
    // The names and kinds come from the statement, once.
    TPontalDataBatch shape;
    shape.TableName = tableName;
    // The EventID and time stamp take the first two fields, and the value columns start at index
    // 2.
    const int columns = std::max(0, sql.FieldCount() - 2);
    for (int i = 0; i < columns; ++i) {
        const TIBField field = sql.Fields(i + 2);
        shape.ColumnNames << field.Name().trimmed();
        // The kind is settled once per column and applies to all its rows. Whatever isn't a 32-bit
        // integer is read as a double and narrowed to float.
        shape.ColumnKinds.push_back(field.IsInteger32() ? TPontalDataReadField::dkInteger : TPontalDataReadField::dkReal);
    }
    // A batch passed to the hook is moved away with its names and kinds, so each new one is copied
    // from shape.
    const auto fresh = [&shape] {
        TPontalDataBatch batch;
        batch.TableName = shape.TableName;
        batch.ColumnNames = shape.ColumnNames;
        batch.ColumnKinds = shape.ColumnKinds;
        return batch;
    };
    TPontalDataBatch batch = fresh();
    // Without a hook the limit can't be reached, and everything gathers in one batch.
    std::size_t limit = hook ? firstRows : SIZE_MAX;
    for (; !sql.Eof() && !cancelled; sql.Next()) {
        batch.EventIds.push_back(sql.Fields(0).AsInteger());
        batch.Stamps.push_back(sql.Fields(1).AsDateTime());
        for (int i = 0; i < columns; ++i) {
            const TIBField field = sql.Fields(i + 2);
            TPontalDataValue value;
            value.Null = field.IsNull();
            if (!value.Null)
                value.Bits = shape.ColumnKinds[std::size_t(i)] == TPontalDataReadField::dkInteger
                                 ? std::bit_cast<std::uint32_t>(field.AsInteger())
                                 : std::bit_cast<std::uint32_t>(static_cast<float>(field.AsDouble()));
            // NULLs are pushed too, so each row takes exactly one value per column and a value can
            // be found from its row and column.
            batch.Values.push_back(value);
        }
        if (batch.RowCount() >= limit) {
            // A new batch is in place before the hook runs. The limit then grows fourfold up to
            // lastRows: with 100 and 1000 the batches hold 100, 400, 1000 and again 1000 rows. The
            // first rows thus arrive early, and a long read makes fewer calls.
            hook(std::exchange(batch, fresh()));
            limit = std::min(limit * 4, lastRows);
        }
    }
    sql.Close();
    if (cancelled || !hook)
        return batch;
    // The last rows seldom fill a batch and are handed over here; an empty result never calls the
    // hook.
    if (batch.RowCount() > 0)
        hook(std::move(batch));
    return {};
}

TPontalRowsReaderQI::TPontalRowsReaderQI(int pontalId, std::vector<std::int32_t> eventIds)
    : PontalId(pontalId), FEventIds(std::move(eventIds))
{
}

TPontalRowsReaderQI::TPontalRowsReaderQI(int pontalId, QStringList columns, std::int32_t firstId, std::int32_t lastId)
    : PontalId(pontalId), Columns(std::move(columns)), FFirstId(firstId), FLastId(lastId)
{
}

// The id list wins when it has entries; otherwise the range is used, with both ends included.
QString TPontalRowsReaderQI::GetSql(const QStringList& columns) const
{
    QString rows;
    if (FEventIds.empty()) {
        rows = QStringLiteral("EVENTID >= %1 AND EVENTID <= %2").arg(FFirstId).arg(FLastId);
    } else {
        QStringList ids;
        for (const std::int32_t id : FEventIds)
            ids << QString::number(id);
        rows = QStringLiteral("EVENTID IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    // "*" brings the EventIDs and time stamps first, as the table has them.
    const QString selected = EveryColumn() ? QStringLiteral("*")
                                           : (QStringList{QStringLiteral("EVENTID"), QStringLiteral("theTimeStamp")} + columns)
                                                 .join(QStringLiteral(", "));
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY EVENTID").arg(selected, GetPontalTableName(PontalId), rows);
}

// Reduces the requested columns to those the table still has, since a removed channel's name would
// make the whole SELECT fail. The order and spelling of Columns are kept.
QStringList TPontalRowsReaderQI::ExistingColumns(TIBSQL& sql) const
{
    if (EveryColumn() || Columns.isEmpty())
        return {};
    QStringList fields;
    // Firebird keeps unquoted names in upper case in its system tables, hence toUpper for the
    // table here and for the columns below.
    sql.SetSQL(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'")
                   .arg(GetPontalTableName(PontalId).toUpper()));
    for (sql.ExecQuery(); !sql.Eof(); sql.Next())
        fields << sql.Fields(0).AsString();
    sql.Close();
    QStringList existing;
    for (const QString& column : Columns)
        if (fields.contains(column.toUpper()))
            existing << column;
    return existing;
}

void TPontalRowsReaderQI::DoQuery(TIBSQL& sql)
{
    // A list that is too long runs no statement, and neither OnBatch nor OnEnd is called.
    if (FEventIds.size() > kMaxIds)
        return;
    // ExistingColumns runs its own query on this statement and closes it before the new text is
    // set.
    sql.SetSQL(GetSql(ExistingColumns(sql)));
    sql.ExecQuery();
    // The first and last sizes are equal, so the batches don't grow here.
    TPontalDataBatch kept = ReadPontalBatches(sql, GetPontalTableName(PontalId), Cancelled, OnBatch,
                                              TPontalDataReaderQI::kLastBatchRows, kLastBatchRows);
    if (Cancelled)
        return;
    // OnEnd follows the last batch, even if there were no rows, and is not called after a
    // cancellation.
    if (OnBatch) {
        if (OnEnd)
            OnEnd();
    } else {
        FKept = std::move(kept);
    }
}

}  // namespace ovd
