#include "devices/belko/pages/BelkoBatteryTestRules.h"

#include "core/Translations.h"

#include <cmath>

namespace ovd {
namespace {

constexpr int kActive = 8;
constexpr int kFailed = 10;

TCommandCheck Refused(const char* hint)
{
    return {false, TranslateText(QString::fromLatin1(hint))};
}

TCommandCheck Allowed(const char* hint)
{
    return {true, TranslateText(QString::fromLatin1(hint))};
}

TCommandCheck StartCheck(const TBelkoBatteryTestFacts& f)
{
    if (!f.Online)
        return Refused("Cannot start a battery test until comms are established.");
    if (!f.Registered)
        return {};
    if (!f.Enabled)
        return Refused("Cannot start a battery test because it is disabled.");
    if (f.MainsFail)
        return Refused("Cannot start a battery test because there is a mains fail alarm.");
    if (f.TerminationVoltage >= f.BusVoltage)
        return Refused("Cannot start a battery test because the bus voltage is less than the termination voltage.");
    if (f.StartSent)
        return Refused("Cannot start a battery test because the battery test is already starting.");
    if (f.StopSent)
        return Refused("Cannot start a battery test because the battery test is already stopping.");
    if (f.Active)
        return Refused("Cannot start a battery test because the battery test is already active.");
    if (f.Failed)
        return Refused("A previous test has failed, further test are inhibited until the alarms are reset.");
    if (f.Edited)
        return Refused("Cannot start battery test because some of it's configuration items have been edited.");
    if (f.LockoutKnown && f.LockoutRemaining != 0)
        return Refused("Cannot start a battery test because lockout time has not expired.");
    return Allowed("Start Battery Test.");
}

TCommandCheck StopCheck(const TBelkoBatteryTestFacts& f)
{
    if (!f.Online)
        return Refused("Cannot stop a battery test until comms are established.");
    if (!f.Registered)
        return {};
    if (f.State != kActive)
        return Refused("Cannot stop a battery test because it is not Active.");
    if (f.StopSent)
        return Refused("Cannot stop a battery test because it is already stopping.");
    if (f.Edited)
        return Refused("Cannot stop battery test because some of it's configuration items have been edited.");
    return Allowed("Stop Battery Test.");
}

TCommandCheck ResetCheck(const TBelkoBatteryTestFacts& f)
{
    if (!f.Online)
        return Refused("Cannot reset a battery test status until comms are established.");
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
        return StartCheck(facts);
    case TBelkoBatteryTestCommand::Stop:
        return StopCheck(facts);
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
    const long long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

double BelkoCurrentAxisMaximum(double maximum, double largest)
{
    if (!std::isfinite(largest) || largest < maximum)
        return maximum;
    return (std::trunc(largest / 100) + 1) * 100;
}

}  // namespace ovd
