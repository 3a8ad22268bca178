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

TFacadeRegisteredSerialStore& FacadeRegisteredSerialStore()
{
    static TFacadeRegisteredSerialStore store;
    return store;
}

}  // namespace ovd
