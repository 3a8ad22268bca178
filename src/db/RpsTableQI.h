#pragma once
// Items that add and delete devices' rows: a plain device, a battery monitor with its per-string
// bookkeeping rows, and a Pontal with its value table, the index of its EventIDs and the trigger
// that numbers its rows. Deleting a device's row takes every log row of it along (the schema's
// cascades). The facade runs them on their own; the RPS-list check runs them inside its
// transaction on its statement.

#include "db/DBQueueItem.h"
#include "db/RpsColumnQI.h"

#include <QString>

namespace ovd {

class TAddRpsQI : public TDBQIWriter {
public:
    TAddRpsQI(int rpsId, QString name, QString location);
    const int RpsId;
    const QString Name;
    const QString Location;
    void DoQuery(TIBSQL& sql) override;
};

// Four strings, whatever the unit's configuration.
class TAddMorraQI : public TAddRpsQI {
public:
    static constexpr int kStringCount = 4;
    using TAddRpsQI::TAddRpsQI;
    void DoQuery(TIBSQL& sql) override;
};

class TPontalAddQI : public TDBQIWriter {
public:
    TPontalAddQI(int pontalId, QString name, QString location);
    const int PontalId;
    const QString Name;
    const QString Location;
    void DoQuery(TIBSQL& sql) override;
};

class TDeleteRpsQI : public TDBQIWriter {
public:
    explicit TDeleteRpsQI(int rpsId) : RpsId(rpsId) {}
    const int RpsId;
    void DoQuery(TIBSQL& sql) override;
};

// The Pontals row and the channel rows follow the Rps row by cascade; the value table is dropped.
class TPontalDeleteQI : public TDBQIWriter {
public:
    explicit TPontalDeleteQI(int pontalId) : PontalId(pontalId) {}
    const int PontalId;
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
