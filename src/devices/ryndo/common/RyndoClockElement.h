#pragma once
// Keeps the device's clock close to the computer's: after each data poll it compares the two and,
// when they are further apart than the configured accuracy, writes the computer's time to the
// device and records the change. The Hesta and the Kemba differ only in the clock item.

#include "devices/framework/PollingComms.h"
#include "devices/mini/MiniElement.h"

#include <memory>

namespace ovd {

class TDateTimeMibObject;

class TRyndoClockElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TRyndoClockElement() override;

    void PollingDisabled() override { CommandHandle = 0; }
    void DestroyMibObjects() override;
    void RealTime1Available() override { UpdateBinding(); }
    void RealTime1Changed() override { UpdateBinding(); }
    void RealTime2Available() override { CheckClock(); }
    void RealTime2Changed() override { CheckClock(); }

    TMibObject* DeviceTimeObject = nullptr;
    // Made from the interface for the same item; it reads as the computer's time at each read.
    std::unique_ptr<TMibObject> SetTimeObject;
    bool Bound = false;
    TCommandHandle CommandHandle = 0;
    // The computer's time minus the device's, in days, when the write was queued.
    double Difference = 0;

protected:
    // The item that holds the device's clock.
    virtual QString ClockItemName() const;

private:
    // Binds or releases the objects as the clock-update setting says.
    void UpdateBinding();
    void Unbind();
    void CheckClock();
    void ClockUpdated();

    TLifeToken FLife;
};

class THestaClockElement : public TRyndoClockElement {
public:
    using TRyndoClockElement::TRyndoClockElement;
};

class TKembaClockElement : public TRyndoClockElement {
public:
    using TRyndoClockElement::TRyndoClockElement;

protected:
    // Older interfaces only have the controller's clock.
    QString ClockItemName() const override;
};

}  // namespace ovd
