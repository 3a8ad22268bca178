#pragma once
// Writer items of the log tables that the facade builds directly: one row of a Pontal's channel
// values, and the clearing of the device record numbers of uploaded entries after a device's own
// log was reset.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "db/PontalData.h"

#include <vector>

namespace ovd {

class TPontalDataWriterQI : public TDBQIWriter {
public:
    TPontalDataWriterQI(int pontalId, std::vector<TPontalDataWrittenField> fields, TDateTime timeStamp);

    const int PontalId;
    const TDateTime TimeStamp;
    const std::vector<TPontalDataWrittenField> Fields;

protected:
    void DoQuery(TIBSQL& sql) override;
};

// Entries uploaded from the device (record number 0 or more) get -3, so that the numbers the device
// gives from now on are not taken for them; the program's own rows (-1) keep theirs.
class TDBQIClearRemoteLogRecordNumbers : public TDBQIWriter {
public:
    explicit TDBQIClearRemoteLogRecordNumbers(int rpsId) : RpsId(rpsId) {}
    const int RpsId;

protected:
    virtual void GetTableName(QString& name) const = 0;
    void DoQuery(TIBSQL& sql) override;
};

class TDBQIClearRemoteDatalogRecordNumbers : public TDBQIClearRemoteLogRecordNumbers {
public:
    using TDBQIClearRemoteLogRecordNumbers::TDBQIClearRemoteLogRecordNumbers;

protected:
    void GetTableName(QString& name) const override { name = QStringLiteral("Datalog"); }
};

class TDBQIClearRemoteEventlogRecordNumbers : public TDBQIClearRemoteLogRecordNumbers {
public:
    using TDBQIClearRemoteLogRecordNumbers::TDBQIClearRemoteLogRecordNumbers;

protected:
    void GetTableName(QString& name) const override { name = QStringLiteral("Eventlog"); }
};

}  // namespace ovd
