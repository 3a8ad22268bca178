#pragma once
// The calculations and command rules of the control-process pages, free of widgets so that every
// model's process pages share them: the elapsed time of a timed process, the date a periodic
// process runs next, the temperature compensation value and curve, and whether a process's Start
// or Stop button may be pressed (and the hint that says why not).

#include "app/pages/CommandCheck.h"
#include "core/DateTime.h"

#include <QString>
#include <optional>

namespace ovd {

// "m:ss" of secondsOn - startTime; "0:00" while not running or when the difference is negative or
// not a number (after a device restart the counter falls below a start time not yet re-read).
QString ProcessElapsedText(bool running, double secondsOn, double startTime);

// The last reset plus the start time (seconds since the reset) plus whole interval days.
TDateTime ProcessNextActiveOn(TDateTime lastReset, double startTimeSeconds, int intervalDays);

// The compensation in mV at temperature: clamped to the cutoffs, (t - reference) x slope x cells,
// rounded. 0 while not active; nothing when the temperature is not a finite number.
std::optional<long long> CompensationValue(bool active, double temperature, double slope, double reference,
                                                double lowCutoff, double highCutoff, double cells);

// The compensation curve's offsets at the cutoffs and its offset axis.
struct TCompensationCurve {
    bool Valid = false;
    double LowOffset = 0;
    double HighOffset = 0;
    double AxisMinimum = 0;
    double AxisMaximum = 0;
};
// The axis holds at least -3000..3000 and a quarter more than either offset, whichever way the slope
// runs. Not valid when any input is not a finite number.
TCompensationCurve CompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells);

enum class TProcessCommand { StartManualEqualise, StopManualEqualise, StopFastCharge, StopPeriodicEqualise };

// What a process button's rule looks at.
struct TProcessFacts {
    bool Online = false;
    bool Registered = false;
    int State = 0;
    bool MainsFail = false;
    bool AllRectifiersFailed = false;
    // Any of the process's settings is a pending or refused change.
    bool Edited = false;
};

// The first matching rule decides; the hint is translated. Online but not yet registered the
// button waits with an empty hint (the alarms and settings hold no values yet).
TCommandCheck ProcessCheck(TProcessCommand command, const TProcessFacts& facts);

// The translated action the confirmation asks about.
QString ProcessAction(TProcessCommand command);

}  // namespace ovd
