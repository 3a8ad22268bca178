/*
 * Hands the log-off note to the database queuer and returns that call's result unchanged.
 */
#include "app/eventlog/FacadeUserEventLog.h"

#include "db/facade/DBQueuer.h"

namespace ovd {

int TFacadeUserEventLog::LogUserLogoff(const QString& note)
{
    return GetDBQueuer().LogUserLogoff(note);
}

TFacadeUserEventLog& FacadeUserEventLog()
{
    static TFacadeUserEventLog log;
    return log;
}

}  // namespace ovd
