/*
 * Supplies the local date-time from a replaceable clock function, or from Qt while none is set.
 */
#include "mib/MibClock.h"

namespace ovd {

namespace {

TLocalClock& Clock()
{
    // Built on first use, so static initialisers may already call it.
    static TLocalClock clock;
    return clock;
}

}  // namespace

TDateTime GetMibLocalNow()
{
    if (Clock())
        return Clock()();
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

void SetMibLocalClock(TLocalClock clock)
{
    Clock() = std::move(clock);
}

}  // namespace ovd
