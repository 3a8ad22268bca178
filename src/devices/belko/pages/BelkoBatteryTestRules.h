#pragma once
// The calculations and button rules of the Belko battery test page, free of widgets: whether Start,
// Stop or Reset Status may be pressed (and the hint that says why not), the lockout time still to
// run, and how far the chart's current axis grows.

#include "app/pages/BatteryTestRules.h"

#include <QString>

namespace ovd {

enum class TBelkoBatteryTestCommand { Start, Stop, Reset };

// What the buttons' rules look at: the shared rules' facts and whether a reset is waiting.
struct TBelkoBatteryTestFacts : TBatteryTestFacts {
    bool ResetSent = false;
};

// The first matching rule decides; the hint is translated. Online but not yet registered the
// button waits with an empty hint (the alarms and settings hold no values yet).
TCommandCheck BelkoBatteryTestCheck(TBelkoBatteryTestCommand command, const TBelkoBatteryTestFacts& facts);

// The translated action the confirmation asks about.
QString BelkoBatteryTestAction(TBelkoBatteryTestCommand command);

// "hh:mm:ss" with the hours counted in full (two digits at least): a lockout is set in hours and may
// run for days. Nothing below 0.
QString BelkoLockoutText(double seconds);

// The current axis's maximum once largest is charted: the next hundred above it when it reaches the
// present maximum.
double BelkoCurrentAxisMaximum(double maximum, double largest);

}  // namespace ovd
