#pragma once
// The base of each Mini model's alarm-state element. It owns the device's own alarm list with the
// communications-lost alarm, and after every alarm-state poll decides whether the session goes on
// into a full data poll: the device's configuration changed, or there are alarms to read.

#include "alarms/RpsAlarmList.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/mini/MiniElement.h"

namespace ovd {

class TMiniAlarmElement : public TMiniElement {
public:
    explicit TMiniAlarmElement(TMiniRps& rps);
    ~TMiniAlarmElement() override;

    // The next alarm state counts as the first again.
    void PollingDisabled() override { FirstAlarmStateSeen = false; }
    // The configuration CRC is remembered anew from the next alarm state on.
    void DestroyMibObjects() override { ConfigCrcKnown = false; }
    void AlarmStateAvailable() override;

    // The device itself reports alarms.
    virtual bool HasMonitorAlarms() = 0;
    // Alarms the application raised for this device are active.
    virtual bool HasSystemAlarms() = 0;

    // The models call them when a session fails or succeeds.
    void CommsFailed(const QString& reason) { CommsLostAlarm->CommsFailed(reason); }
    void CommsRestored() { CommsLostAlarm->CommsRestored(); }

    void QueueAlarmToken();
    void RequestFullPoll();
    void StampAlarmPoll();
    int GetConfigCrc() const;
    bool ConfigCrcChanged() const { return GetConfigCrc() != KnownConfigCrc; }
    void StoreConfigCrc() { KnownConfigCrc = GetConfigCrc(); }
    void RememberConfigCrcOnce();

    // Declared before the alarm that files its alarm there, so that it goes after it.
    std::unique_ptr<TRpsAlarmList> OwnAlarms;
    std::unique_ptr<TRemoteCommsAlarm> CommsLostAlarm;
    int KnownConfigCrc = 0;
    bool ConfigCrcKnown = false;
    bool FirstAlarmStateSeen = false;
};

}  // namespace ovd
