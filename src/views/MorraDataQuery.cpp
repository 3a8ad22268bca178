/*
 * Turns the result rows of the Morra stored procedures into typed records, and gives their fields
 * as text, numbers and export lines. Each query's constructor sets the procedure name, and its
 * NewRecord supplies the row class whose LoadFromSql knows that procedure's result positions, so
 * the two must stay matched. CreateRecord joins them: it makes the empty row, passes on the bloc
 * count of the filter, then loads. SQL NULL becomes a stored marker on loading, which the field
 * methods later turn into "N/A", a dash or blank text. The string analogue query also fits its
 * column layout to the filter's bloc count.
 */
#include "views/MorraDataQuery.h"

#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "db/IBSQL.h"
#include "views/DataLogQuery.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr int kMaxBlocs = 25;
// Bloc k has column id 61 + k - 1, so blocs 1 to 25 take ids 61 to 85.
constexpr int kFirstBlocColumn = 61;
constexpr int kDateAndTimeColumn = 3;
// Result positions of the analogue procedures.
constexpr int kFirstBlocPosition = 9;
// The blocs take result positions 9 to 33 at most, so this position is fixed whatever the bloc
// count.
constexpr int kStringDischargeNumberPosition = 35;
constexpr int kAveragePosition = 9;
constexpr int kBatteryDischargeNumberPosition = 11;
// Layout positions of the string analogue kind: the fixed columns, the first bloc and the three after
// the blocs.
constexpr int kFixedColumns = 7;
// Equals the 7 fixed columns plus 25 blocs: the base layout reserves room for the most blocs, and
// GetColumnId skips the unused ones.
constexpr int kTailPosition = 32;

QString DateTimeText(TDateTime value)
{
    const TFormatSettings& settings = GetFormatSettings();
    return DateTimeToQDateTime(value).toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
}

QString NotAvailableText()
{
    return TranslateText(QStringLiteral("N/A"));
}

// A finite value with its decimals, else "N/A".
QString FiniteText(double value, int decimals)
{
    return std::isfinite(value) ? FloatToStrFixed(value, decimals) : NotAvailableText();
}

double ToDisplayScale(double celsius)
{
    return TemperatureToDisplay(celsius);
}

// An integer column; SQL NULL as none.
int ReadInteger(const TIBSQL& sql, int position, int none)
{
    const TIBField field = sql.Fields(position);
    return field.IsNull() ? none : field.AsInteger();
}

// NULL becomes NaN rather than 0, so a missing measurement stays distinct from a measured zero and
// FiniteText can show it as "N/A".
float ReadFloat(const TIBSQL& sql, int position)
{
    const TIBField field = sql.Fields(position);
    return field.IsNull() ? std::nanf("") : static_cast<float>(field.AsDouble());
}

// NULL becomes 0, which the lifetime rows show as blank text.
TDateTime ReadDate(const TIBSQL& sql, int position)
{
    const TIBField field = sql.Fields(position);
    return field.IsNull() ? 0 : field.AsDateTime();
}

// The copy gets its values through Assign alone, so a field added to a row class but not to its
// Assign is lost in every clone.
template <class TRow>
std::unique_ptr<TDataRecord> CloneRow(const TRow& row)
{
    auto copy = std::make_unique<TRow>();
    copy->Assign(row);
    return copy;
}

}  // namespace

// ---- TMorraDataRec ----

QString TMorraDataRec::ValueToText(int value, int none)
{
    return value == none ? NotAvailableText() : QString::number(value);
}

QString TMorraDataRec::GetFieldText(int column) const
{
    const TFormatSettings& settings = GetFormatSettings();
    if (column == 1)
        return DateTimeToQDateTime(TimeStamp).toString(settings.ShortDateFormat);
    if (column == 2)
        return DateTimeToQDateTime(TimeStamp).toString(settings.LongTimeFormat);
    return {};
}

double TMorraDataRec::GetFieldFloat(int column) const
{
    // Both the date and the time column give the whole stamp, so comparing this value in the time
    // column still takes the date into account.
    return column == 1 || column == 2 ? TimeStamp : 0.0;
}

