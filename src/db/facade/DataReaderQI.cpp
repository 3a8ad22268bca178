#include "db/facade/DataReaderQI.h"

#include "db/IBSQL.h"
#include "db/IBTransaction.h"

namespace ovd {

namespace {

void Run(TIBSQL& sql, const QString& text)
{
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
}

}  // namespace

TDataReaderQI::TDataReaderQI(int kind, HWND window, const TIntList& rpsIds, const TStringBlocFilter* stringBlocFilter,
                             const TDateRestriction& restriction)
    : Kind(kind), Window(window), FRestriction(restriction)
{
    FRpsIds.Assign(rpsIds);
    if (stringBlocFilter)
        FStringBlocFilter = *stringBlocFilter;
}

void TDataReaderQI::SetTransactionParams(TIBTransaction& transaction)
{
    // The filter tables are written before the read.
    transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version")};
}

void TDataReaderQI::DoQuery(TIBSQL& sql)
{
    TRpsFilterTableWriterQI(FRpsIds).DoQuery(sql);
    if (FStringBlocFilter)
        TMorraBlocStringFilterListWriterQI(*FStringBlocFilter).DoQuery(sql);
    if (!Cancelled && Hooks.OnBeforeQuery)
        Hooks.OnBeforeQuery(*this, sql);
    sql.SetSQL(SqlText);
    sql.Prepare();
    TDateTime greaterThan = 0;
    TDateTime lessThan = 0;
    FRestriction.GetDateRange(QDateTimeToDateTime(QDateTime::currentDateTime()), greaterThan, lessThan);
    sql.ParamByName(QStringLiteral("gt")).SetAsDateTime(greaterThan);
    sql.ParamByName(QStringLiteral("lt")).SetAsDateTime(lessThan);
    if (!Cancelled && Hooks.OnPrepared)
        Hooks.OnPrepared(*this, sql);
    sql.ExecQuery();
    if (!Cancelled && Hooks.OnRows)
        Hooks.OnRows(*this, sql);
    if (!Cancelled)
        PostMessage(Window, WM_DATA_READ, Handle, Kind);
}

void TRpsFilterTableWriterQI::DoQuery(TIBSQL& sql)
{
    Run(sql, QStringLiteral("DELETE FROM RpsFilterList"));
    sql.Close();
    // One statement prepared once for every id: a text per id cost a prepare each, seconds for a
    // network's ten thousand devices.
    sql.SetSQL(QStringLiteral("INSERT INTO RpsFilterList (RpsID) VALUES (:RpsID)"));
    sql.Prepare();
    for (int i = 0; i < FRpsIds.Count(); ++i) {
        sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(FRpsIds.GetItem(i));
        sql.ExecQuery();
    }
    sql.Close();
}

void TMorraBlocStringFilterListWriterQI::DoQuery(TIBSQL& sql)
{
    Run(sql, QStringLiteral("DELETE FROM MorraStringFilterList"));
    Run(sql, QStringLiteral("DELETE FROM MorraBlocFilterList"));
    for (int number : FFilter.SelectedStrings())
        Run(sql, QStringLiteral("INSERT INTO MorraStringFilterList (StringNumber) VALUES (%1)").arg(number));
    for (int number : FFilter.SelectedBlocs())
        Run(sql, QStringLiteral("INSERT INTO MorraBlocFilterList (BlocNumber) VALUES (%1)").arg(number));
    sql.Close();
}

}  // namespace ovd
