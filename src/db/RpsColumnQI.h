#pragma once
// Writer items of single columns of a device's Rps row. The event-log writers also run them inside
// their own transaction, with their own statement.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

namespace ovd {

class TLatestEventlogNumberWriterQI : public TDBQIWriter {
public:
    TLatestEventlogNumberWriterQI(int rpsId, int number) : RpsId(rpsId), Number(number) {}
    const int RpsId;
    const int Number;
    // On another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;
};

class TLatestEventlogTimeStampWriterQI : public TDBQIWriter {
public:
    TLatestEventlogTimeStampWriterQI(int rpsId, TDateTime timeStamp) : RpsId(rpsId), TimeStamp(timeStamp) {}
    const int RpsId;
    const TDateTime TimeStamp;
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
