/*
 * Decides whether a battery test button may be pressed and with which hint, and works out the
 * lockout text and the limit of the chart's current axis. Start and Stop go to the shared battery
 * test rules, while Reset runs through its own chain of checks here. Everything is computed from
 * the arguments, with no state kept between calls.
 */
#include "devices/belko/pages/BelkoBatteryTestRules.h"

#include "core/Translations.h"

#include <cmath>

namespace ovd {
namespace {

constexpr int kFailed = 10;

TCommandCheck Refused(const char* hint)
{
    return {false, TranslateText(QString::fromLatin1(hint))};
}

TCommandCheck Allowed(const char* hint)
{
    return {true, TranslateText(QString::fromLatin1(hint))};
}

TCommandCheck ResetCheck(const TBelkoBatteryTestFacts& f)
{
    if (!f.Online)
        return Refused("Cannot reset a battery test status until comms are established.");
    // Tested ahead of the state, so that a device without values yet is not reported as "not
    // Failed".
    if (!f.Registered)
        return {};
    if (f.State != kFailed)
        return Refused("Cannot reset a battery test status because it is not Failed.");
    if (f.StopSent)
        return Refused("Cannot reset a battery test because it is stopping.");
    if (f.StartSent)
        return Refused("Cannot reset a battery test because it is starting.");
    if (f.ResetSent)
        return Refused("Cannot reset a battery test because it is already resetting.");
    return Allowed("Reset Battery Test Status.");
}

}  // namespace

TCommandCheck BelkoBatteryTestCheck(TBelkoBatteryTestCommand command, const TBelkoBatteryTestFacts& facts)
{
    switch (command) {
    case TBelkoBatteryTestCommand::Start:
        return BatteryTestStartCheck(facts);
    case TBelkoBatteryTestCommand::Stop:
        return BatteryTestStopCheck(facts);
    case TBelkoBatteryTestCommand::Reset:
        return ResetCheck(facts);
    }
    return {};
}

QString BelkoBatteryTestAction(TBelkoBatteryTestCommand command)
{
    switch (command) {
    case TBelkoBatteryTestCommand::Start:
        return TranslateText(QStringLiteral("Start battery test"));
    case TBelkoBatteryTestCommand::Stop:
        return TranslateText(QStringLiteral("Stop battery test"));
    case TBelkoBatteryTestCommand::Reset:
        return TranslateText(QStringLiteral("Reset battery test state"));
    }
    return {};
}

QString BelkoLockoutText(double seconds)
{
    // NaN, infinity and negative values become 0, since casting a non-finite double to an integer
    // is undefined. Fractions are dropped: 93784.9 counts as 93784 and reads "26:03:04".
    const long long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

double BelkoCurrentAxisMaximum(double maximum, double largest)
{
    // A value equal to the maximum still grows the axis: with a maximum of 500, 500 gives 600 and
    // 730 gives 800, while 499 or NaN keeps 500.
    if (!std::isfinite(largest) || largest < maximum)
        return maximum;
    return (std::trunc(largest / 100) + 1) * 100;
}

}  // namespace ovd
