#include "db/facade/FacadeEventLogs.h"

#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"

namespace ovd {
namespace {

class TFacadeDeviceEventLog : public IDeviceEventLog {
public:
    int LogCommsEnabled(int rpsId) override { return GetDBQueuer().LogCommsEnabled(rpsId); }
    int LogCommsDisabled(int rpsId) override { return GetDBQueuer().LogCommsDisabled(rpsId); }
    int LogMonitorReset(int rpsId, TSystemAlarm* alarm, std::uint8_t source, int recordNumber,
                        TDateTime time) override
    {
        IEventAlarmList* alarms = GetEventAlarmList();
        IEventAlarm* eventAlarm = alarm && alarms ? alarms->AsEventAlarm(alarm) : nullptr;
        // The source byte is the flag that advances the device's latest event-log number.
        return GetDBQueuer().LogMonitorReset(rpsId, eventAlarm, source != 0, recordNumber, time);
    }
};

}  // namespace

IDeviceEventLog& FacadeDeviceEventLog()
{
    static TFacadeDeviceEventLog log;
    return log;
}

}  // namespace ovd
