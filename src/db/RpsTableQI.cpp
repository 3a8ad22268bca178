/*
 * Inserts and deletes the rows and tables that belong to a device. The larger items build on the
 * smaller ones by calling their DoQuery on the same statement object, so all steps of an item run
 * in the caller's transaction. The Rps row comes first in each of them, both when adding and when
 * deleting.
 */
#include "db/RpsTableQI.h"

#include "db/IBSQL.h"
#include "db/PontalData.h"
#include "db/RpsColumnQI.h"

namespace ovd {

namespace {

// For texts without parameters, such as those that create or drop a table.
void Run(TIBSQL& sql, const QString& statement)
{
    sql.SetSQL(statement);
    sql.ExecQuery();
    sql.Close();
}

}  // namespace

TAddRpsQI::TAddRpsQI(int rpsId, QString name, QString location)
    : RpsId(rpsId), Name(std::move(name)), Location(std::move(location))
{
}

void TAddRpsQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO Rps (RpsID, Name, Location) VALUES (:RpsID, :RpsName, :RpsLocation)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("RpsName")).SetAsString(Name.left(kRpsTextLength));
    sql.ParamByName(QStringLiteral("RpsLocation")).SetAsString(Location.left(kRpsTextLength));
    sql.ExecQuery();
    sql.Close();
}

void TAddMorraQI::DoQuery(TIBSQL& sql)
{
    // The qualified call runs the base's insert, not this override again. It must come first: the
    // update at the end needs the Rps row to exist.
    TAddRpsQI::DoQuery(sql);
    // Strings count from 1 to 4, and each gets one row in both tables: eight rows besides the one
    // in Rps.
    for (int string = 1; string <= kStringCount; ++string) {
        sql.SetSQL(QStringLiteral("INSERT INTO MorraLatestLogNumbers (RpsId, StringNumber) Values ( :RpsId, :StringNumber )"));
        sql.Prepare();
        sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(RpsId);
        sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(string);
        sql.ExecQuery();
        sql.Close();

        sql.SetSQL(QStringLiteral("INSERT INTO MorraLatestLifeTimeStamps (RpsID, StringNumber, EstimatedCap, "
                                  "PreciseCap, SOH )  Values (:RpsId, :StringNumber, :EstimatedCapacity, "
                                  ":PreciseCapacity, :SOH )"));
        sql.Prepare();
        sql.ParamByName(QStringLiteral("RpsId")).SetAsInteger(RpsId);
        sql.ParamByName(QStringLiteral("StringNumber")).SetAsInteger(string);
        // The three values start at -1 rather than NULL.
        for (const char* value : {"EstimatedCapacity", "PreciseCapacity", "SOH"})
            sql.ParamByName(QLatin1String(value)).SetAsInteger(-1);
        sql.ExecQuery();
        sql.Close();
    }
    // No event log uploaded yet.
    TLatestEventlogNumberWriterQI(RpsId, -2).DoQuery(sql);
}

TPontalAddQI::TPontalAddQI(int pontalId, QString name, QString location)
    : PontalId(pontalId), Name(std::move(name)), Location(std::move(location))
{
}

void TPontalAddQI::DoQuery(TIBSQL& sql)
{
    // The same function gives the name for creating, for the Pontals row and for dropping, so the
    // three agree.
    const QString table = GetPontalTableName(PontalId);
    TAddRpsQI(PontalId, Name, Location).DoQuery(sql);
    sql.SetSQL(QStringLiteral("INSERT INTO Pontals (PontalID, ValueTableName) VALUES (:PontalID, :ValueTableName)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("PontalID")).SetAsInteger(PontalId);
    sql.ParamByName(QStringLiteral("ValueTableName")).SetAsString(table);
    sql.ExecQuery();
    sql.Close();
    // A table name can't be a statement parameter, so it is joined into the text. The table has to
    // exist before its index and trigger can be made.
    Run(sql, QStringLiteral("CREATE TABLE ") + table
                 + QStringLiteral(" (EventID INTEGER NOT NULL, theTIMESTAMP TIMESTAMP NOT NULL)"));
    Run(sql, CreatePontalEventIndexSql(table));
    // The trigger sets EventID before the row is stored, so an insert may leave out this NOT NULL
    // column, and a given value is overwritten. The tables share the generator gPontalEventID:
    // inserts into two of them may get 7 and 8, so one table's numbers can have gaps.
    Run(sql, QStringLiteral("CREATE TRIGGER ") + table + QStringLiteral("_BeforeInsert FOR ") + table
                 + QStringLiteral(" BEFORE INSERT AS ") + QStringLiteral(" BEGIN ")
                 + QStringLiteral("   New.EventID = Gen_ID(gPontalEventID, 1); ") + QStringLiteral(" END "));
}

void TDeleteRpsQI::DoQuery(TIBSQL& sql)
{
    Run(sql, QStringLiteral("DELETE FROM Rps WHERE RpsID = %1").arg(RpsId));
}

void TPontalDeleteQI::DoQuery(TIBSQL& sql)
{
    TDeleteRpsQI(PontalId).DoQuery(sql);
    // Firebird drops the table's index and trigger along with it.
    Run(sql, QStringLiteral("DROP TABLE ") + GetPontalTableName(PontalId));
}

}  // namespace ovd
