/*
 * Keeps one program-wide pointer to the registered log and substitutes an object that answers -1
 * while it is null, so callers of GetUserEventLog need no null check.
 */
#include "app/users/UserEventLog.h"

namespace ovd {
namespace {

class TNoDatabase : public IUserEventLog {
public:
    int LogUserLogoff(const QString&) override { return -1; }
};

IUserEventLog*& Registered()
{
    static IUserEventLog* log = nullptr;
    return log;
}

}  // namespace

IUserEventLog* SetUserEventLog(IUserEventLog* log)
{
    IUserEventLog* previous = Registered();
    Registered() = log;
    return previous;
}

IUserEventLog& GetUserEventLog()
{
    static TNoDatabase none;
    return Registered() ? *Registered() : none;
}

}  // namespace ovd
