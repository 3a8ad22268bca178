#pragma once
// The computer's local date-time as the MIB objects read it: the clock objects and the time a
// change was entered. Tests put a clock of their own in its place.

#include "core/DateTime.h"

#include <functional>

namespace ovd {

using TLocalClock = std::function<TDateTime()>;

TDateTime GetMibLocalNow();
// An empty clock brings back the computer's.
void SetMibLocalClock(TLocalClock clock);

}  // namespace ovd
