#pragma once
// The Belko as its elements see it: a Mini device whose elements read a few of each other's values
// through it. The device class (TBelko, above the elements) makes them and answers these.

#include "devices/mini/MiniPontal.h"

namespace ovd {

class TBelkoBatteries;
class TBelkoChannelCollection;
class TBelkoVoltages;
class TMibObject;

class TBelkoParts : public TMiniPontal {
public:
    using TMiniPontal::TMiniPontal;

    // The system's seconds-on counter, read again after a process starts or stops; null before
    // the system element is made.
    virtual TMibObject* SecondsOn() const = 0;
    virtual const TBelkoVoltages* VoltagesPart() const = 0;
    virtual const TBelkoBatteries* BatteriesPart() const = 0;
    // The controller runs a battery test (it does not compensate meanwhile).
    virtual bool BatteryTestActive() const = 0;
    virtual const TBelkoChannelCollection* Channels() const = 0;
    // The device offers external channels from interface major version 5 on.
    virtual bool ChannelsSupported() const = 0;
};

}  // namespace ovd
