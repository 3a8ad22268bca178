/*
 * Declares one class for each control process, all of the same shape: the constructor ties a
 * shared Ryndo base to the Hesta, and the GetItems override tells that base which items to use.
 * THesta creates one of each in Initialise and keeps typed pointers to them.
 */
#pragma once
// The Hesta's control processes and their items.

#include "devices/ryndo/common/RyndoControlElement.h"

namespace ovd {

class THesta;

using THestaControlElement = TRyndoControlElement;

class THestaBatteryTest : public TRyndoBatteryTest {
public:
    explicit THestaBatteryTest(THesta& rps);
    TRyndoBatteryTestItems GetItems() const override;
};

class THestaFastCharge : public TRyndoFastCharge {
public:
    explicit THestaFastCharge(THesta& rps);
    // The elapsed time, or on the interfaces that report it the time left.
    TRyndoFastChargeItems GetItems() const override;
    // Kept with its full type because GetItems asks it a question about the interface version. It
    // is a reference, so the device must outlive the element.
    THesta& Hesta;
};

class THestaEqualise : public TRyndoEqualise {
public:
    explicit THestaEqualise(THesta& rps);
    TRyndoEqualiseItems GetItems() const override;
};

class THestaLVD : public TRyndoLvd {
public:
    THestaLVD(THesta& rps, int number);
    TRyndoLvdItems GetItems() const override;
};

// Fixes the number at 1, which lets THesta hold the two disconnects as distinct types.
class THestaLVD1 : public THestaLVD {
public:
    explicit THestaLVD1(THesta& rps) : THestaLVD(rps, 1) {}
};

class THestaLVD2 : public THestaLVD {
public:
    explicit THestaLVD2(THesta& rps) : THestaLVD(rps, 2) {}
};

class THestaTC : public TRyndoTC {
public:
    explicit THestaTC(THesta& rps);
    TRyndoTCItems GetItems() const override;
};

class THestaBCL : public TRyndoBCL {
public:
    explicit THestaBCL(THesta& rps);
    TRyndoBCLItems GetItems() const override;
};

class THestaAVC : public TRyndoAVC {
public:
    explicit THestaAVC(THesta& rps);
    TRyndoAVCItems GetItems() const override;
};

}  // namespace ovd
