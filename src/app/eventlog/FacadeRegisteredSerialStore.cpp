/*
 * Forwards reads and writes of the last registered serial number and application version, keyed by
 * rpsId, to the object from GetDBQueuer. The getters pass an empty string to be filled and return
 * it, with no separate sign of failure.
 */
#include "app/eventlog/FacadeRegisteredSerialStore.h"

#include "db/facade/DBQueuer.h"

namespace ovd {

QString TFacadeRegisteredSerialStore::GetLastRegisteredSerialNumber(int rpsId)
{
    QString serial;
    GetDBQueuer().GetLastRegisteredSerialNumber(rpsId, serial);
    return serial;
}

void TFacadeRegisteredSerialStore::SetLastRegisteredSerialNumber(int rpsId, const QString& serial)
{
    GetDBQueuer().SetLastRegisteredSerialNumber(rpsId, serial);
}

QString TFacadeRegisteredSerialStore::GetLastRegisteredAppVersion(int rpsId)
{
    QString version;
    GetDBQueuer().GetLastRegisteredAppVersion(rpsId, version);
    return version;
}

void TFacadeRegisteredSerialStore::SetLastRegisteredAppVersion(int rpsId, const QString& version)
{
    GetDBQueuer().SetLastRegisteredAppVersion(rpsId, version);
}

TFacadeRegisteredSerialStore& FacadeRegisteredSerialStore()
{
    // Created on the first call and shared by all callers.
    static TFacadeRegisteredSerialStore store;
    return store;
}

}  // namespace ovd
