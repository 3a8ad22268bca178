#pragma once
// The Kemba's alarm element: its system, smart, analogue-input and digital-input alarm states.

#include "devices/ryndo/common/RyndoAlarmElement.h"

namespace ovd {

class TKemba;

class TKembaAlarmElement : public TRyndoAlarmElement {
public:
    explicit TKembaAlarmElement(TKemba& rps);
    ~TKembaAlarmElement() override;
    void MibSpecAvailable() override;
    // The state an uploaded event names; null when none.
    TRyndoAlarmState* FindStateForEvent(int eventType, int index) const;

    TKemba& Kemba;
};

}  // namespace ovd
