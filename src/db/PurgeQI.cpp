/*
 * Deletes log rows by age or by selection, reads tables through after a purge, and signals a
 * purge's end. An item does its work in DoQuery on one statement object, which it lends to helper
 * items by calling their DoQuery directly. Each helper therefore closes its cursor before the next
 * text is set, and names or numbers needed later are first copied into lists. Items derived from
 * TPurgeWriterQI post their refresh message once the inherited Execute has returned uncancelled.
 * Age cut-offs are computed while an item runs, not when it is built.
 */
#include "db/PurgeQI.h"

#include "db/EventLogContext.h"
#include "db/IBSQL.h"
#include "db/MorraRecordNumberQI.h"
#include "platform/Messages.h"

#include <algorithm>

namespace ovd {

namespace {

constexpr int kYearlyLog = ltYearlyFloat;
constexpr int kLocalLog = ltOVD2Logged;

// For statements whose values are already in the text; the helpers below that take parameters bind
// them between Prepare and ExecQuery.
void RunStatement(TIBSQL& sql, const QString& text)
{
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
    sql.Close();
}

// A delete of the rows older than the cut-off, which is taken just before it runs.
void DeleteOlderThan(TIBSQL& sql, const QString& text, TDateTime cutOff)
{
    sql.SetSQL(text);
    sql.Prepare();
    sql.ParamByName(QStringLiteral("PurgeDate")).SetAsDateTime(cutOff);
    sql.ExecQuery();
    sql.Close();
}

void RunDatePurge(TIBSQL& sql, const QString& procedure, const TPurgeAge& age)
{
    sql.SetSQL(QStringLiteral("EXECUTE PROCEDURE %1(:PurgeDate, :DayCount)").arg(procedure));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("PurgeDate")).SetAsDateTime(age.CutOff());
    sql.ParamByName(QStringLiteral("DayCount")).SetAsInteger(age.DayCount());
    sql.ExecQuery();
    sql.Close();
}

// One DELETE per list of at most kMaxIdsPerStatement ids.
void DeleteByIds(TIBSQL& sql, const QString& table, const QString& idColumn, const std::vector<int>& ids)
{
    // With no ids nothing runs, which matters because an empty IN list is not valid SQL. The table
    // and column names go in as text, since SQL parameters can stand only for values.
    ForEachIdBatch(ids, [&](const std::vector<int>& batch) {
        RunStatement(sql, QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                         .arg(table, idColumn, JoinIds(batch, QStringLiteral(", "))));
    });
}

QString StorageTableName(std::uint8_t storageTable)
{
    switch (storageTable) {
    case stDataLog:
        return QStringLiteral("Datalog");
    case stMorraAnalogValues:
        return QStringLiteral("MorraAnalogValues");
    case stMorraLifeTimeValues:
        return QStringLiteral("MorraLifeTimeValues");
    default:
        // Thrown while the table name is being worked out, so no delete has run by then.
        throw EDBQIError(QStringLiteral("Unknown storage table %1.").arg(storageTable));
    }
}

}  // namespace

TDateTime PurgeClockNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime TPurgeAge::CutOff() const
{
    // A TDateTime counts days, so hours become a fraction of one: 2 days and 12 hours take off
    // 2.5. Dividing by 24.0 rather than 24 keeps that fraction, which integer division would drop.
    return Clock() - DaysOld - HoursOld / 24.0;
}

void TPurgeWriterQI::Execute(TIBDatabase& database)
{
    // If this throws, the refresh message below is skipped.
    TDBQIWriter::Execute(database);
    // After the commit, so that the views re-read what is left.
    if (!Cancelled)
        PostUnlessShuttingDown(MainWindow, RefreshMessage());
}

void TDlAgePurgeQI::DoQuery(TIBSQL& sql)
{
    RunDatePurge(sql, QStringLiteral("DataLogDatePurge"), Age);
    // The two helpers are never queued: they work on this item's statement, so their deletes
    // belong to the same run. Each has its own copy of Age and asks the clock again, so their
    // cut-offs can lie slightly later than the first.
    TPontalAgePurgeQI(Age).DoQuery(sql);
    TMorraDataLogAgePurgeQI(Age).DoQuery(sql);
}

unsigned TDlAgePurgeQI::RefreshMessage() const
{
    return WM_DATA_LOG_PURGED;
}

void TElAgePurgeQI::DoQuery(TIBSQL& sql)
{
    RunDatePurge(sql, QStringLiteral("EventLogDatePurge"), Age);
}

unsigned TElAgePurgeQI::RefreshMessage() const
{
    return WM_EVENT_LOG_PURGED;
}

void TPontalAgePurgeQI::DoQuery(TIBSQL& sql)
{
    // The names are read to the end before the first delete, because the deletes reuse the
    // statement that reads them. The cut-off is taken once, so that every value table is cut at
    // the same moment.
    TGetPontalTableNames tables;
    tables.DoQuery(sql);
    const TDateTime cutOff = Age.CutOff();
    for (const QString& table : tables.Names)
        DeleteOlderThan(sql, QStringLiteral("DELETE FROM %1 WHERE theTimeStamp < :PurgeDate").arg(table), cutOff);
}

