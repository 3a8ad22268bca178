/*
 * Holds one shared table of openers, built on first use, and one non-owning alarm-counts pointer
 * that is null until an owner registers itself.
 */
#include "app/main/MainWindowServices.h"

namespace ovd {
namespace {
IAlarmCounts* GAlarmCounts = nullptr;
}

TMainWindowOpeners& MainWindowOpeners()
{
    static TMainWindowOpeners openers;
    return openers;
}

IAlarmCounts* SetAlarmCounts(IAlarmCounts* counts)
{
    IAlarmCounts* previous = GAlarmCounts;
    GAlarmCounts = counts;
    return previous;
}

IAlarmCounts* GetAlarmCounts()
{
    return GAlarmCounts;
}

}  // namespace ovd
