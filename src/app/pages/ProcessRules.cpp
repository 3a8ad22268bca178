#include "app/pages/ProcessRules.h"

#include "core/Format.h"
#include "core/Translations.h"

#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr double kProcessSecondsPerDay = 86400.0;
constexpr double kAxisLeast = 3000.0;
constexpr double kAxisMargin = 1.25;

// The texts of one shared process command; a stop command has no Disabled or Active text.
struct TCommandTexts {
    const char* Offline;
    const char* Disabled;
    const char* Active;
    const char* NotActive;
    const char* Edited;
    const char* Allowed;
};

// Where a family's row of a command differs: the states in which the command is refused as not
// active, those in which the button waits without a hint, and whether it waits for registration.
struct TFamilyRow {
    TStateSet NotActive;
    TStateSet Waits;
    bool WaitsUnregistered;
};

struct TCommandRow {
    TProcessCommand Command;
    TCommandTexts Texts;
    TFamilyRow Mini;
    TFamilyRow Fyrna;
};

const TCommandRow kCommandRows[] = {
    {TProcessCommand::StartManualEqualise,
     {"Cannot start manual equalise until comms are established.",
      "Cannot start manual equalise because it is disabled.", "Cannot start manual equalise because it is already active.",
      nullptr, "Cannot start manual equalise because some of it's configuration items have been edited.",
      "Start Manual Equalise."},
     {{}, {5, 6}, true},
     {{}, {5, 6}, false}},
    {TProcessCommand::StopManualEqualise,
     {"Cannot stop manual equalise until comms are established.", nullptr, nullptr,
      "Cannot stop manual equalise because it is not active.",
      "Cannot stop manual equalise because some of it's configuration items have been edited.", "Stop Manual Equalise."},
     {{1, 2, 7, 10}, {5, 6}, true},
     {{1, 7}, {5, 6}, false}},
    {TProcessCommand::StopFastCharge,
     {"Cannot stop fast charge until comms are established.", nullptr, nullptr,
      "Cannot stop fast charge because it is not active.",
      "Cannot stop fast charge because some of it's configuration items have been edited.", "Stop Fast Charge."},
     {{1, 2, 3, 6}, {}, true},
     {{1, 2, 3, 6, 7}, {}, false}},
    {TProcessCommand::StopPeriodicEqualise,
     {"Cannot stop periodic equalise until comms are established.", nullptr, nullptr,
      "Cannot stop periodic equalise because it is not active.",
      "Cannot stop periodic equalise because some of it's configuration items have been edited.",
      "Stop Periodic Equalise."},
     {{1, 2, 7, 10}, {5, 6}, true},
     {{1, 7}, {6}, false}},
};

// The rule of a command's row for a family; a step whose text the command lacks is left out. The
// facts a family does not give (the Fyrna's mains fail, the Mini's control-allowed flag) never hold.
TProcessRule RuleOf(const TCommandRow& row, TProcessFamily family)
{
    const TCommandTexts& t = row.Texts;
    const TFamilyRow& f = family == TProcessFamily::Mini ? row.Mini : row.Fyrna;
    TProcessRule rule{{{TRuleStep::Offline, t.Offline}}, t.Allowed};
    if (f.WaitsUnregistered)
        rule.Steps.push_back({TRuleStep::Unregistered, ""});
    if (t.Disabled)
        rule.Steps.push_back({TRuleStep::InStates, t.Disabled, {1}});
    if (t.Active)
        rule.Steps.push_back({TRuleStep::InStates, t.Active, {8}});
    if (t.NotActive)
        rule.Steps.push_back({TRuleStep::InStates, t.NotActive, f.NotActive});
    rule.Steps.push_back({TRuleStep::InStates, "", f.Waits});
    if (row.Command == TProcessCommand::StartManualEqualise) {
        rule.Steps.push_back(
            {TRuleStep::MainsFail, "Cannot start manual equalise because there is a mains fail alarm."});
        rule.Steps.push_back({TRuleStep::AllRectifiersFailed,
                              "Cannot start manual equalise because all rectifiers are in Rectifier Fail."});
        rule.Steps.push_back({TRuleStep::NotAllowed, ""});
    }
    rule.Steps.push_back({TRuleStep::Edited, t.Edited});
    return rule;
}

