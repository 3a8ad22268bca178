// The guards of the Lisko's process pages as tables of cases in rule order: each case the facts
// that make its rule the first to apply, and the hint it gives.

#include "devices/lisko/pages/LiskoProcessRules.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Each case pairs a set of facts with the exact TCommandCheck, allowed flag and hint together,
// that a guard must return for it. The guards are called as plain functions, with no device, page
// or event loop behind them. A test hands ExpectRules a guard and its table, and the rows run in
// turn without sharing any state. Many rows also set the fact of a later rule, so they pass only
// while the earlier rule is still asked first. When rules are reordered or added, those doubled
// facts are what catches a wrong order.
template <class TFacts>
struct TRuleCase {
    TFacts Facts;
    bool Allowed;
    // Read through fromLatin1, so a hint here must stay within Latin-1; a UTF-8 character would be
    // compared as several wrong ones.
    const char* Hint;
};

// Uses EXPECT rather than ASSERT, so a failing row is reported and the rows after it still run.
template <class TFacts>
void ExpectRules(TCommandCheck (*check)(const TFacts&), std::initializer_list<TRuleCase<TFacts>> cases)
{
    // Counts from zero: "case 2" in a failure message is the third row of the table.
    int row = 0;
    for (const TRuleCase<TFacts>& c : cases) {
        EXPECT_EQ(check(c.Facts), (TCommandCheck{c.Allowed, QString::fromLatin1(c.Hint)})) << "case " << row;
        ++row;
    }
}

// Online, enabled and active, nothing edited; each case changes what its rule reads.
TLiskoEqualiseFacts Equalise(void (*change)(TLiskoEqualiseFacts&))
{
    // The facts not named here keep their defaults. This base is already active, so a start row
    // has to clear EqualiseActive to get past the "already active" rule, while a stop row can
    // leave it alone.
    TLiskoEqualiseFacts f{.Online = true, .EqualiseEnabled = true, .EqualiseActive = true};
    // A plain function pointer is enough because the lambdas in the tables capture nothing; one
    // that captured would not convert to it.
    change(f);
    return f;
}

TEST(LiskoProcessRules, EqualiseStart)
{
    // The order pinned is comms, enabled, mains fail, already active, manual starting, edited
    // settings. The fourth row keeps EqualiseActive from the base and adds ManualStarting, and
    // "already active" must win; the fifth clears EqualiseActive, so ManualStarting is reached and
    // beats the edits.
    ExpectRules<TLiskoEqualiseFacts>(
        LiskoEqualiseStartCheck,
        {
            {Equalise([](auto& f) { f.Online = false; f.EqualiseEnabled = false; }), false,
             "Cannot start equalise until comms are established."},
            {Equalise([](auto& f) { f.EqualiseEnabled = false; f.MainsFail = true; }), false,
             "Cannot start equalise because Equalise is disabled."},
            // Even while idle.
            {Equalise([](auto& f) { f.EqualiseActive = false; f.MainsFail = true; }), false,
             "Cannot start equalise because there is a mains fail alarm."},
            {Equalise([](auto& f) { f.ManualStarting = true; }), false,
             "Cannot start equalise because it is already active."},
            {Equalise([](auto& f) { f.EqualiseActive = false; f.ManualStarting = true; f.SettingsEdited = true; }),
             false, ""},
            {Equalise([](auto& f) { f.EqualiseActive = false; f.SettingsEdited = true; }), false,
             "Cannot start equalise because some of it's configuration items have been edited."},
            {Equalise([](auto& f) { f.EqualiseActive = false; }), true, "Start Equalise."},
        });
}

TEST(LiskoProcessRules, EqualiseStopNamesTheProcessItStops)
{
    // After comms, enabled and active come the stopping facts, then the edits, then the name of
    // the running process. Manual is named before periodic and periodic before fast charge: with
    // ManualRunning and PeriodicRunning both set the hint is "Stop Manual Equalise." The last row
    // has none of the running facts and must still be allowed.
    ExpectRules<TLiskoEqualiseFacts>(
        LiskoEqualiseStopCheck,
        {
            {Equalise([](auto& f) { f.Online = false; f.EqualiseEnabled = false; }), false,
             "Cannot stop equalise until comms are established."},
            {Equalise([](auto& f) { f.EqualiseEnabled = false; f.EqualiseActive = false; }), false,
             "Cannot stop equalise because Equalise is disabled."},
            {Equalise([](auto& f) { f.EqualiseActive = false; f.ManualStopping = true; }), false,
             "Cannot stop equalise because it is not active."},
            {Equalise([](auto& f) { f.ManualStopping = true; f.FastChargeStopping = true; }), false, ""},
            {Equalise([](auto& f) { f.PeriodicStopping = true; }), false, ""},
            {Equalise([](auto& f) { f.FastChargeStopping = true; f.SettingsEdited = true; }), false,
             "Cannot stop equalise because equalise is already stopping."},
            {Equalise([](auto& f) { f.SettingsEdited = true; f.ManualRunning = true; }), false,
             "Cannot stop equalise because some of it's configuration items have been edited."},
            {Equalise([](auto& f) { f.ManualRunning = true; f.PeriodicRunning = true; }), true,
             "Stop Manual Equalise."},
            {Equalise([](auto& f) { f.PeriodicRunning = true; f.FastChargeRunning = true; }), true,
             "Stop Periodic Equalise."},
            {Equalise([](auto& f) { f.FastChargeRunning = true; }), true, "Stop Fast Charge."},
            {Equalise([](auto&) {}), true, ""},
        });
}

