#pragma once
// The Lisko's low-volts disconnect: the controller disconnects the battery below its threshold
// (alarm 17 then shows) and the operator may reconnect it. Its threshold tells a 24 V controller
// from a 48 V one, which sets the ranges of several settings.

#include "devices/lisko/LiskoControlElement.h"
#include "devices/lisko/LiskoTypeDefs.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <memory>

namespace ovd {

class TLiskoAlarms;

class TLiskoLowVoltsDisconnect : public TLiskoControlElement {
public:
    // A threshold above it is a 48 V controller's.
    static constexpr float kMax24VThreshold = 22.5f;
    static constexpr int kDisconnectAlarm = 17;

    TLiskoLowVoltsDisconnect(ILiskoDevice& device, TLiskoAlarms& alarms) : TLiskoControlElement(device), Alarms(alarms) {}
    ~TLiskoLowVoltsDisconnect() override;

    // The battery is disconnected: alarm 17 fitted and active.
    bool IsActive() const override;
    QString GetProcessName() const override;
    // Writes the reset item's default, reading alarm 17 back where it is fitted.
    void Stop() override;
    void Reconnect() { Stop(); }

    void MibSpecAvailable() override;
    // Then the system voltage from the threshold.
    void ConfigAvailable() override;
    // Then the thresholds' ranges by it.
    void RpsRegistered() override;
    void DestroyMibObjects() override;

    TSystemVoltage GetSystemVoltage() const { return SystemVoltage; }

    TLiskoAlarms& Alarms;
    TSystemVoltage SystemVoltage = sv24VSystem;
    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TFreeRangingEditableMibObject> ThresholdVoltage;
    std::unique_ptr<TFreeRangingEditableMibObject> Hysteresis;
    std::unique_ptr<TMibObject> ResetObject;
};

}  // namespace ovd
