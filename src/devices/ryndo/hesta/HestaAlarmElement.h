#pragma once
// The Hesta's (and Eskel's) alarm element: its system, user, auxiliary-temperature, external-input
// and combined alarm states, by interface generation (severities or urgencies, Pontal channels).

#include "devices/ryndo/common/RyndoAlarmElement.h"

namespace ovd {

class THesta;

class THestaAlarmElement : public TRyndoAlarmElement {
public:
    explicit THestaAlarmElement(THesta& rps);
    ~THestaAlarmElement() override;
    void MibSpecAvailable() override;
    // The state an uploaded event names; null when none.
    TRyndoAlarmState* FindStateForEvent(int eventType, int index) const;

    THesta& Hesta;
};

}  // namespace ovd
