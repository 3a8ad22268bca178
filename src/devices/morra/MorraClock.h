#pragma once
// The Morra's clock: an attached unit whose clock runs on UTC has its time stamps converted to
// local time; a standalone unit has its clock set from the computer's when clock updates are on.

#include "core/DateTime.h"
#include "devices/framework/PollingComms.h"
#include "devices/morra/MorraElement.h"
#include "polling/OvdCommands.h"

#include <memory>

namespace ovd {

// Writes a copy of the clock's set value, which reads as the computer's time when it is sent.
class TCMorraSetClock : public TCRpsSetClock {
public:
    explicit TCMorraSetClock(const TMibObject& setValue);
};

class TMorraClock : public TMorraElement {
public:
    using TMorraElement::TMorraElement;
    ~TMorraClock() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // Decides ClockIsUtc for this loading of the interface, then checks the clock.
    void RealTime2Available() override;
    void RealTime2Changed() override;
    // A queued set-clock command is forgotten with the stopped polling.
    void PollingDisabled() override { SetPending = false; }

    // The unit's time stamp in local time.
    TDateTime GetTimeStamp(const TMibObject& obj) const;
    // A clock that differs from the computer's by differenceMinutes (unit minus computer) runs on
    // UTC when the zone bias (UTC minus local, minutes) is 0 or the clock is nearer UTC than local
    // time.
    static bool ClockNearerUtc(int biasMinutes, int differenceMinutes);

    TCommandHandle Handle = 0;
    bool SetPending = false;
    bool ClockIsUtc = false;
    // The computer's time minus the unit's when the command was queued, in days.
    float Drift = 0;
    TMibObject* TimeDate = nullptr;
    std::unique_ptr<TMibObject> SetValue;

private:
    void DecideUtc();
    void CheckClock();
    void ClockSet();

    TLifeToken FLife;
};

}  // namespace ovd
