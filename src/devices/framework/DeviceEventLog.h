#pragma once
// The device events that the framework queues for the event log. The database facade registers
// the implementation; while none is registered nothing is queued and every call answers -1.

#include "core/DateTime.h"

#include <QString>
#include <cstdint>

namespace ovd {

class TSystemAlarm;

class IDeviceEventLog {
public:
    virtual ~IDeviceEventLog() = default;
    // Each returns the queue handle of its work item, or -1 while the database is disabled.
    virtual int LogCommsEnabled(int rpsId) = 0;
    virtual int LogCommsDisabled(int rpsId) = 0;
    // "Communications Disabled" by the system, with a note that says why.
    virtual int LogCommsDisabledFor(int rpsId, const QString& reason)
    {
        (void)reason;
        return LogCommsDisabled(rpsId);
    }
    virtual int LogMonitorReset(int rpsId, TSystemAlarm* alarm, std::uint8_t source, int recordNumber,
                                TDateTime time) = 0;
    // One configuration change with its item and the old and new value texts; the latest event
    // number of the device advances only for a record number of 0 or more.
    virtual int LogConfigChange(int rpsId, std::uint8_t initiatedFrom, TDateTime timeStamp, const QString& configItem,
                                const QString& oldValue, const QString& newValue, int groupId, TSystemAlarm* alarm,
                                int recordNumber, bool updateLatestNumber) = 0;
    // A control process's state (1 active, 2 inactive) under the function's name, with no alarm.
    virtual int LogControlFunction(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                                   const QString& description, std::uint8_t initiatedFrom, TDateTime timeStamp)
    {
        (void)rpsId, (void)stateId, (void)updateLatest, (void)recordNumber, (void)description, (void)initiatedFrom,
            (void)timeStamp;
        return -1;
    }
    // One change of a real-time output the operator asked for, with no alarm.
    virtual int LogRealtimeChange(int rpsId, TDateTime timeStamp, const QString& realtimeItem, const QString& oldValue,
                                  const QString& newValue, int groupId, int recordNumber, bool updateLatestNumber)
    {
        (void)rpsId, (void)timeStamp, (void)realtimeItem, (void)oldValue, (void)newValue, (void)groupId,
            (void)recordNumber, (void)updateLatestNumber;
        return -1;
    }
};

// Registers the implementation (not owned) and returns the previous one; null unregisters.
IDeviceEventLog* SetDeviceEventLog(IDeviceEventLog* log);
IDeviceEventLog& GetDeviceEventLog();

}  // namespace ovd
