/*
 * Passes the device framework's event-log calls on to the database queuer and returns the queuer's
 * result unchanged. The adapter keeps no state of its own: it fetches the queuer anew in every
 * call, and where the caller gives a system alarm it first has the global alarm list turn it into
 * the event-log alarm. One shared instance serves all callers.
 */
#include "db/facade/FacadeEventLogs.h"

#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"

namespace ovd {
namespace {

class TFacadeDeviceEventLog : public IDeviceEventLog {
public:
    int LogCommsEnabled(int rpsId) override { return GetDBQueuer().LogCommsEnabled(rpsId); }
    int LogCommsDisabled(int rpsId) override { return GetDBQueuer().LogCommsDisabled(rpsId); }
    // Differs from LogCommsDisabled only in handing the reason on to the queuer's overload that
    // takes one.
    int LogCommsDisabledFor(int rpsId, const QString& reason) override
    {
        return GetDBQueuer().LogCommsDisabled(rpsId, reason);
    }
    int LogMonitorReset(int rpsId, TSystemAlarm* alarm, std::uint8_t source, int recordNumber,
                        TDateTime time) override
    {
        IEventAlarmList* alarms = GetEventAlarmList();
        // Null when the caller gave no alarm or no alarm list exists; the entry is then logged
        // without one.
        IEventAlarm* eventAlarm = alarm && alarms ? alarms->AsEventAlarm(alarm) : nullptr;
        // The source byte is the flag that advances the device's latest event-log number.
        return GetDBQueuer().LogMonitorReset(rpsId, eventAlarm, source != 0, recordNumber, time);
    }
    int LogConfigChange(int rpsId, std::uint8_t initiatedFrom, TDateTime timeStamp, const QString& configItem,
                        const QString& oldValue, const QString& newValue, int groupId, TSystemAlarm* alarm,
                        int recordNumber, bool updateLatestNumber) override
    {
        IEventAlarmList* alarms = GetEventAlarmList();
        IEventAlarm* eventAlarm = alarm && alarms ? alarms->AsEventAlarm(alarm) : nullptr;
        // The queuer wants the new value before the old one, the reverse of this method's order.
        // Both are strings, so a swap would compile and log the change backwards.
        return GetDBQueuer().LogConfigChange(rpsId, initiatedFrom, updateLatestNumber, recordNumber, eventAlarm,
                                             groupId, newValue, oldValue, configItem, timeStamp);
    }
    int LogControlFunction(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                           const QString& description, std::uint8_t initiatedFrom, TDateTime timeStamp) override
    {
        // This call takes no alarm from the framework, so the queuer's alarm argument is null.
        return GetDBQueuer().LogControlFunction(rpsId, stateId, updateLatest, recordNumber, nullptr, description,
                                                initiatedFrom, timeStamp);
    }
    int LogRealtimeChange(int rpsId, TDateTime timeStamp, const QString& realtimeItem, const QString& oldValue,
                          const QString& newValue, int groupId, int recordNumber, bool updateLatestNumber) override
    {
        // As for a config change, the new value goes before the old one; the alarm argument is
        // null.
        return GetDBQueuer().LogRealtimeChange(rpsId, realtimeItem, updateLatestNumber, recordNumber, nullptr, groupId,
                                               newValue, oldValue, timeStamp);
    }
};

}  // namespace

IDeviceEventLog& FacadeDeviceEventLog()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static TFacadeDeviceEventLog log;
    return log;
}

}  // namespace ovd
