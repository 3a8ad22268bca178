#include "db/PontalDataReaderQI.h"

#include "db/IBSQL.h"
#include "db/PontalData.h"

#include <QDateTime>

namespace ovd {

QString TPontalDataReaderQI::GetSql() const
{
    QString anyValue;
    for (const QString& column : Columns)
        anyValue += column + (&column == &Columns.last() ? QStringLiteral(" is not null ") : QStringLiteral(" is not null or "));
    const QString columns = Columns.join(QLatin1Char(','));
    const QString table = GetPontalTableName(PontalId);
    if (Restriction.Kind == TDateRestriction::rkNone)
        return QStringLiteral("SELECT EVENTID, theTimeStamp, %1 FROM %2 WHERE EVENTID > %3 and ( %4 )")
            .arg(columns, table)
            .arg(LastEventId)
            .arg(anyValue);
    return QStringLiteral("SELECT EVENTID, theTimeStamp, %1 FROM %2  WHERE EVENTID > %3 AND thetimestamp > :gt and "
                          "thetimestamp < :lt  AND ( %4 )")
        .arg(columns, table)
        .arg(LastEventId)
        .arg(anyValue);
}

std::unique_ptr<TPontalDataRecord> TPontalDataReaderQI::TakeRecord(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return std::move(FRecords[static_cast<std::size_t>(index)]);
}

void TPontalDataReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(GetSql());
    if (Restriction.Kind != TDateRestriction::rkNone) {
        TDateTime greaterThan = 0;
        TDateTime lessThan = 0;
        Restriction.GetDateRange(QDateTimeToDateTime(QDateTime::currentDateTime()), greaterThan, lessThan);
        sql.Prepare();
        sql.ParamByName(QStringLiteral("gt")).SetAsDateTime(greaterThan);
        sql.ParamByName(QStringLiteral("lt")).SetAsDateTime(lessThan);
    }
    sql.ExecQuery();
    FRecords.clear();
    const QString table = GetPontalTableName(PontalId);
    for (; !sql.Eof() && !Cancelled; sql.Next()) {
        auto record = std::make_unique<TPontalDataRecord>();
        record->EventID = sql.Fields(0).AsInteger();
        record->TimeStamp = sql.Fields(1).AsDateTime();
        record->TableName = table;
        for (int i = 2; i < sql.FieldCount(); ++i) {
            const TIBField field = sql.Fields(i);
            TPontalDataReadField value;
            value.ColumnName = field.Name().trimmed();
            value.Kind = field.IsInteger32() ? TPontalDataReadField::dkInteger : TPontalDataReadField::dkReal;
            value.Null = field.IsNull();
            if (!value.Null) {
                if (value.Kind == TPontalDataReadField::dkInteger)
                    value.IntegerValue = field.AsInteger();
                else
                    value.RealValue = static_cast<float>(field.AsDouble());
            }
            record->Fields.push_back(std::move(value));
        }
        FRecords.push_back(std::move(record));
    }
    sql.Close();
}

}  // namespace ovd
