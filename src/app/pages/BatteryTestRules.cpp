/*
 * Decides from a set of facts whether a battery test may be started or stopped, and gives a
 * translated hint with each worded answer. The checks run from top to bottom and the first that
 * applies returns, so their order decides which reason is shown when several hold. Both functions
 * only read the facts and send no command.
 */
#include "app/pages/BatteryTestRules.h"

#include "core/Translations.h"

namespace ovd {
namespace {

TCommandCheck BatteryTestRefused(const char* hint)
{
    return {false, TranslateText(QString::fromLatin1(hint))};
}

TCommandCheck BatteryTestAllowed(const char* hint)
{
    return {true, TranslateText(QString::fromLatin1(hint))};
}

}  // namespace

TCommandCheck BatteryTestStartCheck(const TBatteryTestFacts& f)
{
    if (!f.Online)
        return BatteryTestRefused("Cannot start a battery test until comms are established.");
    // An unregistered device gets a default-built check, with no hint worded here.
    if (!f.Registered)
        return {};
    if (!f.Enabled)
        return BatteryTestRefused("Cannot start a battery test because it is disabled.");
    if (f.MainsFail)
        return BatteryTestRefused("Cannot start a battery test because there is a mains fail alarm.");
    // Equal voltages refuse too: with a termination voltage of 46 a bus at 46 is turned down, and
    // one at 47 passes.
    if (f.TerminationVoltage >= f.BusVoltage)
        return BatteryTestRefused(
            "Cannot start a battery test because the bus voltage is less than the termination voltage.");
    if (f.StartSent)
        return BatteryTestRefused("Cannot start a battery test because the battery test is already starting.");
    if (f.StopSent)
        return BatteryTestRefused("Cannot start a battery test because the battery test is already stopping.");
    if (f.Active)
        return BatteryTestRefused("Cannot start a battery test because the battery test is already active.");
    if (f.Failed)
        return BatteryTestRefused("A previous test has failed, further test are inhibited until the alarms are reset.");
    if (f.Edited)
        return BatteryTestRefused(
            "Cannot start battery test because some of it's configuration items have been edited.");
    // A remaining time counts only when it is known; an unknown lockout does not hold the test
    // back.
    if (f.LockoutKnown && f.LockoutRemaining != 0)
        return BatteryTestRefused("Cannot start a battery test because lockout time has not expired.");
    return BatteryTestAllowed("Start Battery Test.");
}

TCommandCheck BatteryTestStopCheck(const TBatteryTestFacts& f)
{
    if (!f.Online)
        return BatteryTestRefused("Cannot stop a battery test until comms are established.");
    if (!f.Registered)
        return {};
    // Stopping compares the reported state itself, where starting looks at the Active flag.
    if (f.State != kBatteryTestActiveState)
        return BatteryTestRefused("Cannot stop a battery test because it is not Active.");
    // The state can still read active after a stop was sent, so this keeps a second stop from
    // being offered.
    if (f.StopSent)
        return BatteryTestRefused("Cannot stop a battery test because it is already stopping.");
    if (f.Edited)
        return BatteryTestRefused(
            "Cannot stop battery test because some of it's configuration items have been edited.");
    return BatteryTestAllowed("Stop Battery Test.");
}

}  // namespace ovd
