#pragma once
// The writer of one data-log record: a sample the program took while polling (local) or a record
// uploaded from the device's own data log (remote). A record of a device that has left the RPS list
// is not written, an uploaded record is not written twice, and an uploaded record advances the
// device's latest data-log number when asked to.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/EventLogWriterQI.h"

#include <QString>
#include <array>
#include <cstdint>

namespace ovd {

// The eight measured values, in column order: AC voltage, bus voltage, load current, battery
// current, battery temperature, capacity remaining, Ah discharged, auxiliary temperature.
using TDataLogValues = std::array<float, 8>;

enum : std::uint8_t {
    dsLocal = 1,
    dsRemote = 2,
};

class TDataLogWriterQI : public TDBQIWriter {
public:
    TDataLogWriterQI(int rpsId, bool updateLatestNumber, int recordNumber, QString note, std::uint8_t dataSourceId,
                     const TDataLogValues& values, TDateTime timeStamp);

    const int RpsId;
    const TDateTime TimeStamp;
    const TDataLogValues Values;
    const std::uint8_t DataSourceId;
    const QString Note;
    const int RecordNumber;
    const bool UpdateLatestNumber;

    // Set by whoever queues the item; without it every device counts as live.
    TRpsLiveCheck RpsIsLive;

    // Records uploaded from a device go: the next upload fetches them again.
    bool IsDiscardable() const override { return RecordNumber >= 0; }
    // The records of a poll round, queued one after another, are written in one transaction and one
    // forced write; each record's latest number goes in the same transaction as the record.
    bool SharesTransaction() const override { return true; }

protected:
    void DoQuery(TIBSQL& sql) override;
};

// Whether the table holds an entry of the device with that record number whose time stamp lies less
// than a day before timeStamp, or after it: the same entry uploaded again.
bool HasUploadedRecord(TIBSQL& sql, const QString& table, int rpsId, int recordNumber, TDateTime timeStamp);

}  // namespace ovd
