#pragma once
// The serial number (and software version) last stored for a device in the database, read and written synchronously. The
// database facade registers the implementation; while none is registered the read gives an empty
// text and the write does nothing.

#include <QString>

namespace ovd {

class IRegisteredSerialStore {
public:
    virtual ~IRegisteredSerialStore() = default;
    // "-1" when the database holds none for the device, empty when the database is disabled or
    // the read fails.
    virtual QString GetLastRegisteredSerialNumber(int rpsId) = 0;
    virtual void SetLastRegisteredSerialNumber(int rpsId, const QString& serial) = 0;
    // The software version registered with that serial number, read and written alike.
    virtual QString GetLastRegisteredAppVersion(int rpsId) = 0;
    virtual void SetLastRegisteredAppVersion(int rpsId, const QString& version) = 0;
};

// Registers the implementation (not owned) and returns the previous one; null unregisters.
IRegisteredSerialStore* SetRegisteredSerialStore(IRegisteredSerialStore* store);
IRegisteredSerialStore& GetRegisteredSerialStore();

}  // namespace ovd
