/*
 * Holds the process-wide shutdown flag and the registered alarm list and user source; the flag is
 * atomic for use across threads, while the two pointers have no lock.
 */
#include "db/EventLogContext.h"

#include <atomic>
#include <utility>

namespace ovd {
namespace {

std::atomic<bool> ShuttingDownFlag{false};

IEventAlarmList*& AlarmList()
{
    static IEventAlarmList* list = nullptr;
    return list;
}

IEventLogUser*& User()
{
    static IEventLogUser* user = nullptr;
    return user;
}

}  // namespace

bool DatabaseShuttingDown()
{
    return ShuttingDownFlag.load();
}

void PostUnlessShuttingDown(HWND window, unsigned msg, WParam wParam)
{
    if (!DatabaseShuttingDown())
        PostMessage(window, msg, wParam, 0);
}

void SetDatabaseShuttingDown(bool value)
{
    ShuttingDownFlag.store(value);
}

IEventAlarmList* SetEventAlarmList(IEventAlarmList* list)
{
    // Handing back the old pointer lets a caller put the earlier registration back later.
    return std::exchange(AlarmList(), list);
}

IEventAlarmList* GetEventAlarmList()
{
    return AlarmList();
}

IEventLogUser* SetEventLogUser(IEventLogUser* user)
{
    return std::exchange(User(), user);
}

QString GetLoggedOnUserName()
{
    return User() ? User()->LoggedOnUserName() : QString();
}

}  // namespace ovd