void TMorraDataLogAgePurgeQI::DoQuery(TIBSQL& sql)
{
    // Only two log types are named here, so rows of other types in MorraAnalogValues stay however
    // old they are. The lifetime values below have no such condition and go by time stamp alone.
    sql.SetSQL(QStringLiteral("DELETE FROM MorraAnalogValues WHERE LogTypeId in (:Yearly, :Local)  AND theTimeStamp "
                              "< :PurgeDate "));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("Yearly")).SetAsInteger(kYearlyLog);
    sql.ParamByName(QStringLiteral("Local")).SetAsInteger(kLocalLog);
    sql.ParamByName(QStringLiteral("PurgeDate")).SetAsDateTime(Age.CutOff());
    sql.ExecQuery();
    sql.Close();
    DeleteOlderThan(sql, QStringLiteral("DELETE FROM MorraLifeTimeValues WHERE theTimeStamp < :PurgeDate "),
                    Age.CutOff());
}

void TDlPurgeSelectedQI::DoQuery(TIBSQL& sql)
{
    DeleteByIds(sql, StorageTableName(StorageTable), QStringLiteral("DataID"), Ids);
}

unsigned TDlPurgeSelectedQI::RefreshMessage() const
{
    return WM_DATA_LOG_PURGED;
}

void TElPurgeSelectedQI::DoQuery(TIBSQL& sql)
{
    DeleteByIds(sql, QStringLiteral("Eventlog"), QStringLiteral("EventID"), Ids);
}

unsigned TElPurgeSelectedQI::RefreshMessage() const
{
    return WM_EVENT_LOG_PURGED;
}

void TPontalDlPurgeSelectedQI::DoQuery(TIBSQL& sql)
{
    // Without columns the SET list would be empty and the statement invalid.
    if (!PurgeData || PurgeData->GetColumnCount() == 0)
        return;
    QStringList assignments;
    for (int i = 0; i < PurgeData->GetColumnCount(); ++i)
        assignments << QStringLiteral("%1 = NULL").arg(PurgeData->GetColumnName(i));
    // This fills %1 and %2 and leaves %3 for the ids of each batch. Columns A and B with ids 4 and
    // 9 end as SET A = NULL, B = NULL WHERE EventID IN ( 4, 9 ).
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE EventID IN ( %3 )")
                               .arg(PurgeData->TableName, assignments.join(QStringLiteral(", ")));
    ForEachIdBatch(PurgeData->EventIds(), [&](const std::vector<int>& batch) {
        RunStatement(sql, update.arg(JoinIds(batch, QStringLiteral(", "))));
    });
}

unsigned TPontalDlPurgeSelectedQI::RefreshMessage() const
{
    return WM_DATA_LOG_PURGED;
}

void TGetCandidateLogs::DoQuery(TIBSQL& sql)
{
    // Finds the number of the log now being recorded, which is left out below so that a purge
    // cannot delete it. It borrows the same statement and so must run before the next text is set.
    TMorraDischargeRecordNumberReaderQI current(RpsId, StringNumber, LogType);
    current.DoQuery(sql);

    sql.SetSQL(QStringLiteral("SELECT DISTINCT DischargeNumber FROM MorraAnalogValues WHERE LogTypeId       = %1"
                              " AND RpsId            = %2 AND StringNumber     = %3 ORDER BY DischargeNumber ASCENDING")
                   .arg(LogType)
                   .arg(RpsId)
                   .arg(StringNumber));
    sql.ExecQuery();
    // The numbers are collected first because the time query for each one reuses this statement
    // and would end the cursor.
    std::vector<int> numbers;
    for (; !sql.Eof(); sql.Next()) {
        const int number = sql.Fields(0).AsInteger();
        if (number != current.LogNumber)
            numbers.push_back(number);
    }
    sql.Close();

    Logs.clear();
    for (int number : numbers) {
        sql.SetSQL(QStringLiteral("SELECT min(theTimeStamp), max(theTimeStamp) FROM MorraAnalogValues WHERE LogTypeId  "
                                  "    = %1 AND RpsId           = %2 AND StringNumber    = %3 AND DischargeNumber = %4")
                       .arg(LogType)
                       .arg(RpsId)
                       .arg(StringNumber)
                       .arg(number));
        // An aggregate without GROUP BY gives exactly one row, so there is no loop or end test.
        sql.ExecQuery();
        TDischargeLogInfo info;
        info.DischargeNumber = number;
        info.FirstTime = sql.Fields(0).AsDateTime();
        info.LastTime = sql.Fields(1).AsDateTime();
        sql.Close();
        // Keeps Logs sorted by middle time, which the search itself relies on. Log 7 with middle
        // 10.0 followed by log 8 with middle 9.0 gives 8, 7; logs with equal middles stay in
        // number order.
        const auto place = std::upper_bound(
            Logs.begin(), Logs.end(), info.MidTime(),
            [](TDateTime midTime, const TDischargeLogInfo& placed) { return midTime < placed.MidTime(); });
        Logs.insert(place, info);
    }
}

