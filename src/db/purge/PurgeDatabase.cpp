#include "db/purge/PurgeDatabase.h"

#include "core/Exception.h"

namespace ovd {

namespace {

IPurgeDatabase*& InstalledDatabase()
{
    static IPurgeDatabase* database = nullptr;
    return database;
}

}  // namespace

bool IsEarliestStatistic(TPurgeStatistic which)
{
    switch (which) {
    case TPurgeStatistic::EarliestEventLog:
    case TPurgeStatistic::EarliestDataLog:
    case TPurgeStatistic::OldestFullDischargeLog:
    case TPurgeStatistic::OldestPartialDischargeLog:
        return true;
    default:
        return false;
    }
}

IPurgeDatabase& GetPurgeDatabase()
{
    if (!InstalledDatabase())
        throw Exception(QStringLiteral("The purges have no database"));
    return *InstalledDatabase();
}

IPurgeDatabase* SetPurgeDatabase(IPurgeDatabase* database)
{
    IPurgeDatabase* previous = InstalledDatabase();
    InstalledDatabase() = database;
    return previous;
}

}  // namespace ovd
