/*
 * Turns plain numbers and flags from a control-process page into the text, date, curve or button
 * verdict it shows, and keeps no state between calls. A button check starts in ProcessCheck, which
 * finds the command's row, lets CommandRule expand the row's texts and state sets into ordered
 * steps, and hands them to CheckProcessRule. That walks the steps through Holds, stops at the
 * first one that is true and words its hint with HintOf. The order of the steps therefore decides
 * which reason the user reads when several apply. A new command needs both a row in kCommandRows
 * and a case in ProcessAction.
 */
#include "app/pages/ProcessRules.h"

#include "core/Format.h"
#include "core/Translations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovd {
namespace {

// TDateTime counts in days, so seconds are divided by this before they are added to one.
constexpr double kProcessSecondsPerDay = 86400.0;
constexpr double kAxisLeast = 3000.0;
// Keeps the end of a steep curve off the edge of its chart.
constexpr double kAxisMargin = 1.25;

// The shared commands' texts and where the Mini's and the Fyrna's rows differ.
struct TCommandRow {
    // The key ProcessCheck searches by; the first row with a matching command is used.
    TProcessCommand Command;
    TCommandTexts Texts;
    TRowStates Mini;
    TRowStates Fyrna;
};

// A text left out here stays null and CommandRule then drops its step, while "" keeps the step and
// refuses silently. Starting, for instance, has no NotActive text and so no such step, but its
// empty ControlRefused still blocks the button. The English words are what HintOf passes to
// TranslateText, so rewording one changes what is looked up.
const TCommandRow kCommandRows[] = {
    {TProcessCommand::StartManualEqualise,
     {.Offline = "Cannot start manual equalise until comms are established.",
      .Disabled = "Cannot start manual equalise because it is disabled.",
      .Active = "Cannot start manual equalise because it is already active.",
      .MainsFail = "Cannot start manual equalise because there is a mains fail alarm.",
      .AllRectifiersFailed = "Cannot start manual equalise because all rectifiers are in Rectifier Fail.",
      .ControlRefused = "",
      .Edited = "Cannot start manual equalise because some of it's configuration items have been edited.",
      .Allowed = "Start Manual Equalise."},
     {.Waits = {5, 6}, .WaitsUnregistered = true},
     {.Waits = {5, 6}}},
    {TProcessCommand::StopManualEqualise,
     {.Offline = "Cannot stop manual equalise until comms are established.",
      .NotActive = "Cannot stop manual equalise because it is not active.",
      .Edited = "Cannot stop manual equalise because some of it's configuration items have been edited.",
      .Allowed = "Stop Manual Equalise."},
     {.NotActive = {1, 2, 7, 10}, .Waits = {5, 6}, .WaitsUnregistered = true},
     {.NotActive = {1, 7}, .Waits = {5, 6}}},
    {TProcessCommand::StopFastCharge,
     {.Offline = "Cannot stop fast charge until comms are established.",
      .NotActive = "Cannot stop fast charge because it is not active.",
      .Edited = "Cannot stop fast charge because some of it's configuration items have been edited.",
      .Allowed = "Stop Fast Charge."},
     {.NotActive = {1, 2, 3, 6}, .WaitsUnregistered = true},
     {.NotActive = {1, 2, 3, 6, 7}}},
    {TProcessCommand::StopPeriodicEqualise,
     {.Offline = "Cannot stop periodic equalise until comms are established.",
      .NotActive = "Cannot stop periodic equalise because it is not active.",
      .Edited = "Cannot stop periodic equalise because some of it's configuration items have been edited.",
      .Allowed = "Stop Periodic Equalise."},
     {.NotActive = {1, 2, 7, 10}, .Waits = {5, 6}, .WaitsUnregistered = true},
     {.NotActive = {1, 7}, .Waits = {6}}},
};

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
        // The one case that reads step.States; the other kinds of step ignore the set.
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
    // A value outside the enumeration holds nothing, so its step is passed over and does not
    // refuse.
    return false;
}

QString HintOf(const char* hint, const QString& given)
{
    // Null and "" differ here: null takes the text the facts supply, "" gives an empty hint
    // without asking for a translation.
    if (!hint)
        return given;
    return hint[0] ? TranslateText(QString::fromLatin1(hint)) : QString();
}

}  // namespace

QString ProcessElapsedText(bool running, double secondsOn, double startTime, TElapsedForm form)
{
    const double difference = secondsOn - startTime;
    // The finite test has to come before the cast below, since converting a NaN or an infinity to
    // an integer is undefined.
    const bool none = !running || !std::isfinite(difference) || difference < 0;
    // Fractions are cut off: 1000 on the counter with a start of 875.5 gives 124 seconds, shown as
    // "2:04" or as "2" whole minutes.
    const long long seconds = none ? 0 : static_cast<long long>(difference);
    if (form == TElapsedForm::WholeMinutes)
        return QString::number(seconds / 60);
    return Format(QStringLiteral("%d:%.2d"), {static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)});
}