void TMorraDischargeLogStringPurge::DoQuery(TIBSQL& sql)
{
    for (int string = 1; string <= kMorraStringCount; ++string) {
        TGetCandidateLogs candidates(RpsId, string, LogType);
        candidates.DoQuery(sql);
        // The list is complete and the statement free before the first delete. Deleting does not
        // shorten the list, so the index passed on remains the log's place from the earliest,
        // counted from 0.
        for (std::size_t i = 0; i < candidates.Logs.size(); ++i) {
            const TDischargeLogInfo& log = candidates.Logs[i];
            if (!IsPurgeCandidate(static_cast<int>(i), log.MidTime()))
                continue;
            RunStatement(sql, QStringLiteral("DELETE FROM MorraAnalogValues WHERE LogTypeId      = %1 AND RpsId           "
                                        "= %2 AND StringNumber    = %3 AND DischargeNumber = %4")
                             .arg(LogType)
                             .arg(RpsId)
                             .arg(string)
                             .arg(log.DischargeNumber));
        }
    }
}

bool TMorraDischargeLogAgeStringPurge::IsPurgeCandidate(int, TDateTime midTime) const
{
    // A log goes or stays as a whole. With samples from day 10 to day 14 the middle is 12, so a
    // cut-off of 12.5 removes it although its last samples are newer; a middle equal to the
    // cut-off stays.
    return midTime < CutOff;
}

void TMorraDischargeLogPurge::DoQuery(TIBSQL& sql)
{
    for (int rpsId : RpsIds) {
        for (std::uint8_t logType : {ltFullDischarge, ltPartialDischargeA, ltPartialDischargeB}) {
            // Each device and log type gets a new object from the subclass, which decides the rule
            // for what goes. The device and type must be set before DoQuery, as both start at 0.
            std::unique_ptr<TMorraDischargeLogStringPurge> purge = CreateStringPurge();
            purge->RpsId = rpsId;
            purge->LogType = logType;
            purge->DoQuery(sql);
        }
    }
}

unsigned TMorraDischargeLogPurge::RefreshMessage() const
{
    return WM_DATA_LOG_PURGED;
}

std::unique_ptr<TMorraDischargeLogStringPurge> TMorraDischargeLogAgePurge::CreateStringPurge() const
{
    return std::make_unique<TMorraDischargeLogAgeStringPurge>(Age.CutOff());
}

void TGetPontalTableNames::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("SELECT ValueTableName FROM Pontals"));
    sql.ExecQuery();
    // Names are added to the list without clearing it, so the callers here each start with a new
    // object. They are trimmed before being put into statement text.
    for (; !sql.Eof(); sql.Next())
        Names << sql.Fields(0).AsString().trimmed();
    sql.Close();
}

void TForceDBSweepQI::ReadToTheEnd(TIBSQL& sql, const QString& select)
{
    sql.SetSQL(select);
    sql.ExecQuery();
    while (!sql.Eof())
        sql.Next();
    sql.Close();
}

void TForceDBSweepQI::DoQuery(TIBSQL& sql)
{
    QString select;
    GetSweepSql(select);
    ReadToTheEnd(sql, select);
}

void TSweepTableQI::GetSweepSql(QString& sql) const
{
    sql = QStringLiteral("SELECT * FROM ") + Table;
}

void TSweepPontalsQI::GetSweepSql(QString& sql) const
{
    sql = QStringLiteral("SELECT * FROM Pontals");
}

void TSweepPontalsQI::DoQuery(TIBSQL& sql)
{
    // The base version calls back to this class's GetSweepSql, so it sweeps the Pontals table
    // itself. The second read of that table then collects the names of the value tables to sweep.
    TForceDBSweepQI::DoQuery(sql);
    TGetPontalTableNames tables;
    tables.DoQuery(sql);
    for (const QString& table : tables.Names)
        ReadToTheEnd(sql, QStringLiteral("SELECT * FROM ") + table);
}

TDataPurgingEndQI::TDataPurgingEndQI(TDataPurgingEvent onPurgeComplete, TDataPurgingEvent onPurgeError)
    : OnPurgeComplete(std::move(onPurgeComplete)), OnPurgeError(std::move(onPurgeError))
{
    // Both callbacks hold this object's address and read Cancelled and Handle when they are
    // called, so a cancel made after construction still counts. The test of the event itself
    // matters because calling an empty std::function throws.
    OnComplete = [this] {
        if (!Cancelled && OnPurgeComplete)
            OnPurgeComplete(Handle);
    };
    OnError = [this] {
        if (!Cancelled && OnPurgeError)
            OnPurgeError(Handle);
    };
}

}  // namespace ovd
