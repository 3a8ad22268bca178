#pragma once
// Readers of the Morra's latest stored record numbers: one row per device and battery string, with
// a record-number column per log and a log-number column per discharge log.

#include "db/DBQueueItem.h"

#include <cstdint>

namespace ovd {

// The log type ids of the Morra analogue value rows.
enum TMorraLogTypeId : std::uint8_t {
    mlLocal = 0,
    mlWeekly = 1,
    mlYearly = 2,
    mlFullDischarge = 3,
    mlPartialDischargeA = 4,
    mlPartialDischargeB = 5,
};

constexpr int kMorraStringCount = 4;

class TMorraRecordNumberReaderQI : public TDBQIReader {
public:
    TMorraRecordNumberReaderQI(int rpsId, int stringNumber, std::uint8_t logType)
        : RpsId(rpsId), StringNumber(stringNumber), LogType(logType)
    {
    }

    const int RpsId;
    const int StringNumber;
    const std::uint8_t LogType;
    // -2 when nothing is stored.
    int RecordNumber = -2;

    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;

protected:
    virtual QString SelectedColumns() const;
    virtual void ReadResult(TIBSQL& sql);
    QString RecordNumberColumn() const;
};

// The discharge logs also keep the number of the log the string is recording now.
class TMorraDischargeRecordNumberReaderQI : public TMorraRecordNumberReaderQI {
public:
    using TMorraRecordNumberReaderQI::TMorraRecordNumberReaderQI;
    // 0 when nothing is stored.
    int LogNumber = 0;

protected:
    QString SelectedColumns() const override;
    void ReadResult(TIBSQL& sql) override;
};

}  // namespace ovd
