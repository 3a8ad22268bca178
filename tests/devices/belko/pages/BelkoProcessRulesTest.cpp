// The calculations and button rules of the Belko process pages: elapsed time (a restarted device
// included), next active date, compensation value and curve for either slope, and every rule of
// the four process buttons with its hint.

#include "app/pages/ProcessRules.h"

#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// Stands in for a missing reading. NaN compares false with every number, so a plain range or sign
// check would not catch it; the functions have to test for it separately.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

TEST(BelkoProcessRules, ElapsedTimeIsMinutesAndSecondsWhileRunningAndNeverNegative)
{
    struct TCase {
        bool Running;
        // The device's running seconds counter. StartTime below is a reading of the same counter,
        // so the elapsed time is their difference.
        double SecondsOn;
        double StartTime;
        const char* Text;
    };
    // Minutes are not carried into hours: 61 * 60 + 9 = 3669 seconds gives "61:09", while 65
    // seconds gives "1:05" with the seconds padded to two digits. The stopped case has a
    // difference of 4000 seconds and still shows "0:00", so Running outweighs the counters. The
    // restarted case would give 100 - 300 = -200 and is held at zero.
    for (const TCase& c : {
             TCase{true, 1000, 1000, "0:00"},
             TCase{true, 1065, 1000, "1:05"},
             TCase{true, 1000 + 61 * 60 + 9, 1000, "61:09"},
             TCase{false, 5000, 1000, "0:00"},
             // A restarted device counts from 0 again while the start time is still the old one.
             TCase{true, 100, 300, "0:00"},
             TCase{true, kNoValue, 300, "0:00"},
             TCase{true, 300, kNoValue, "0:00"},
         })
        EXPECT_EQ(ProcessElapsedText(c.Running, c.SecondsOn, c.StartTime), c.Text)
            << c.Running << " " << c.SecondsOn << " " << c.StartTime;
}

TEST(BelkoProcessRules, NextActiveIsTheLastStartPlusTheInterval)
{
    // Dates are counted in days with the time as a fraction, so intervals add directly. The second
    // argument is in seconds: 43200 / 86400 = 0.5, which puts the second case at noon, seven days
    // after 1 March.
    const TDateTime reset = EncodeDate(2026, 3, 1);
    EXPECT_DOUBLE_EQ(ProcessNextActiveOn(reset, 0, 30), EncodeDate(2026, 3, 31));
    // Started half a day after the reset.
    EXPECT_DOUBLE_EQ(ProcessNextActiveOn(reset, 43200, 7), EncodeDate(2026, 3, 8) + 0.5);
}

TEST(BelkoProcessRules, CompensationIsClampedToTheCutoffsWhileActive)
{
    // Reference 25, slope -3 mV per degree and cell, 24 cells, cutoffs 0 and 50.
    struct TCase {
        bool Active;
        double Temperature;
        long long Value;
    };
    // The temperature is clamped first, then the value is (temperature - 25) * -3 * 24. For 60 the
    // clamp gives 50, so 25 * -72 = -1800; for -10 it gives 0, so -25 * -72 = 1800. At 30.1 the
    // product is -367.2 and the result is the whole number -367. An inactive process yields a real
    // 0, not an absent value.
    for (const TCase& c : {
             TCase{true, 60, -1800},
             TCase{true, -10, 1800},
             TCase{true, 50, -1800},
             TCase{true, 25, 0},
             TCase{true, 30.1, -367},
             TCase{false, 60, 0},
         }) {
        const auto value = CompensationValue(c.Active, c.Temperature, -3, 25, 0, 50, 24);
        // Must stay an ASSERT: it leaves the test before the next line dereferences an empty
        // result.
        ASSERT_TRUE(value.has_value()) << c.Temperature;
        EXPECT_EQ(*value, c.Value) << c.Active << " " << c.Temperature;
    }
    // A reading that is not finite gives no value at all. The infinite case is checked with Active
    // false, so the inactive zero must not hide a bad reading, and infinity must not simply be
    // clamped to a cutoff.
    EXPECT_FALSE(CompensationValue(true, kNoValue, -3, 25, 0, 50, 24).has_value());
    EXPECT_FALSE(CompensationValue(false, std::numeric_limits<double>::infinity(), -3, 25, 0, 50, 24));
}

