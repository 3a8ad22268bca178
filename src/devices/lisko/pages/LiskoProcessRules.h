#pragma once
// When the command buttons of the Lisko's process pages may be pressed, and the hint that says why
// (or what the button does): each rule reads the facts its page gathers from the device, the first
// rule that applies wins.

#include "app/pages/CommandCheck.h"

namespace ovd {

// The equalise family as the Equalise page sees it. "Running" is enabled and active.
struct TLiskoEqualiseFacts {
    bool Online = false;
    bool EqualiseEnabled = false;
    // Alarm 15 fitted and active.
    bool MainsFail = false;
    bool EqualiseActive = false;
    bool ManualStarting = false;
    bool ManualStopping = false;
    bool PeriodicStopping = false;
    bool FastChargeStopping = false;
    // 'ce-Equalise', 'ce-Duration' or 'ce-Voltage-Increment' is not in the normal edit state.
    bool SettingsEdited = false;
    bool ManualRunning = false;
    bool PeriodicRunning = false;
    bool FastChargeRunning = false;
};

TCommandCheck LiskoEqualiseStartCheck(const TLiskoEqualiseFacts& facts);
TCommandCheck LiskoEqualiseStopCheck(const TLiskoEqualiseFacts& facts);

// One of the two scheduled processes under Equalise, as its own page sees it.
struct TLiskoScheduledFacts {
    bool Online = false;
    bool EqualiseEnabled = false;
    bool Enabled = false;
    bool Active = false;
    // Its switch or one of its settings is not in the normal edit state.
    bool SettingsEdited = false;
};

TCommandCheck LiskoPeriodicEqualiseStopCheck(const TLiskoScheduledFacts& facts);
TCommandCheck LiskoFastChargeStopCheck(const TLiskoScheduledFacts& facts);

struct TLiskoReconnectFacts {
    bool Online = false;
    bool LvdActive = false;
    bool ReconnectPending = false;
    double Threshold = 0;
    double BusVoltage = 0;
    // 'clvd-Low-Volts-Disconnect', 'clvd-Threshold-Voltage' or 'clvd-Hysteresis' is not normal.
    bool SettingsEdited = false;
};

TCommandCheck LiskoReconnectCheck(const TLiskoReconnectFacts& facts);

// The battery test as its page sees it. Voltages not known are NaN.
struct TLiskoBatteryTestFacts {
    bool Online = false;
    bool Enabled = false;
    // Alarm 15 fitted and active.
    bool MainsFail = false;
    double TerminationVoltage = 0;
    double BusVoltage = 0;
    bool Starting = false;
    bool Stopping = false;
    bool Active = false;
    bool Failed = false;
    // The device's display state of the test (8 Active).
    int State = 0;
    // 'cbt-Battery-Test', 'cbt-Termination-Voltage' or 'cbt-Duration' is not in the normal edit state.
    bool SettingsEdited = false;
    bool HasResults = false;
};

// A bus voltage not known refuses nothing: the controller ends the test at its termination voltage.
TCommandCheck LiskoBatteryTestStartCheck(const TLiskoBatteryTestFacts& facts);
TCommandCheck LiskoBatteryTestStopCheck(const TLiskoBatteryTestFacts& facts);
TCommandCheck LiskoBatteryTestClearCheck(const TLiskoBatteryTestFacts& facts);

// The step of the battery-test chart's time axis in days: a tenth of the test's duration (minutes),
// never less than 10 minutes.
double LiskoTestTimeStep(double durationMinutes);
// The time axis's maximum in days: the step above the latest elapsed time.
double LiskoTestTimeAxisMaximum(double latest, double durationMinutes);

}  // namespace ovd
