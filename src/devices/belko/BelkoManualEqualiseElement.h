#pragma once
// Manual equalise, which the operator starts and stops: its start time is polled while it runs.

#include "devices/belko/BelkoControlElement.h"

namespace ovd {

class TBelkoManualEqualise : public TBelkoPolledStateElement {
public:
    explicit TBelkoManualEqualise(TBelkoParts& rps);
    ~TBelkoManualEqualise() override { TBelkoManualEqualise::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override { return {&EnableObject, &Voltage, &Duration}; }
    void DestroyMibObjects() override;
    void RealTime1Available() override { RealTime1Changed(); }
    void RealTime1Changed() override;
    void RealTime2Changed() override { UpdateStartTimePolling(); }
    // A command still queued is not withdrawn, but nothing shows as pending once polling stops.
    void PollingDisabled() override;
    void GetControlName(QString& name) const override;

    void Start();
    void Stop();

    TMibObject* Voltage = nullptr;
    TMibObject* Duration = nullptr;
    TMibObject* StartTime = nullptr;
    TMibObject* StartObject = nullptr;
    bool StartTimeRegistered = false;
    TCommandHandle CommandHandle = 0;
    bool StartSent = false;
    bool StopSent = false;

private:
    void UpdateStartTimePolling();
    void Queue(bool start);
    void Failed();
};

}  // namespace ovd
