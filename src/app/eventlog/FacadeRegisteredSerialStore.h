#pragma once
// The device framework's registered serial numbers are the Rps table's, through the database
// facade; the program registers this at start.

#include "devices/framework/RegisteredSerialStore.h"

namespace ovd {

class TFacadeRegisteredSerialStore : public IRegisteredSerialStore {
public:
    QString GetLastRegisteredSerialNumber(int rpsId) override;
    void SetLastRegisteredSerialNumber(int rpsId, const QString& serial) override;
    QString GetLastRegisteredAppVersion(int rpsId) override;
    void SetLastRegisteredAppVersion(int rpsId, const QString& version) override;
};

// The program's one adapter.
TFacadeRegisteredSerialStore& FacadeRegisteredSerialStore();

}  // namespace ovd
