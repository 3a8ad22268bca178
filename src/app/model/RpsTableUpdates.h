#pragma once
// What the node tree writes to the database's Rps table: a device the user added, a renamed device
// and a device moved to another map. The database facade registers itself; while nothing is
// registered the calls do nothing.

#include <QString>

namespace ovd {

class IRpsTableUpdates {
public:
    virtual ~IRpsTableUpdates() = default;
    virtual void AddRps(int rpsId, const QString& name, const QString& location) = 0;
    // A Morra's Rps row with its rows of latest log numbers and lifetime marks per string.
    virtual void AddMorra(int rpsId, const QString& name, const QString& location) { AddRps(rpsId, name, location); }
    virtual void SetRpsName(int rpsId, const QString& name) = 0;
    virtual void SetRpsLocation(int rpsId, const QString& location) = 0;
};

// Not owned; returns the previous one. Null unregisters.
IRpsTableUpdates* SetRpsTableUpdates(IRpsTableUpdates* updates);
IRpsTableUpdates* GetRpsTableUpdates();

}  // namespace ovd
