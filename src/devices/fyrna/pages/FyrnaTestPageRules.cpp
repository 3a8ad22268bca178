/*
 * Holds the calculations and command decisions behind the test and LVD pages, as functions that
 * keep no changing state. The axis functions turn elapsed times, currents and limits into chart
 * maxima that leave room for the next samples. The command functions pack their arguments into a
 * set of facts and check them against a rule, which yields whether the command is allowed and the
 * text that goes with it.
 */
#include "devices/fyrna/pages/FyrnaTestPageRules.h"

#include "app/pages/ProcessRules.h"
#include "app/pages/TestChart.h"
#include "core/Translations.h"

#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr int kDisabled = 1;
constexpr int kStarting = 5;
constexpr int kStopping = 6;
constexpr int kInactive = 7;
constexpr int kActive = 8;
constexpr int kLocked = 9;
constexpr int kReconnecting = 11;

constexpr double kCurrentAxisStep = 100.0;

// The battery and discharge tests wait while they change; a stop is refused while not active.
TFyrnaCommandCheck CheckTest(const TCommandTexts& texts, const TProcessFacts& facts)
{
    // Start and stop share these state lists and differ in their texts: the start checks give
    // reasons for disabled, active and locked, the stop checks one for not active.
    return CheckProcessRule(
        CommandRule(texts, {.NotActive = {kDisabled, kInactive, kLocked}, .Waits = {kStarting, kStopping}}), facts);
}

// For values from 0 up the result lies strictly above the value: 0 gives 100, 250 gives 300, and
// 200 gives 300, not 200.
double NextHundred(double value)
{
    return (std::trunc(value / kCurrentAxisStep) + 1) * kCurrentAxisStep;
}

}  // namespace

// Adding 0.1 before cutting to tenths gives the next tenth: 0.25 of the duration becomes 0.35 and
// is cut to 0.3. Past the end the result exceeds 1, so 63 minutes of a 60-minute test gives 1.1,
// an axis of 66 minutes.
double FyrnaAxisScale(double elapsed, double duration)
{
    const double fraction = std::trunc((elapsed / duration + 0.1) * 10) / 10;
    // Short axes are raised to the minimum, again as a fraction. Five minutes into a 60-minute
    // test the tenth would be 6 minutes, so 20.1 / 60 = 0.335 is returned.
    if (duration * fraction < kFyrnaLeastTestAxis)
        return kFyrnaLeastTestAxis / duration;
    return fraction;
}

// Guards FyrnaAxisScale, which divides by the duration. Elapsed time that isn't finite gives the
// shortest axis.
double FyrnaTimeAxisMaximum(double elapsed, double duration)
{
    if (!std::isfinite(elapsed))
        return kFyrnaLeastTestAxis;
    // Without a duration there is no fraction to take: the shortest axis, growing past the
    // elapsed time as if the test ended now, so that no sample falls off the chart.
    if (!(duration > 0) || !std::isfinite(duration))
        return std::max(kFyrnaLeastTestAxis, elapsed * 1.1);
    // Multiplying by the duration turns the fraction back into days.
    return duration * FyrnaAxisScale(elapsed, duration);
}

QString FyrnaElapsedLabel(double days)
{
    return TTestChart::ElapsedLabel(days);
}

// Reaching the maximum is enough to grow: at a maximum of 200, a value of 199 changes nothing and
// 200 gives 300. A NaN value fails the comparison and keeps the maximum.
double FyrnaCurrentAxisForValue(double maximum, double value)
{
    return value >= maximum ? NextHundred(value) : maximum;
}

// With a maximum of 200, a limit of 180 rounds to 200 and changes nothing, while 200 itself gives
// 300 and 450 gives 500.
double FyrnaCurrentAxisForLimit(double maximum, double limit)
{
    if (!std::isfinite(limit))
        return maximum;
    const double scale = NextHundred(limit);
    return scale > maximum ? scale : maximum;
}