bool Holds(const TRuleStep& step, const TProcessFacts& facts)
{
    switch (step.When) {
    case TRuleStep::Offline:
        return !facts.Online;
    case TRuleStep::NotInstalled:
        return !facts.Installed;
    case TRuleStep::Unregistered:
        return !facts.Registered;
    case TRuleStep::PageRefused:
        return facts.PageRefused;
    case TRuleStep::InStates:
        return step.States.Contains(facts.State);
    case TRuleStep::MainsFail:
        return facts.MainsFail;
    case TRuleStep::AllRectifiersFailed:
        return facts.AllRectifiersFailed;
    case TRuleStep::NotAllowed:
        return !facts.Allowed;
    case TRuleStep::Busy:
        return facts.Busy;
    case TRuleStep::Edited:
        return facts.Edited;
    }
    return false;
}

QString HintOf(const char* hint, const QString& given)
{
    if (!hint)
        return given;
    return hint[0] ? TranslateText(QString::fromLatin1(hint)) : QString();
}

}  // namespace

QString ProcessElapsedText(bool running, double secondsOn, double startTime, TElapsedForm form)
{
    const double difference = secondsOn - startTime;
    const bool none = !running || !std::isfinite(difference) || difference < 0;
    const long long seconds = none ? 0 : static_cast<long long>(difference);
    if (form == TElapsedForm::WholeMinutes)
        return QString::number(seconds / 60);
    return Format(QStringLiteral("%d:%.2d"), {static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)});
}

TDateTime ProcessNextActiveOn(TDateTime lastReset, double startTimeSeconds, int intervalDays)
{
    return lastReset + startTimeSeconds / kProcessSecondsPerDay + intervalDays;
}

std::optional<long long> CompensationValue(bool active, double temperature, double slope, double reference,
                                                double lowCutoff, double highCutoff, double cells)
{
    if (!std::isfinite(temperature))
        return std::nullopt;
    if (!active)
        return 0;
    const double clamped = temperature < lowCutoff ? lowCutoff : temperature > highCutoff ? highCutoff : temperature;
    const double value = (clamped - reference) * slope * cells;
    if (!std::isfinite(value))
        return std::nullopt;
    return std::llround(value);
}

TCompensationCurve CompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells)
{
    TCompensationCurve curve;
    curve.LowOffset = (lowCutoff - reference) * slope * cells;
    curve.HighOffset = (highCutoff - reference) * slope * cells;
    // Either offset may be the larger: a positive slope lifts the high end.
    curve.AxisMaximum = std::max({kAxisLeast, kAxisMargin * curve.LowOffset, kAxisMargin * curve.HighOffset});
    curve.AxisMinimum = std::min({-kAxisLeast, kAxisMargin * curve.LowOffset, kAxisMargin * curve.HighOffset});
    curve.Valid = std::isfinite(curve.LowOffset) && std::isfinite(curve.HighOffset) && std::isfinite(lowCutoff)
                  && std::isfinite(highCutoff);
    return curve;
}

TCommandCheck CheckProcessRule(const TProcessRule& rule, const TProcessFacts& facts)
{
    for (const TRuleStep& step : rule.Steps) {
        if (!Holds(step, facts))
            continue;
        const QString& given = step.When == TRuleStep::PageRefused ? facts.PageRefusal : facts.DeviceHint;
        return {false, HintOf(step.Hint, given)};
    }
    return {true, HintOf(rule.Allowed, facts.DeviceHint)};
}

TCommandCheck ProcessCheck(TProcessCommand command, const TProcessFacts& facts, TProcessFamily family)
{
    for (const TCommandRow& row : kCommandRows) {
        if (row.Command == command)
            return CheckProcessRule(RuleOf(row, family), facts);
    }
    return {};
}

QString ProcessAction(TProcessCommand command)
{
    switch (command) {
    case TProcessCommand::StartManualEqualise:
        return TranslateText(QStringLiteral("Start manual equalise"));
    case TProcessCommand::StopManualEqualise:
        return TranslateText(QStringLiteral("Stop manual equalise"));
    case TProcessCommand::StopFastCharge:
        return TranslateText(QStringLiteral("Stop fast charge"));
    case TProcessCommand::StopPeriodicEqualise:
        return TranslateText(QStringLiteral("Stop periodic equalise"));
    }
    return {};
}

}  // namespace ovd
