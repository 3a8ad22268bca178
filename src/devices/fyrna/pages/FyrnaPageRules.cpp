#include "devices/fyrna/pages/FyrnaPageRules.h"

#include "core/Format.h"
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

// Control-state codes the guards look at.
constexpr int kDisabled = 1;
constexpr int kEnabled = 2;
constexpr int kPending = 3;
constexpr int kStarting = 5;
constexpr int kStopping = 6;
constexpr int kInactive = 7;
constexpr int kActive = 8;

constexpr double kCurrentScaleStep = 200.0;
constexpr double kLeastOffsetAxis = 3000.0;
constexpr double kOffsetAxisMargin = 1.25;

TFyrnaCommandCheck Refused(const char* hint)
{
    return {.Allowed = false, .Hint = hint ? TranslateText(QString::fromLatin1(hint)) : QString()};
}

TFyrnaCommandCheck Allowed(const char* hint)
{
    return {.Allowed = true, .Hint = TranslateText(QString::fromLatin1(hint))};
}

}  // namespace

QString FyrnaObjectText(const TMibObject* obj)
{
    return obj ? obj->GetValueAsString() : TranslateText(QStringLiteral("N/A"));
}

double FyrnaDisplayValue(const TMibObject* obj)
{
    const float value = FyrnaNumericValue(obj);
    return std::isfinite(value) ? ToUsersScale(*obj->GetSpec(), value) : value;
}

QString FyrnaDegreeText(const QString& text)
{
    return WithTemperatureUnit(text);
}

TFyrnaCommandCheck ManualEqualiseCanStart(bool online, int state, bool controlAllowed, bool edited)
{
    if (!online)
        return Refused("Cannot start manual equalise until comms are established.");
    if (state == kDisabled)
        return Refused("Cannot start manual equalise because it is disabled.");
    if (state == kActive)
        return Refused("Cannot start manual equalise because it is already active.");
    if (state != kStarting && state != kStopping && controlAllowed) {
        if (edited)
            return Refused("Cannot start manual equalise because some of it's configuration items have been edited.");
        return Allowed("Start Manual Equalise.");
    }
    return Refused(nullptr);
}

TFyrnaCommandCheck ManualEqualiseCanStop(bool online, int state, bool edited)
{
    if (!online)
        return Refused("Cannot stop manual equalise until comms are established.");
    if (state == kDisabled || state == kInactive)
        return Refused("Cannot stop manual equalise because it is not active.");
    if (state != kStarting && state != kStopping) {
        if (edited)
            return Refused("Cannot stop manual equalise because some of it's configuration items have been edited.");
        return Allowed("Stop Manual Equalise.");
    }
    return Refused(nullptr);
}

TFyrnaCommandCheck PeriodicEqualiseCanStop(bool online, int state, bool edited)
{
    if (!online)
        return Refused("Cannot stop periodic equalise until comms are established.");
    if (state == kDisabled || state == kInactive)
        return Refused("Cannot stop periodic equalise because it is not active.");
    if (state == kStopping)
        return Refused(nullptr);
    if (edited)
        return Refused("Cannot stop periodic equalise because some of it's configuration items have been edited.");
    return Allowed("Stop Periodic Equalise.");
}

TFyrnaCommandCheck FastChargeCanStop(bool online, int state, bool edited)
{
    if (!online)
        return Refused("Cannot stop fast charge until comms are established.");
    for (int inactive : {kDisabled, kEnabled, kPending, kStopping, kInactive})
        if (state == inactive)
            return Refused("Cannot stop fast charge because it is not active.");
    if (edited)
        return Refused("Cannot stop fast charge because some of it's configuration items have been edited.");
    return Allowed("Stop Fast Charge.");
}

double FyrnaCurrentScale(double totalCurrentLimit)
{
    return (std::trunc(totalCurrentLimit / kCurrentScaleStep) + 1) * kCurrentScaleStep;
}

QString FyrnaElapsedMinutes(double secondsOn, double startTime)
{
    return FloatToStrFixed(std::trunc((secondsOn - startTime) / 60.0), 0);
}

double FyrnaCompensationOffset(double slope, double temperature, double reference, double lowCutoff,
                               double highCutoff, double cells)
{
    // Beyond a cutoff the controller compensates as at the cutoff.
    double t = temperature;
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
    curve.AxisMaximum = std::max(kLeastOffsetAxis, kOffsetAxisMargin * curve.LowOffset);
    curve.AxisMinimum = std::min(-kLeastOffsetAxis, kOffsetAxisMargin * curve.HighOffset);
    curve.ZeroPercent = (0 - curve.AxisMinimum) * 100 / (curve.AxisMaximum - curve.AxisMinimum);
    curve.Valid = std::isfinite(curve.LowOffset) && std::isfinite(curve.HighOffset) && std::isfinite(curve.ZeroPercent)
                  && std::isfinite(lowCutoff) && std::isfinite(highCutoff);
    return curve;
}

int FyrnaAlarmTableRows(bool registered, int entries)
{
    constexpr int kLeastRows = 16;
    return registered && entries >= kLeastRows ? entries + 1 : kLeastRows;
}

int FyrnaAlarmPanelHeight(int designHeight, int tablesHeight, int margin, QSize area, int minAreaHeight,
                          int minAreaWidth)
{
    const int height = std::max(designHeight, tablesHeight + margin);
    if (area.height() >= minAreaHeight && area.width() >= minAreaWidth)
        return std::min(height, area.height());
    return height;
}

}  // namespace ovd
