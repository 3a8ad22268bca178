// The decisions of the Fyrna battery-test, discharge-test and LVD pages: the chart's time and
// current axes, the lock-out text, and when each command is refused and why.

#include "devices/fyrna/pages/FyrnaTestPageRules.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace ovd {
namespace {

// Checks the decision functions behind the test pages with plain arguments, without a device or a
// widget. The chart functions take times in days, so a minute is 1/1440, while the lock-out time
// is in seconds. The command checks answer with a flag and a text, the reason for a refusal or the
// hint of an enabled button. Most cases are rows of a table run through one loop, with the row's
// What printed on failure.
constexpr double kMinute = 1.0 / 1440;
constexpr double kHour = 1.0 / 24;

// The elapsed share of the duration is carried to the next tenth: 30 of 120 minutes is 0.25, which
// becomes 0.3 and ends the axis at 36 minutes. An overrun goes on the same way, 130 of 120 giving
// 1.1 and 132 minutes. Results under the floor of 20.1 minutes are raised to it.
TEST(FyrnaTestPageRules, TheTimeAxisEndsAtTheNextTenthOfTheTestAndNeverBelowTwentyMinutes)
{
    // Stands for a duration that has not been read; it must lead to a usable axis and not spread
    // into the result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* What;
        double Elapsed;
        double Duration;
        // The expected end of the axis in minutes, while Elapsed and Duration are in days.
        double Minutes;
    };
    // Without a usable duration the elapsed time itself sets the axis, with a tenth added: 30
    // minutes give 33, but 5 minutes would give 5.5 and so fall to the 20.1 floor.
    const TCase cases[] = {
        {"120-minute test at 30", 30 * kMinute, 120 * kMinute, 36},
        {"120-minute test just started", 0, 120 * kMinute, 20.1},
        {"overrunning its duration", 130 * kMinute, 120 * kMinute, 132},
        {"discharge of 24 h at 5 h", 5 * kHour, 24 * kHour, 0.3 * 24 * 60},
        {"duration 0", 5 * kMinute, 0, 20.1},
        {"duration unread", 5 * kMinute, nan, 20.1},
        {"negative duration", 5 * kMinute, -1, 20.1},
        {"duration 0, no samples", 0, 0, 20.1},
        {"duration 0 past twenty minutes", 30 * kMinute, 0, 33},
    };
    // Division by kMinute turns days back into minutes. The tolerance is needed because 1/1440 and
    // the tenths have no exact binary form.
    for (const TCase& c : cases)
        EXPECT_NEAR(FyrnaTimeAxisMaximum(c.Elapsed, c.Duration) / kMinute, c.Minutes, 1e-6) << c.What;
    // The scale is the axis end as a share of the duration, here 36 / 120.
    EXPECT_NEAR(FyrnaAxisScale(30 * kMinute, 120 * kMinute), 0.3, 1e-12);
    // At the start the floor decides and the scale is no round tenth: 20.1 / 120 = 0.1675.
    EXPECT_NEAR(FyrnaAxisScale(0, 120 * kMinute), 20.1 / 120, 1e-12);
}

// Minutes are cut and not rounded, so 3.618 minutes read "0:03".
TEST(FyrnaTestPageRules, ElapsedLabelsAreHoursAndMinutesOfTheElapsedTimeItself)
{
    // 7.2 hours and 0.3 days are the same time reached by different arithmetic. Neither is exact
    // in binary, and both must give "7:12", not "7:11".
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},
        {3.618 * kMinute, "0:03"},
        {36 * kMinute, "0:36"},
        {7.2 * 60 * kMinute, "7:12"},
        // Beyond a day the hours go on counting.
        {25.5 * 60 * kMinute, "25:30"},
        {0.3, "7:12"},
    };
    for (const auto& [days, label] : cases)
        EXPECT_EQ(FyrnaElapsedLabel(days), label) << days;
}

TEST(FyrnaTestPageRules, TheCurrentAxisGrowsToTheNextHundredAndNeverShrinks)
{
    // 250 is beyond the present 200, and the next full hundred above it is 300.
    EXPECT_EQ(FyrnaCurrentAxisForValue(200, 250), 300) << "-250 A shown as +250";
    EXPECT_EQ(FyrnaCurrentAxisForValue(200, 200), 300) << "reaching the maximum is enough";
    // Below the maximum the axis stays, although it does not need all of its range.
    EXPECT_EQ(FyrnaCurrentAxisForValue(200, 150), 200);
    // A negative value lies under the maximum and leaves the axis alone.
    EXPECT_EQ(FyrnaCurrentAxisForValue(300, -40), 300);
    // The limit follows the same steps of a hundred: 350 needs 400, while 199.9 still fits under
    // 200.
    EXPECT_EQ(FyrnaCurrentAxisForLimit(200, 350), 400);
    EXPECT_EQ(FyrnaCurrentAxisForLimit(200, 199.9), 200);
    // A limit of 150 would fit a much smaller axis, but one that has grown to 600 keeps its size.
    EXPECT_EQ(FyrnaCurrentAxisForLimit(600, 150), 600);
    // A limit that is not a number must leave the axis as it was.
    EXPECT_EQ(FyrnaCurrentAxisForLimit(200, std::numeric_limits<double>::quiet_NaN()), 200);
}

