#pragma once
// Which record numbers of a device's uploaded log are already stored: the log uploaders ask before
// they read records from the device, so that every record is stored once.

#include "db/DBQueueItem.h"

#include <QString>
#include <vector>

namespace ovd {

class TLogIndexObject {
public:
    int RecordNumber = 0;
    bool InDatabase = false;
};

class TDBQIGetMissingLogIndexes : public TDBQIReader {
public:
    // One entry per number first..last, in number order, none stored until the query says so.
    TDBQIGetMissingLogIndexes(int rpsId, int last, int first);

    const int RpsId;
    const int First;
    const int Last;
    std::vector<TLogIndexObject> Indexes;

    // Asked at every upload step: it must not cost the gathering writer a commit of its own.
    bool RidesWrites() const override { return true; }

protected:
    virtual QString GetTableName() const = 0;
    void DoQuery(TIBSQL& sql) override;
};

class TDBQIGetMissingEventlogIndexes : public TDBQIGetMissingLogIndexes {
public:
    using TDBQIGetMissingLogIndexes::TDBQIGetMissingLogIndexes;

protected:
    QString GetTableName() const override { return QStringLiteral("Eventlog"); }
};

class TDBQIGetMissingDatalogIndexes : public TDBQIGetMissingLogIndexes {
public:
    using TDBQIGetMissingLogIndexes::TDBQIGetMissingLogIndexes;

protected:
    QString GetTableName() const override { return QStringLiteral("Datalog"); }
};

}  // namespace ovd
