/*
 * Stores one analogue log record as a row of MorraAnalogValues. The base class keeps its own copy
 * of the record, builds an insert with as many bloc columns as the record has blocs, and then runs
 * the writer of the latest record number, if the subclass supplies one. Subclasses choose the log
 * type, the extra columns and that writer.
 */
#include "db/facade/AnalogLogWriter.h"

#include "db/IBSQL.h"

namespace ovd {

int MorraBlocsPresent(const TAnalogLogEntry& entry)
{
    int count = 0;
    // The bound is tested first, so a full string never reads past the last bloc. Voltages 2250,
    // 2260, missing, 2255 give 2; an invalid reading still counts as present.
    while (count < kMorraBlocsPerString && entry.BlocVoltages[count] != kMorraMissingValue)
        ++count;
    return count;
}

double MorraAverageBlocVoltage(const TAnalogLogEntry& entry)
{
    // Every bloc counts that holds a reading, also one after a missing bloc.
    double sum = 0;
    int readable = 0;
    for (int voltage : entry.BlocVoltages) {
        if (voltage == kMorraInvalidBlocVoltage || voltage == kMorraMissingValue)
            continue;
        sum += voltage;
        ++readable;
    }
    // The voltages are in millivolts. 2250, 2260, missing, 2255 give 6765 / 3 / 1000 = 2.255,
    // though the row stores only the first two blocs. The test for 0 avoids dividing by zero.
    return readable == 0 ? 0.0 : sum / readable / 1000.0;
}

// The class of copy must match the writer: DischargeEntry casts the stored entry to
// TDischargeLogEntry without a check.
TAnalogLogWriter::TAnalogLogWriter(int rpsId, std::unique_ptr<TAnalogLogEntry> copy, const TAnalogLogEntry& entry)
    : RpsId(rpsId), FEntry(std::move(copy))
{
    FEntry->Assign(entry);
}

void TAnalogLogWriter::DoQuery(TIBSQL& sql)
{
    // The row goes first: if the insert throws, the latest number isn't advanced past a record
    // that was not stored.
    InsertEntry(sql);
    // On the same statement and transaction: the row and its latest number commit together.
    if (std::unique_ptr<TMorraRecordNumberWriterQI> writer = CreateRecordNumberWriter())
        writer->DoQuery(sql);
}

// Leaves the statement prepared but not executed, so that a caller can bind parameters of its own
// before ExecQuery. Both texts must end in a comma, since the bloc lists and the average follow
// directly. Two blocs add "BlocV1,BlocV2," and ":BlocV1,:BlocV2,"; with none, both lists are empty
// and the text is still complete.
void TAnalogLogWriter::PrepareInsert(TIBSQL& sql, const QString& columns, const QString& between) const
{
    const int blocs = MorraBlocsPresent(*FEntry);
    QString blocColumns;
    QString blocParameters;
    for (int n = 1; n <= blocs; ++n) {
        blocColumns += QStringLiteral("BlocV%1,").arg(n);
        blocParameters += QStringLiteral(":BlocV%1,").arg(n);
    }
    // One text per kind of row and number of blocs: the attachment keeps them prepared.
    sql.KeepPrepared = true;
    sql.SetSQL(columns + blocColumns + between + blocParameters + QStringLiteral(" :AverageBlocVoltage )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("LogType")).SetAsInteger(GetLogType());
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(FEntry->TimeStamp);
    sql.ParamByName(QStringLiteral("RecordNumber")).SetAsInteger(FEntry->RecordNumber);
    sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(FEntry->StringNumber);
    sql.ParamByName(QStringLiteral("Current")).SetAsDouble(FEntry->Current);
    sql.ParamByName(QStringLiteral("StringTemp")).SetAsDouble(FEntry->StringTemperature);
    sql.ParamByName(QStringLiteral("AmbientTemp")).SetAsDouble(FEntry->AmbientTemperature);
    // Columns count from 1 and the array from 0: BlocV1 takes BlocVoltages[0].
    for (int n = 1; n <= blocs; ++n)
        sql.ParamByName(QStringLiteral("BlocV%1").arg(n)).SetAsInteger(FEntry->BlocVoltages[n - 1]);
    sql.ParamByName(QStringLiteral("AverageBlocVoltage")).SetAsDouble(MorraAverageBlocVoltage(*FEntry));
}

void TAnalogLogWriter::InsertAnalogueRow(TIBSQL& sql) const
{
    PrepareInsert(sql,
                  QStringLiteral("INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, RecordNumber, "
                                 "StringNumber, theCurrent, StringTemp, AmbientTemp, "),
                  QStringLiteral(" AverageBlocVoltage )  Values (:RpsId, :LogType, :theTimeStamp, :RecordNumber, "
                                 ":StringNumber, :Current, :StringTemp, :AmbientTemp, "));
    sql.ExecQuery();
    sql.Close();
}

TFloatLogQI::TFloatLogQI(int rpsId, const TAnalogLogEntry& entry)
    : TAnalogLogWriter(rpsId, std::make_unique<TAnalogLogEntry>(), entry)
{
}

std::unique_ptr<TMorraRecordNumberWriterQI> TFloatLogQI::CreateRecordNumberWriter() const
{
    // GetLogType is virtual, so weekly and yearly records pass their own type to the same writer
    // class.
    return std::make_unique<TFloatRecordNumberWriterQI>(RpsId, Entry().StringNumber, Entry().RecordNumber,
                                                        GetLogType());
}

TLocalAnalogLogQI::TLocalAnalogLogQI(int rpsId, const TAnalogLogEntry& entry)
    : TAnalogLogWriter(rpsId, std::make_unique<TAnalogLogEntry>(), entry)
{
}

TDischargeLogQI::TDischargeLogQI(int rpsId, const TDischargeLogEntry& entry)
    : TAnalogLogWriter(rpsId, std::make_unique<TDischargeLogEntry>(), entry)
{
}

std::unique_ptr<TMorraRecordNumberWriterQI> TDischargeLogQI::CreateRecordNumberWriter() const
{
    return std::make_unique<TDischargeRecordNumberWriterQI>(RpsId, Entry().StringNumber, Entry().RecordNumber,
                                                            GetLogType(), DischargeEntry().DischargeNumber);
}

void TDischargeLogQI::InsertEntry(TIBSQL& sql)
{
    // The two additional columns, DischargeNumber and AmpHrsD, stand at the same places in the
    // column list and in the values; keep them in step.
    PrepareInsert(sql,
                  QStringLiteral("INSERT INTO MorraAnalogValues (RpsID, LogTypeID, DischargeNumber, theTimeStamp, "
                                 "RecordNumber, StringNumber, theCurrent, StringTemp, AmbientTemp, AmpHrsD, "),
                  QStringLiteral(" AverageBlocVoltage ) Values (:RpsId, :LogType, :DischargeNumber, :theTimeStamp, "
                                 ":RecordNumber, :StringNumber, :Current, :StringTemp, :AmbientTemp, :AmpHrsD, "));
    sql.ParamByName(QStringLiteral("DischargeNumber")).SetAsInteger(DischargeEntry().DischargeNumber);
    // The unit's 32 bits as the column's signed integer.
    sql.ParamByName(QStringLiteral("AmpHrsD")).SetAsInteger(static_cast<int>(DischargeEntry().AmpHoursDischarged));
    sql.ExecQuery();
    sql.Close();
}

}  // namespace ovd
