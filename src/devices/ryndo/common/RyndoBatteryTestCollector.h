#pragma once
// Samples five analogue values at a fast pace while the device runs a battery test and keeps the
// samples in memory for the battery-test pages' live chart. Each model's battery-test element owns
// one and forwards its poll events; a subclass per model names the objects and says when a test
// runs.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/ryndo/common/RyndoElement.h"
#include "mib/MibObjectList.h"
#include "core/DateTime.h"

#include <memory>
#include <vector>

namespace ovd {

class ICommTimer;

struct TRyndoBatteryTestResult {
    // The computer's time when the sample was stored.
    TDateTime TimeStamp = 0;
    // The objects' real values, in the device's units.
    float ACVoltage = 0;
    float BusVoltage = 0;
    float LoadCurrent = 0;
    float BatteryTemperature = 0;
    float BatteryCurrent = 0;
};

struct TRyndoBatteryTestNames {
    QString ACVoltage;
    QString BusVoltage;
    QString LoadCurrent;
    QString BatteryCurrent;
    QString BatteryTemperature;
    QString State;
    // The state value while a test runs.
    int RunningState = 0;
};

class TRyndoBatteryTestResultsCollector : public TRyndoElement {
public:
    explicit TRyndoBatteryTestResultsCollector(TMiniRps& rps);
    ~TRyndoBatteryTestResultsCollector() override;

    void MibSpecAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override { CheckState(); }
    void RealTime2Changed() override { CheckState(); }

    virtual bool IsTestRunning() const { return false; }
    // Starts or stops the fast poll as the device's test state says.
    void CheckState();
    // CheckState when the device is online.
    void CheckNow();
    bool IsFastPolling() const { return FastPolling; }
    int GetResultCount() const { return static_cast<int>(Results.size()); }
    const TRyndoBatteryTestResult& GetResult(int index) const { return *Results.at(static_cast<std::size_t>(index)); }
    void ClearResults() { Results.clear(); }

    bool ResultsKept = false;
    bool PollAgain = false;
    bool CommandQueued = false;
    bool CommandStarted = false;
    TCommandHandle CommandHandle = 0;

    TMibObject* ACVoltageObject = nullptr;
    TMibObject* BusVoltageObject = nullptr;
    TMibObject* LoadCurrentObject = nullptr;
    TMibObject* BatteryCurrentObject = nullptr;
    TMibObject* BatteryTemperatureObject = nullptr;
    TMibObject* StateObject = nullptr;

protected:
    // Binds the six objects by these names; the model subclasses call it from MibSpecAvailable.
    void BindObjects(const TRyndoBatteryTestNames& names);
    // The state object holds that value.
    bool StateIs(int value) const;

private:
    void StartFastPoll();
    void PollNow();
    void FastPollSucceeded();
    void FastPollFailed();
    // A sample of the objects' values, to the results and the observers.
    void AddSample();
    // AddSample from the collector's own read; one that finds the test over ends the fast poll.
    void TakeSample();
    void StopFastPoll(bool keepResults);

    bool Destroying = false;
    bool FastPolling = false;
    int PollInterval = 0;
    std::vector<std::unique_ptr<TRyndoBatteryTestResult>> Results;
    std::unique_ptr<ICommTimer> PollTimer;
    TMibObjectList PollObjects;
    // Late callbacks of a read started before the collector went are dropped.
    TLifeToken FLife;
};

// One class per model: the item names and the state value of a running test.
template <const TRyndoBatteryTestNames& Names>
class TRyndoModelBatteryTestCollector : public TRyndoBatteryTestResultsCollector {
public:
    using TRyndoBatteryTestResultsCollector::TRyndoBatteryTestResultsCollector;
    void MibSpecAvailable() override
    {
        BindObjects(Names);
        TRyndoBatteryTestResultsCollector::MibSpecAvailable();
    }
    bool IsTestRunning() const override { return StateIs(Names.RunningState); }
};

extern const TRyndoBatteryTestNames kGelvoBatteryTestNames;
extern const TRyndoBatteryTestNames kHestaBatteryTestNames;
extern const TRyndoBatteryTestNames kKembaBatteryTestNames;
extern const TRyndoBatteryTestNames kJarolBatteryTestNames;

class TGelvoBatteryTestResultsCollector : public TRyndoModelBatteryTestCollector<kGelvoBatteryTestNames> {
public:
    using TRyndoModelBatteryTestCollector::TRyndoModelBatteryTestCollector;
};
class THestaBatteryTestResultsCollector : public TRyndoModelBatteryTestCollector<kHestaBatteryTestNames> {
public:
    using TRyndoModelBatteryTestCollector::TRyndoModelBatteryTestCollector;
};
class TKembaBatteryTestResultsCollector : public TRyndoModelBatteryTestCollector<kKembaBatteryTestNames> {
public:
    using TRyndoModelBatteryTestCollector::TRyndoModelBatteryTestCollector;
};
class TJarolBatteryTestResultsCollector : public TRyndoModelBatteryTestCollector<kJarolBatteryTestNames> {
public:
    using TRyndoModelBatteryTestCollector::TRyndoModelBatteryTestCollector;
};

}  // namespace ovd
