#pragma once
// The Jarol's alarm element: its system and digital-input alarm states.

#include "devices/ryndo/common/RyndoAlarmElement.h"

namespace ovd {

class TJarol;

class TJarolAlarmElement : public TRyndoAlarmElement {
public:
    explicit TJarolAlarmElement(TJarol& rps);
    ~TJarolAlarmElement() override;
    void MibSpecAvailable() override;
    // The state an uploaded event code names: codes below 100 are system alarms one below their id.
    TRyndoAlarmState* FindStateForCode(int code) const;
};

}  // namespace ovd