void TMorraDataRec::Assign(const TDataRecord& source)
{
    TDataRecord::Assign(source);
    // A source of another row class passes on just the part it shares. Each Assign below calls its
    // base first and then tests for its own class in the same way.
    if (const auto* row = dynamic_cast<const TMorraDataRec*>(&source)) {
        Id = row->Id;
        TimeStamp = row->TimeStamp;
        BlocsPerString = row->BlocsPerString;
    }
}

// ---- TMorraDataQuery ----

QString TMorraDataQuery::GetRefreshSql() const
{
    // The procedure name comes from the derived constructor, and RpsId stays -1 until the device
    // is set.
    return DeviceRefreshSql(ProcedureName, RpsId);
}

QString TMorraDataQuery::GetUpdateSql() const
{
    return DeviceUpdateSql(ProcedureName, RpsId);
}

std::unique_ptr<TDataRecord> TMorraDataQuery::CreateRecord(TIBSQL& sql)
{
    std::unique_ptr<TMorraDataRec> row = NewRecord();
    // Must come before LoadFromSql, because the string row uses it to decide how many bloc
    // positions to read.
    row->BlocsPerString = Filter.BlocCount;
    row->LoadFromSql(sql);
    // Keeps the maximum instead of the last id, so the result does not depend on the order in
    // which rows arrive.
    if (row->Id > HighestId)
        HighestId = row->Id;
    return row;
}

