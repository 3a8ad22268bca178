/*
 * Writes one data-log record as a row, and holds the duplicate test that the event-log writer uses
 * too. DoQuery first turns away records of devices no longer live and uploaded records already
 * stored, then inserts the row, advances the device's latest number when asked and attaches the
 * note. The steps share the one TIBSQL passed in, so each has to read its fields and close before
 * the next sets its own text.
 */
#include "db/DataLogWriterQI.h"

#include "db/IBSQL.h"
#include "db/RpsColumnQI.h"

namespace ovd {

// Takes over the caller's statement: its text and KeepPrepared stay changed on return. The table
// name becomes part of the text, since a parameter cannot stand for a table, so it has to be a
// name fixed in the code.
bool HasUploadedRecord(TIBSQL& sql, const QString& table, int rpsId, int recordNumber, TDateTime timeStamp)
{
    // One text per table, so that the attachment keeps it prepared between items.
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral("SELECT RecordNumber, theTimeStamp FROM %1 WHERE RpsId = :RpsId and RecordNumber = :RecordNumber")
                   .arg(table));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(rpsId);
    sql.ParamByName(QStringLiteral("RecordNumber")).SetAsInteger(recordNumber);
    sql.ExecQuery();
    // Every stored row counts: after a device's log was reset its numbers come round again.
    bool found = false;
    // Time stamps count in days. For a record at 100.2 a stored 99.5 gives 0.7 and matches, 98.0
    // gives 2.2 and does not, and a later 105.0 gives a negative difference and matches.
    for (; !found && !sql.Eof(); sql.Next())
        found = timeStamp - sql.Fields(1).AsDateTime() < 1.0;
    sql.Close();
    return found;
}

TDataLogWriterQI::TDataLogWriterQI(int rpsId, bool updateLatestNumber, int recordNumber, QString note,
                                   std::uint8_t dataSourceId, const TDataLogValues& values, TDateTime timeStamp)
    : RpsId(rpsId),
      TimeStamp(timeStamp),
      Values(values),
      DataSourceId(dataSourceId),
      Note(std::move(note)),
      RecordNumber(recordNumber),
      UpdateLatestNumber(updateLatestNumber)
{
}

void TDataLogWriterQI::DoQuery(TIBSQL& sql)
{
    if (RpsIsLive && !RpsIsLive(RpsId))
        return;
    // The statements' texts are fixed: the executor's attachment keeps them prepared.
    sql.KeepPrepared = true;
    if (RecordNumber >= 0 && HasUploadedRecord(sql, QStringLiteral("Datalog"), RpsId, RecordNumber, TimeStamp))
        return;
    sql.SetSQL(QStringLiteral(
        "INSERT INTO DataLog (RpsID, theTimeStamp, ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, "
        "BatteryTemperature, CapacityRemaining, AhDischarged, DataSourceID, RecordNumber, AuxTemp) values (:RpsId, "
        ":theTimeStamp, :ACVoltage, :BusVoltage, :LoadCurrent, :BatteryCurrent, :BatteryTemperature, "
        ":CapacityRemaining, :AhDischarged,  :DataSourceID, :RecordNumber, :AuxTemp)"));
    sql.Prepare();
    // In the order of TDataLogValues: the loop below pairs name and value by index, so neither may
    // be reordered alone.
    static const char* const kValueNames[] = {"ACVoltage",          "BusVoltage",        "LoadCurrent",
                                              "BatteryCurrent",     "BatteryTemperature", "CapacityRemaining",
                                              "AhDischarged",       "AuxTemp"};
    sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(TimeStamp);
    for (std::size_t i = 0; i < Values.size(); ++i)
        sql.ParamByName(QLatin1String(kValueNames[i])).SetAsDouble(Values[i]);
    sql.ParamByName(QStringLiteral("DataSourceID")).SetAsInteger(DataSourceId);
    sql.ParamByName(QStringLiteral("RecordNumber")).SetAsInteger(RecordNumber);
    sql.ExecQuery();
    sql.Close();

    if (UpdateLatestNumber && RecordNumber != -1)
        TLatestDataLogNumberWriterQI(RpsId, RecordNumber).DoQuery(sql);

    // The insert gives back no id, so a record with a note needs the procedure's answer before the
    // update can find its row.
    if (!Note.trimmed().isEmpty()) {
        sql.SetSQL(QStringLiteral("EXECUTE PROCEDURE GetLastDataID"));
        sql.ExecQuery();
        const int dataId = sql.Fields(0).AsInteger();
        sql.Close();
        sql.SetSQL(QStringLiteral("UPDATE Datalog SET Note = :Note WHERE DataId = :DataID"));
        sql.Prepare();
        sql.ParamByName(QStringLiteral("Note")).SetAsString(Note);
        sql.ParamByName(QStringLiteral("DataID")).SetAsInteger(dataId);
        sql.ExecQuery();
        sql.Close();
    }
}

}  // namespace ovd
