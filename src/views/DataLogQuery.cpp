/*
 * Reads the DataLogRecords rows of one device and answers for their cells by catalogue column id.
 * SetRpsId takes the device's model and picks the column layout; the base query then runs the SQL
 * built here and calls CreateRecord as it reads the result. A record keeps its values as numbers
 * plus a bit mask of the missing ones, and its text, number and sort getters all work from those.
 * The SQL and footer helpers take the procedure or query as an argument, so they are not tied to
 * this class.
 */
#include "views/DataLogQuery.h"

#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "db/IBSQL.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"

#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// Layouts of the data log: the Fyrna one, and the others with and without the aux temperature.
constexpr int kFyrnaLayout = 10;
constexpr int kAuxTemperatureLayout = 8;
constexpr int kPlainLayout = 9;

// Result positions of "DataLogRecords".
enum : int {
    // The rows come from SELECT * and are read by position, so this order must match the
    // procedure's output columns.
    dlrDataID, dlrTimeStamp, dlrBusVoltage, dlrACVoltage, dlrLoadCurrent, dlrBatteryCurrent, dlrBatteryTemperature,
    dlrCapacityRemaining, dlrAhDischarged, dlrDataSourceID, dlrNote, dlrRecordNumber, dlrAuxTemp,
};

}  // namespace

QString DeviceRefreshSql(const QString& procedure, int rpsId)
{
    return Format(QStringLiteral("SELECT * FROM %s(%d, 0, %s, %s )"),
                  {procedure, rpsId, QStringLiteral(":gt"), QStringLiteral(":lt")});
}

QString DeviceUpdateSql(const QString& procedure, int rpsId)
{
    // The doubled percent sign leaves a plain %d in the result, which FormatUpdateSql replaces
    // with the highest id just before the read runs.
    return Format(QStringLiteral("SELECT * FROM %s(%d, %%d, %s, %s )"),
                  {procedure, rpsId, QStringLiteral(":gt"), QStringLiteral(":lt")});
}

void WriteDeviceExportFooter(TDataQuery& query, QStringList& file, int scope, int rpsId)
{
    // The qualified name calls the base version directly. A virtual call would reach an override
    // such as TDataLogQuery's, which calls this function again without end.
    query.TDataQuery::WriteExportFooter(file, scope);
    file << QString();
    const TRps* rps = GetRpsList().FindRps(rpsId);
    file << (rps ? TranslateFormat(QStringLiteral("Data shown is for %s."), {rps->Name})
                 : TranslateText(QStringLiteral("Data shown is for an unknown Rps")));
}

// ---- TDataLogRec ----

TDataLogRec::TDataLogRec(const TDataLogQuery* query, const TIBSQL& sql) : Query(query)
{
    LoadFromSql(sql);
}

void TDataLogRec::LoadFromSql(const TIBSQL& sql)
{
    DataId = sql.Fields(dlrDataID).AsInteger();
    TimeStamp = sql.Fields(dlrTimeStamp).AsDateTime();
    DataSource = sql.Fields(dlrDataSourceID).AsInteger();
    SetNote(sql.Fields(dlrNote).AsString());
    RecordNumber = ReadNullableInteger(dlrRecordNumber, sql);
    // Listed in TValue order, not in result order, because the loop index is at once the place in
    // Values and the bit in NotAvailable. A NULL load current, value 2, sets bit value 4.
    static constexpr std::array<int, dvCount> kPositions = {dlrACVoltage,        dlrBusVoltage,      dlrLoadCurrent,
                                                            dlrBatteryCurrent,   dlrBatteryTemperature,
                                                            dlrCapacityRemaining, dlrAhDischarged,   dlrAuxTemp};
    NotAvailable = 0;
    for (int value = 0; value < dvCount; ++value) {
        const TIBField field = sql.Fields(kPositions[static_cast<std::size_t>(value)]);
        // NULL becomes NaN so that it takes the same path as a stored value that is not finite.
        double x = field.IsNull() ? std::nan("") : field.AsDouble();
        if (!std::isfinite(x)) {
            NotAvailable |= static_cast<std::uint8_t>(1u << value);
            x = kUnavailable;
        }
        Values[static_cast<std::size_t>(value)] = x;
    }
}

// Callers must test for dvCount before they index Values, as it lies one past the end.
TDataLogRec::TValue TDataLogRec::ValueOf(int column)
{
    switch (column) {
    case 17: return dvAcVoltage;
    case 18: return dvBusVoltage;
    case 19: return dvLoadCurrent;
    case 20: return dvBatteryCurrent;
    case 21: return dvBatteryTemperature;
    case 22: return dvCapacityRemaining;
    case 23: return dvAhDischarged;
    case 24: return dvAuxTemperature;
    default: return dvCount;
    }
}

