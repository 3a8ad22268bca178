#pragma once
// The decisions of the Fyrna battery-test, discharge-test and LVD pages that do not depend on
// widgets: the time and current axes of a test's chart, the lock-out text, and when each command
// may be given and why not (the reason becomes the button's hint).

#include "devices/fyrna/pages/FyrnaPageRules.h"

namespace ovd {

// The shortest time axis of a test chart, in days.
inline constexpr double kFyrnaLeastTestAxis = 20.1 / 1440.0;

// The time axis as a fraction of the test duration (both in days): the next tenth above the
// elapsed fraction, never shorter than kFyrnaLeastTestAxis. Needs a positive duration.
double FyrnaAxisScale(double elapsed, double duration);
// The time axis maximum in days. While the duration is 0 or unknown: kFyrnaLeastTestAxis, or
// 1.1 x the elapsed time once that is longer.
double FyrnaTimeAxisMaximum(double elapsed, double duration);
// Elapsed days as hours and minutes, "h:mm".
QString FyrnaElapsedLabel(double days);
// The current axis (charge shown upwards) after a value reached it: the next 100 above the value.
double FyrnaCurrentAxisForValue(double maximum, double value);
// The current axis after the total current limit: the next 100 above the limit, never shrinking.
double FyrnaCurrentAxisForLimit(double maximum, double limit);
// "h:mm" of the remaining lock-out seconds while shown, else "N/A".
QString FyrnaLockoutText(bool shown, double seconds);

// allowed: the controller allows the test and the other test is not running.
TFyrnaCommandCheck BatteryTestCanStart(bool online, int state, bool edited, bool allowed);
TFyrnaCommandCheck BatteryTestCanStop(bool online, int state, bool edited);
TFyrnaCommandCheck DischargeTestCanStart(bool online, bool installed, int state, bool edited, bool allowed);
TFyrnaCommandCheck DischargeTestCanStop(bool online, bool installed, int state, bool edited);
TFyrnaCommandCheck DischargeTestCanAccept(bool online, bool installed, int state, bool acceptPending, bool valid,
                                          bool tablesEqual);
TFyrnaCommandCheck DischargeTestCanClearAlarm(bool online, bool installed, bool setFlagPending, bool finished);
TFyrnaCommandCheck LvdCanReconnect(bool online, int state, bool connectAllowed, bool edited);

}  // namespace ovd