void TMorraDataQuery::WriteExportHeader(QStringList& file)
{
    const QString sep = GetExportSeparator();
    file << Title + sep + sep + QDate::currentDate().toString(GetFormatSettings().ShortDateFormat);
    file << QString() << QString();
    // The leading separator leaves the first field empty, as WriteExportRecord does, so that
    // captions stand above their values.
    QString captions = sep + GetColumnTitle(kDateAndTimeColumn);
    // Positions 0 and 1 are left out, since the single date-and-time field is written instead. A
    // position without a column id is skipped here and in WriteExportRecord alike; changing one
    // loop alone would shift the captions against the values.
    for (int position = 2; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            captions += sep + GetColumnTitle(column);
    file << captions << QString();
}

void TMorraDataQuery::WriteExportRecord(QStringList& file, const TDataRecord& row)
{
    const auto* morra = dynamic_cast<const TMorraDataRec*>(&row);
    // The list is started afresh for each row. A row of a foreign class gets an empty date field
    // rather than none, which keeps the later fields in place.
    ExportLines = QStringList{QString(), morra ? DateTimeText(morra->TimeStamp) : QString()};
    for (int position = 2; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            ExportLines << row.GetFieldText(column);
    file << JoinExportFields(ExportLines);
}

void TMorraDataQuery::WriteExportFooter(QStringList& file, int scope)
{
    WriteDeviceExportFooter(*this, file, scope, RpsId);
}

// ---- analogue values ----

void TMorraDataRecAnalogValues::LoadCommon(const TIBSQL& sql, int dischargeNumberPosition)
{
    // Positions 0 to 8 are the same for the string and the battery procedure; the discharge
    // number's position is not, so the caller passes it (35 or 11).
    Id = sql.Fields(0).AsInteger();
    TimeStamp = sql.Fields(1).AsDateTime();
    LogType = sql.Fields(2).AsInteger();
    RecordNumber = ReadNullableInteger(3, sql);
    StringNumber = sql.Fields(4).AsInteger();
    Current = ReadFloat(sql, 5);
    StringTemperature = ReadFloat(sql, 6);
    AmbientTemperature = ReadFloat(sql, 7);
    // The amp hours are logged with the samples and the discharges only.
    switch (LogType) {
    case ltOVD2Logged:
    case ltFullDischarge:
    case ltPartialDischargeA:
    case ltPartialDischargeB:
        AmpHoursDischarged = ReadInteger(sql, 8, kNoIntegerValue);
        break;
    default:
        AmpHoursDischarged = kNoIntegerValue;
        break;
    }
    const TIBField discharge = sql.Fields(dischargeNumberPosition);
    // The flag is kept beside the number so that a stored 0 can be told from NULL, which also
    // leaves 0 in DischargeNumber.
    DischargeNumberNull = discharge.IsNull();
    DischargeNumber = DischargeNumberNull ? 0 : discharge.AsInteger();
}

QString TMorraDataRecAnalogValues::GetFieldText(int column) const
{
    switch (column) {
    case 39:
        return LookupName(TLookupTable::MorraLogTypes, LogType);
    case 55:
        return QString::number(StringNumber);
    case 56:
        return RecordNumberText(RecordNumber);
    case 57:
        return FiniteText(Current, 0);
    case 58:
        // The log type decides on the dash before the value is looked at. For other types the
        // marker -1 gives "N/A".
        if (LogType == ltOVD2Logged || LogType == ltWeeklyFloat || LogType == ltYearlyFloat)
            return QStringLiteral("-");
        return IntegerToText(AmpHoursDischarged);
    case 59:
        return FiniteText(ToDisplayScale(StringTemperature), 1);
    case 60:
        return FiniteText(ToDisplayScale(AmbientTemperature), 1);
    case 94:
        return DischargeNumberNull ? NotAvailableText() : QString::number(DischargeNumber);
    default:
        return TMorraDataRec::GetFieldText(column);
    }
}

// GetSortOrdinal returns this value too, so a change here also changes the sort ordinals. A NULL
// discharge number gives -1, which compares below a stored 0.
int TMorraDataRecAnalogValues::GetFieldInteger(int column) const
{
    switch (column) {
    case 39:
        return LogType;
    case 55:
        return StringNumber;
    case 56:
        return RecordNumber;
    case 58:
        return AmpHoursDischarged;
    case 94:
        return DischargeNumberNull ? kNoIntegerValue : DischargeNumber;
    default:
        return 0;
    }
}

double TMorraDataRecAnalogValues::GetFieldFloat(int column) const
{
    switch (column) {
    case 57:
        return Current;
    case 59:
        // Converted as in GetFieldText, so that the number and the text are on the same
        // temperature scale.
        return ToDisplayScale(StringTemperature);
    case 60:
        return ToDisplayScale(AmbientTemperature);
    default:
        return TMorraDataRec::GetFieldFloat(column);
    }
}

// The decimals repeat those GetFieldText uses: none for the current, one for temperatures, three
// for voltages. Change both together.
int TMorraDataRecAnalogValues::GetFieldPrecision(int column) const
{
    if (column == 57)
        return 0;
    if (column == 59 || column == 60)
        return 1;
    if ((column >= kFirstBlocColumn && column < kFirstBlocColumn + kMaxBlocs) || column == 93)
        return 3;
    return ColumnPrecision(column, TMonitorType::Morra);
}

void TMorraDataRecAnalogValues::Assign(const TDataRecord& source)
{
    TMorraDataRec::Assign(source);
    if (const auto* row = dynamic_cast<const TMorraDataRecAnalogValues*>(&source)) {
        LogType = row->LogType;
        RecordNumber = row->RecordNumber;
        StringNumber = row->StringNumber;
        Current = row->Current;
        StringTemperature = row->StringTemperature;
        AmbientTemperature = row->AmbientTemperature;
        AmpHoursDischarged = row->AmpHoursDischarged;
        DischargeNumber = row->DischargeNumber;
        DischargeNumberNull = row->DischargeNumberNull;
    }
}

int TMorraDataRecAnalogValuesString::BlocOf(int column)
{
    // The bloc number counts from 1: column 61 gives 1, column 85 gives 25, and column 86 gives
    // -1. Callers subtract 1 to index the array.
    return column >= kFirstBlocColumn && column < kFirstBlocColumn + kMaxBlocs ? column - kFirstBlocColumn + 1 : -1;
}

void TMorraDataRecAnalogValuesString::LoadFromSql(const TIBSQL& sql)
{
    LoadCommon(sql, kStringDischargeNumberPosition);
    // Clears all 25 entries first, so blocs beyond the string's count read as missing and not as
    // leftovers of an earlier load.
    BlocVoltages.fill(kNoWordValue);
    // The clamp keeps the loop inside the array: a count of 12 reads positions 9 to 20, a count of
    // 30 stops after 25 blocs, and a negative count reads none.
    const int blocs = std::clamp(BlocsPerString, 0, kMaxBlocs);
    for (int bloc = 0; bloc < blocs; ++bloc)
        BlocVoltages[static_cast<std::size_t>(bloc)] = ReadInteger(sql, kFirstBlocPosition + bloc, kNoWordValue);
}

QString TMorraDataRecAnalogValuesString::GetFieldText(int column) const
{
    const int bloc = BlocOf(column);
    if (bloc < 0)
        return TMorraDataRecAnalogValues::GetFieldText(column);
    const int millivolts = BlocVoltages[static_cast<std::size_t>(bloc - 1)];
    // The marker is tested before the division, as 65535 would otherwise pass for 65.535 volts. A
    // stored 2250 becomes 2.25 volts, shown with three decimals.
    return millivolts == kNoWordValue ? NotAvailableText() : FloatToStrFixed(millivolts / 1000.0, 3);
}

double TMorraDataRecAnalogValuesString::GetFieldFloat(int column) const
{
    const int bloc = BlocOf(column);
    if (bloc < 0)
        return TMorraDataRecAnalogValues::GetFieldFloat(column);
    const int millivolts = BlocVoltages[static_cast<std::size_t>(bloc - 1)];
    // NaN stands for a missing voltage here, just as ReadFloat gives it for the other
    // measurements.
    return millivolts == kNoWordValue ? std::nan("") : millivolts / 1000.0;
}

std::unique_ptr<TDataRecord> TMorraDataRecAnalogValuesString::Clone() const
{
    return CloneRow(*this);
}

void TMorraDataRecAnalogValuesString::Assign(const TDataRecord& source)
{
    TMorraDataRecAnalogValues::Assign(source);
    if (const auto* row = dynamic_cast<const TMorraDataRecAnalogValuesString*>(&source))
        BlocVoltages = row->BlocVoltages;
}

void TMorraDataRecAnalogValuesBattery::LoadFromSql(const TIBSQL& sql)
{
    LoadCommon(sql, kBatteryDischargeNumberPosition);
    AverageBlocVoltage = ReadFloat(sql, kAveragePosition);
}

QString TMorraDataRecAnalogValuesBattery::GetFieldText(int column) const
{
    if (column != 93)
        return TMorraDataRecAnalogValues::GetFieldText(column);
    // An average of exactly 0 shows a dash. NULL was loaded as NaN, which is not equal to 0, so it
    // falls through to FiniteText and shows "N/A".
    if (AverageBlocVoltage == 0)
        return QStringLiteral("-");
    return FiniteText(AverageBlocVoltage, 3);
}

double TMorraDataRecAnalogValuesBattery::GetFieldFloat(int column) const
{
    return column == 93 ? AverageBlocVoltage : TMorraDataRecAnalogValues::GetFieldFloat(column);
}

std::unique_ptr<TDataRecord> TMorraDataRecAnalogValuesBattery::Clone() const
{
    return CloneRow(*this);
}

void TMorraDataRecAnalogValuesBattery::Assign(const TDataRecord& source)
{
    TMorraDataRecAnalogValues::Assign(source);
    if (const auto* row = dynamic_cast<const TMorraDataRecAnalogValuesBattery*>(&source))
        AverageBlocVoltage = row->AverageBlocVoltage;
}

TMorraDataQueryAnalogValues::TMorraDataQueryAnalogValues(HWND form) : TMorraDataQuery(form)
{
    Title = TranslateText(QStringLiteral("Analogue Values"));
}

TMorraDataQueryAnalogValuesString::TMorraDataQueryAnalogValuesString(HWND form) : TMorraDataQueryAnalogValues(form)
{
    QueryKind = kMorraAnalogString;
    ProcedureName = QStringLiteral("AnalogValuesStringRecords");
    // Seven fixed columns, N blocs and three tail columns make N + 10 in all, so the last index is
    // N + 9. The filter is a base member and already holds its defaults at this point.
    LastColumnIndex = ShownBlocs() + kFixedColumns + 2;
}

int TMorraDataQueryAnalogValuesString::ShownBlocs() const
{
    // Limits the count to what the layout and the row array can hold. The other methods take the
    // count from here, so that the column index arithmetic agrees.
    return std::clamp(Filter.BlocCount, 0, kMaxBlocs);
}

// Maps a shown position to the base layout by closing the gap of unused blocs. With 12 blocs,
// indexes 0 to 18 pass straight through, 19 to 21 become 32 to 34, and 22 or more gives 0, meaning
// no column.
int TMorraDataQueryAnalogValuesString::GetColumnId(int index) const
{
    const int blocs = ShownBlocs();
    if (index < 0 || index > blocs + kFixedColumns + 2)
        return 0;
    if (index < kFixedColumns + blocs)
        return TDataQuery::GetColumnId(index);
    return TDataQuery::GetColumnId(kTailPosition + index - kFixedColumns - blocs);
}

void TMorraDataQueryAnalogValuesString::SetStringBlocFilter(const TStringBlocFilter& filter)
{
    // Taken before the base stores the new filter, since ShownBlocs reads the filter itself.
    const int before = ShownBlocs();
    TMorraDataQuery::SetStringBlocFilter(filter);
    // Updated before CreateColumns, so that the rebuilt columns meet the new last index.
    LastColumnIndex = ShownBlocs() + kFixedColumns + 2;
    // Columns not yet made are left for later, and an unchanged count keeps the existing ones. The
    // clamped counts are compared, so going from 28 to 30 blocs rebuilds nothing.
    if (ColumnsCreated && ShownBlocs() != before)
        CreateColumns();
}

std::unique_ptr<TMorraDataRec> TMorraDataQueryAnalogValuesString::NewRecord() const
{
    return std::make_unique<TMorraDataRecAnalogValuesString>();
}

TMorraDataQueryAnalogValuesBattery::TMorraDataQueryAnalogValuesBattery(HWND form) : TMorraDataQueryAnalogValues(form)
{
    QueryKind = kMorraAnalogBattery;
    ProcedureName = QStringLiteral("AnalogValuesBatteryRecords");
}

std::unique_ptr<TMorraDataRec> TMorraDataQueryAnalogValuesBattery::NewRecord() const
{
    return std::make_unique<TMorraDataRecAnalogValuesBattery>();
}

// ---- lifetime estimates ----

void TMorraDataRecLifeTime::LoadValues(const TIBSQL& sql, int first, bool withDates)
{
    Id = sql.Fields(0).AsInteger();
    TimeStamp = sql.Fields(1).AsDateTime();
    // The values follow one another from first on: with first at 4, the capacities and the state
    // of health are at 4 to 6 and their dates at 7 to 9. The state of health has the byte marker
    // 255, the capacities the word marker 65535.
    EstimatedCapacity = ReadInteger(sql, first, kNoWordValue);
    PreciseCapacity = ReadInteger(sql, first + 1, kNoWordValue);
    StateOfHealth = ReadInteger(sql, first + 2, kNoByteValue);
    // Without dates the fields keep their initial 0 and show as blank.
    if (!withDates)
        return;
    EstimatedCapacityDate = ReadDate(sql, first + 3);
    PreciseCapacityDate = ReadDate(sql, first + 4);
    StateOfHealthDate = ReadDate(sql, first + 5);
}

QString TMorraDataRecLifeTime::GetFieldText(int column) const
{
    switch (column) {
    case 55:
        return QString::number(StringNumber);
    case 92:
        return QString::number(BlocNumber);
    case 86:
        return WordToText(EstimatedCapacity);
    case 87:
        return WordToText(PreciseCapacity);
    case 88:
        return ByteToText(StateOfHealth);
    case 89:
    case 90:
    case 91: {
        // Goes through GetFieldFloat so that the match of column to date is written once.
        const TDateTime date = GetFieldFloat(column);
        return date == 0 ? QString() : DateTimeText(date);
    }
    default:
        return TMorraDataRec::GetFieldText(column);
    }
}

// Missing values come back as their raw markers, so as sort ordinals 65535 and 255 rank above
// lower readings.
int TMorraDataRecLifeTime::GetFieldInteger(int column) const
{
    switch (column) {
    case 55:
        return StringNumber;
    case 92:
        return BlocNumber;
    case 86:
        return EstimatedCapacity;
    case 87:
        return PreciseCapacity;
    case 88:
        return StateOfHealth;
    default:
        return 0;
    }
}

double TMorraDataRecLifeTime::GetFieldFloat(int column) const
{
    switch (column) {
    case 89:
        return EstimatedCapacityDate;
    case 90:
        return PreciseCapacityDate;
    case 91:
        return StateOfHealthDate;
    default:
        return TMorraDataRec::GetFieldFloat(column);
    }
}

void TMorraDataRecLifeTime::Assign(const TDataRecord& source)
{
    TMorraDataRec::Assign(source);
    if (const auto* row = dynamic_cast<const TMorraDataRecLifeTime*>(&source)) {
        StringNumber = row->StringNumber;
        BlocNumber = row->BlocNumber;
        EstimatedCapacity = row->EstimatedCapacity;
        PreciseCapacity = row->PreciseCapacity;
        StateOfHealth = row->StateOfHealth;
        EstimatedCapacityDate = row->EstimatedCapacityDate;
        PreciseCapacityDate = row->PreciseCapacityDate;
        StateOfHealthDate = row->StateOfHealthDate;
    }
}

void TMorraDataRecBatteryLifeTime::LoadFromSql(const TIBSQL& sql)
{
    // The battery result has neither string nor bloc number, so its values begin right after the
    // time stamp.
    LoadValues(sql, 2, false);
}

std::unique_ptr<TDataRecord> TMorraDataRecBatteryLifeTime::Clone() const
{
    return CloneRow(*this);
}

void TMorraDataRecStringLifeTime::LoadFromSql(const TIBSQL& sql)
{
    StringNumber = sql.Fields(2).AsInteger();
    // The string number at position 2 moves the values on by one, to 3 to 5, with the dates at 6
    // to 8.
    LoadValues(sql, 3, true);
}

std::unique_ptr<TDataRecord> TMorraDataRecStringLifeTime::Clone() const
{
    return CloneRow(*this);
}

void TMorraDataRecBlocLifeTime::LoadFromSql(const TIBSQL& sql)
{
    StringNumber = sql.Fields(2).AsInteger();
    BlocNumber = sql.Fields(3).AsInteger();
    // String and bloc number come first here, so the values start at 4.
    LoadValues(sql, 4, true);
}

std::unique_ptr<TDataRecord> TMorraDataRecBlocLifeTime::Clone() const
{
    return CloneRow(*this);
}

TMorraDataQueryBatteryLifeTime::TMorraDataQueryBatteryLifeTime(HWND form) : TMorraDataQuery(form)
{
    Title = TranslateText(QStringLiteral("Battery Life Time"));
    QueryKind = kMorraBatteryLifeTime;
    // Tied to the row class in NewRecord: the procedure's result order must be the one its
    // LoadFromSql reads. The same holds for the string and bloc queries below.
    ProcedureName = QStringLiteral("BatteryLifeTimeRecords");
}

std::unique_ptr<TMorraDataRec> TMorraDataQueryBatteryLifeTime::NewRecord() const
{
    return std::make_unique<TMorraDataRecBatteryLifeTime>();
}

TMorraDataQueryStringLifeTime::TMorraDataQueryStringLifeTime(HWND form) : TMorraDataQuery(form)
{
    Title = TranslateText(QStringLiteral("String Life Time"));
    QueryKind = kMorraStringLifeTime;
    ProcedureName = QStringLiteral("StringLifeTimeRecords");
}

std::unique_ptr<TMorraDataRec> TMorraDataQueryStringLifeTime::NewRecord() const
{
    return std::make_unique<TMorraDataRecStringLifeTime>();
}

TMorraDataQueryBlocLifeTime::TMorraDataQueryBlocLifeTime(HWND form) : TMorraDataQuery(form)
{
    Title = TranslateText(QStringLiteral("Bloc Life Time"));
    QueryKind = kMorraBlocLifeTime;
    ProcedureName = QStringLiteral("BlocLifeTimeRecords");
}

std::unique_ptr<TMorraDataRec> TMorraDataQueryBlocLifeTime::NewRecord() const
{
    return std::make_unique<TMorraDataRecBlocLifeTime>();
}

}  // namespace ovd
