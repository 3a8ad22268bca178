/*
 * Decides from plain fact structures whether a command may run, and pairs the answer with a
 * translated hint. The equalise, scheduled and reconnect checks walk their conditions in order and
 * return at the first that applies, so the order settles which reason the operator reads. Battery
 * test start and stop are converted to the shared facts and judged by the common rules, while
 * clearing results is decided here. Two further functions compute the time axis of the test chart
 * in days. Nothing here keeps state or touches a device.
 */
#include "devices/lisko/pages/LiskoProcessRules.h"

#include "app/pages/BatteryTestRules.h"

#include "core/Translations.h"

#include <cmath>

namespace ovd {
namespace {

constexpr double kMinutesPerDay = 1440;
constexpr double kLeastTimeStepMinutes = 10;

// The first character is read without a null test, so hint must point to a string. An empty one
// gives an empty QString and skips the translation.
TCommandCheck Refused(const char* hint)
{
    return {false, hint[0] ? TranslateText(QString::fromLatin1(hint)) : QString()};
}

TCommandCheck Allowed(const char* hint)
{
    return {true, hint[0] ? TranslateText(QString::fromLatin1(hint)) : QString()};
}

// The Lisko's page refuses by its values before registration too.
TBatteryTestFacts SharedFacts(const TLiskoBatteryTestFacts& f)
{
    // HasResults is not carried over, because it matters to the clear check here and not to the
    // shared start and stop rules.
    TBatteryTestFacts shared;
    shared.Online = f.Online;
    shared.Registered = true;
    shared.State = f.State;
    shared.Enabled = f.Enabled;
    shared.Active = f.Active;
    shared.Failed = f.Failed;
    shared.MainsFail = f.MainsFail;
    shared.TerminationVoltage = f.TerminationVoltage;
    shared.BusVoltage = f.BusVoltage;
    shared.StartSent = f.Starting;
    shared.StopSent = f.Stopping;
    shared.Edited = f.SettingsEdited;
    return shared;
}

}  // namespace

// Comms come first: an offline device with Equalise disabled gets the comms hint, not the disabled
// one.
TCommandCheck LiskoEqualiseStartCheck(const TLiskoEqualiseFacts& f)
{
    if (!f.Online)
        return Refused("Cannot start equalise until comms are established.");
    if (!f.EqualiseEnabled)
        return Refused("Cannot start equalise because Equalise is disabled.");
    if (f.MainsFail)
        return Refused("Cannot start equalise because there is a mains fail alarm.");
    if (f.EqualiseActive)
        return Refused("Cannot start equalise because it is already active.");
    // A manual start already under way refuses with no hint text.
    if (f.ManualStarting)
        return Refused("");
    if (f.SettingsEdited)
        return Refused("Cannot start equalise because some of it's configuration items have been edited.");
    return Allowed("Start Equalise.");
}

TCommandCheck LiskoEqualiseStopCheck(const TLiskoEqualiseFacts& f)
{
    if (!f.Online)
        return Refused("Cannot stop equalise until comms are established.");
    if (!f.EqualiseEnabled)
        return Refused("Cannot stop equalise because Equalise is disabled.");
    if (!f.EqualiseActive)
        return Refused("Cannot stop equalise because it is not active.");
    // These two refuse without a text, while a stopping fast charge below gives its reason.
    if (f.ManualStopping || f.PeriodicStopping)
        return Refused("");
    if (f.FastChargeStopping)
        return Refused("Cannot stop equalise because equalise is already stopping.");
    if (f.SettingsEdited)
        return Refused("Cannot stop equalise because some of it's configuration items have been edited.");
    // The hint names the process the button stops.
    if (f.ManualRunning)
        return Allowed("Stop Manual Equalise.");
    if (f.PeriodicRunning)
        return Allowed("Stop Periodic Equalise.");
    if (f.FastChargeRunning)
        return Allowed("Stop Fast Charge.");
    // Equalise is active but none of the three processes is reported as running: the stop is still
    // allowed, with no name to put in the hint.
    return Allowed("");
}

TCommandCheck LiskoPeriodicEqualiseStopCheck(const TLiskoScheduledFacts& f)
{
    if (!f.Online)
        return Refused("Cannot stop periodic equalise until comms are established.");
    if (!f.EqualiseEnabled)
        return Refused("Cannot stop periodic equalise because Equalise is not enabled.");
    if (!f.Enabled)
        return Refused("Cannot stop periodic equalise because it is not enabled.");
    if (!f.Active)
        return Refused("Cannot stop periodic equalise because it is not active.");
    if (f.SettingsEdited)
        return Refused("Cannot stop periodic equalise because some of it's configuration items have been edited.");
    return Allowed("Stop Periodic Equalise.");
}

TCommandCheck LiskoFastChargeStopCheck(const TLiskoScheduledFacts& f)
{
    if (!f.Online)
        return Refused("Cannot stop fast charge until comms are established.");
    // Edited settings are looked at only for a running fast charge. Disabled equalise, disabled
    // fast charge and an inactive one share the single refusal at the end.
    if (f.EqualiseEnabled && f.Enabled && f.Active) {
        if (f.SettingsEdited)
            return Refused("Cannot stop fast charge while its settings are edited: send or cancel the changes first.");
        return Allowed("Stop Fast Charge.");
    }
    return Refused("Cannot stop fast charge because it is not active.");
}

TCommandCheck LiskoReconnectCheck(const TLiskoReconnectFacts& f)
{
    if (!f.Online)
        return Refused("Cannot reconnect tbe battery until comms are established.");
    if (!f.LvdActive)
        return Refused("Cannot reconect the battery because its already connected.");
    if (f.ReconnectPending)
        return Refused("Cannot reconnect the battery because it is being reconnected.");
    // Equal voltages pass: a threshold of 44.0 refuses at a bus voltage of 43.5 but not at 44.0. A
    // NaN on either side compares false and so does not refuse.
    if (f.Threshold > f.BusVoltage)
        return Refused("The battery cannot be reconnected because the bus voltage is below the disconnect voltage.");
    if (f.SettingsEdited)
        return Refused("Cannot reconnect the battery because some of it's configuration items have been edited.");
    return Allowed("Reconnect the battery.");
}

TCommandCheck LiskoBatteryTestStartCheck(const TLiskoBatteryTestFacts& f)
{
    return BatteryTestStartCheck(SharedFacts(f));
}

TCommandCheck LiskoBatteryTestStopCheck(const TLiskoBatteryTestFacts& f)
{
    return BatteryTestStopCheck(SharedFacts(f));
}

TCommandCheck LiskoBatteryTestClearCheck(const TLiskoBatteryTestFacts& f)
{
    if (!f.HasResults)
        return Refused("There are no results to clear.");
    // The active state blocks clearing only while online; offline, existing results can be cleared
    // whatever Active says.
    if (f.Online && f.Active)
        return Refused("Cannot clear test results while a battery test is Active.");
    return Allowed("Clear test results.");
}

double LiskoTestTimeStep(double durationMinutes)
{
    // NaN has to be replaced here, as std::max would return it when it is the first argument. A
    // duration of 60 minutes gives 6, raised to 10 minutes or about 0.0069 days; 300 minutes gives
    // 30, or about 0.0208 days.
    const double tenth = std::isfinite(durationMinutes) ? durationMinutes / 10 : 0;
    return std::max(tenth, kLeastTimeStepMinutes) / kMinutesPerDay;
}

double LiskoTestTimeAxisMaximum(double latest, double durationMinutes)
{
    const double step = LiskoTestTimeStep(durationMinutes);
    // An unknown or negative latest time counts as zero, which leaves an axis of one step.
    const double elapsed = std::isfinite(latest) && latest > 0 ? latest : 0;
    // The step is at least 10 minutes, so the division is never by zero. With a 30-minute step, a
    // latest time of 45 minutes gives trunc(1.5) + 1 = 2 steps, an axis of 60 minutes. Adding one
    // after the cut keeps room beyond a time that falls exactly on a step.
    return step * (std::trunc(elapsed / step) + 1);
}

}  // namespace ovd