TEST(FyrnaTestPageRules, TheLockoutShowsHoursAndMinutesWhileShown)
{
    // 11159 seconds are 3 hours, 5 minutes and 59 seconds; the odd seconds are dropped, not
    // rounded up to "3:06".
    EXPECT_EQ(FyrnaLockoutText(true, 3 * 3600 + 5 * 60 + 59), "3:05");
    // Zero is a time like others while the lock-out is shown; it does not turn into "N/A".
    EXPECT_EQ(FyrnaLockoutText(true, 0), "0:00");
    // The hours are neither wrapped at a day nor held to two digits.
    EXPECT_EQ(FyrnaLockoutText(true, 100 * 3600), "100:00");
    // The flag decides alone: the hour passed with it is ignored.
    EXPECT_EQ(FyrnaLockoutText(false, 3600), "N/A");
}

TEST(FyrnaTestPageRules, TestAndReconnectCommandsAreRefusedWithTheirReasonFirstMatchWinning)
{
    // Arguments: online, installed, state, edited, allowed (the guard's own flag); unused ones ignored.
    using TCheck = std::function<TFyrnaCommandCheck(bool online, bool installed, int state, bool edited, bool allowed)>;
    // The lambdas bring functions with different parameters to one signature, so that a single
    // table can hold the rows of all five commands.
    const TCheck btStart = [](bool o, bool, int s, bool e, bool a) { return BatteryTestCanStart(o, s, e, a); };
    const TCheck btStop = [](bool o, bool, int s, bool e, bool) { return BatteryTestCanStop(o, s, e); };
    // Needs no lambda because its parameters already have the order of TCheck.
    const TCheck dtStart = DischargeTestCanStart;
    const TCheck dtStop = [](bool o, bool i, int s, bool e, bool) { return DischargeTestCanStop(o, i, s, e); };
    // LvdCanReconnect takes allowed before edited, the reverse of the battery test's start. Both
    // are bool, so a mix-up here would compile without a word.
    const TCheck lvd = [](bool o, bool, int s, bool e, bool a) { return LvdCanReconnect(o, s, a, e); };
    struct TCase {
        const char* What;
        TCheck Check;
        bool Online;
        bool Installed;
        int State;
        bool Edited;
        bool Allowed;
        // Flag and text are compared together. An empty text marks a refusal that gives no reason,
        // as while a test is starting or stopping.
        TFyrnaCommandCheck Expected;
    };
    // The texts are compared character by character, so a change of wording in the rules must be
    // made here as well.
    const QString btEdited = "Cannot start a battery test because some of it's configuration items have been edited.";
    const QString dtEdited = "Cannot start a discharge test because some of it's configuration items have been edited.";
    // Rows with two grounds for refusal fix the order of the checks. "bt start active" is also
    // edited and still answers "already active"; "bt start edited" is also not allowed, yet names
    // the edit. State 8 is an active test for the test commands but a disconnected battery for the
    // LVD rows.
    const TCase cases[] = {
        {"bt start offline", btStart, false, true, 7, false, true,
         {false, "Cannot start a battery test until comms are established."}},
        {"bt start disabled", btStart, true, true, 1, false, true,
         {false, "Cannot start a battery test because it is disabled."}},
        {"bt start active", btStart, true, true, 8, true, true,
         {false, "Cannot start a battery test because it is already active."}},
        {"bt start locked", btStart, true, true, 9, false, true,
         {false, "Cannot start a battery test because it is locked."}},
        {"bt start starting", btStart, true, true, 5, true, true, {false, ""}},
        {"bt start stopping", btStart, true, true, 6, false, true, {false, ""}},
        {"bt start edited", btStart, true, true, 7, true, false, {false, btEdited}},
        {"bt start idle", btStart, true, true, 7, false, true, {true, "Start Battery Test."}},
        {"bt start discharge running", btStart, true, true, 7, false, false,
         {false, "Cannot start a battery test because it is unavailable."}},
        {"bt stop offline", btStop, false, true, 8, false, true,
         {false, "Cannot stop a battery test until comms are established."}},
        {"bt stop inactive", btStop, true, true, 7, false, true,
         {false, "Cannot stop a battery test because it is not active."}},
        {"bt stop locked", btStop, true, true, 9, false, true,
         {false, "Cannot stop a battery test because it is not active."}},
        {"bt stop stopping", btStop, true, true, 6, true, true, {false, ""}},
        {"bt stop edited", btStop, true, true, 8, true, true,
         {false, "Cannot stop battery test because some of it's configuration items have been edited."}},
        {"bt stop active", btStop, true, true, 8, false, true, {true, "Stop Battery Test."}},
        {"dt start offline", dtStart, false, false, 12, false, true,
         {false, "Cannot start a discharge test until comms are established."}},
        {"dt start not installed", dtStart, true, false, 12, false, true,
         {false, "Cannot start a discharge test because the function is not installed."}},
        {"dt start disabled", dtStart, true, true, 1, false, true,
         {false, "Cannot start a discharge test because it is disabled."}},
        {"dt start locked", dtStart, true, true, 9, true, true,
         {false, "Cannot start a discharge test because it is locked."}},
        {"dt start active", dtStart, true, true, 8, false, true,
         {false, "Cannot start a discharge test because it is already active."}},
        {"dt start starting", dtStart, true, true, 5, false, true, {false, ""}},
        {"dt start edited", dtStart, true, true, 7, true, true, {false, dtEdited}},
        {"dt start idle", dtStart, true, true, 7, false, true, {true, "Start Discharge Test."}},
        {"dt start battery test running", dtStart, true, true, 7, false, false,
         {false, "Cannot start a discharge test because it is unavailable."}},
        {"dt stop not installed", dtStop, true, false, 12, false, true,
         {false, "Cannot stop a discharge test because the function is not installed."}},
        {"dt stop inactive", dtStop, true, true, 7, false, true,
         {false, "Cannot stop a discharge test because it is not active."}},
        {"dt stop edited", dtStop, true, true, 8, true, true,
         {false, "Cannot stop a discharge test because some of it's configuration items have been edited."}},
        {"dt stop active", dtStop, true, true, 8, false, true, {true, "Stop Discharge Test"}},
        {"lvd offline", lvd, false, true, 8, false, true,
         {false, "Cannot reconnect the battery until comms are established."}},
        {"lvd disabled", lvd, true, true, 1, false, true,
         {false, "Cannot reconnect the battery because it is not disconnected."}},
        {"lvd connected", lvd, true, true, 7, false, true,
         {false, "Cannot reconnect the battery because it is not disconnected."}},
        {"lvd reconnecting", lvd, true, true, 11, false, true, {false, ""}},
        {"lvd not allowed", lvd, true, true, 8, false, false, {false, ""}},
        {"lvd edited", lvd, true, true, 8, true, true,
         {false, "Cannot reconnect the battery because some of it's configuration items have been edited."}},
        {"lvd disconnected", lvd, true, true, 8, false, true, {true, "Reconnect the battery."}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Check(c.Online, c.Installed, c.State, c.Edited, c.Allowed), c.Expected) << c.What;
}

TEST(FyrnaTestPageRules, AcceptAndClearOfTheDischargeTestAreRefusedWithTheirReason)
{
    // One row type serves both tables. The clear rows fill State and Equal just to complete the
    // row.
    struct TCase {
        const char* What;
        bool Online, Installed;
        int State;
        bool Pending, Valid, Equal;
        TFyrnaCommandCheck Expected;
    };
    // In "accept running" the results are also invalid, but the running command wins and the
    // reason stays empty. "tables agree" is refused in silence too, since accepting would change
    // nothing.
    const TCase accept[] = {
        {"offline", false, true, 7, false, true, false, {false, "Cannot accept test result until comms are established."}},
        {"not installed", true, false, 12, false, true, false,
         {false, "Cannot accept test results because the discharge test function is not installed."}},
        {"active", true, true, 8, false, true, false,
         {false, "Cannot accept test results because the discharge test is active."}},
        {"accept running", true, true, 7, true, false, false, {false, ""}},
        {"invalid", true, true, 7, false, false, false,
         {false, "Cannot accept test results because valid test results have not been obtained."}},
        {"tables agree", true, true, 7, false, true, true, {false, ""}},
        {"acceptable", true, true, 7, false, true, false, {true, "Accept Test Results."}},
    };
    for (const TCase& c : accept)
        EXPECT_EQ(DischargeTestCanAccept(c.Online, c.Installed, c.State, c.Pending, c.Valid, c.Equal), c.Expected)
            << c.What;
    // Pending: a set-flag command running; Valid: the finished alarm is on.
    const TCase clear[] = {
        {"offline", false, true, 0, false, true, false,
         {false, "Cannot clear discharge test finished alarm until comms are established."}},
        {"not installed", true, false, 0, false, true, false,
         {false, "Cannot clear discharge test finished alarm because the discharge test function is not installed."}},
        {"flag being written", true, true, 0, true, true, false, {false, ""}},
        {"finished", true, true, 0, false, true, false, {true, "Clear Discharge Test Finished Alarm."}},
        {"not finished", true, true, 0, false, false, false,
         {false, "Cannot clear discharge test finished alarm because the alarm is not active."}},
    };
    // State and Equal are left out of this call, so clearing the alarm does not depend on the
    // test's state.
    for (const TCase& c : clear)
        EXPECT_EQ(DischargeTestCanClearAlarm(c.Online, c.Installed, c.Pending, c.Valid), c.Expected) << c.What;
}

}  // namespace
}  // namespace ovd
