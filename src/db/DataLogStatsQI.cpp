/*
 * Answers questions about how much is logged by running SQL on a statement the caller passes in
 * and leaving the answer in Count or Earliest. The simple readers supply a query and a way to read
 * its rows, while a shared DoQuery runs the two in order. The readers for partial discharges
 * replace just the query and inherit the reading, so their columns must keep the same order. The
 * totals over several tables run one query after another on the same statement, closing it between
 * queries, and merge the results.
 */
#include "db/DataLogStatsQI.h"

#include "db/IBSQL.h"
#include "db/MorraLogType.h"
#include "db/PurgeQI.h"

#include <algorithm>
#include <limits>

namespace ovd {

namespace {

const QString kFullDischarge = QStringLiteral("3");
// Spliced as text into the parentheses of an IN list, hence the comma between the two values.
const QString kPartialDischarges = QStringLiteral("4") + QStringLiteral(", ") + QStringLiteral("5");

// The first column of the statement's single row.
qint64 ReadCount(TIBSQL& sql, const QString& select)
{
    sql.SetSQL(select);
    sql.ExecQuery();
    // Eof is tested first, so the field is not touched when there is no row.
    const qint64 count = sql.Eof() || sql.Fields(0).IsNull() ? 0 : sql.Fields(0).AsInt64();
    sql.Close();
    return count;
}

// A minimum of an empty table is 0.
TDateTime ReadEarliest(TIBSQL& sql)
{
    return sql.Eof() || sql.Fields(0).IsNull() ? 0 : sql.Fields(0).AsDateTime();
}

TDateTime ReadEarliest(TIBSQL& sql, const QString& select)
{
    sql.SetSQL(select);
    sql.ExecQuery();
    const TDateTime earliest = ReadEarliest(sql);
    sql.Close();
    return earliest;
}

// The earlier of two minimums, where 0 stands for an empty table.
TDateTime Earlier(TDateTime a, TDateTime b)
{
    // A plain minimum would let an empty table win: for 0 and 45000 the result must be 45000, not
    // 0.
    if (a > 0 && b > 0)
        return std::min(a, b);
    return a > 0 ? a : (b > 0 ? b : 0);
}

int ClampedCount(qint64 count)
{
    // Count is an int, so a larger total sticks at the int maximum instead of wrapping to a
    // negative number.
    return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

}  // namespace

void TDataLogStatsQI::DoQuery(TIBSQL& sql)
{
    QString text;
    GetStatsSql(text);
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
    // The result has to be read while the statement is still open, before Close.
    ReadResult(sql);
    sql.Close();
}

void TEventLogCountQI::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT count(*) FROM EventLog");
}

void TEventLogCountQI::ReadResult(TIBSQL& sql)
{
    // A count(*) without GROUP BY yields one row even for an empty table, so Eof needs no test.
    Count = ClampedCount(sql.Fields(0).AsInt64());
}

void TEventLogEarliestQI::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT min(theTimeStamp) FROM EventLog");
}

void TEventLogEarliestQI::ReadResult(TIBSQL& sql)
{
    Earliest = ReadEarliest(sql);
}

// The device belongs to a discharge log too: two devices' logs with the same number and string are two.
void TMorraNumberOfFullDischargeLogs::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT DISTINCT RpsId, DischargeNumber, stringNumber FROM MorraAnalogValues WHERE LOGTYPEID = ")
          + kFullDischarge;
}

void TMorraNumberOfFullDischargeLogs::ReadResult(TIBSQL& sql)
{
    // Starting from 0 keeps a second run from adding to the first.
    Count = 0;
    // Each distinct row is one log: discharge 7 of one device on strings 1 and 2, with 500 samples
    // each, gives two rows and a Count of 2.
    for (; !sql.Eof(); sql.Next())
        ++Count;
}

void TMorraTotalFullDischargeLogEntries::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT COUNT(*) FROM MorraANALOGVALUES Where LOGTYPEID = ") + kFullDischarge;
}

void TMorraTotalFullDischargeLogEntries::ReadResult(TIBSQL& sql)
{
    Count = sql.Eof() ? 0 : ClampedCount(sql.Fields(0).AsInt64());
}

