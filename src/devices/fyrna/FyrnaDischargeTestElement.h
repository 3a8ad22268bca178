#pragma once
// The discharge table test of the later Fyrna controllers: a battery discharge under the
// controller's control that measures a cell voltage and a capacity for each point of the battery's
// discharge table. A valid test, once accepted, becomes the device's configured discharge table.
// Only real-time interfaces above version 38 have it; on older ones the element stays idle.

#include "devices/fyrna/FyrnaBatteryTest.h"

#include <memory>
#include <vector>

namespace ovd {

// One point of the configured discharge table (configuration group 2).
struct TBatteryEntry {
    TMibObject* CellVoltage = nullptr;
    TMibObject* PercentageCapacity = nullptr;
};

// One point as the test measured it.
struct TDischargeEntry {
    TMibObject* CellVoltage = nullptr;
    TMibObject* CellCapacity = nullptr;
    TMibObject* ValidPoint = nullptr;
};

class TFyrnaDischargeTestElement : public TFyrnaBatteryTest {
public:
    enum TObject { dtDuration = tfFirstOwn, dtLockoutTime, dtStartVoltage, dtEndVoltage, dtLockoutTimeRemaining,
                   dtValidTest, dtFinished, dtInternalValue, dtControlAllowed, dtCount };

    explicit TFyrnaDischargeTestElement(IFyrnaDevice& device);
    ~TFyrnaDischargeTestElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override;
    void Config2Changed() override;
    void RealTime1Changed() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    void RpsRegistered() override;
    void PollingDisabled() override;
    void ResetCommandState() override;
    bool IsEnabled() const override { return Supported && TFyrnaBatteryTest::IsEnabled(); }
    // "rdt-Lockout-Time-Remaining", where the controller reports it.
    int GetLockoutTimeRemaining() const override;

    // The polled count of points, within the rows bound.
    int GetPointCount() const;
    const TBatteryEntry& GetBatteryEntry(int index) const { return *PointTable[static_cast<size_t>(index)]; }
    const TDischargeEntry& GetDischargeEntry(int index) const { return *MeasuredTable[static_cast<size_t>(index)]; }
    bool IsValidTest() const;
    bool IsFinished() const;
    // The controller allows it and no battery test runs.
    bool IsControlAllowed() const;
    bool IsAcceptPending() const { return AcceptPending; }
    bool IsSupported() const { return Supported; }
    // Queues the write of the measured table into the configured one.
    void AcceptTest();
    // Clears the controller's finished flag.
    void ClearFinished();

protected:
    unsigned SampleMessage() const override { return WM_FYRNA_DISCHARGE_TEST_SAMPLE; }

private:
    // Appends the points up to the count read, each with its objects bound.
    void BindPoints();

    std::vector<std::unique_ptr<TBatteryEntry>> PointTable;
    std::vector<std::unique_ptr<TDischargeEntry>> MeasuredTable;
    bool AcceptPending = false;
    bool Supported = false;
    // The instance written when the finished flag is cleared; the polled one is in the table.
    TMibObject* FinishedFlag = nullptr;
    TMibObject* PointCount = nullptr;
    TLifeToken FLife;
};

}  // namespace ovd
