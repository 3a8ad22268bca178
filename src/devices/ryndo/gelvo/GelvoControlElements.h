#pragma once
// The Gelvo family's control processes: their items by interface version and, for the battery
// test, fast charge and equalise, their elapsed and next-start texts.

#include "devices/ryndo/common/RyndoControlElement.h"

namespace ovd {

class TGelvo;

using TGelvoControlElement = TRyndoControlElement;

// The elapsed time: from the device's own count (interface versions with elapsed times), else from
// the seconds-on count less the start time; "N/A" when the device gives none.
TRyndoTimeText GelvoElapsedText(const TGelvo& gelvo, const TMibObject* startTime, const TMibObject* elapsedTime);
// The next start as the PC's date and time: from the power-on time and the next start's seconds-on
// count, unless the process is disabled (21) or has no interval; with elapsed times, the last
// real-time read plus the count-down. "N/A" otherwise.
TRyndoTimeText GelvoNextStartText(const TGelvo& gelvo, const TMibObject* enable, const TMibObject* interval,
                                  const TMibObject* nextStart, const TMibObject* countDown);

class TGelvoBatteryTest : public TRyndoBatteryTest {
public:
    explicit TGelvoBatteryTest(TGelvo& rps);
    TRyndoBatteryTestItems GetItems() const override;
    TGelvo& Gelvo;

protected:
    void UpdateTexts() override;
};

class TGelvoFastCharge : public TRyndoFastCharge {
public:
    explicit TGelvoFastCharge(TGelvo& rps);
    TRyndoFastChargeItems GetItems() const override;
    TGelvo& Gelvo;

protected:
    void UpdateTexts() override;
};

class TGelvoEqualise : public TRyndoEqualise {
public:
    explicit TGelvoEqualise(TGelvo& rps);
    TRyndoEqualiseItems GetItems() const override;
    TGelvo& Gelvo;

protected:
    void UpdateTexts() override;
};

class TGelvoLVD : public TRyndoLvd {
public:
    TGelvoLVD(TGelvo& rps, int number);
    TGelvo& Gelvo;
};

class TGelvoLVD1 : public TGelvoLVD {
public:
    explicit TGelvoLVD1(TGelvo& rps) : TGelvoLVD(rps, 1) {}
    TRyndoLvdItems GetItems() const override;
};

class TGelvoLVD2 : public TGelvoLVD {
public:
    explicit TGelvoLVD2(TGelvo& rps) : TGelvoLVD(rps, 2) {}
    TRyndoLvdItems GetItems() const override;
};

class TGelvoTC : public TRyndoTC {
public:
    explicit TGelvoTC(TGelvo& rps);
    TRyndoTCItems GetItems() const override;
};

class TGelvoBCL : public TRyndoBCL {
public:
    explicit TGelvoBCL(TGelvo& rps);
    TRyndoBCLItems GetItems() const override;
};

class TGelvoAVC : public TRyndoAVC {
public:
    explicit TGelvoAVC(TGelvo& rps);
    TRyndoAVCItems GetItems() const override;
};

}  // namespace ovd