TEST(BelkoProcessRules, TheOffsetAxisHoldsTheCurveWhicheverWayTheSlopeRuns)
{
    struct TCase {
        double Slope;
        // Low and High are the offsets at the low and high cutoff temperatures, not the smaller
        // and larger offset: with a negative slope Low is the greater one.
        double Low, High, Minimum, Maximum;
    };
    // The offset at a cutoff is (cutoff - 25) * slope * 24, so slope -5 gives -25 * -120 = 3000 at
    // the low end. The axis is symmetric about zero, which is why reversing the slope swaps the
    // offsets but leaves the limits alone.
    for (const TCase& c : {
             TCase{-3, 1800, -1800, -3000, 3000},
             TCase{-5, 3000, -3000, -3750, 3750},
             // A positive slope lifts the high end: the axis still holds both ends.
             TCase{5, -3000, 3000, -3750, 3750},
             TCase{3, -1800, 1800, -3000, 3000},
         }) {
        const TCompensationCurve curve = CompensationCurveOf(c.Slope, 25, 0, 50, 24);
        ASSERT_TRUE(curve.Valid) << c.Slope;
        EXPECT_DOUBLE_EQ(curve.LowOffset, c.Low) << c.Slope;
        EXPECT_DOUBLE_EQ(curve.HighOffset, c.High) << c.Slope;
        EXPECT_DOUBLE_EQ(curve.AxisMinimum, c.Minimum) << c.Slope;
        EXPECT_DOUBLE_EQ(curve.AxisMaximum, c.Maximum) << c.Slope;
    }
    // The offsets here reach 6000 either way, and the axis grows to 7500. The expected limits
    // agree with a quarter of headroom over the largest offset and a floor of 3000: 3000 becomes
    // 3750, while 1800 would give only 2250 and gets 3000.
    const TCompensationCurve lifted = CompensationCurveOf(-10, 25, 0, 50, 24);
    EXPECT_DOUBLE_EQ(lifted.AxisMaximum, 7500);
    EXPECT_DOUBLE_EQ(lifted.AxisMinimum, -7500);
    // One missing input, whether the slope or the cell count, is enough to make the whole curve
    // invalid.
    EXPECT_FALSE(CompensationCurveOf(kNoValue, 25, 0, 50, 24).Valid);
    EXPECT_FALSE(CompensationCurveOf(-3, 25, 0, 50, kNoValue).Valid);
}

