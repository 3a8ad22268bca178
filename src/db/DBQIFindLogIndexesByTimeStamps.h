#pragma once
// The stored record numbers of a device's uploaded log just before and just after a time.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

#include <QString>

namespace ovd {

class TDBQIFindLogIndexesByTimeStamps : public TDBQIReader {
public:
    TDBQIFindLogIndexesByTimeStamps(int rpsId, TDateTime timeStamp) : RpsId(rpsId), TimeStamp(timeStamp) {}

    const int RpsId;
    const TDateTime TimeStamp;
    // -1 while none is found.
    int BeforeNumber = -1;
    int AfterNumber = -1;

protected:
    virtual void GetTableName(QString& name) const = 0;
    void DoQuery(TIBSQL& sql) override;

private:
    // The first row's number of the query on that side of the time, -1 with none.
    int FirstNumber(TIBSQL& sql, const QString& table, const char* comparison, const char* order) const;
};

class TDBQIFindEventLogIndexesByTimeStamps : public TDBQIFindLogIndexesByTimeStamps {
public:
    using TDBQIFindLogIndexesByTimeStamps::TDBQIFindLogIndexesByTimeStamps;

protected:
    void GetTableName(QString& name) const override { name = QStringLiteral("Eventlog"); }
};

class TDBQIFindDataLogIndexesByTimeStamps : public TDBQIFindLogIndexesByTimeStamps {
public:
    using TDBQIFindLogIndexesByTimeStamps::TDBQIFindLogIndexesByTimeStamps;

protected:
    void GetTableName(QString& name) const override { name = QStringLiteral("Datalog"); }
};

}  // namespace ovd
