#pragma once
// The facade as the device framework's event log: the framework's calls become the facade's
// event-log operations. Registered at start-up.

#include "devices/framework/DeviceEventLog.h"

namespace ovd {

IDeviceEventLog& FacadeDeviceEventLog();

}  // namespace ovd
