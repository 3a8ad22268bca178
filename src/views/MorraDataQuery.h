#pragma once
// The logs of a Morra battery monitor: analogue values of one string or of the whole battery, and
// the battery, string and bloc lifetime estimates. Each is read for one device through a string
// and bloc filter that the database layer writes into its filter tables before the read. The base
// also lays its exports out with one date-and-time field per row.

#include "core/DateTime.h"
#include "db/MorraLogType.h"
#include "devices/framework/StringBlocFilter.h"
#include "views/DataQuery.h"

#include <array>
#include <cstdint>

namespace ovd {

// What the Morra rows store for "no value".
constexpr int kNoByteValue = 255;
constexpr int kNoWordValue = 65535;
constexpr int kNoIntegerValue = -1;

// The column layouts (query kinds) of the five Morra logs.
enum : int {
    kMorraAnalogString = 16,
    kMorraAnalogBattery = 17,
    kMorraBatteryLifeTime = 18,
    kMorraStringLifeTime = 19,
    kMorraBlocLifeTime = 20,
};

class TMorraDataRec : public TDataRecord {
public:
    int GetImageIndex(int) const override { return -1; }
    int GetStorageTable() const override { return 3; }
    QString GetFieldText(int column) const override;
    double GetFieldFloat(int column) const override;
    void Assign(const TDataRecord& source) override;
    virtual void LoadFromSql(const TIBSQL& sql) = 0;

    // "N/A" for the value's "no value", else the number.
    static QString ByteToText(int value) { return ValueToText(value, kNoByteValue); }
    static QString WordToText(int value) { return ValueToText(value, kNoWordValue); }
    static QString IntegerToText(int value) { return ValueToText(value, kNoIntegerValue); }
    static QString ValueToText(int value, int none);

    int Id = -1;
    TDateTime TimeStamp = 0;
    int BlocsPerString = 0;
};

class TMorraDataQuery : public TDataQuery {
public:
    explicit TMorraDataQuery(HWND form = kNoWindow) : TDataQuery(form) {}

    QString GetRefreshSql() const override;
    QString GetUpdateSql() const override;
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) override;
    void WriteExportHeader(QStringList& file) override;
    void WriteExportRecord(QStringList& file, const TDataRecord& row) override;
    void WriteExportFooter(QStringList& file, int scope) override;
    const TStringBlocFilter* GetStringBlocFilter() const override { return &Filter; }
    bool IsMorraDataQuery() const override { return true; }
    // Takes the strings and blocs to show before a read.
    virtual void SetStringBlocFilter(const TStringBlocFilter& filter) { Filter.Assign(filter); }

    int RpsId = -1;
    TStringBlocFilter Filter;

protected:
    // An empty row of the query's row class.
    virtual std::unique_ptr<TMorraDataRec> NewRecord() const = 0;
};

// ---- analogue values ----

class TMorraDataRecAnalogValues : public TMorraDataRec {
public:
    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override { return GetFieldInteger(column); }
    double GetFieldFloat(int column) const override;
    int GetFieldPrecision(int column) const override;
    int GetStorageTable() const override { return 2; }
    void Assign(const TDataRecord& source) override;

    int LogType = 0;
    int RecordNumber = -2;
    int StringNumber = 0;
    float Current = 0;
    float StringTemperature = 0;
    float AmbientTemperature = 0;
    int AmpHoursDischarged = kNoIntegerValue;
    int DischargeNumber = 0;
    bool DischargeNumberNull = true;

protected:
    // The first nine result columns, and the discharge number at its position.
    void LoadCommon(const TIBSQL& sql, int dischargeNumberPosition);
};

class TMorraDataRecAnalogValuesString : public TMorraDataRecAnalogValues {
public:
    QString GetFieldText(int column) const override;
    double GetFieldFloat(int column) const override;
    std::unique_ptr<TDataRecord> Clone() const override;
    void Assign(const TDataRecord& source) override;
    void LoadFromSql(const TIBSQL& sql) override;

