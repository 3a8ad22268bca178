#pragma once
// The check that the log writers make on the writer thread, whether a device is still in the RPS
// list: it asks the list's thread-safe set of live ids, which outlives the list if need be.

#include "db/EventLogWriterQI.h"

namespace ovd {

TRpsLiveCheck RpsListLiveCheck();

}  // namespace ovd