TEST(BelkoProcessRules, EachButtonFollowsItsFirstMatchingRule)
{
    using C = TProcessCommand;
    // Online, registered, enabled and idle, no alarm, nothing edited.
    const TProcessFacts idle{true, true, 2, false, false, false};
    // Changes a copy, so idle stays intact and each row departs from it only in the facts it
    // names.
    const auto with = [&](auto change) {
        TProcessFacts facts = idle;
        change(facts);
        return facts;
    };
    // Registered is cleared too, yet the expected hints speak of comms: the comms rule has to be
    // checked before the registration rule.
    const auto offline = with([](auto& f) { f.Online = false; f.Registered = false; });
    const auto unregistered = with([](auto& f) { f.Registered = false; });
    const auto state = [&](int s) { return with([s](auto& f) { f.State = s; }); };
    const auto edited = with([](auto& f) { f.Edited = true; });
    // An edit alone would leave State 2, which stopping a manual equalise or fast charge already
    // refuses as not active. State 8 leaves the edit as the sole reason to refuse.
    const auto activeEdited = with([](auto& f) { f.State = 8; f.Edited = true; });
    struct TCase {
        C Command;
        TProcessFacts Facts;
        bool Allowed;
        const char* Hint;
    };
    // Rows that break two rules fix the order of the rules. With a mains fail and all rectifiers
    // failed, the mains hint wins; with all rectifiers failed and an edit, the rectifier hint
    // wins. The same state can also differ by command: State 6 counts as not active for the fast
    // charge, but the manual equalise rows expect no such hint.
    const TCase cases[] = {
        {C::StartManualEqualise, offline, false, "Cannot start manual equalise until comms are established."},
        {C::StartManualEqualise, unregistered, false, ""},
        {C::StartManualEqualise, state(1), false, "Cannot start manual equalise because it is disabled."},
        {C::StartManualEqualise, state(8), false, "Cannot start manual equalise because it is already active."},
        {C::StartManualEqualise, state(5), false, ""},
        {C::StartManualEqualise, state(6), false, ""},
        {C::StartManualEqualise, with([](auto& f) { f.MainsFail = true; f.AllRectifiersFailed = true; }), false,
         "Cannot start manual equalise because there is a mains fail alarm."},
        {C::StartManualEqualise, with([](auto& f) { f.AllRectifiersFailed = true; f.Edited = true; }), false,
         "Cannot start manual equalise because all rectifiers are in Rectifier Fail."},
        {C::StartManualEqualise, edited, false,
         "Cannot start manual equalise because some of it's configuration items have been edited."},
        {C::StartManualEqualise, idle, true, "Start Manual Equalise."},

        {C::StopManualEqualise, offline, false, "Cannot stop manual equalise until comms are established."},
        {C::StopManualEqualise, unregistered, false, ""},
        {C::StopManualEqualise, state(1), false, "Cannot stop manual equalise because it is not active."},
        {C::StopManualEqualise, state(2), false, "Cannot stop manual equalise because it is not active."},
        {C::StopManualEqualise, state(7), false, "Cannot stop manual equalise because it is not active."},
        {C::StopManualEqualise, state(10), false, "Cannot stop manual equalise because it is not active."},
        {C::StopManualEqualise, state(5), false, ""},
        {C::StopManualEqualise, state(6), false, ""},
        {C::StopManualEqualise, activeEdited, false,
         "Cannot stop manual equalise because some of it's configuration items have been edited."},
        {C::StopManualEqualise, state(8), true, "Stop Manual Equalise."},

        {C::StopFastCharge, offline, false, "Cannot stop fast charge until comms are established."},
        {C::StopFastCharge, unregistered, false, ""},
        {C::StopFastCharge, state(1), false, "Cannot stop fast charge because it is not active."},
        {C::StopFastCharge, state(2), false, "Cannot stop fast charge because it is not active."},
        {C::StopFastCharge, state(3), false, "Cannot stop fast charge because it is not active."},
        {C::StopFastCharge, state(6), false, "Cannot stop fast charge because it is not active."},
        {C::StopFastCharge, activeEdited, false,
         "Cannot stop fast charge because some of it's configuration items have been edited."},
        // Suspended, it can still be stopped.
        {C::StopFastCharge, state(4), true, "Stop Fast Charge."},
        {C::StopFastCharge, state(8), true, "Stop Fast Charge."},

        {C::StopPeriodicEqualise, offline, false, "Cannot stop periodic equalise until comms are established."},
        {C::StopPeriodicEqualise, unregistered, false, ""},
        {C::StopPeriodicEqualise, state(1), false, "Cannot stop periodic equalise because it is not active."},
        {C::StopPeriodicEqualise, state(10), false, "Cannot stop periodic equalise because it is not active."},
        {C::StopPeriodicEqualise, state(5), false, ""},
        {C::StopPeriodicEqualise, state(6), false, ""},
        {C::StopPeriodicEqualise, activeEdited, false,
         "Cannot stop periodic equalise because some of it's configuration items have been edited."},
        {C::StopPeriodicEqualise, state(8), true, "Stop Periodic Equalise."},
    };
    // Counts from zero over the entries of cases, and is the only thing that identifies a failing
    // row in the output.
    int row = 0;
    for (const TCase& c : cases) {
        const TCommandCheck check = ProcessCheck(c.Command, c.Facts);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure and keeps the row
        // count in step.
        EXPECT_EQ(check.Allowed, c.Allowed) << "row " << row;
        // The whole hint is compared exactly, so any change to the wording must be made in the
        // table as well.
        EXPECT_EQ(check.Hint, QString::fromLatin1(c.Hint)) << "row " << row;
        ++row;
    }
}

}  // namespace
}  // namespace ovd::test