TDateTime ProcessNextActiveOn(TDateTime lastReset, double startTimeSeconds, int intervalDays)
{
    // With a start time of 5400 seconds and an interval of 30 days this adds 0.0625 + 30 days to
    // the reset.
    return lastReset + startTimeSeconds / kProcessSecondsPerDay + intervalDays;
}

std::optional<long long> CompensationValue(bool active, double temperature, double slope, double reference,
                                                double lowCutoff, double highCutoff, double cells)
{
    // Tested before the active flag, so an unreadable temperature yields nothing even when
    // compensation is off, and an infinite one is not clamped to a cutoff.
    if (!std::isfinite(temperature))
        return std::nullopt;
    if (!active)
        return 0;
    // At 45 degrees with cutoffs 0 and 40, reference 20, slope -3 and 24 cells, the temperature
    // becomes 40 and the value (40 - 20) x -3 x 24 = -1440.
    const double clamped = temperature < lowCutoff ? lowCutoff : temperature > highCutoff ? highCutoff : temperature;
    const double value = (clamped - reference) * slope * cells;
    // A bad slope, reference or cell count shows up in the product, and llround has no defined
    // result for it.
    if (!std::isfinite(value))
        return std::nullopt;
    return std::llround(value);
}

TCompensationCurve CompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells)
{
    // With cutoffs 0 and 40, reference 20, slope -8 and 24 cells the offsets are 3840 and -3840,
    // so the axis runs from -4800 to 4800. At slope -3 they are 1440 and -1440, and the least axis
    // of 3000 either way applies. The numbers are filled in even for bad input, so look at Valid
    // before drawing them.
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
        // Used when the step has no text of its own: a page refusal brings the page's hint, any
        // other step the controller's.
        const QString& given = step.When == TRuleStep::PageRefused ? facts.PageRefusal : facts.DeviceHint;
        return {false, HintOf(step.Hint, given)};
    }
    return {true, HintOf(rule.Allowed, facts.DeviceHint)};
}

TProcessRule CommandRule(const TCommandTexts& t, const TRowStates& states)
{
    // Offline comes first because the later facts mean little without a connection. The
    // unregistered step has an empty hint when the row waits for registration and is left out
    // otherwise.
    const std::pair<TRuleStep::TWhen, const char*> before[] = {
        {TRuleStep::Offline, t.Offline}, {TRuleStep::Unregistered, states.WaitsUnregistered ? "" : nullptr},
        {TRuleStep::NotInstalled, t.NotInstalled}};
    // The hint for the waiting states is "", not null, so this step is added even for an empty
    // set, which then matches no state. NotActive needs both its text and its states to have an
    // effect.
    const std::pair<const char*, TStateSet> inStates[] = {
        {t.Disabled, {1}}, {t.Active, {8}}, {t.Locked, {9}}, {t.NotActive, states.NotActive}, {"", states.Waits}};
    // NotAllowed stands here twice so that a row can choose whether the controller's refusal is
    // told before or after edited settings. With ControlRefused given, a text in Unavailable is
    // not reached, since both steps ask the same fact.
    const std::pair<TRuleStep::TWhen, const char*> after[] = {
        {TRuleStep::MainsFail, t.MainsFail}, {TRuleStep::AllRectifiersFailed, t.AllRectifiersFailed},
        {TRuleStep::NotAllowed, t.ControlRefused}, {TRuleStep::Edited, t.Edited},
        {TRuleStep::NotAllowed, t.Unavailable}};
    // The rule holds the text pointers and no copies, so the texts must outlive it; those in
    // kCommandRows are literals.
    TProcessRule rule{{}, t.Allowed};
    for (const auto& [when, hint] : before)
        if (hint)
            rule.Steps.push_back({when, hint});
    for (const auto& [hint, set] : inStates)
        if (hint)
            rule.Steps.push_back({TRuleStep::InStates, hint, set});
    for (const auto& [when, hint] : after)
        if (hint)
            rule.Steps.push_back({when, hint});
    return rule;
}

TCommandCheck ProcessCheck(TProcessCommand command, const TProcessFacts& facts, TProcessFamily family)
{
    for (const TCommandRow& row : kCommandRows) {
        if (row.Command == command)
            return CheckProcessRule(CommandRule(row.Texts, family == TProcessFamily::Mini ? row.Mini : row.Fyrna),
                                    facts);
    }
    // A command without a row gets a default-made check.
    return {};
}

QString ProcessAction(TProcessCommand command)
{
    // The texts carry no question mark, because TRPSForm::ConfirmControlAction adds one and also
    // puts the action, in lower case, into its refusals.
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
