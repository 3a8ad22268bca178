#pragma once
// The Fyrna control processes other than the battery tests: low-voltage disconnect, rectifier
// shutdown, fast charge, manual and periodic equalise. Fast charge and periodic equalise start by
// the controller's own rules and can only be stopped from here; the LVD can only be told to
// reconnect, and the rectifier shutdown is driven by the rectifier element.

#include "devices/fyrna/FyrnaControlFunction.h"

namespace ovd {

class TFyrnaLVD : public TFyrnaControlFunction {
public:
    enum TObject { lvdDisconnectVoltage = cfFirstOwn, lvdReconnectVoltage, lvdRecognitionTime, lvdInhibitPeriod,
                   lvdConnectAllowed, lvdInhibited, lvdCount };
    explicit TFyrnaLVD(IFyrnaDevice& device);
    void Start() override {}
    void Stop() override {}
    // The start handshake on "rlvd-Reconnect".
    void Reconnect() { TFyrnaControlFunction::Start(); }
    bool IsConnectAllowed() const { return FyrnaHolds(Object(lvdConnectAllowed), 1); }
    bool IsInhibited() const { return FyrnaHolds(Object(lvdInhibited), 1); }
};

// Made by the rectifier elements, whose release decides the state, start and stop objects; the
// enable row is the rectifiers' "crects-Rectifier-Shutdown".
class TFyrnaRectifierShutdownFunction : public TFyrnaControlFunction {
public:
    // The rows stay the caller's; the first four are enable, state, start and stop.
    TFyrnaRectifierShutdownFunction(IFyrnaDevice& device, std::span<const TFyrnaObjectRow> rows);
    // Enabled when "crects-Rectifier-Shutdown" holds 20, the same value for which the rectifier
    // window offers its Shut down and Restart buttons.
    bool IsEnabled() const override;
    // A shut-down rectifier's state reads 1.
    bool IsActive() const override;
    void Start() override {}
    void Stop() override {}
    void Shutdown() { TFyrnaControlFunction::Start(); }
    void Restart() { TFyrnaControlFunction::Stop(); }
};

class TFyrnaFastCharge : public TFyrnaTimedFunction {
public:
    enum TObject { fcVoltage = tfFirstOwn, fcMaxDuration, fcAmpHrThreshold, fcVoltsThreshold, fcRechargePercentage,
                   fcPending, fcCount };
    explicit TFyrnaFastCharge(IFyrnaDevice& device);
    void Start() override {}
    bool IsPending() const { return FyrnaHolds(Object(fcPending), 1); }
};

class TFyrnaManualEqualise : public TFyrnaTimedFunction {
public:
    enum TObject { meVoltage = tfFirstOwn, meDuration, meControlAllowed, meCount };
    explicit TFyrnaManualEqualise(IFyrnaDevice& device);
    bool IsControlAllowed() const { return FyrnaHolds(Object(meControlAllowed), 1); }
};

class TFyrnaPeriodicEqualise : public TFyrnaTimedFunction {
public:
    enum TObject { peVoltage = tfFirstOwn, peDuration, peTimeOfDay, peFirstDate, peInterval, peNextStartTime,
                   peCount };
    explicit TFyrnaPeriodicEqualise(IFyrnaDevice& device);
    void Start() override {}
};

}  // namespace ovd
