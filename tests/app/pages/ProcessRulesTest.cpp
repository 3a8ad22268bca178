// The page kit's rule table: the first step that holds refuses, with its own hint, none, or the
// hint the facts give; the rows of one command differ between families only in their states; the
// elapsed time in whole minutes never reads negative.

#include "app/pages/ProcessRules.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(ProcessRules, TheFirstStepThatHoldsRefusesWithItsHint)
{
    const TProcessRule rule{{{TRuleStep::PageRefused, nullptr},
                             {TRuleStep::InStates, "", {5, 6}},
                             {TRuleStep::InStates, "Not active.", TStateSet::AllBut({8})},
                             {TRuleStep::NotAllowed, nullptr}},
                            nullptr};
    const auto facts = [](int state, bool refused, bool allowed) {
        return TProcessFacts{.State = state,
                             .Allowed = allowed,
                             .PageRefused = refused,
                             .PageRefusal = QStringLiteral("page"),
                             .DeviceHint = QStringLiteral("device")};
    };
    struct TCase {
        TProcessFacts Facts;
        TCommandCheck Expected;
    };
    const TCase cases[] = {
        // The page's refusal comes first, whatever the state.
        {facts(5, true, true), {false, "page"}},
        // A changing process waits without a hint.
        {facts(6, false, true), {false, QString()}},
        {facts(7, false, true), {false, "Not active."}},
        // States outside the set's range are never in a set, and in every AllBut set.
        {facts(99, false, true), {false, "Not active."}},
        {facts(8, false, false), {false, "device"}},
        {facts(8, false, true), {true, "device"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CheckProcessRule(rule, c.Facts), c.Expected) << c.Facts.State;
}

TEST(ProcessRules, TheMiniAndFyrnaRowsOfACommandDifferInTheirStates)
{
    // Enabled but not running: the Mini's manual equalise is not active, the Fyrna's may be stopped.
    const TProcessFacts enabled{.Online = true, .Registered = true, .State = 2};
    EXPECT_FALSE(ProcessCheck(TProcessCommand::StopManualEqualise, enabled, TProcessFamily::Mini).Allowed);
    EXPECT_TRUE(ProcessCheck(TProcessCommand::StopManualEqualise, enabled, TProcessFamily::Fyrna).Allowed);
    // Starting: the Mini's periodic equalise waits, the Fyrna's may be stopped; stopping, both wait.
    const TProcessFacts starting{.Online = true, .Registered = true, .State = 5};
    EXPECT_EQ(ProcessCheck(TProcessCommand::StopPeriodicEqualise, starting), (TCommandCheck{false, QString()}));
    EXPECT_TRUE(ProcessCheck(TProcessCommand::StopPeriodicEqualise, starting, TProcessFamily::Fyrna).Allowed);
    // Online and not registered: only the Mini waits.
    const TProcessFacts unregistered{.Online = true, .State = 8};
    EXPECT_EQ(ProcessCheck(TProcessCommand::StopFastCharge, unregistered), (TCommandCheck{false, QString()}));
    EXPECT_TRUE(ProcessCheck(TProcessCommand::StopFastCharge, unregistered, TProcessFamily::Fyrna).Allowed);
    // A Fyrna whose controller refuses control waits before its edited settings are named.
    const TProcessFacts refused{.Online = true, .State = 7, .Edited = true, .Allowed = false};
    EXPECT_EQ(ProcessCheck(TProcessCommand::StartManualEqualise, refused, TProcessFamily::Fyrna),
              (TCommandCheck{false, QString()}));
}

TEST(ProcessRules, ElapsedWholeMinutesNeverReadNegative)
{
    EXPECT_EQ(ProcessElapsedText(true, 5000 + 59 * 60 + 59, 5000, TElapsedForm::WholeMinutes), "59");
    EXPECT_EQ(ProcessElapsedText(true, 5000 + 61 * 60, 5000, TElapsedForm::WholeMinutes), "61");
    // A restarted controller counts from 0 again while the start time is still the old one.
    EXPECT_EQ(ProcessElapsedText(true, 100, 300, TElapsedForm::WholeMinutes), "0");
    EXPECT_EQ(ProcessElapsedText(false, 5000, 300, TElapsedForm::WholeMinutes), "0");
}

}  // namespace
}  // namespace ovd
