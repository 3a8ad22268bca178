#pragma once
// A Fyrna battery test (the simple test of every release, the discharge test of the later ones):
// a timed control process that, while it runs, samples the system voltage, the currents and the
// battery temperature on the battery-test interval and tells the device's observers of each
// sample. The results of a test stay until the first sample of the next one. It also writes a
// single flag (a fail-state reset) through a command of the polling session.

#include "devices/framework/OvdCommand.h"
#include "devices/fyrna/FyrnaControlFunction.h"

#include <memory>
#include <vector>

namespace ovd {

// A sample of a running battery test, in LParam (a TFyrnaBatteryTestResult*); the discharge test
// sends its own number.
constexpr unsigned WM_FYRNA_BATTERY_TEST_SAMPLE = 1427;
constexpr unsigned WM_FYRNA_DISCHARGE_TEST_SAMPLE = 1440;

struct TFyrnaBatteryTestResult {
    // Days since the test started.
    double Elapsed = 0;
    // Device units.
    float SystemVoltage = 0;
    float LoadCurrent = 0;
    float BatteryCurrent = 0;
    // Display units.
    float BatteryTemperature = 0;
};

class TFyrnaBatteryTest : public TFyrnaTimedFunction {
public:
    using TFyrnaTimedFunction::TFyrnaTimedFunction;
    ~TFyrnaBatteryTest() override;

    // Takes the sample just read.
    virtual void AddSample();
    void ProcessStarted() override;
    void ProcessStopped() override;
    // The values read with the end are the test's last sample.
    void ProcessEnded() override;
    void CancelRequests() override;
    void DestroyMibObjects() override;

    int GetResultCount() const { return static_cast<int>(Results.size()); }
    const TFyrnaBatteryTestResult& GetResult(int index) const { return *Results[static_cast<size_t>(index)]; }
    bool IsSampling() const { return ObjectsBound; }
    // Writes FlagObject (set just before) in a command of its own; ignored while one is pending.
    void SendSetFlag();
    bool IsSetFlagPending() const { return SetFlagPending; }
    // Seconds before the controller allows another test; 0 where it keeps no lock-out.
    virtual int GetLockoutTimeRemaining() const { return 0; }

protected:
    virtual unsigned SampleMessage() const { return WM_FYRNA_BATTERY_TEST_SAMPLE; }
    // While sampling, the fast poll reads the sample's values too: the read that sees a stop
    // carries the last sample.
    void AddFastPollObjects(TMibObjectList& objects) override;
    // Every request but the sampling: a release leaves that to the state it reads back, so a test
    // that still runs is sampled on and one that ended takes its last sample.
    void CancelForRelease() override;

    TMibObject* FlagObject = nullptr;

private:
    void ReleaseSamplingObjects();

    TMibObject* SystemVoltage = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* LoadCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TRecurringPoll Sampling;
    bool ObjectsBound = false;
    std::vector<std::unique_ptr<TFyrnaBatteryTestResult>> Results;
    bool ClearResultsOnNextSample = false;
    TCommandHandle SetFlagHandle = 0;
    bool SetFlagPending = false;
    bool SetFlagStarted = false;
    TLifeToken FLife;
};

}  // namespace ovd
