#include "app/pages/ProcessRules.h"

#include "core/Format.h"
#include "core/Translations.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ovd {
namespace {

constexpr double kProcessSecondsPerDay = 86400.0;
constexpr double kAxisLeast = 3000.0;
constexpr double kAxisMargin = 1.25;

TCommandCheck ProcessRefused(const char* hint)
{
    return {false, hint[0] ? TranslateText(QString::fromLatin1(hint)) : QString()};
}

bool ProcessStateIn(int state, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The texts of one process's buttons.
struct TProcessTexts {
    const char* Offline;
    const char* NotActive;
    const char* Edited;
    const char* Allowed;
};

TCommandCheck StopCheck(const TProcessTexts& texts, std::initializer_list<int> notActive, bool waitsInTransition,
                        const TProcessFacts& facts)
{
    if (!facts.Online)
        return ProcessRefused(texts.Offline);
    if (!facts.Registered)
        return ProcessRefused("");
    if (ProcessStateIn(facts.State, notActive))
        return ProcessRefused(texts.NotActive);
    if (waitsInTransition && ProcessStateIn(facts.State, {5, 6}))
        return ProcessRefused("");
    if (facts.Edited)
        return ProcessRefused(texts.Edited);
    return {true, TranslateText(QString::fromLatin1(texts.Allowed))};
}

TCommandCheck StartManualEqualiseCheck(const TProcessFacts& facts)
{
    if (!facts.Online)
        return ProcessRefused("Cannot start manual equalise until comms are established.");
    if (!facts.Registered)
        return ProcessRefused("");
    if (facts.State == 1)
        return ProcessRefused("Cannot start manual equalise because it is disabled.");
    if (facts.State == 8)
        return ProcessRefused("Cannot start manual equalise because it is already active.");
    if (ProcessStateIn(facts.State, {5, 6}))
        return ProcessRefused("");
    if (facts.MainsFail)
        return ProcessRefused("Cannot start manual equalise because there is a mains fail alarm.");
    if (facts.AllRectifiersFailed)
        return ProcessRefused("Cannot start manual equalise because all rectifiers are in Rectifier Fail.");
    if (facts.Edited)
        return ProcessRefused("Cannot start manual equalise because some of it's configuration items have been edited.");
    return {true, TranslateText(QStringLiteral("Start Manual Equalise."))};
}

}  // namespace

QString ProcessElapsedText(bool running, double secondsOn, double startTime)
{
    const double difference = secondsOn - startTime;
    if (!running || !std::isfinite(difference) || difference < 0)
        return QStringLiteral("0:00");
    const long long seconds = static_cast<long long>(difference);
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

TCommandCheck ProcessCheck(TProcessCommand command, const TProcessFacts& facts)
{
    switch (command) {
    case TProcessCommand::StartManualEqualise:
        return StartManualEqualiseCheck(facts);
    case TProcessCommand::StopManualEqualise:
        return StopCheck({"Cannot stop manual equalise until comms are established.",
                          "Cannot stop manual equalise because it is not active.",
                          "Cannot stop manual equalise because some of it's configuration items have been edited.",
                          "Stop Manual Equalise."},
                         {1, 2, 7, 10}, true, facts);
    case TProcessCommand::StopFastCharge:
        return StopCheck({"Cannot stop fast charge until comms are established.",
                          "Cannot stop fast charge because it is not active.",
                          "Cannot stop fast charge because some of it's configuration items have been edited.",
                          "Stop Fast Charge."},
                         {1, 2, 3, 6}, false, facts);
    case TProcessCommand::StopPeriodicEqualise:
        return StopCheck({"Cannot stop periodic equalise until comms are established.",
                          "Cannot stop periodic equalise because it is not active.",
                          "Cannot stop periodic equalise because some of it's configuration items have been edited.",
                          "Stop Periodic Equalise."},
                         {1, 2, 7, 10}, true, facts);
    }
    return ProcessRefused("");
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
