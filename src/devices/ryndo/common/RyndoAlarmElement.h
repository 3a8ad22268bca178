#pragma once
// The alarm element of the Gelvo, Hesta, Kemba and Jarol models as it stands before their alarm
// states are read: the device's own alarm list with its communications-lost alarm.

#include "devices/mini/MiniAlarmElement.h"

namespace ovd {

class TRyndoAlarmElement : public TMiniAlarmElement {
public:
    using TMiniAlarmElement::TMiniAlarmElement;
    bool HasMonitorAlarms() override { return false; }
    bool HasSystemAlarms() override { return false; }
};

}  // namespace ovd
