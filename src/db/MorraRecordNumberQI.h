#pragma once
// The Morra's latest stored record numbers: one row per device and battery string, with a
// record-number column per uploaded log and a log-number column per discharge log, so that the next
// upload continues where the last one ended; and the device's latest event-log number.

#include "db/DBQueueItem.h"
#include "db/MorraLogType.h"

#include <cstdint>

namespace ovd {

constexpr int kMorraStringCount = 4;
// What the readers give when nothing is stored.
constexpr int kMorraNoRecordNumber = -2;

// The columns of a log type; raises for a log without one.
QString MorraRecordNumberColumn(std::uint8_t logType);
QString MorraLogNumberColumn(std::uint8_t logType);

class TMorraRecordNumberWriterQI : public TDBQIWriter {
public:
    TMorraRecordNumberWriterQI(int rpsId, int stringNumber, int recordNumber, std::uint8_t logType)
        : RpsId(rpsId), StringNumber(stringNumber), RecordNumber(recordNumber), LogType(logType)
    {
    }

    const int RpsId;
    const int StringNumber;
    const int RecordNumber;
    const std::uint8_t LogType;

    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;
    // Setting a number again after a rollback sets the same.
    bool SharesTransaction() const override { return true; }

protected:
    virtual QString AssignedColumns() const;
    virtual void BindValues(TIBSQL& sql) const;
};

// The weekly and yearly logs.
class TFloatRecordNumberWriterQI : public TMorraRecordNumberWriterQI {
public:
    using TMorraRecordNumberWriterQI::TMorraRecordNumberWriterQI;
};

// The discharge logs also keep the number of the discharge the string recorded last.
class TDischargeRecordNumberWriterQI : public TMorraRecordNumberWriterQI {
public:
    TDischargeRecordNumberWriterQI(int rpsId, int stringNumber, int recordNumber, std::uint8_t logType,
                                   int logNumber)
        : TMorraRecordNumberWriterQI(rpsId, stringNumber, recordNumber, logType), LogNumber(logNumber)
    {
    }

    const int LogNumber;

protected:
    QString AssignedColumns() const override;
    void BindValues(TIBSQL& sql) const override;
};

class TMorraRecordNumberReaderQI : public TDBQIReader {
public:
    TMorraRecordNumberReaderQI(int rpsId, int stringNumber, std::uint8_t logType)
        : RpsId(rpsId), StringNumber(stringNumber), LogType(logType)
    {
    }

    const int RpsId;
    const int StringNumber;
    const std::uint8_t LogType;
    // Also when the string has no row.
    int RecordNumber = kMorraNoRecordNumber;

    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;

protected:
    virtual QString SelectedColumns() const;
    virtual void ReadResult(TIBSQL& sql);
};

class TMorraFloatRecordNumberReaderQI : public TMorraRecordNumberReaderQI {
public:
    using TMorraRecordNumberReaderQI::TMorraRecordNumberReaderQI;
};

class TMorraDischargeRecordNumberReaderQI : public TMorraRecordNumberReaderQI {
public:
    using TMorraRecordNumberReaderQI::TMorraRecordNumberReaderQI;
    // 0 when nothing is stored.
    int LogNumber = 0;

protected:
    QString SelectedColumns() const override;
    void ReadResult(TIBSQL& sql) override;
};

// The device's latest uploaded event-log number.
class TMorraEventlogRecordNumberReaderQI : public TDBQIReader {
public:
    explicit TMorraEventlogRecordNumberReaderQI(int rpsId) : RpsId(rpsId) {}

    const int RpsId;
    // Also when the device has no row.
    int RecordNumber = kMorraNoRecordNumber;

protected:
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
