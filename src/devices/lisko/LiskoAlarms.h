#pragma once
// The Lisko's alarm element: the device's own alarm list, with the comms-lost alarm that counts
// failed sessions; the status summary read at every alarm poll; the 24 alarm states; and the
// alarm-poll machine that decides from the summary which tables to read in the alarm session and
// reconciles the device's alarm list with what it read.

#include "comms/base/StateMachine.h"
#include "devices/lisko/LiskoAlarmPollStates.h"
#include "devices/lisko/LiskoAlarmState.h"
#include "devices/lisko/LiskoElement.h"
#include "devices/framework/PollingComms.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TRemoteCommsAlarm;
class TRpsAlarmList;

// Summary bits: an alarm is present (either of the first two), the alarm state changed.
constexpr int kLiskoAlarmPresentBits = 0x03;
constexpr int kLiskoAlarmChangedBit = 0x40;

class TLiskoAlarms : public TLiskoElement {
public:
    explicit TLiskoAlarms(ILiskoDevice& device);
    ~TLiskoAlarms() override;

    // The summary in the alarm-state list; the states bind their thresholds. No state is fitted
    // after a binding: the fitted alarms are read again.
    void MibSpecAvailable() override;
    // The first reading after polling was enabled only asks for an alarm session when there is
    // something to read; each later one goes to the machine.
    void AlarmStateAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    void CommsFailed(const QString& reason);
    void CommsRestored();

    // 1 to 24.
    TLiskoAlarmState& GetAlarmState(int index) const { return *States.at(static_cast<size_t>(index - 1)); }
    // Null for a code that is none of the 24.
    TLiskoAlarmState* FindAlarmStateByCode(int code) const;
    bool HasActiveAlarms() const;
    bool AnyFitted() const;
    // The summary's value; 0 while not read.
    int SummaryFlags() const;

    // The machine's services: a read in the alarm session whose end reaches the current state,
    // the alarm age stamped, one state's alarm made to agree with it (true when it was raised).
    TCommandHandle QueueRead(TMibObjectList& objects);
    void CancelRead(TCommandHandle handle);
    void AlarmStateReceived();
    bool Reconcile(const TLiskoAlarmState& state);
    template <class TNext>
    void ChangeState()
    {
        Machine.Dispatch([this](TLiskoAlarmPollState&) { Machine.template ChangeTo<TNext>(*this).Enter(); });
    }
    const TLiskoAlarmPollState& CurrentState() const { return Machine.Current(); }

    std::unique_ptr<TRpsAlarmList> AlarmList;
    std::unique_ptr<TRemoteCommsAlarm> CommsLostAlarm;
    std::vector<std::unique_ptr<TLiskoAlarmState>> States;
    // 'rsv-Lisko-Status-Summary', in the alarm-state list.
    std::unique_ptr<TMibObject> Summary;
    bool PollingStarted = false;
    // The listed alarms are what the device reported at a reconciliation since its objects were
    // bound. Until then the device's changed flag is not trusted: an acknowledgement written before
    // a read that failed, or another unit's, may have cleared it.
    bool Reconciled = false;
    bool Destroying = false;
    // The alarm state was read and handled: the data-age element stamps the alarm age.
    std::function<void()> OnAlarmStateReceived;
    // The alarm session has work to do: the alarm-polled analogues are read in it.
    std::function<void()> OnAlarmPollWork;

private:
    void CommandEnded(TCommandHandle handle, bool succeeded);

    TStateMachine<TLiskoAlarmPollState> Machine;
    TLifeToken FLife;
};

}  // namespace ovd
