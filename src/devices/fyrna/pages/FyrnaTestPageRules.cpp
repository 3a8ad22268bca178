#include "devices/fyrna/pages/FyrnaTestPageRules.h"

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
constexpr double kMinutesPerDay = 1440.0;

TFyrnaCommandCheck Refused(const char* hint)
{
    return {.Allowed = false, .Hint = hint ? TranslateText(QString::fromLatin1(hint)) : QString()};
}

TFyrnaCommandCheck Allowed(const char* hint)
{
    return {.Allowed = true, .Hint = TranslateText(QString::fromLatin1(hint))};
}

bool Changing(int state)
{
    return state == kStarting || state == kStopping;
}

double NextHundred(double value)
{
    return (std::trunc(value / kCurrentAxisStep) + 1) * kCurrentAxisStep;
}

}  // namespace

double FyrnaAxisScale(double elapsed, double duration)
{
    const double fraction = std::trunc((elapsed / duration + 0.1) * 10) / 10;
    if (duration * fraction < kFyrnaLeastTestAxis)
        return kFyrnaLeastTestAxis / duration;
    return fraction;
}

double FyrnaTimeAxisMaximum(double elapsed, double duration)
{
    if (!std::isfinite(elapsed))
        return kFyrnaLeastTestAxis;
    // Without a duration there is no fraction to take: the shortest axis, growing past the
    // elapsed time as if the test ended now, so that no sample falls off the chart.
    if (!(duration > 0) || !std::isfinite(duration))
        return std::max(kFyrnaLeastTestAxis, elapsed * 1.1);
    return duration * FyrnaAxisScale(elapsed, duration);
}

QString FyrnaElapsedLabel(double days)
{
    // A label falls between whole minutes: the minute it is in, allowing for rounding.
    const auto minutes = static_cast<long long>(std::floor(days * kMinutesPerDay + 1e-6));
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

double FyrnaCurrentAxisForValue(double maximum, double value)
{
    return value >= maximum ? NextHundred(value) : maximum;
}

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
    const auto hours = static_cast<long long>(std::trunc(seconds / 3600));
    const auto minutes = static_cast<long long>(std::trunc(seconds / 60 - hours * 60.0));
    return QStringLiteral("%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

TFyrnaCommandCheck BatteryTestCanStart(bool online, int state, bool edited, bool allowed)
{
    if (!online)
        return Refused("Cannot start a battery test until comms are established.");
    if (state == kDisabled)
        return Refused("Cannot start a battery test because it is disabled.");
    if (state == kActive)
        return Refused("Cannot start a battery test because it is already active.");
    if (state == kLocked)
        return Refused("Cannot start a battery test because it is locked.");
    if (Changing(state))
        return Refused(nullptr);
    if (edited)
        return Refused("Cannot start a battery test because some of it's configuration items have been edited.");
    if (allowed)
        return Allowed("Start Battery Test.");
    return Refused("Cannot start a battery test because it is unavailable.");
}

TFyrnaCommandCheck BatteryTestCanStop(bool online, int state, bool edited)
{
    if (!online)
        return Refused("Cannot stop a battery test until comms are established.");
    if (state == kDisabled || state == kInactive || state == kLocked)
        return Refused("Cannot stop a battery test because it is not active.");
    if (Changing(state))
        return Refused(nullptr);
    if (edited)
        return Refused("Cannot stop battery test because some of it's configuration items have been edited.");
    return Allowed("Stop Battery Test.");
}

TFyrnaCommandCheck DischargeTestCanStart(bool online, bool installed, int state, bool edited, bool allowed)
{
    if (!online)
        return Refused("Cannot start a discharge test until comms are established.");
    if (!installed)
        return Refused("Cannot start a discharge test because the function is not installed.");
    if (state == kDisabled)
        return Refused("Cannot start a discharge test because it is disabled.");
    if (state == kLocked)
        return Refused("Cannot start a discharge test because it is locked.");
    if (state == kActive)
        return Refused("Cannot start a discharge test because it is already active.");
    if (Changing(state))
        return Refused(nullptr);
    if (edited)
        return Refused("Cannot start a discharge test because some of it's configuration items have been edited.");
    if (allowed)
        return Allowed("Start Discharge Test.");
    return Refused("Cannot start a discharge test because it is unavailable.");
}

TFyrnaCommandCheck DischargeTestCanStop(bool online, bool installed, int state, bool edited)
{
    if (!online)
        return Refused("Cannot stop a discharge test until comms are established.");
    if (!installed)
        return Refused("Cannot stop a discharge test because the function is not installed.");
    if (state == kDisabled || state == kInactive || state == kLocked)
        return Refused("Cannot stop a discharge test because it is not active.");
    if (Changing(state))
        return Refused(nullptr);
    if (edited)
        return Refused("Cannot stop a discharge test because some of it's configuration items have been edited.");
    return Allowed("Stop Discharge Test");
}

TFyrnaCommandCheck DischargeTestCanAccept(bool online, bool installed, int state, bool acceptPending, bool valid,
                                          bool tablesEqual)
{
    if (!online)
        return Refused("Cannot accept test result until comms are established.");
    if (!installed)
        return Refused("Cannot accept test results because the discharge test function is not installed.");
    if (state == kActive)
        return Refused("Cannot accept test results because the discharge test is active.");
    if (acceptPending)
        return Refused(nullptr);
    if (!valid)
        return Refused("Cannot accept test results because valid test results have not been obtained.");
    // Nothing to accept: the configuration already holds the measured table.
    if (tablesEqual)
        return Refused(nullptr);
    return Allowed("Accept Test Results.");
}

TFyrnaCommandCheck DischargeTestCanClearAlarm(bool online, bool installed, bool setFlagPending, bool finished)
{
    if (!online)
        return Refused("Cannot clear discharge test finished alarm until comms are established.");
    if (!installed)
        return Refused("Cannot clear discharge test finished alarm because the discharge test function is not installed.");
    if (setFlagPending)
        return Refused(nullptr);
    if (finished)
        return Allowed("Clear Discharge Test Finished Alarm.");
    return Refused("Cannot clear discharge test finished alarm because the alarm is not active.");
}

TFyrnaCommandCheck LvdCanReconnect(bool online, int state, bool connectAllowed, bool edited)
{
    if (!online)
        return Refused("Cannot reconnect the battery until comms are established.");
    if (state == kDisabled || state == kInactive)
        return Refused("Cannot reconnect the battery because it is not disconnected.");
    if (state != kReconnecting && connectAllowed) {
        if (edited)
            return Refused("Cannot reconnect the battery because some of it's configuration items have been edited.");
        return Allowed("Reconnect the battery.");
    }
    return Refused(nullptr);
}

}  // namespace ovd
