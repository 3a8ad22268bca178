#pragma once
// The alarm element of the Gelvo, Hesta, Kemba and Jarol models: it holds one alarm state per alarm
// the device can report and, after every completed poll and at registration, brings the program's
// alarm objects in step with them inside one batch of the global alarm list: it raises, clears,
// reactivates or replaces them. It moves the device's alarms when the device joins or leaves a
// Pontal, and answers whether the device itself or the program reports alarms for it. The models
// build the states and the summary objects.

#include "devices/mini/MiniAlarmElement.h"
#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateElement.h"
#include "devices/ryndo/common/RyndoAlarmState.h"
#include "polling/Trace.h"

#include <map>
#include <memory>
#include <vector>

namespace ovd {

class IPontal;
class TMibEnumeratedType;

// The key of an alarm id: upper-case hexadecimal of at least 4 digits; a negative id gives 8.
QString RyndoAlarmStateKey(int alarmId);
// Alarm ids in the order of their keys, without making the keys' texts.
struct TRyndoAlarmKeyOrder {
    bool operator()(int a, int b) const;
};
// What a Hesta or Kemba event's index is offset by to give the alarm id of its state.
int RyndoEventAlarmIdOffset(int eventType, bool kemba);

class TRyndoAlarmElement : public TMiniAlarmElement {
public:
    using TMiniAlarmElement::TMiniAlarmElement;
    ~TRyndoAlarmElement() override;

    // The summaries the model bound; none: the device reports no alarms of its own.
    bool HasMonitorAlarms() override;
    bool HasSystemAlarms() override;
    void RpsRegistered() override { PollComplete(); }
    void PollComplete() override;
    // The comms-lost toggle forgets its queued command, then the next alarm state is the first again.
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // Called by the device after its Pontal changed (either may be null).
    void MovePontalAlarms(IPontal* oldPontal);
    // Starts the toggle that clears the device's latched rectifier-comms-lost alarm, unless it runs.
    void ClearRectifierCommsLost();

    // The state of that alarm id; null when none.
    TRyndoAlarmState* FindState(int alarmId) const;
    // Its cells bound, it joins the states; a second state of an id already held is dropped (traced)
    // so that the rest of the device's alarms still build. Null when dropped.
    TRyndoAlarmState* AddState(std::unique_ptr<TRyndoAlarmState> state);
    void ClearStates();
    // In the order they are reconciled.
    const std::vector<TRyndoAlarmState*>& GetStates() const { return FOrder; }

    // The summary objects, polled with the alarm state; each may be null.
    TMibObject* UrgentSummary = nullptr;
    TMibObject* NonUrgentSummary = nullptr;
    TMibObject* CriticalSummary = nullptr;
    bool MovingPontalAlarms = false;

    // The toggle that clears the comms-lost alarm: one of the two kinds, or none.
    std::unique_ptr<THestaToggleStateElement> HestaToggle;
    std::unique_ptr<TGelvoToggleStateCommand> GelvoToggle;

protected:
    // Reconciled in ascending key order (the Hesta family) or in the order built (the Gelvo's).
    bool ReconcileInKeyOrder = true;
    // A summary polled with the alarm state, released with the states; null is passed through.
    TMibObject* WatchSummary(TMibObject* summary);
    // An object held until the states go.
    TMibObject* Keep(TMibObject* obj);
    // Null when the interface has no such enumeration.
    const TMibEnumeratedType* FindEnumeration(const QString& name) const;
    // Each index of a table's index item, lowest to highest (none when the highest is below the
    // lowest); an item missing from the interface raises.
    std::vector<int> TableIndexes(const QString& indexItem) const;
    // The Hesta and Kemba toggle: the alarm state of the comms-lost alarm must return to 0.
    void BuildHestaToggle();
    void BuildGelvoToggle(const QString& caption, const QString& toggleName);

private:
    TRps* PontalRps() const;
    TAlarm* FindAlarm(const TRyndoAlarmState& state) const;
    TAlarm* FindAlarmById(int alarmId) const;
    // Not yet listed: the caller activates it.
    std::unique_ptr<TSystemAlarm> CreateAlarm(int alarmId, const QString& description, int severity, int group);
    void Raise(const TRyndoAlarmState& state);
    // Activated (the lists own it from then on); the alarm.
    static TSystemAlarm* Activate(std::unique_ptr<TSystemAlarm> alarm, bool notify);
    // Listed inactive with both events logged and nobody notified.
    static void Replay(std::unique_ptr<TSystemAlarm> alarm);
    void ReconcileState(const TRyndoAlarmState& state);
    void MoveOldPontalAlarms(TRps& oldPontal);
    void MoveOwnInactiveAlarms();

    std::map<int, std::unique_ptr<TRyndoAlarmState>, TRyndoAlarmKeyOrder> FStates;
    std::vector<TRyndoAlarmState*> FOrder;
    std::vector<TMibObject*> FSummaries;
    std::vector<TMibObject*> FKept;
    const TTrace Trace{QStringLiteral("RyndoAlarmElement")};
};

}  // namespace ovd
