/*
 * Writes measurements of capacity and state of health as new history rows, and updates or reads
 * back the times of the latest stored ones. Each query object carries its values from
 * construction, and its DoQuery takes the given statement through the same order: set the text,
 * prepare, bind by name, run, close. Battery, string and bloc rows share one table and differ in
 * the columns their INSERT fills. The stamps pair works on a second table, keyed by device and
 * string number.
 */
#include "db/MorraLifeTimeQI.h"

#include "db/IBSQL.h"

namespace ovd {

namespace {

// The battery's rows are those of string 0.
constexpr int kBatteryString = 0;

// Binds the two key parameters that the statements here have in common. It needs a prepared
// statement whose text holds both of them.
void BindKey(TIBSQL& sql, int rpsId, int stringNumber)
{
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(rpsId);
    sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(stringNumber);
}

// A NULL column becomes -1, the value a TMorraLifeTimeStamps starts with, so a NULL and a missing
// row look the same to the caller.
int StampOrNone(const TIBField& field)
{
    return field.IsNull() ? -1 : field.AsInteger();
}

}  // namespace

// Fills neither the bloc number nor the three per-value time columns; the row carries only
// theTimeStamp.
void TMorraBatterylifeTimeQI::DoQuery(TIBSQL& sql)
{
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral(
        "INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber, EstimatedCapacity, PreciseCapacity, "
        "SOH )  Values (:RpsId, :theTimeStamp, :StringNumber, :EstimatedCapacity, :PreciseCapacity, :SOH )"));
    sql.Prepare();
    BindKey(sql, RpsId, kBatteryString);
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(TimeStamp);
    sql.ParamByName(QStringLiteral("EstimatedCapacity")).SetAsInteger(EstimatedCapacity);
    sql.ParamByName(QStringLiteral("PreciseCapacity")).SetAsInteger(PreciseCapacity);
    sql.ParamByName(QStringLiteral("SOH")).SetAsInteger(SOH);
    sql.ExecQuery();
    sql.Close();
}

// Binds everything but the bloc number, for the string INSERT and the bloc INSERT alike. A
// parameter added here must appear in both texts.
void TMorraStringlifeTimeQI::BindValues(TIBSQL& sql) const
{
    BindKey(sql, RpsId, StringNumber);
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(TimeStamp);
    sql.ParamByName(QStringLiteral("EstimatedCapacity")).SetAsInteger(Values.EstimatedCapacity);
    sql.ParamByName(QStringLiteral("PreciseCapacity")).SetAsInteger(Values.PreciseCapacity);
    sql.ParamByName(QStringLiteral("SOH")).SetAsInteger(Values.SOH);
    sql.ParamByName(QStringLiteral("EstCapTimeStamp")).SetAsDateTime(Values.EstCapTimeStamp);
    sql.ParamByName(QStringLiteral("PrecCapTimeStamp")).SetAsDateTime(Values.PrecCapTimeStamp);
    sql.ParamByName(QStringLiteral("SOHTimeStamp")).SetAsDateTime(Values.SOHTimeStamp);
}

// BlocNumber is left out of the column list, which is what sets a string's row apart from the rows
// of its blocs.
void TMorraStringlifeTimeQI::DoQuery(TIBSQL& sql)
{
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral(
        "INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber, EstimatedCapacity, EstCapTimeStamp, "
        "PreciseCapacity,  PrecCapTimeStamp, SOH, SOHTimeStamp  )  Values (:RpsId, :theTimeStamp, :StringNumber, "
        ":EstimatedCapacity, :EstCapTimeStamp,  :PreciseCapacity, :PrecCapTimeStamp, :SOH, :SOHTimeStamp )"));
    sql.Prepare();
    BindValues(sql);
    sql.ExecQuery();
    sql.Close();
}

void TMorraBLoclifeTimeQI::DoQuery(TIBSQL& sql)
{
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral(
        "INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber, BlocNumber, EstimatedCapacity, "
        "PreciseCapacity, SOH,  EstCapTimeStamp, PrecCapTimeStamp, SOHTimeStamp )  Values (:RpsId, :theTimeStamp, "
        ":StringNumber, :BlocNumber, :EstimatedCapacity, :PreciseCapacity, :SOH,  :EstCapTimeStamp, "
        ":PrecCapTimeStamp, :SOHTimeStamp )"));
    sql.Prepare();
    // The shared binding works although this text lists its columns in another order than the
    // string's, because parameters are found by name and not by position.
    BindValues(sql);
    sql.ParamByName(QStringLiteral("BlocNumber")).SetAsInteger(BlocNumber);
    sql.ExecQuery();
    sql.Close();
}

// An UPDATE alone, so a string without a row in the table stays without one.
void TMorraLifeTimeStampsWriter::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE MorraLatestLifeTimeStamps SET EstimatedCap = :EstimatedCapacity, PreciseCap = "
                              ":PreciseCapacity, SOH = :SOH WHERE RpsID = :RpsID and StringNumber = :StringNumber"));
    sql.Prepare();
    BindKey(sql, RpsId, StringNumber);
    // Despite the parameter names, these three are measurement times and not capacities. A time of
    // -1 is stored as it is and reads back as -1.
    sql.ParamByName(QStringLiteral("EstimatedCapacity")).SetAsInteger(Stamps.EstimatedCap);
    sql.ParamByName(QStringLiteral("PreciseCapacity")).SetAsInteger(Stamps.PreciseCap);
    sql.ParamByName(QStringLiteral("SOH")).SetAsInteger(Stamps.SOH);
    sql.ExecQuery();
    sql.Close();
}

void TMorraLifeTimeStampsReader::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("SELECT EstimatedCap, PreciseCap, SOH FROM MorraLatestLifeTimeStamps WHERE RpsID = "
                              ":RpsID and StringNumber = :StringNumber"));
    sql.Prepare();
    BindKey(sql, RpsId, StringNumber);
    sql.ExecQuery();
    // The SELECT's column order must match the member order of TMorraLifeTimeStamps. Without a
    // row, Stamps keeps its initial -1 values.
    if (!sql.Eof())
        Stamps = {StampOrNone(sql.Fields(0)), StampOrNone(sql.Fields(1)), StampOrNone(sql.Fields(2))};
    sql.Close();
}

}  // namespace ovd
