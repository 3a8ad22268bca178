#pragma once
// The alarm element of the Gelvo, Dumar and Eskel_00c: system, user and (with Pontal channels)
// external-input alarm states, the two monitor alarms, and the four thresholds of the alarm
// settings page.

#include "devices/ryndo/common/RyndoAlarmElement.h"

namespace ovd {

class TGelvo;

class TGelvoAlarmElement : public TRyndoAlarmElement {
public:
    explicit TGelvoAlarmElement(TGelvo& rps);
    ~TGelvoAlarmElement() override;
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // The clear-latched-alarms request of the device.
    void ResetRectifierCommsLost() { ClearRectifierCommsLost(); }
    // The state an uploaded event code names; null when the device has none.
    TRyndoAlarmState* GetStateForEventCode(int code) const;

    TGelvo& Gelvo;
    // "raledt-Active" rows 1 and 2: the device's own alarm indicators.
    TMibObject* MonitorAlarm1 = nullptr;
    TMibObject* MonitorAlarm2 = nullptr;
    // Not owned: the states of each kind, in input order.
    std::vector<TRyndoAlarmState*> UserStates;
    std::vector<TRyndoAlarmState*> ExtAIHighStates;
    std::vector<TRyndoAlarmState*> ExtAILowStates;
    std::vector<TRyndoAlarmState*> ExtDIStates;
    TMibObject* LowFloatThreshold = nullptr;
    TMibObject* LowLoadThreshold = nullptr;
    TMibObject* HighFloatThreshold = nullptr;
    TMibObject* HighLoadThreshold = nullptr;

private:
    // The number the interface gives the item; 0 when it gives none.
    int SpecCount(const QString& name) const;
    void AddTo(std::vector<TRyndoAlarmState*>& list, const TRyndoAlarmStateKind& kind, int count);
};

}  // namespace ovd