void TMorraOldestFullDischargeLog::GetStatsSql(QString& sql) const
{
    // The discharge number sorts before the time, so discharge 3 comes first even if discharge 4
    // has an earlier timestamp.
    sql = QStringLiteral("select dischargeNumber, theTimeStamp from morraAnalogValues where LogTypeId in ( ")
          + kFullDischarge + QStringLiteral(") order by dischargeNumber, theTimeStamp ");
}

void TMorraOldestFullDischargeLog::ReadResult(TIBSQL& sql)
{
    // Field 1 is the timestamp; field 0 is the discharge number, selected ahead of it.
    Earliest = sql.Eof() ? 0 : sql.Fields(1).AsDateTime();
}

void TMorraNumberOfPartialDischargeLogs::GetStatsSql(QString& sql) const
{
    // The inherited ReadResult counts rows, so this must return one row per log and not a COUNT.
    sql = QStringLiteral("SELECT DISTINCT RpsId, DischargeNumber, stringNumber FROM MorraAnalogValues  WHERE "
                         "LogTypeID IN ( ")
          + kPartialDischarges + QStringLiteral(")");
}

void TMorraTotalPartialDischargeLogEntries::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT COUNT(*) FROM MorraANALOGVALUES Where LOGTYPEID in ( ") + kPartialDischarges
          + QStringLiteral(")");
}

void TMorraOldestPartialDischargeLog::GetStatsSql(QString& sql) const
{
    sql = QStringLiteral("SELECT dischargeNumber, theTimeStamp from morraAnalogValues where LogTypeId in ( ")
          + kPartialDischarges + QStringLiteral(") order by dischargeNumber, theTimeStamp ");
}

void TAllDataLogsCountQI::DoQuery(TIBSQL& sql)
{
    // The sum is kept in 64 bits and clamped at the end, so adding up many tables cannot overflow
    // an int.
    qint64 count = ReadCount(sql, QStringLiteral("SELECT count(*) FROM DataLog"));
    TGetPontalTableNames tables;
    tables.DoQuery(sql);
    // A table name cannot be a bound parameter, so it is joined into the text.
    for (const QString& table : tables.Names)
        count += ReadCount(sql, QStringLiteral("SELECT Count(*) FROM ") + table);
    TMorraGetDatalogCount morra;
    morra.DoQuery(sql);
    Count = ClampedCount(count + morra.Count);
}

void TAllDataLogsEarliestQI::DoQuery(TIBSQL& sql)
{
    Earliest = ReadEarliest(sql, QStringLiteral("SELECT min(theTimeStamp) FROM DataLog"));
    TGetPontalTableNames tables;
    tables.DoQuery(sql);
    for (const QString& table : tables.Names)
        Earliest = Earlier(Earliest, ReadEarliest(sql, QStringLiteral("SELECT min(theTimeStamp) FROM ") + table));
    TMorraGetEarliestLogDatalogEntry morra;
    morra.DoQuery(sql);
    // A Morra result of 0 leaves the earlier minimum unchanged.
    Earliest = Earlier(Earliest, morra.Earliest);
}

void TMorraGetDatalogCount::DoQuery(TIBSQL& sql)
{
    Count = ClampedCount(ReadCount(sql, QStringLiteral("SELECT Count(*) FROM MorraAnalogValues"))
                         + ReadCount(sql, QStringLiteral("SELECT Count(*) FROM MorraLifeTimeValues")));
}

void TMorraGetEarliestLogDatalogEntry::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("SELECT min(theTimeStamp) FROM MorraAnalogValues WHERE LogTypeId in (:Yearly, :Local)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("Yearly")).SetAsInteger(ltYearlyFloat);
    sql.ParamByName(QStringLiteral("Local")).SetAsInteger(ltOVD2Logged);
    sql.ExecQuery();
    // This overload reads the query already executed above; the one used for the lifetime table
    // sets and runs its own, so the statement is closed in between.
    const TDateTime analogue = ReadEarliest(sql);
    sql.Close();
    const TDateTime lifetime = ReadEarliest(sql, QStringLiteral("SELECT min(theTimeStamp) FROM MorraLifeTimeValues"));
    Earliest = Earlier(analogue, lifetime);
}

}  // namespace ovd