    // Millivolts of blocs 1 to 25; kNoWordValue where there is none.
    std::array<int, 25> BlocVoltages;

    TMorraDataRecAnalogValuesString() { BlocVoltages.fill(kNoWordValue); }

private:
    // The bloc of a Bloc k (V) column, or -1.
    static int BlocOf(int column);
};

class TMorraDataRecAnalogValuesBattery : public TMorraDataRecAnalogValues {
public:
    QString GetFieldText(int column) const override;
    double GetFieldFloat(int column) const override;
    std::unique_ptr<TDataRecord> Clone() const override;
    void Assign(const TDataRecord& source) override;
    void LoadFromSql(const TIBSQL& sql) override;

    float AverageBlocVoltage = 0;
};

class TMorraDataQueryAnalogValues : public TMorraDataQuery {
public:
    explicit TMorraDataQueryAnalogValues(HWND form = kNoWindow);
};

// One column per bloc of a string: Bloc 1 (V) to Bloc N (V), N the filter's blocs per string.
class TMorraDataQueryAnalogValuesString : public TMorraDataQueryAnalogValues {
public:
    explicit TMorraDataQueryAnalogValuesString(HWND form = kNoWindow);
    int GetColumnId(int index) const override;
    void SetStringBlocFilter(const TStringBlocFilter& filter) override;

protected:
    std::unique_ptr<TMorraDataRec> NewRecord() const override;

private:
    int ShownBlocs() const;
};

class TMorraDataQueryAnalogValuesBattery : public TMorraDataQueryAnalogValues {
public:
    explicit TMorraDataQueryAnalogValuesBattery(HWND form = kNoWindow);

protected:
    std::unique_ptr<TMorraDataRec> NewRecord() const override;
};

// ---- lifetime estimates ----

// The lifetime rows share their values; each class reads those its procedure returns.
class TMorraDataRecLifeTime : public TMorraDataRec {
public:
    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override { return GetFieldInteger(column); }
    double GetFieldFloat(int column) const override;
    void Assign(const TDataRecord& source) override;

    int StringNumber = 0;
    int BlocNumber = 0;
    int EstimatedCapacity = kNoWordValue;
    int PreciseCapacity = kNoWordValue;
    int StateOfHealth = kNoByteValue;
    TDateTime EstimatedCapacityDate = 0;
    TDateTime PreciseCapacityDate = 0;
    TDateTime StateOfHealthDate = 0;

protected:
    // Id and time stamp, then the values from position first on: the three values, and the three
    // dates when withDates.
    void LoadValues(const TIBSQL& sql, int first, bool withDates);
};

class TMorraDataRecBatteryLifeTime : public TMorraDataRecLifeTime {
public:
    std::unique_ptr<TDataRecord> Clone() const override;
    void LoadFromSql(const TIBSQL& sql) override;
};

class TMorraDataRecStringLifeTime : public TMorraDataRecLifeTime {
public:
    std::unique_ptr<TDataRecord> Clone() const override;
    void LoadFromSql(const TIBSQL& sql) override;
};

class TMorraDataRecBlocLifeTime : public TMorraDataRecLifeTime {
public:
    std::unique_ptr<TDataRecord> Clone() const override;
    void LoadFromSql(const TIBSQL& sql) override;
};

class TMorraDataQueryBatteryLifeTime : public TMorraDataQuery {
public:
    explicit TMorraDataQueryBatteryLifeTime(HWND form = kNoWindow);

protected:
    std::unique_ptr<TMorraDataRec> NewRecord() const override;
};

class TMorraDataQueryStringLifeTime : public TMorraDataQuery {
public:
    explicit TMorraDataQueryStringLifeTime(HWND form = kNoWindow);

protected:
    std::unique_ptr<TMorraDataRec> NewRecord() const override;
};

class TMorraDataQueryBlocLifeTime : public TMorraDataQuery {
public:
    explicit TMorraDataQueryBlocLifeTime(HWND form = kNoWindow);

protected:
    std::unique_ptr<TMorraDataRec> NewRecord() const override;
};

}  // namespace ovd
