#pragma once
// The Jarol's control processes, its auxiliary-temperature disconnect, and the next-start texts
// of its battery test and equalise.

#include "devices/ryndo/common/RyndoControlElement.h"

namespace ovd {

class TJarol;

using TJarolControlElement = TRyndoControlElement;

// The PC's date and time of the last real-time read plus the count-down; "N/A" without one.
TRyndoTimeText JarolNextStartText(const TJarol& jarol, const TMibObject* countDown);

class TJarolBatteryTest : public TRyndoBatteryTest {
public:
    explicit TJarolBatteryTest(TJarol& rps);
    TRyndoBatteryTestItems GetItems() const override;
    TJarol& Jarol;

protected:
    void UpdateTexts() override { NextStartText = JarolNextStartText(Jarol, CountDown); }
};

class TJarolFastCharge : public TRyndoFastCharge {
public:
    explicit TJarolFastCharge(TJarol& rps);
    TRyndoFastChargeItems GetItems() const override;
};

class TJarolEqualise : public TRyndoEqualise {
public:
    explicit TJarolEqualise(TJarol& rps);
    TRyndoEqualiseItems GetItems() const override;
    TJarol& Jarol;

protected:
    void UpdateTexts() override { NextStartText = JarolNextStartText(Jarol, CountDown); }
};

class TJarolLVD : public TRyndoLvd {
public:
    TJarolLVD(TJarol& rps, int number);
    TRyndoLvdItems GetItems() const override;
};

class TJarolLVD1 : public TJarolLVD {
public:
    explicit TJarolLVD1(TJarol& rps) : TJarolLVD(rps, 1) {}
};

class TJarolLVD2 : public TJarolLVD {
public:
    explicit TJarolLVD2(TJarol& rps) : TJarolLVD(rps, 2) {}
};

class TJarolTC : public TRyndoTC {
public:
    explicit TJarolTC(TJarol& rps);
    TRyndoTCItems GetItems() const override;
};

class TJarolBCL : public TRyndoBCL {
public:
    explicit TJarolBCL(TJarol& rps);
    TRyndoBCLItems GetItems() const override;
};

class TJarolAVC : public TRyndoAVC {
public:
    explicit TJarolAVC(TJarol& rps);
    TRyndoAVCItems GetItems() const override;
};

// Disconnects the LVDs or shuts the rectifiers down on the auxiliary temperature; its enable and
// state objects of the base stay null.
class TJarolAuxTempDisconnect : public TRyndoControlElement {
public:
    explicit TJarolAuxTempDisconnect(TJarol& rps);
    void MibSpecAvailable() override;
    QString GetCaption() const override;
    // Any of the three enables is 20, pending edits included.
    bool IsEnabled() const override;
    // Either the disconnect or the rectifier shutdown is on (2).
    bool IsActive() const override;
    // The disconnect state only: 2 Active, 1 Inactive, else Disabled.
    std::uint8_t GetProcessState() const override;

    TMibObject* LVD1Enable = nullptr;
    TMibObject* LVD2Enable = nullptr;
    TMibObject* RectifierShutdownEnable = nullptr;
    TMibObject* HighTurnOffThreshold = nullptr;
    TMibObject* HighTurnOnThreshold = nullptr;
    TMibObject* LowTurnOnThreshold = nullptr;
    TMibObject* LowTurnOffThreshold = nullptr;
    TMibObject* RecognitionPeriod = nullptr;
    TMibObject* DisconnectState = nullptr;
    TMibObject* RectifierShutdownState = nullptr;
};

}  // namespace ovd
