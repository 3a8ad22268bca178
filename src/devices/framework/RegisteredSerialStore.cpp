/*
 * Keeps one process-wide pointer to the registered store and falls back to a do-nothing object, so
 * callers get a usable reference either way.
 */
#include "devices/framework/RegisteredSerialStore.h"

namespace ovd {
namespace {

class TNoDatabase : public IRegisteredSerialStore {
public:
    QString GetLastRegisteredSerialNumber(int) override { return {}; }
    void SetLastRegisteredSerialNumber(int, const QString&) override {}
    QString GetLastRegisteredAppVersion(int) override { return {}; }
    void SetLastRegisteredAppVersion(int, const QString&) override {}
};

IRegisteredSerialStore*& Registered()
{
    // A function-local static is ready at its first use, even when that comes from another file's
    // static initialiser.
    static IRegisteredSerialStore* store = nullptr;
    return store;
}

}  // namespace

IRegisteredSerialStore* SetRegisteredSerialStore(IRegisteredSerialStore* store)
{
    IRegisteredSerialStore* previous = Registered();
    Registered() = store;
    return previous;
}

IRegisteredSerialStore& GetRegisteredSerialStore()
{
    static TNoDatabase none;
    return Registered() ? *Registered() : none;
}

}  // namespace ovd
