#pragma once
// The base of each Mini model's alarm-state element. It owns the device's own alarm list with the
// communications-lost alarm, and after every alarm-state poll decides whether the session goes on
// into a full data poll: the device's configuration changed, or there are alarms to read.

#include "alarms/RpsAlarmList.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/mini/MiniElement.h"

#include <functional>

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
    // The configuration groups were read at the device's configuration CRC.
    void ConfigCrcReset() override;

    // The device itself reports alarms.
    virtual bool HasMonitorAlarms() = 0;
    // Alarms the application raised for this device are active.
    virtual bool HasSystemAlarms() = 0;

    // The device calls them when a session fails or succeeds.
    void CommsFailed(const QString& reason) { CommsLostAlarm->CommsFailed(reason); }
    void CommsRestored() { CommsLostAlarm->CommsRestored(); }

    void QueueAlarmToken();
    void RequestFullPoll();
    void StampAlarmPoll();
    int GetConfigCrc() const;
    bool ConfigCrcChanged() const { return GetConfigCrc() != KnownConfigCrc; }
    void StoreConfigCrc() { KnownConfigCrc = GetConfigCrc(); }
    void RememberConfigCrcOnce();

    // The Pontal the device is a member of, as a device, and its alarm list; null when none.
    TRps* MemberPontalRps() const;
    TRpsAlarmList* MemberPontalAlarms() const;
    // The device's own alarm of that identifier, else its alarm on its Pontal; null when neither.
    TSystemAlarm* FindMemberAlarm(int alarmId) const;
    // Not yet listed: the Pontal's alarm of this device under that group when the device is in a
    // Pontal and the group is not 0, else the device's own.
    std::unique_ptr<TSystemAlarm> NewMemberAlarm(int alarmId, const QString& description, int group) const;
    // Activated with logging; the lists own it from then on, even when a party that heard of it failed.
    static TSystemAlarm* ActivateNew(std::unique_ptr<TSystemAlarm> alarm, bool notify);

    // What an alarm that moves between lists keeps.
    struct TMovedAlarm {
        int AlarmId;
        std::uint8_t Severity;
        QString Description;
        int Group;
    };
    // This device's alarms (identifiers 1 and up) leave that Pontal list, last first: an active one
    // is cleared (logged) now, each is removed, and an inactive one is then handed to replay to be
    // listed again in its new place.
    void TakeAlarmsFromPontal(TRpsAlarmList& list, const std::function<void(const TMovedAlarm&)>& replay);
    // The alarms of an earlier session (identifiers 1 and up) go without an event: the own ones and,
    // when pontalList is given, this device's there; in one batch, when either list holds any.
    void DropEarlierAlarms(TRpsAlarmList* pontalList);

    // Declared before the alarm that files its alarm there, so that it goes after it.
    std::unique_ptr<TRpsAlarmList> OwnAlarms;
    std::unique_ptr<TRemoteCommsAlarm> CommsLostAlarm;
    int KnownConfigCrc = 0;
    bool ConfigCrcKnown = false;
    bool FirstAlarmStateSeen = false;
};

}  // namespace ovd
