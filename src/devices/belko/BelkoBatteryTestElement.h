#pragma once
// The Belko's battery test, which the operator starts and stops (and whose failed state he
// resets). While a test runs it samples the plant on the battery-test interval, through a
// recurring read of its own, and tells the device's observers of each sample; the samples of a
// test stay readable until the first sample of the next one.

#include "core/DateTime.h"
#include "devices/belko/BelkoControlElement.h"
#include "devices/framework/PollingComms.h"
#include "mib/MibObjectList.h"

#include <memory>
#include <vector>

namespace ovd {

// One sample, in LParam of the sample message (1427).
struct TBelkoBatteryTestResult {
    TDateTime Time = 0;
    float BusVoltage = 0;
    float LoadCurrent = 0;
    float BatteryCurrent = 0;
    float BatteryTemperature = 0;
};

class TBelkoBatteryTest : public TBelkoControlElement {
public:
    static constexpr int kFailedValue = 33;

    using TBelkoControlElement::TBelkoControlElement;
    // Sampling stops before the objects it reads go.
    ~TBelkoBatteryTest() override;

    void MibSpecAvailable() override;
    QList<TMibObject**> ConfigObjects() override
    {
        return {&EnableObject, &TerminationVoltage, &Duration, &Interval, &LockoutPeriod};
    }
    void DestroyMibObjects() override;
    void RpsRegistered() override;
    void Config2Changed() override { Reevaluate(); }
    void RealTime1Changed() override { Reevaluate(); }
    bool IsActive() const override;
    void GetControlName(QString& name) const override;

    // Enabled and the device reports the last test failed.
    bool IsFailed() const;
    // A sample has been read.
    virtual void SampleReceived();
    int GetResultCount() const { return static_cast<int>(Results.size()); }
    const TBelkoBatteryTestResult& GetResult(int index) const { return *Results.at(static_cast<size_t>(index)); }
    bool IsSampling() const { return Sampled; }

    void Start();
    void Stop();
    void ResetFailed();

    TMibObject* TerminationVoltage = nullptr;
    TMibObject* Duration = nullptr;
    TMibObject* Interval = nullptr;
    TMibObject* LockoutPeriod = nullptr;
    TMibObject* StateObject = nullptr;
    TMibObject* StartTime = nullptr;
    // Null where the device has no channels.
    TMibObject* LockoutRemaining = nullptr;
    TMibObject* TriggerObject = nullptr;
    TMibObject* ResetFailedObject = nullptr;
    bool StateRegistered = false;
    bool StartTimeRegistered = false;
    bool LockoutRegistered = false;
    TCommandHandle CommandHandle = 0;
    bool StartSent = false;
    bool StopSent = false;
    bool ResetSent = false;

private:
    // Polls the status objects while enabled; starts or stops sampling as the test runs.
    void Reevaluate();
    void SetStatusPolling(bool polled);
    void StartSampling();
    // Starts the recurring read of the sample list, whose first read goes at once.
    void ReadSamples();
    void ReadLastSample();
    void StopSampling();
    void Queue(TMibObject& control, const QList<TMibObject*>& followUps, bool& sent, bool reevaluate);
    void Failed();

    TMibObject* BusVoltage = nullptr;
    TMibObject* LoadCurrent = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TMibObjectList SampleList;
    TRecurringPoll Sampling;
    bool Sampled = false;
    // The end was seen elsewhere and the sample list is being read for the last sample.
    bool EndRead = false;
    bool ClearResultsOnNextSample = false;
    std::vector<std::unique_ptr<TBelkoBatteryTestResult>> Results;
};

}  // namespace ovd
