// The decisions of the Fyrna summary and control-process pages: when a process command is refused
// and why, the current gauges' full scale, and the temperature-compensation offset and curve.

#include "devices/fyrna/pages/FyrnaPageRules.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

namespace ovd {
namespace {

// Calls the page rules directly with plain values, so no window, device or poll is involved. The
// command rules are driven from a table: a row supplies the online flag, process state and edited
// flag, and the returned verdict and hint are compared with the expected pair. The numeric rules
// are checked at their boundaries, where a limit sits on a scale step or a temperature on a
// cutoff. The curve checks then build on the same offset formula, first for axis size and zero
// position, then for unusable input. The tests share no changing state and can run in any order.
const QString kMeEdited = "Cannot start manual equalise because some of it's configuration items have been edited.";

TEST(FyrnaPageRules, CommandsAreRefusedWithTheirReasonFirstMatchWinning)
{
    using TCheck = std::function<TFyrnaCommandCheck(bool online, int state, bool edited)>;
    // The start rule takes an extra allowed flag between state and edited. Binding it here gives
    // it the three-argument shape of the stop rules, so one table can hold them all.
    const TCheck meStartAllowed = [](bool o, int s, bool e) { return ManualEqualiseCanStart(o, s, true, e); };
    // With the flag false, even an online, idle, unedited process (state 7) must be refused.
    const TCheck meStartNotAllowed = [](bool o, int s, bool e) { return ManualEqualiseCanStart(o, s, false, e); };
    struct TCase {
        const char* What;
        TCheck Check;
        bool Online;
        int State;
        bool Edited;
        TFyrnaCommandCheck Expected;
    };
    // Some rows meet two conditions at once to pin the precedence: state 8 with edits reports
    // already active, not edited. Fast charge reads the states its own way: 4 counts as active and
    // can be stopped, while 3 and 6 are refused as not active.
    const TCase cases[] = {
        {"me start offline", meStartAllowed, false, 7, false,
         {false, "Cannot start manual equalise until comms are established."}},
        {"me start disabled", meStartAllowed, true, 1, false,
         {false, "Cannot start manual equalise because it is disabled."}},
        {"me start active", meStartAllowed, true, 8, true,
         {false, "Cannot start manual equalise because it is already active."}},
        {"me start edited", meStartAllowed, true, 7, true, {false, kMeEdited}},
        {"me start idle", meStartAllowed, true, 7, false, {true, "Start Manual Equalise."}},
        {"me start starting", meStartAllowed, true, 5, false, {false, ""}},
        {"me start stopping", meStartAllowed, true, 6, false, {false, ""}},
        {"me start not allowed", meStartNotAllowed, true, 7, false, {false, ""}},
        {"me stop offline", ManualEqualiseCanStop, false, 8, false,
         {false, "Cannot stop manual equalise until comms are established."}},
        {"me stop disabled", ManualEqualiseCanStop, true, 1, false,
         {false, "Cannot stop manual equalise because it is not active."}},
        {"me stop inactive", ManualEqualiseCanStop, true, 7, false,
         {false, "Cannot stop manual equalise because it is not active."}},
        {"me stop edited", ManualEqualiseCanStop, true, 8, true,
         {false, "Cannot stop manual equalise because some of it's configuration items have been edited."}},
        {"me stop active", ManualEqualiseCanStop, true, 8, false, {true, "Stop Manual Equalise."}},
        {"me stop starting", ManualEqualiseCanStop, true, 5, false, {false, ""}},
        {"pe stop offline", PeriodicEqualiseCanStop, false, 8, false,
         {false, "Cannot stop periodic equalise until comms are established."}},
        {"pe stop inactive", PeriodicEqualiseCanStop, true, 7, false,
         {false, "Cannot stop periodic equalise because it is not active."}},
        {"pe stop stopping", PeriodicEqualiseCanStop, true, 6, true, {false, ""}},
        {"pe stop edited", PeriodicEqualiseCanStop, true, 8, true,
         {false, "Cannot stop periodic equalise because some of it's configuration items have been edited."}},
        {"pe stop active", PeriodicEqualiseCanStop, true, 8, false, {true, "Stop Periodic Equalise."}},
        {"fc stop offline", FastChargeCanStop, false, 8, false,
         {false, "Cannot stop fast charge until comms are established."}},
        {"fc stop enabled", FastChargeCanStop, true, 2, false,
         {false, "Cannot stop fast charge because it is not active."}},
        {"fc stop pending", FastChargeCanStop, true, 3, false,
         {false, "Cannot stop fast charge because it is not active."}},
        {"fc stop stopping", FastChargeCanStop, true, 6, false,
         {false, "Cannot stop fast charge because it is not active."}},
        {"fc stop edited", FastChargeCanStop, true, 4, true,
         {false, "Cannot stop fast charge because some of it's configuration items have been edited."}},
        {"fc stop pending and active", FastChargeCanStop, true, 4, false, {true, "Stop Fast Charge."}},
        {"fc stop active", FastChargeCanStop, true, 8, false, {true, "Stop Fast Charge."}},
    };
    for (const TCase& c : cases) {
        // The checks below don't stop the loop, so a failure needs the row's name to be traced.
        SCOPED_TRACE(c.What);
        const TFyrnaCommandCheck check = c.Check(c.Online, c.State, c.Edited);
        EXPECT_EQ(check.Allowed, c.Expected.Allowed);
        // The hint is compared character for character, so any rewording in the rules must be
        // repeated in the table.
        EXPECT_EQ(check.Hint, c.Expected.Hint);
    }
}

TEST(FyrnaPageRules, TheCurrentScaleIsTheNextMultipleOf200AboveTheLimit)
{
    // The scale is strictly above the limit: 400 gives 600, not 400, and 0 still gives a usable
    // 200.
    const std::pair<double, double> cases[] = {{0, 200}, {350, 400}, {400, 600}, {199.9, 200}};
    for (const auto& [limit, scale] : cases)
        EXPECT_EQ(FyrnaCurrentScale(limit), scale) << limit;
    // Part minutes are dropped: 3599 seconds after the start is still 59, not 60.
    EXPECT_EQ(FyrnaElapsedMinutes(5000 + 59 * 60 + 59, 5000), QStringLiteral("59"));
}

TEST(FyrnaPageRules, TheCompensationOffsetHoldsAtTheCutoffs)
{
    struct TCase {
        double Temperature;
        double Offset;
    };
    // -3 mV per degree and cell, reference 20, cutoffs 0 and 40, 24 cells.
    const TCase cases[] = {{45, -1440}, {40, -1440}, {25, -360}, {20, 0}, {-10, 1440}};
    // The offset is slope x (temperature - reference) x cells, with the temperature first held
    // within the cutoffs. At 25 that is -3 x 5 x 24 = -360; 45 is held at 40, giving -3 x 20 x 24
    // = -1440.
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(FyrnaCompensationOffset(-3, c.Temperature, 20, 0, 40, 24), c.Offset) << c.Temperature;
}

TEST(FyrnaPageRules, TheCurveWidensItsOffsetAxisOnlyForASteepSlope)
{
    // Flat: the cutoff offsets lie within -3000..3000.
    const TFyrnaCompensationCurve flat = FyrnaCompensationCurveOf(-3, 20, 0, 40, 24);
    ASSERT_TRUE(flat.Valid);
    // The slope is negative, so the low cutoff has the positive offset: -3 x (0 - 20) x 24 = 1440.
    EXPECT_DOUBLE_EQ(flat.LowOffset, 1440);
    EXPECT_DOUBLE_EQ(flat.HighOffset, -1440);
    EXPECT_DOUBLE_EQ(flat.AxisMaximum, 3000);
    EXPECT_DOUBLE_EQ(flat.AxisMinimum, -3000);
    EXPECT_DOUBLE_EQ(flat.ZeroPercent, 50);

    // Steep: 1.25 x the offsets at the cutoffs; the temperature axis still crosses at 0.
    const TFyrnaCompensationCurve steep = FyrnaCompensationCurveOf(-10, 20, -20, 60, 24);
    ASSERT_TRUE(steep.Valid);
    // The low cutoff lies 40 degrees under the reference: -10 x -40 x 24 = 9600.
    EXPECT_DOUBLE_EQ(steep.AxisMaximum, 1.25 * 9600);
    EXPECT_DOUBLE_EQ(steep.AxisMinimum, 1.25 * -9600);
    EXPECT_DOUBLE_EQ(steep.ZeroPercent, 50);

    // Only one side steep: the crossing moves off the middle.
    const TFyrnaCompensationCurve lopsided = FyrnaCompensationCurveOf(-10, 0, -40, 10, 24);
    EXPECT_DOUBLE_EQ(lopsided.AxisMaximum, 12000);
    // The high cutoff's offset is -10 x 10 x 24 = -2400, and 1.25 times that is exactly -3000, so
    // this side keeps the flat curve's limit.
    EXPECT_DOUBLE_EQ(lopsided.AxisMinimum, -3000);
    // Measured from the bottom of the axis: 3000 of the 15000 span lies below zero, which is 20
    // percent.
    EXPECT_DOUBLE_EQ(lopsided.ZeroPercent, 20);

    // A setting that is not a number leaves no curve to draw.
    EXPECT_FALSE(FyrnaCompensationCurveOf(std::numeric_limits<double>::quiet_NaN(), 20, 0, 40, 24).Valid);
    // An infinite cutoff is rejected like the NaN slope, so validity depends on more than the
    // slope.
    EXPECT_FALSE(FyrnaCompensationCurveOf(-3, 20, 0, std::numeric_limits<double>::infinity(), 24).Valid);
}

}  // namespace
}  // namespace ovd
