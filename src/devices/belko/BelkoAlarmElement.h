#pragma once
// The Belko's alarm element: the device's own alarm list with its communications-lost alarm, and
// the alarm-LED summary cells that tell the alarm poll whether the device reports alarms.

#include "devices/mini/MiniAlarmElement.h"

namespace ovd {

class TBelkoAlarmElement : public TMiniAlarmElement {
public:
    using TMiniAlarmElement::TMiniAlarmElement;
    ~TBelkoAlarmElement() override { TBelkoAlarmElement::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    bool HasMonitorAlarms() override;
    bool HasSystemAlarms() override;

    TMibObject* SummaryActive1 = nullptr;
    TMibObject* SummaryActive2 = nullptr;
    bool Bound = false;
};

}  // namespace ovd
