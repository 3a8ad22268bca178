#pragma once
// The Morra's alarm element: the unit's summary alarm flags, read with every alarm-state poll, the
// unit's alarm-type configuration, and the device's own alarm list with its comms-lost alarm.

#include "devices/mini/MiniAlarmElement.h"
#include "polling/OvdCommands.h"

#include <memory>
#include <vector>

namespace ovd {

class TMorraParts;

// Writes the unit's clear-all-latched-alarms item; the session reads the alarm state again after it.
class TMorraClearLatchedAlarms : public TCRequestCommand {
public:
    // Keeps a copy of the object with the value to write.
    explicit TMorraClearLatchedAlarms(const TMibObject& clearObject);
    ~TMorraClearLatchedAlarms() override;
    void Execute() override;

    std::unique_ptr<TMibObject> ClearObject;
    TMibObjectList Objects;
};

class TMorraAlarmElement : public TMiniAlarmElement {
public:
    explicit TMorraAlarmElement(TMorraParts& morra);
    ~TMorraAlarmElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RpsRegistered() override { ReconcileAlarms(); }
    void PollComplete() override { ReconcileAlarms(); }
    bool HasMonitorAlarms() override { return AnySummaryAlarm(); }
    bool HasSystemAlarms() override { return HasActiveAlarms(); }

    // Any summary flag of the unit is raised.
    bool AnySummaryAlarm() const;
    // The device's alarm list holds an active alarm.
    bool HasActiveAlarms() const;
    // Unless the program is closing or the device's comms are disabled.
    void QueueClearLatchedAlarms();

    TMorraParts& Morra;
    // "rsuma-NonUrgent-Active" and "rsuma-Urgent-Active" of each summary alarm, in that order.
    std::vector<TMibObject*> SummaryObjects;
    // One of each per alarm type, numbered from 1 at index 0.
    std::vector<TMibObject*> UrgentTypeStates;
    std::vector<TMibObject*> NonUrgentTypeStates;
    // "ra-Clear-All-Cap-and-SoH-Alarms" set to True.
    std::unique_ptr<TMibObject> ClearObject;

private:
    // The battery's, the system's, then the strings' and their blocs', in one batch of the global
    // alarm list; then the alarm poll is stamped.
    void ReconcileAlarms();
    // The values of the interface's enumeration of that name; 0 when it has none.
    int EnumerationCount(const QString& name) const;
};

}  // namespace ovd
