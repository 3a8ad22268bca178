#pragma once
// The Start and Stop rules of a Mini-family battery test page, free of widgets: whether the button
// may be pressed, and the hint that says why not. A model builds the facts from its device and adds
// the rules of its own buttons (reset a failed test, clear the results).

#include "app/pages/CommandCheck.h"

namespace ovd {

// The control-state code of a running test.
constexpr int kBatteryTestActiveState = 8;

// What the rules look at.
struct TBatteryTestFacts {
    bool Online = false;
    // Online but not yet registered the buttons wait with an empty hint (the alarms and settings
    // hold no values yet).
    bool Registered = false;
    // The test's control-state code.
    int State = 0;
    bool Enabled = false;
    bool Active = false;
    bool Failed = false;
    bool MainsFail = false;
    // A bus voltage not known refuses nothing: the controller ends the test at its termination voltage.
    double TerminationVoltage = 0;
    double BusVoltage = 0;
    // A start or stop command is waiting for its answer.
    bool StartSent = false;
    bool StopSent = false;
    // Any of the test's settings is a pending or refused change.
    bool Edited = false;
    // The device has a lockout counter and it has been read.
    bool LockoutKnown = false;
    double LockoutRemaining = 0;
};

// The first matching rule decides; the hint is translated.
TCommandCheck BatteryTestStartCheck(const TBatteryTestFacts& facts);
TCommandCheck BatteryTestStopCheck(const TBatteryTestFacts& facts);

}  // namespace ovd
