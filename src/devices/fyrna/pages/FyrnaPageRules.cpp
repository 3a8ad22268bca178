/*
 * Turns Fyrna readings and settings into display texts, gauge and table sizes, chart figures and
 * command checks, and keeps no state of its own. The command checks all go through FyrnaCheck,
 * which hands the process state to the shared process rules under the Fyrna family. The point
 * offset and the curve use the same formula in two functions, so a change to one must be made in
 * the other or a marked point leaves its curve.
 */
#include "devices/fyrna/pages/FyrnaPageRules.h"

#include "app/pages/ProcessRules.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/UsersScale.h"

#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr double kCurrentScaleStep = 200.0;
constexpr double kLeastOffsetAxis = 3000.0;
constexpr double kOffsetAxisMargin = 1.25;

// The Fyrna's row of a shared command: its controller says whether control is allowed; it has no
// registration to wait for.
TFyrnaCommandCheck FyrnaCheck(TProcessCommand command, bool online, int state, bool edited, bool controlAllowed = true)
{
    return ProcessCheck(command, {.Online = online, .State = state, .Edited = edited, .Allowed = controlAllowed},
                        TProcessFamily::Fyrna);
}

}  // namespace

QString FyrnaObjectText(const TMibObject* obj)
{
    return obj ? obj->GetValueAsString() : TranslateText(QStringLiteral("N/A"));
}

double FyrnaDisplayValue(const TMibObject* obj)
{
    // Without an object the value is NaN, so the finite test also keeps obj from being
    // dereferenced when it is null.
    const float value = FyrnaNumericValue(obj);
    return std::isfinite(value) ? ToUsersScale(*obj->GetSpec(), value) : value;
}

QString FyrnaDegreeText(const QString& text)
{
    return WithTemperatureUnit(text);
}

TFyrnaCommandCheck ManualEqualiseCanStart(bool online, int state, bool controlAllowed, bool edited)
{
    return FyrnaCheck(TProcessCommand::StartManualEqualise, online, state, edited, controlAllowed);
}

TFyrnaCommandCheck ManualEqualiseCanStop(bool online, int state, bool edited)
{
    return FyrnaCheck(TProcessCommand::StopManualEqualise, online, state, edited);
}

TFyrnaCommandCheck PeriodicEqualiseCanStop(bool online, int state, bool edited)
{
    return FyrnaCheck(TProcessCommand::StopPeriodicEqualise, online, state, edited);
}

TFyrnaCommandCheck FastChargeCanStop(bool online, int state, bool edited)
{
    return FyrnaCheck(TProcessCommand::StopFastCharge, online, state, edited);
}

double FyrnaCurrentScale(double totalCurrentLimit)
{
    // Adding 1 after truncation leaves headroom even on an exact multiple: 350 gives 400, and 400
    // gives 600.
    return (std::trunc(totalCurrentLimit / kCurrentScaleStep) + 1) * kCurrentScaleStep;
}

QString FyrnaElapsedMinutes(double secondsOn, double startTime)
{
    return ProcessElapsedText(true, secondsOn, startTime, TElapsedForm::WholeMinutes);
}

double FyrnaCompensationOffset(double slope, double temperature, double reference, double lowCutoff,
                               double highCutoff, double cells)
{
    // Beyond a cutoff the controller compensates as at the cutoff.
    double t = temperature;
    // The low cutoff is applied last, so it wins if the two are entered crossed: with low 25 and
    // high 20, a temperature of 30 becomes 20 and then 25.
    if (t > highCutoff)
        t = highCutoff;
    if (t < lowCutoff)
        t = lowCutoff;
    return slope * (t - reference) * cells;
}

TFyrnaCompensationCurve FyrnaCompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells)
{
    TFyrnaCompensationCurve curve;
    curve.LowCutoff = lowCutoff;
    curve.HighCutoff = highCutoff;
    curve.LowOffset = slope * (lowCutoff - reference) * cells;
    curve.HighOffset = slope * (highCutoff - reference) * cells;
    // With slope -4, reference 25, cutoffs -10 and 50 and 24 cells, the offsets are 3360 and
    // -2400. The axis then runs from -3000 to 4200, and zero lies at 3000 * 100 / 7200, about 41.7
    // percent.
    curve.AxisMaximum = std::max(kLeastOffsetAxis, kOffsetAxisMargin * curve.LowOffset);
    curve.AxisMinimum = std::min(-kLeastOffsetAxis, kOffsetAxisMargin * curve.HighOffset);
    curve.ZeroPercent = (0 - curve.AxisMinimum) * 100 / (curve.AxisMaximum - curve.AxisMinimum);
    // The offsets are tested themselves because std::max and std::min with the constant first
    // return the constant when the other value is NaN, so the axis limits alone would look usable.
    curve.Valid = std::isfinite(curve.LowOffset) && std::isfinite(curve.HighOffset) && std::isfinite(curve.ZeroPercent)
                  && std::isfinite(lowCutoff) && std::isfinite(highCutoff);
    return curve;
}

int FyrnaAlarmTableRows(bool registered, int entries)
{
    constexpr int kLeastRows = 16;
    // The added row is the header: 15 entries give 16 rows, 16 give 17 and 40 give 41.
    return registered && entries >= kLeastRows ? entries + 1 : kLeastRows;
}

int FyrnaAlarmPanelHeight(int designHeight, int tablesHeight, int margin, QSize area, int minAreaHeight,
                          int minAreaWidth)
{
    const int height = std::max(designHeight, tablesHeight + margin);
    // With a design height of 400, tables of 500 and a margin of 10 the height is 510. An area 450
    // high that meets both minimums cuts it to 450; a smaller area leaves 510.
    if (area.height() >= minAreaHeight && area.width() >= minAreaWidth)
        return std::min(height, area.height());
    return height;
}

}  // namespace ovd
