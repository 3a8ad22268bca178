#pragma once
// The battery test of every Fyrna release: its settings, its state and results as the controller
// reports them, whether it may be started, and the reset of its fail state.

#include "devices/fyrna/FyrnaBatteryTest.h"

namespace ovd {

class TFyrnaSimpleBatteryTestElement : public TFyrnaBatteryTest {
public:
    enum TObject { btDuration = tfFirstOwn, btTerminationVoltage, btTimeOfDay, btFirstDate, btInterval, btLockoutTime,
                   btLockoutTimeRemaining, btNextStartTime, btControlAllowed, btEndVoltage, btLastDuration,
                   btCompletionTime, btFail, btFailState, btCount };

    explicit TFyrnaSimpleBatteryTestElement(IFyrnaDevice& device);

    bool HasFailed() const { return FyrnaHolds(Object(btFail), 1); }
    bool IsInFailState() const { return FyrnaHolds(Object(btFailState), 1); }
    // Writes 2 into "rbt-Fail-State" through the set-flag command.
    void ResetFailState();
    // The controller allows it (where it says) and no discharge test runs.
    bool CanStart() const;
    int GetLockoutTimeRemaining() const override;
};

}  // namespace ovd