QString FyrnaLockoutText(bool shown, double seconds)
{
    if (!shown || !std::isfinite(seconds))
        return TranslateText(QStringLiteral("N/A"));
    // Both parts are cut, not rounded: 3725 seconds is 1 hour and 2.08 minutes, shown as "1:02".
    // Hours don't wrap into days, so 90000 seconds reads "25:00".
    const auto hours = static_cast<long long>(std::trunc(seconds / 3600));
    const auto minutes = static_cast<long long>(std::trunc(seconds / 60 - hours * 60.0));
    return QStringLiteral("%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

// Passes no installed fact and has no text for one, unlike the discharge test's checks.
TFyrnaCommandCheck BatteryTestCanStart(bool online, int state, bool edited, bool allowed)
{
    return CheckTest({.Offline = "Cannot start a battery test until comms are established.",
                      .Disabled = "Cannot start a battery test because it is disabled.",
                      .Active = "Cannot start a battery test because it is already active.",
                      .Locked = "Cannot start a battery test because it is locked.",
                      .Edited = "Cannot start a battery test because some of it's configuration items have been edited.",
                      .Unavailable = "Cannot start a battery test because it is unavailable.",
                      .Allowed = "Start Battery Test."},
                     {.Online = online, .State = state, .Edited = edited, .Allowed = allowed});
}

// Takes no allowed argument: the controller's permission matters for starting a test, not for
// stopping it.
TFyrnaCommandCheck BatteryTestCanStop(bool online, int state, bool edited)
{
    return CheckTest({.Offline = "Cannot stop a battery test until comms are established.",
                      .NotActive = "Cannot stop a battery test because it is not active.",
                      .Edited = "Cannot stop battery test because some of it's configuration items have been edited.",
                      .Allowed = "Stop Battery Test."},
                     {.Online = online, .State = state, .Edited = edited});
}

TFyrnaCommandCheck DischargeTestCanStart(bool online, bool installed, int state, bool edited, bool allowed)
{
    return CheckTest(
        {.Offline = "Cannot start a discharge test until comms are established.",
         .NotInstalled = "Cannot start a discharge test because the function is not installed.",
         .Disabled = "Cannot start a discharge test because it is disabled.",
         .Active = "Cannot start a discharge test because it is already active.",
         .Locked = "Cannot start a discharge test because it is locked.",
         .Edited = "Cannot start a discharge test because some of it's configuration items have been edited.",
         .Unavailable = "Cannot start a discharge test because it is unavailable.",
         .Allowed = "Start Discharge Test."},
        {.Online = online, .State = state, .Edited = edited, .Installed = installed, .Allowed = allowed});
}

TFyrnaCommandCheck DischargeTestCanStop(bool online, bool installed, int state, bool edited)
{
    return CheckTest(
        {.Offline = "Cannot stop a discharge test until comms are established.",
         .NotInstalled = "Cannot stop a discharge test because the function is not installed.",
         .NotActive = "Cannot stop a discharge test because it is not active.",
         .Edited = "Cannot stop a discharge test because some of it's configuration items have been edited.",
         .Allowed = "Stop Discharge Test"},
        {.Online = online, .State = state, .Edited = edited, .Installed = installed});
}

// Here the Allowed fact carries whether valid results exist, and Busy an accept that is still
// pending, which has an empty reason. The rule is static because its texts and states don't depend
// on the arguments.
TFyrnaCommandCheck DischargeTestCanAccept(bool online, bool installed, int state, bool acceptPending, bool valid,
                                          bool tablesEqual)
{
    static const TProcessRule kAccept{
        {{TRuleStep::Offline, "Cannot accept test result until comms are established."},
         {TRuleStep::NotInstalled, "Cannot accept test results because the discharge test function is not installed."},
         {TRuleStep::InStates, "Cannot accept test results because the discharge test is active.", {kActive}},
         {TRuleStep::Busy, ""},
         {TRuleStep::NotAllowed, "Cannot accept test results because valid test results have not been obtained."}},
        "Accept Test Results."};
    // The table comparison comes after the rule and replaces just a check that would have allowed
    // the command, so a refusal keeps its own reason.
    const TFyrnaCommandCheck check = CheckProcessRule(
        kAccept, {.Online = online, .State = state, .Installed = installed, .Allowed = valid, .Busy = acceptPending});
    // Nothing to accept: the configuration already holds the measured table.
    if (check.Allowed && tablesEqual)
        return {};
    return check;
}

// No test state is passed, as the rule has no step for it; whether the alarm is active arrives as
// the Allowed fact.
TFyrnaCommandCheck DischargeTestCanClearAlarm(bool online, bool installed, bool setFlagPending, bool finished)
{
    static const TProcessRule kClear{
        {{TRuleStep::Offline, "Cannot clear discharge test finished alarm until comms are established."},
         {TRuleStep::NotInstalled,
          "Cannot clear discharge test finished alarm because the discharge test function is not installed."},
         {TRuleStep::Busy, ""},
         {TRuleStep::NotAllowed, "Cannot clear discharge test finished alarm because the alarm is not active."}},
        "Clear Discharge Test Finished Alarm."};
    return CheckProcessRule(
        kClear, {.Online = online, .Installed = installed, .Allowed = finished, .Busy = setFlagPending});
}

// For this command the state lists read differently from a test's: the disabled and inactive
// states mean that the battery isn't disconnected, so there is nothing to reconnect. A
// reconnection under way counts as waiting.
TFyrnaCommandCheck LvdCanReconnect(bool online, int state, bool connectAllowed, bool edited)
{
    static const TProcessRule kReconnect = CommandRule(
        {.Offline = "Cannot reconnect the battery until comms are established.",
         .NotActive = "Cannot reconnect the battery because it is not disconnected.",
         .ControlRefused = "",
         .Edited = "Cannot reconnect the battery because some of it's configuration items have been edited.",
         .Allowed = "Reconnect the battery."},
        {.NotActive = {kDisabled, kInactive}, .Waits = {kReconnecting}});
    return CheckProcessRule(kReconnect, {.Online = online, .State = state, .Edited = edited, .Allowed = connectAllowed});
}

}  // namespace ovd
