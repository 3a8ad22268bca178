#pragma once
// The decisions of the Fyrna summary and control-process pages that do not depend on widgets:
// when a process may be started or stopped and why not (the reason becomes the button's hint),
// the full scale of the current gauges, and the temperature-compensation offset and curve.

#include "app/pages/CommandCheck.h"

#include <QSize>
#include <QString>

namespace ovd {

class TMibObject;

// The object's text as the user sees it; "N/A" without an object.
QString FyrnaObjectText(const TMibObject* obj);
// The object's display value; NaN without an object or a value.
double FyrnaDisplayValue(const TMibObject* obj);
// The caption with its degree unit "dC" written as the unit of the user's temperature scale.
QString FyrnaDegreeText(const QString& text);

// Whether a command button is enabled, and its hint.
using TFyrnaCommandCheck = TCommandCheck;

// The Fyrna's rows of the page kit's process rules (ProcessRules.h). state is the process's
// control-state code; edited: one of the page's settings is not in the normal edit state, so no
// command goes out until that change is sent or cancelled.
TFyrnaCommandCheck ManualEqualiseCanStart(bool online, int state, bool controlAllowed, bool edited);
TFyrnaCommandCheck ManualEqualiseCanStop(bool online, int state, bool edited);
TFyrnaCommandCheck PeriodicEqualiseCanStop(bool online, int state, bool edited);
TFyrnaCommandCheck FastChargeCanStop(bool online, int state, bool edited);

// The next multiple of 200 A above the total current limit.
double FyrnaCurrentScale(double totalCurrentLimit);

// Elapsed whole minutes of a timed process from the controller's seconds-on counter; "0" while the
// counter is below the start time (a restarted controller).
QString FyrnaElapsedMinutes(double secondsOn, double startTime);

// Millivolts over the string: slope (per degree and cell) x (temperature held within the cutoffs -
// reference) x cells.
double FyrnaCompensationOffset(double slope, double temperature, double reference, double lowCutoff,
                               double highCutoff, double cells);

// The compensation curve in display units: flat at the low-cutoff offset L below the low cutoff,
// flat at H above the high cutoff, the slope between them.
struct TFyrnaCompensationCurve {
    // False when the settings give no finite curve: the chart is cleared.
    bool Valid = false;
    double LowCutoff = 0;
    double HighCutoff = 0;
    double LowOffset = 0;
    double HighOffset = 0;
    // The offset axis: at least -3000..3000, widened to 1.25 x the cutoff offsets.
    double AxisMinimum = 0;
    double AxisMaximum = 0;
    // Where the temperature axis crosses the offset axis (at 0), in percent of the offset axis.
    double ZeroPercent = 0;
};
TFyrnaCompensationCurve FyrnaCompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells);

// The rows of an alarm-configuration table with its header row: one per entry when there are more
// than 15 entries of a registered device, else 16.
int FyrnaAlarmTableRows(bool registered, int entries);
// The height of the alarm-configuration panel: the design height or the tables' full height with the
// margin, whichever is larger, limited to the page area's height when the area is at least
// minAreaHeight high and minAreaWidth wide.
int FyrnaAlarmPanelHeight(int designHeight, int tablesHeight, int margin, QSize area, int minAreaHeight,
                          int minAreaWidth);

}  // namespace ovd
