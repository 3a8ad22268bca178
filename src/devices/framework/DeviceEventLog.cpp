/*
 * Holds the one event log that the process uses, and falls back to an object that queues nothing
 * while none is registered.
 */
#include "devices/framework/DeviceEventLog.h"

namespace ovd {
namespace {

class TNoDatabase : public IDeviceEventLog {
public:
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int, std::uint8_t, TDateTime, const QString&, const QString&, const QString&, int, TSystemAlarm*,
                        int, bool) override
    {
        return -1;
    }
};

// A static inside a function is set up on first use, so start-up code in other files can register
// at any time.
IDeviceEventLog*& Registered()
{
    static IDeviceEventLog* log = nullptr;
    return log;
}

}  // namespace

IDeviceEventLog* SetDeviceEventLog(IDeviceEventLog* log)
{
    IDeviceEventLog* previous = Registered();
    Registered() = log;
    return previous;
}

IDeviceEventLog& GetDeviceEventLog()
{
    // Callers should fetch the log anew for each use, as registration can change which object is
    // returned.
    static TNoDatabase none;
    return Registered() ? *Registered() : none;
}

}  // namespace ovd
