// The Belko battery test's button rules with their hints, the lockout time, the growth of the
// chart's current axis, and the LVD pages' disconnect cycle.

#include "devices/belko/pages/BelkoBatteryTestRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ovd::test {
namespace {

using BtC = TBelkoBatteryTestCommand;
// Given to the lockout text and the axis growth below as a reading that is not a number. Every
// comparison with it is false, so both functions need an outcome for it: the text 00:00:00 and an
// unchanged axis maximum.
constexpr double kBtNaN = std::numeric_limits<double>::quiet_NaN();

// A registered, online device with an enabled test that may start: bus 53, termination 46.
TBelkoBatteryTestFacts BtReady()
{
    // Facts not set here, such as the alarm, the sent flags and the lockout, keep the struct's
    // defaults. The "start ready" case passes just while those defaults refuse nothing, so a new
    // fact with a refusing default breaks it first.
    TBelkoBatteryTestFacts f;
    f.Online = true;
    f.Registered = true;
    f.State = 2;
    f.Enabled = true;
    f.TerminationVoltage = 46;
    f.BusVoltage = 53;
    return f;
}

// One rule of one button: Change turns the ready facts into the situation tested, and Allowed and
// Hint are the outcome expected of the check.
struct TBtCase {
    const char* Name;
    BtC Command;
    std::function<void(TBelkoBatteryTestFacts&)> Change;
    bool Allowed;
    const char* Hint;
};

TEST(BelkoBatteryTestRulesTest, TheFirstMatchingRuleDecidesWithItsHint)
{
    // Most refusing cases also set the fact of a rule that comes later, which pins the order as
    // well as the rule. "start offline" also disables the test and must still give the comms hint,
    // and "start disabled" also raises the mains fail alarm. The chain for Start runs comms,
    // enabled, mains fail, voltages, starting, stopping, active, failed, edited, lockout. A new
    // rule needs its own case here, and its fact in the case before it.
    const TBtCase cases[] = {
        {"start ready", BtC::Start, [](auto&) {}, true, "Start Battery Test."},
        {"start offline", BtC::Start, [](auto& f) { f.Online = false; f.Enabled = false; }, false,
         "Cannot start a battery test until comms are established."},
        {"start disabled", BtC::Start, [](auto& f) { f.Enabled = false; f.MainsFail = true; }, false,
         "Cannot start a battery test because it is disabled."},
        {"start mains fail", BtC::Start, [](auto& f) { f.MainsFail = true; f.BusVoltage = 40; }, false,
         "Cannot start a battery test because there is a mains fail alarm."},
        {"start at equal voltages", BtC::Start, [](auto& f) { f.BusVoltage = 46.0; f.StartSent = true; }, false,
         "Cannot start a battery test because the bus voltage is less than the termination voltage."},
        {"start starting", BtC::Start, [](auto& f) { f.StartSent = true; f.StopSent = true; }, false,
         "Cannot start a battery test because the battery test is already starting."},
        {"start stopping", BtC::Start, [](auto& f) { f.StopSent = true; f.Active = true; }, false,
         "Cannot start a battery test because the battery test is already stopping."},
        {"start active", BtC::Start, [](auto& f) { f.Active = true; f.Failed = true; }, false,
         "Cannot start a battery test because the battery test is already active."},
        {"start failed before", BtC::Start, [](auto& f) { f.Failed = true; f.Edited = true; }, false,
         "A previous test has failed, further test are inhibited until the alarms are reset."},
        {"start edited", BtC::Start, [](auto& f) { f.Edited = true; f.LockoutKnown = true; f.LockoutRemaining = 9; }, false,
         "Cannot start battery test because some of it's configuration items have been edited."},
        {"start in lockout", BtC::Start, [](auto& f) { f.LockoutKnown = true; f.LockoutRemaining = 9; }, false,
         "Cannot start a battery test because lockout time has not expired."},
        {"start lockout over", BtC::Start, [](auto& f) { f.LockoutKnown = true; f.LockoutRemaining = 0; }, true,
         "Start Battery Test."},
        // A device without the lockout counter never refuses for it.
        {"start without lockout", BtC::Start, [](auto& f) { f.LockoutRemaining = 9; }, true, "Start Battery Test."},
        {"stop active", BtC::Stop, [](auto& f) { f.State = 8; }, true, "Stop Battery Test."},
        {"stop offline", BtC::Stop, [](auto& f) { f.Online = false; f.State = 8; }, false,
         "Cannot stop a battery test until comms are established."},
        {"stop not active", BtC::Stop, [](auto& f) { f.State = 10; f.StopSent = true; }, false,
         "Cannot stop a battery test because it is not Active."},
        {"stop stopping", BtC::Stop, [](auto& f) { f.State = 8; f.StopSent = true; f.Edited = true; }, false,
         "Cannot stop a battery test because it is already stopping."},
        {"stop edited", BtC::Stop, [](auto& f) { f.State = 8; f.Edited = true; }, false,
         "Cannot stop battery test because some of it's configuration items have been edited."},
        {"reset failed", BtC::Reset, [](auto& f) { f.State = 10; f.Edited = true; }, true, "Reset Battery Test Status."},
        {"reset offline", BtC::Reset, [](auto& f) { f.Online = false; f.State = 10; }, false,
         "Cannot reset a battery test status until comms are established."},
        {"reset not failed", BtC::Reset, [](auto& f) { f.State = 8; f.StopSent = true; }, false,
         "Cannot reset a battery test status because it is not Failed."},
        {"reset stopping", BtC::Reset, [](auto& f) { f.State = 10; f.StopSent = true; f.StartSent = true; }, false,
         "Cannot reset a battery test because it is stopping."},
        {"reset starting", BtC::Reset, [](auto& f) { f.State = 10; f.StartSent = true; f.ResetSent = true; }, false,
         "Cannot reset a battery test because it is starting."},
        {"reset resetting", BtC::Reset, [](auto& f) { f.State = 10; f.ResetSent = true; }, false,
         "Cannot reset a battery test because it is already resetting."},
    };
    for (const TBtCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case changes a fresh copy of the ready facts, so nothing set by one case reaches
        // the next and the order of the table does not matter.
        TBelkoBatteryTestFacts facts = BtReady();
        c.Change(facts);
        const TCommandCheck check = BelkoBatteryTestCheck(c.Command, facts);
        EXPECT_EQ(check.Allowed, c.Allowed);
        EXPECT_EQ(check.Hint, QString::fromLatin1(c.Hint));
    }
}

TEST(BelkoBatteryTestRulesTest, OnlineButUnregisteredEveryButtonWaitsWithoutAHint)
{
    // A device that is online but not yet registered refuses all three commands, unlike an offline
    // one, which gives a reason.
    for (BtC command : {BtC::Start, BtC::Stop, BtC::Reset}) {
        TBelkoBatteryTestFacts facts = BtReady();
        facts.Registered = false;
        // Each command gets the state that would allow it on a registered device: 10 for Reset, 8
        // for Stop and 2 for Start. The refusal can then come from the missing registration alone
        // and not from a wrong state.
        facts.State = command == BtC::Reset ? 10 : command == BtC::Stop ? 8 : 2;
        // The whole check is compared with a default one, so neither Allowed nor Hint may be
        // filled in.
        EXPECT_EQ(BelkoBatteryTestCheck(command, facts), TCommandCheck{}) << static_cast<int>(command);
    }
}

TEST(BelkoBatteryTestRulesTest, TheLockoutCountsWholeHoursPastADay)
{
    // Hours are not reduced to days: 100 * 3600 + 61 seconds are 100 hours, 1 minute and 1 second.
    // Parts of a second are cut off, so 59.9 stays at 59, and a negative time reads as zero.
    const std::pair<double, const char*> cases[] = {
        {5400, "01:30:00"}, {0, "00:00:00"}, {59.9, "00:00:59"}, {86400, "24:00:00"},
        {100 * 3600 + 61, "100:01:01"}, {-5, "00:00:00"}, {kBtNaN, "00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(BelkoLockoutText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(BelkoBatteryTestRulesTest, TheCurrentAxisGrowsToTheNextHundredOnceReached)
{
    // Each row holds the present maximum, the largest current and the expected maximum. 499.9
    // still fits below 500, but 500 itself already needs 600, and 1234 goes straight to 1300. A
    // small current such as 250 never shrinks the axis.
    const std::tuple<double, double, double> cases[] = {
        {500, 499.9, 500}, {500, 500, 600}, {500, 250, 500}, {500, 1234, 1300}, {600, 600, 700}, {500, kBtNaN, 500},
    };
    for (const auto& [maximum, largest, grown] : cases)
        EXPECT_DOUBLE_EQ(BelkoCurrentAxisMaximum(maximum, largest), grown) << maximum << " " << largest;
}

}  // namespace
}  // namespace ovd::test
