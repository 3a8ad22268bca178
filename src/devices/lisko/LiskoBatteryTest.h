#pragma once
// The Lisko's battery discharge test. The controller runs it and ends it on its duration or its
// termination voltage; the program starts and stops it, and while it runs samples the float
// voltage, battery temperature and boost-bus current on the battery-test interval, keeping the
// samples for the page and writing a local data-log record with each one. At most one sample read
// is outstanding: a tick that finds one pending is served as soon as it ends.

#include "comms/base/CommTimer.h"
#include "core/DateTime.h"
#include "devices/lisko/LiskoControlElement.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <memory>
#include <vector>

namespace ovd {

class TLiskoAnalogueChannels;
class TLiskoSystem;

// One sample, in LParam of the sample message (1441); the element keeps owning it. A value
// without a source is NaN.
struct TLiskoBatteryTestResult {
    TDateTime TimeStamp = 0;
    float FloatVoltage = 0;
    float BatteryTemperature = 0;
    float BoostBusCurrent = 0;
};

class TLiskoBatteryTest : public TLiskoControlElement {
public:
    static constexpr int kStartValue = 255;
    static constexpr int kStopValue = 0;
    static constexpr int kActiveState = 1;
    static constexpr int kFailedState = 2;

    TLiskoBatteryTest(ILiskoDevice& device, TLiskoAnalogueChannels& channels, TLiskoSystem& system,
                      const TCommTimerFactory& timers);
    ~TLiskoBatteryTest() override;

    // Enabled and 'rbt-State' is 1.
    bool IsActive() const override;
    // Also 'rbt-State' and 'rbt-Flags' in configuration list 1.
    void RegisterEnableObject() override;
    void UnregisterEnableObject() override;
    // Write 255 (or 0) and read the sample list back.
    void Start() override;
    void Stop() override;
    // After a start sampling starts with the read-back as its first sample; after a stop the
    // read-back is the last sample and the test is finished.
    void CommandSucceeded() override;
    QString GetProcessName() const override { return QStringLiteral("Battery Test"); }

    void MibSpecAvailable() override;
    // Then the termination voltage's range by system voltage, on this device's object.
    void RpsRegistered() override;
    void RealTime1Available() override;
    void RealTime2Available() override;
    void RealTime1Changed() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // Enabled and 'rbt-State' is 2.
    bool IsFailed() const;
    int GetResultCount() const { return static_cast<int>(Results.size()); }
    const TLiskoBatteryTestResult& GetResult(int index) const { return *Results.at(static_cast<size_t>(index)); }
    void ClearResults() { Results.clear(); }
    int GetLastDuration() const { return LastDuration; }
    float GetFinalFloatVoltage() const { return FinalFloatVoltage; }
    TDateTime GetEndTime() const { return EndTime; }
    bool IsSampling() const { return Sampling; }
    bool IsReadPending() const { return ReadPending; }

    std::vector<std::unique_ptr<TLiskoBatteryTestResult>> Results;
    std::unique_ptr<ICommTimer> SampleTimer;
    bool Sampling = false;
    bool SampleDue = false;
    bool ReadPending = false;
    TCommandHandle ReadHandle = 0;
    TLiskoSystem& System;
    TLiskoAnalogueChannels& Channels;
    int LastDuration = 0;
    float FinalFloatVoltage = 0;
    TDateTime EndTime = 0;
    TMibObjectList SampleList;
    std::unique_ptr<TMibObject> BatteryTestControl;
    std::unique_ptr<TMibObject> Flags;
    // When the test began; 0 for one that was running before the program watched it (the device
    // does not tell its start).
    TDateTime StartTime = 0;
    // When the program began sampling the test.
    TDateTime SampledSince = 0;
    // Where the elapsed times of the samples count from: the start, else the first sample.
    TDateTime ElapsedOrigin() const { return StartTime != 0 ? StartTime : SampledSince; }
    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TEditableMibObject> Duration;
    std::unique_ptr<TFreeRangingEditableMibObject> TerminationVoltage;
    std::unique_ptr<TMibObject> State;

private:
    void Command(int value);
    // startKnown: the program saw the test begin (its command, or a poll since the last).
    void StartSampling(bool startKnown);
    void StopSampling();
    void Tick();
    void ReadSucceeded();
    void ReadFailed();
    void ReadEnded();
    // A sample of the current values, to the results, the observers and the data log.
    void AddSample();
    // AddSample, then the test is finished when no longer active.
    void TakeSample();
    void FinishTest();
    void BuildSampleList();
    void CancelRead();
    bool StateIs(int value) const;

    TLifeToken FSampleLife;
};

}  // namespace ovd
