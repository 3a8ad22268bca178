#pragma once
// Fast charge, which the device starts when the battery needs it (it may wait to start: pending);
// the operator may stop it. Its start time is polled while it runs or waits.

#include "devices/belko/BelkoControlElement.h"

namespace ovd {

class TBelkoFastCharge : public TBelkoStoppableProcess {
public:
    static constexpr int kPendingValue = 32;

    explicit TBelkoFastCharge(TBelkoParts& rps);
    ~TBelkoFastCharge() override { TBelkoFastCharge::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override
    {
        return {&EnableObject, &Voltage, &MaxDuration, &AmpHrThreshold, &VoltsThreshold, &RechargePercentage};
    }
    void RealTime1Available() override { RealTime1Changed(); }
    void RealTime1Changed() override;
    void RealTime2Changed() override { UpdateStartTimePolling(); }
    void PollingDisabled() override { StopSent = false; }
    void GetControlName(QString& name) const override;

    // Enabled and waiting to start.
    bool IsPending() const { return IsEnabled() && StateValue() == kPendingValue; }
    bool IsRunning() const { return IsActive() || IsPending(); }
    void Stop();

    TMibObject* Voltage = nullptr;
    TMibObject* MaxDuration = nullptr;
    TMibObject* AmpHrThreshold = nullptr;
    TMibObject* VoltsThreshold = nullptr;
    TMibObject* RechargePercentage = nullptr;

private:
    void UpdateStartTimePolling();
};

}  // namespace ovd
