#pragma once
// The Morra as its elements see it: a Mini device whose elements reach a few of each other through
// it. The device class (TMorra, above the elements) makes them and answers these.

#include "devices/mini/MiniRps.h"
#include "devices/morra/MorraBattery.h"
#include "devices/morra/MorraStandalone.h"

namespace ovd {

class TMibObject;
class TMorraAlarmElement;
class TMorraClock;

class TMorraParts : public TMiniRps, public IMorraBattery, public IMorraStandalone {
public:
    using TMiniRps::TMiniRps;

    // The polled count once the configuration was read (kept from then on), else the last known.
    virtual int GetNumberOfStrings() const = 0;
    // The polled layout items; null before the strings element is made.
    virtual const TMibObject* NumberOfStringsObject() const = 0;
    virtual const TMibObject* BlocsPerStringObject() const = 0;
    // Null before Initialise.
    virtual TMorraClock* ClockPart() const = 0;
    virtual TMorraAlarmElement* AlarmPart() const = 0;
    // The battery, system, string and bloc alarm collections bring their alarms in step with the unit.
    virtual void ReconcileAlarmCollections() = 0;

    virtual void NotifyStructureChanged() = 0;
    virtual void NotifyEventsUploaded() = 0;
    // Strings or blocs were made or freed: the observers hear of it (the device's node saves the
    // list, which keeps the counts).
    virtual void StructureChanged() = 0;
};

}  // namespace ovd
