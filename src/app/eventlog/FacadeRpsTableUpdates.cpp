/*
 * Passes each write to the Rps table straight on to the database queuer, with the arguments
 * unchanged and nothing kept here; the shared adapter is a function-local static, made on the
 * first call.
 */
#include "app/eventlog/FacadeRpsTableUpdates.h"

#include "db/facade/DBQueuer.h"

namespace ovd {

void TFacadeRpsTableUpdates::AddRps(int rpsId, const QString& name, const QString& location)
{
    GetDBQueuer().AddRps(rpsId, name, location);
}

void TFacadeRpsTableUpdates::AddMorra(int rpsId, const QString& name, const QString& location)
{
    GetDBQueuer().AddMorra(rpsId, name, location);
}

void TFacadeRpsTableUpdates::SetRpsName(int rpsId, const QString& name)
{
    GetDBQueuer().SetRpsName(rpsId, name);
}

void TFacadeRpsTableUpdates::SetRpsLocation(int rpsId, const QString& location)
{
    GetDBQueuer().SetRpsLocation(rpsId, location);
}

TFacadeRpsTableUpdates& FacadeRpsTableUpdates()
{
    static TFacadeRpsTableUpdates updates;
    return updates;
}

}  // namespace ovd