QString TDataLogRec::GetFieldText(int column) const
{
    const TFormatSettings& settings = GetFormatSettings();
    switch (column) {
    case 1:
        return DateTimeToQDateTime(TimeStamp).toString(settings.ShortDateFormat);
    case 2:
        return DateTimeToQDateTime(TimeStamp).toString(settings.LongTimeFormat);
    case 39:
        return GetDataSourceText(DataSource);
    case 42:
        return NoteLine();
    case 56:
        return RecordNumberText(RecordNumber);
    default:
        break;
    }
    const TValue value = ValueOf(column);
    if (value == dvCount)
        return {};
    if (!IsAvailable(value))
        return TranslateText(QStringLiteral("N/A"));
    double x = Values[static_cast<std::size_t>(value)];
    // The conversion touches the text alone; GetFieldFloat returns the temperature as it was
    // loaded.
    if (value == dvBatteryTemperature || value == dvAuxTemperature)
        x = TemperatureToDisplay(x);
    return FloatToStrFixed(x, GetFieldPrecision(column));
}

int TDataLogRec::GetFieldInteger(int column) const
{
    if (column == 39)
        return DataSource;
    return column == 56 ? RecordNumber : 0;
}

int TDataLogRec::GetSortOrdinal(int column) const
{
    // The rank orders the sources by translated name, where GetFieldInteger gives the stored code.
    if (column == 39)
        return LookupRank(TLookupTable::DataSources, DataSource);
    return column == 56 ? RecordNumber : 0;
}

double TDataLogRec::GetFieldFloat(int column) const
{
    // Both columns return the whole date and time, so comparing times of different days puts the
    // earlier day first.
    if (column == 1 || column == 2)
        return TimeStamp;
    const TValue value = ValueOf(column);
    return value == dvCount ? 0.0 : Values[static_cast<std::size_t>(value)];
}

int TDataLogRec::GetFieldPrecision(int column) const
{
    return Query ? Query->GetColumnPrecision(column, MonitorType) : ColumnPrecision(column, MonitorType);
}

std::unique_ptr<TDataRecord> TDataLogRec::Clone() const
{
    auto copy = std::make_unique<TDataLogRec>();
    copy->Assign(*this);
    return copy;
}

void TDataLogRec::Assign(const TDataRecord& source)
{
    TDataRecord::Assign(source);
    // A source of another record type passes on its note and nothing else.
    if (const auto* row = dynamic_cast<const TDataLogRec*>(&source)) {
        MonitorType = row->MonitorType;
        DataId = row->DataId;
        TimeStamp = row->TimeStamp;
        DataSource = row->DataSource;
        Values = row->Values;
        NotAvailable = row->NotAvailable;
        RecordNumber = row->RecordNumber;
        Query = row->Query;
    }
}

// ---- TDataLogQuery ----

TDataLogQuery::TDataLogQuery(HWND form) : TDataQuery(form)
{
    Title = TranslateText(QStringLiteral("Datalog"));
    ProcedureName = QStringLiteral("DataLogRecords");
    QueryKind = kAuxTemperatureLayout;
}

void TDataLogQuery::SetRpsId(int rpsId)
{
    RpsId = rpsId;
    Title = TranslateText(QStringLiteral("Datalog"));
    ProcedureName = QStringLiteral("DataLogRecords");
    const TRps* rps = GetRpsList().FindRps(rpsId);
    // An unknown device, or one without an identity, leaves the model and layout as they were.
    if (!rps || !rps->Identity)
        return;
    MonitorType = rps->Identity->MonitorType;
    int kind = kPlainLayout;
    if (MonitorType == TMonitorType::Fyrna)
        kind = kFyrnaLayout;
    else if (rps->GetDataLogKindFlag())
        kind = kAuxTemperatureLayout;
    // New columns reset the list model, so they are made only on a real change of layout. Before
    // the first Refresh there are none to replace, and Refresh creates them.
    if (kind != QueryKind) {
        QueryKind = kind;
        if (ColumnsCreated)
            CreateColumns();
    }
}

std::unique_ptr<TDataRecord> TDataLogQuery::CreateRecord(TIBSQL& sql)
{
    auto row = std::make_unique<TDataLogRec>(this, sql);
    // The constructor does not set the model, and GetFieldPrecision needs it to choose the
    // decimals.
    row->MonitorType = MonitorType;
    // The highest id seen is where the next read of new rows starts.
    if (row->DataId > HighestId)
        HighestId = row->DataId;
    return row;
}

void TDataLogQuery::WriteExportFooter(QStringList& file, int scope)
{
    WriteDeviceExportFooter(*this, file, scope, RpsId);
}

}  // namespace ovd
