#pragma once
// The Lisko's alarm element: the device's own alarm list, with the comms-lost alarm that counts
// failed sessions, and the status summary read at every alarm poll.

#include "devices/lisko/LiskoElement.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TRemoteCommsAlarm;
class TRpsAlarmList;

class TLiskoAlarms : public TLiskoElement {
public:
    explicit TLiskoAlarms(ILiskoDevice& device);
    ~TLiskoAlarms() override;

    void MibSpecAvailable() override;
    void AlarmStateAvailable() override;
    void PollingDisabled() override { PollingStarted = false; }
    void DestroyMibObjects() override;

    void CommsFailed(const QString& reason);
    void CommsRestored();

    std::unique_ptr<TRpsAlarmList> AlarmList;
    std::unique_ptr<TRemoteCommsAlarm> CommsLostAlarm;
    // 'rsv-Lisko-Status-Summary', in the alarm-state list.
    std::unique_ptr<TMibObject> Summary;
    bool PollingStarted = false;
    bool Destroying = false;
    // The alarm state was read and handled: the data-age element stamps the alarm age.
    std::function<void()> OnAlarmStateReceived;
};

}  // namespace ovd
