/*
 * Builds and runs the log tables' writes: an insert of one time-stamped row whose columns come
 * from a field list, and an update that retires the record numbers of one device in the table a
 * subclass names.
 */
#include "db/PontalDataWriterQI.h"

#include "db/IBSQL.h"

#include <QStringList>

namespace ovd {

TPontalDataWriterQI::TPontalDataWriterQI(int pontalId, std::vector<TPontalDataWrittenField> fields,
                                         TDateTime timeStamp)
    : PontalId(pontalId), TimeStamp(timeStamp), Fields(std::move(fields))
{
}

void TPontalDataWriterQI::DoQuery(TIBSQL& sql)
{
    QStringList columns;
    QStringList params;
    for (const TPontalDataWrittenField& field : Fields) {
        columns << field.ColumnName;
        params << QLatin1Char(':') + field.ColumnName;
    }
    // Each column's name doubles as its parameter's name, so fields A and B give (theTimeStamp,
    // A,B) VALUES (:theTimeStamp, :A,:B).
    sql.SetSQL(QStringLiteral("INSERT INTO %1 (theTimeStamp, %2) VALUES (:theTimeStamp, %3)")
                   .arg(GetPontalTableName(PontalId), columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(TimeStamp);
    for (const TPontalDataWrittenField& field : Fields) {
        TIBParam& param = sql.ParamByName(field.ColumnName);
        // Only one of the field's two values is bound, chosen by channel type.
        if (ChannelTypeStoresFloat(field.ChannelType))
            param.SetAsDouble(field.FloatValue);
        else
            param.SetAsInteger(field.IntegerValue);
    }
    sql.ExecQuery();
    sql.Close();
}

void TDBQIClearRemoteLogRecordNumbers::DoQuery(TIBSQL& sql)
{
    QString table;
    GetTableName(table);
    // A second run leaves these rows alone, as -3 is not above -1.
    sql.SetSQL(QStringLiteral("UPDATE %1 SET RecordNumber = %2 WHERE RpsId = %3 AND RecordNumber > %4")
                   .arg(table)
                   .arg(-3)
                   .arg(RpsId)
                   .arg(-1));
    sql.Prepare();
    sql.ExecQuery();
    sql.Close();
}

}  // namespace ovd
