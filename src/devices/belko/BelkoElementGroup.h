#pragma once
// An element made of parts that are elements themselves but not in the device's element list (a
// controller's rectifiers, a rectifier group's positions): it passes every event on to them.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TBelkoElementGroup : public TMiniElement {
public:
    using TMiniElement::TMiniElement;

    void RpsRegistered() override { Forward(&TMiniElement::RpsRegistered); }
    void PollComplete() override { Forward(&TMiniElement::PollComplete); }
    void PollingDisabled() override { Forward(&TMiniElement::PollingDisabled); }
    void Config1Available() override { Forward(&TMiniElement::Config1Available); }
    void Config2Available() override { Forward(&TMiniElement::Config2Available); }
    void RealTime1Available() override { Forward(&TMiniElement::RealTime1Available); }
    void RealTime2Available() override { Forward(&TMiniElement::RealTime2Available); }
    void Config1Changed() override { Forward(&TMiniElement::Config1Changed); }
    void Config2Changed() override { Forward(&TMiniElement::Config2Changed); }
    void RealTime1Changed() override { Forward(&TMiniElement::RealTime1Changed); }
    void RealTime2Changed() override { Forward(&TMiniElement::RealTime2Changed); }

protected:
    // Calls the hook on every part.
    virtual void Forward(void (TMiniElement::*hook)()) = 0;
};

}  // namespace ovd