TEST(LiskoProcessRules, PeriodicEqualiseAndFastChargeStop)
{
    using F = TLiskoScheduledFacts;
    // Each refusal is isolated by the facts around it. In the second row both enable flags are off
    // and the general Equalise one must be reported; in the third Active is true, so only the
    // process's own Enabled flag can refuse; in the fourth the edits are present but inactivity is
    // reported first.
    ExpectRules<F>(LiskoPeriodicEqualiseStopCheck,
                   {
                       {F{.Online = false, .EqualiseEnabled = false}, false,
                        "Cannot stop periodic equalise until comms are established."},
                       {F{.Online = true, .EqualiseEnabled = false, .Enabled = false}, false,
                        "Cannot stop periodic equalise because Equalise is not enabled."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = false, .Active = true}, false,
                        "Cannot stop periodic equalise because it is not enabled."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = false, .SettingsEdited = true},
                        false, "Cannot stop periodic equalise because it is not active."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = true, .SettingsEdited = true},
                        false, "Cannot stop periodic equalise because some of it's configuration items have been edited."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = true}, true,
                        "Stop Periodic Equalise."},
                   });
    // One text serves three causes: Equalise disabled, fast charge disabled, and fast charge not
    // active. The periodic check above tells these apart, so the two guards cannot share their
    // hints.
    const char* notActive = "Cannot stop fast charge because it is not active.";
    // This table is not listed in rule order. The edits row comes second, yet the last row,
    // inactive and edited, must give the "not active" text, so the edits count only once fast
    // charge is enabled and active.
    ExpectRules<F>(LiskoFastChargeStopCheck,
                   {
                       {F{.Online = false, .EqualiseEnabled = true, .Enabled = true, .Active = true}, false,
                        "Cannot stop fast charge until comms are established."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = true, .SettingsEdited = true},
                        false, "Cannot stop fast charge while its settings are edited: send or cancel the changes first."},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = true}, true,
                        "Stop Fast Charge."},
                       {F{.Online = true, .EqualiseEnabled = false, .Enabled = true, .Active = true}, false, notActive},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = false, .Active = true}, false, notActive},
                       {F{.Online = true, .EqualiseEnabled = true, .Enabled = true, .Active = false, .SettingsEdited = true},
                        false, notActive},
                   });
}

TEST(LiskoProcessRules, ReconnectKeepsItsTextsAsWritten)
{
    using F = TLiskoReconnectFacts;
    // Hints are matched character for character, so any rewording in the check must be repeated
    // here. The voltage rule is strict: 43.9 against a threshold of 44 is refused as below it,
    // while exactly 44 passes that rule and goes on to the edits. The third row has 40 against 44
    // as well as a pending reconnect, and the pending one must be reported first.
    ExpectRules<F>(
        LiskoReconnectCheck,
        {
            {F{.Online = false, .LvdActive = false}, false, "Cannot reconnect tbe battery until comms are established."},
            {F{.Online = true, .LvdActive = false, .ReconnectPending = true}, false,
             "Cannot reconect the battery because its already connected."},
            {F{.Online = true, .LvdActive = true, .ReconnectPending = true, .Threshold = 44, .BusVoltage = 40}, false,
             "Cannot reconnect the battery because it is being reconnected."},
            {F{.Online = true, .LvdActive = true, .Threshold = 44, .BusVoltage = 43.9, .SettingsEdited = true}, false,
             "The battery cannot be reconnected because the bus voltage is below the disconnect voltage."},
            {F{.Online = true, .LvdActive = true, .Threshold = 44, .BusVoltage = 44, .SettingsEdited = true}, false,
             "Cannot reconnect the battery because some of it's configuration items have been edited."},
            // Waiting to connect: above the threshold, below the reconnect voltage.
            {F{.Online = true, .LvdActive = true, .Threshold = 44, .BusVoltage = 45}, true, "Reconnect the battery."},
        });
}

}  // namespace
}  // namespace ovd::test
