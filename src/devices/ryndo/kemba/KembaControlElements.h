#pragma once
// The Kemba's control processes and its list of LVDs: from the LVD table of the interface
// versions that have one, else LVD1 and LVD2.

#include "devices/ryndo/common/RyndoControlElement.h"

#include <vector>

namespace ovd {

class TKemba;

using TKembaControlElement = TRyndoControlElement;

class TKembaBatteryTest : public TRyndoBatteryTest {
public:
    explicit TKembaBatteryTest(TKemba& rps);
    TRyndoBatteryTestItems GetItems() const override;
};

class TKembaFastCharge : public TRyndoFastCharge {
public:
    explicit TKembaFastCharge(TKemba& rps);
    // The elapsed time where the interface has it, else the time left.
    TRyndoFastChargeItems GetItems() const override;
};

class TKembaEqualise : public TRyndoEqualise {
public:
    explicit TKembaEqualise(TKemba& rps);
    TRyndoEqualiseItems GetItems() const override;
};

class TKembaTC : public TRyndoTC {
public:
    explicit TKembaTC(TKemba& rps);
    TRyndoTCItems GetItems() const override;
};

class TKembaBCL : public TRyndoBCL {
public:
    explicit TKembaBCL(TKemba& rps);
    // Older interfaces name the engine-run state the generator state.
    TRyndoBCLItems GetItems() const override;
};

class TKembaAVC : public TRyndoAVC {
public:
    explicit TKembaAVC(TKemba& rps);
    TRyndoAVCItems GetItems() const override;
};

// One LVD of the list; not in the device's element list.
class TKembaLVD : public TRyndoElement {
public:
    TKembaLVD(TKemba& rps, int number);
    void MibSpecAvailable() override;
    // The state value's code; no enable test.
    std::uint8_t GetProcessState() const;

    TKemba& Kemba;
    const int Number;
    TMibObject* StateObject = nullptr;
    TMibObject* VoltageDisconnectEnable = nullptr;
    TMibObject* DisconnectVoltage = nullptr;
    TMibObject* ReconnectVoltage = nullptr;
    TMibObject* RecognitionPeriod = nullptr;
    TMibObject* ACTimerEnable = nullptr;
    TMibObject* ACTimerDelay = nullptr;
    TMibObject* SADisconnectEnable = nullptr;
    TMibObject* SADisconnectIndex = nullptr;
    TMibObject* ChainedToPrevious = nullptr;
    TMibObject* SlaveModeEnable = nullptr;
    TMibObject* AIDisconnectTrigger = nullptr;
    TMibObject* AINumber = nullptr;

private:
    void BindTableCells();
    void BindFixed();
};

class TKembaLVDs : public TRyndoElement {
public:
    explicit TKembaLVDs(TKemba& rps);
    ~TKembaLVDs() override;

    // The LVDs made again for the interface now loaded.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    int GetLvdCount() const { return static_cast<int>(Lvds.size()); }
    // Number counts from 1; null outside 1..count (a page may ask for a tab the list lacks).
    TKembaLVD* GetLvd(int number) const;

    TKemba& Kemba;
    TMibObject* InhibitPeriod = nullptr;
    TMibObject* AllowFrontPanelControl = nullptr;
    std::vector<std::unique_ptr<TKembaLVD>> Lvds;
};

}  // namespace ovd
