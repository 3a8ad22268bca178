#pragma once
// The data log of one device as the data-log tab lists it: the rows of "DataLogRecords" for the
// device, in the column layout of its model (the Fyrna layout with the capacity remaining; the
// others with the Ah discharged, and the auxiliary temperature where the model logs one).

#include "core/DateTime.h"
#include "core/MonitorType.h"
#include "views/DataQuery.h"

#include <array>
#include <cstdint>

namespace ovd {

class TDataLogQuery;

// The read of one device's rows: all (above id 0) or those above the highest id seen ("%d").
QString DeviceRefreshSql(const QString& procedure, int rpsId);
QString DeviceUpdateSql(const QString& procedure, int rpsId);
// The framework's footer, an empty line, then which device the rows are of.
void WriteDeviceExportFooter(TDataQuery& query, QStringList& file, int scope, int rpsId);

class TDataLogRec : public TDataRecord {
public:
    // The eight values in the order of their unavailable bits.
    enum TValue : int { dvAcVoltage, dvBusVoltage, dvLoadCurrent, dvBatteryCurrent, dvBatteryTemperature,
                        dvCapacityRemaining, dvAhDischarged, dvAuxTemperature, dvCount };
    // What an unavailable value holds: an ascending sort puts it first.
    static constexpr double kUnavailable = -999999.0;

    TDataLogRec() = default;
    // Remembers the query, then loads the current result row.
    TDataLogRec(const TDataLogQuery* query, const TIBSQL& sql);

    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override;
    double GetFieldFloat(int column) const override;
    int GetFieldPrecision(int column) const override;
    int GetImageIndex(int) const override { return -1; }
    int GetStorageTable() const override { return 1; }
    int GetNoteKey() const override { return DataId; }
    std::unique_ptr<TDataRecord> Clone() const override;
    void Assign(const TDataRecord& source) override;
    void LoadFromSql(const TIBSQL& sql);

    bool IsAvailable(TValue value) const { return (NotAvailable & (1u << value)) == 0; }

    TMonitorType MonitorType = TMonitorType::Fyrna;
    int DataId = -1;
    TDateTime TimeStamp = 0;
    int DataSource = 0;
    std::array<double, dvCount> Values{};
    std::uint8_t NotAvailable = 0;
    // -2 when the database holds none.
    int RecordNumber = -2;
    const TDataLogQuery* Query = nullptr;

private:
    // The value shown in a column, or dvCount for a column without one.
    static TValue ValueOf(int column);
};

class TDataLogQuery : public TDataQuery {
public:
    explicit TDataLogQuery(HWND form = kNoWindow);
    ~TDataLogQuery() override { DetachReader(); }

    // The device whose rows are read: its model chooses the layout.
    void SetRpsId(int rpsId);

    QString GetRefreshSql() const override { return DeviceRefreshSql(ProcedureName, RpsId); }
    QString GetUpdateSql() const override { return DeviceUpdateSql(ProcedureName, RpsId); }
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) override;
    void WriteExportFooter(QStringList& file, int scope) override;
    TNoteKind GetNoteKind() const override { return TNoteKind::DataLog; }

    int RpsId = -1;
    TMonitorType MonitorType = TMonitorType::Fyrna;
};

}  // namespace ovd
