// The check every log uploader reads a device's log numbers through: what it believes after each
// read, and the faults it tells once each.

#include "devices/framework/LogNumberCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovd::test {
namespace {

using TNumbers = TLogNumberCheck::TNumbers;

// The most records the cases without a ring let a log hold. Numbers 1 to 65537 would be 65537
// records, one more than fits, so such a read is never believed.
constexpr std::int64_t kCapacity = 65536;
// Ring numbers run from 0 to 65535 and start again at 0. Half of it is 32768, which puts 49 +
// 32768 = 32817 exactly opposite 49.
constexpr std::int64_t kRing = 65536;
// Nothing believed.
constexpr TNumbers kNone{-1, -1};

// Each case feeds its reads one by one to a fresh check and compares the state after every read.
// Belief lags by one: after {1, 400} and {1, 401} the check believes {1, 400}, because the second
// read only bears out the first.
TEST(LogNumberCheck, ANumberIsBelievedOnlyOnceTheNextReadBearsItOut)
{
    struct TCase {
        const char* Name;
        // Where the numbers wrap to 0; with 0 they do not wrap, and the check is given kCapacity
        // instead.
        std::int64_t Ring;
        std::vector<TNumbers> Reads;
        // Believed after each read.
        std::vector<TNumbers> Believed;
        // Reads that left a fault text. A fault that lasts over several reads counts once, as with
        // the three answers of 32817 in a row.
        int Faults;
        // The read after which the log is believed to have gone back; -1 for none.
        int WentBackAt = -1;
    };
    // Distances decide the ring cases. From 65534 to 3 is 5 steps ahead across the wrap, so it is
    // growth without a fault; from 50 to 22 is 28 steps back, which is believed only when read
    // twice. In a ring of 65535, 49 to 32816 is 32767 steps ahead and 32768 back, so it counts as
    // ahead and the second read confirms it.
    const TCase cases[] = {
        {"the first read waits for the second", 0, {{1, 400}, {1, 400}}, {kNone, {1, 400}}, 0},
        {"a growing log is believed one read behind", 0, {{1, 400}, {1, 401}, {1, 402}}, {kNone, {1, 400}, {1, 401}}, 0},
        {"a latest 1,000 ahead once", 0, {{1, 400}, {1, 400}, {1, 1400}, {1, 400}}, {kNone, {1, 400}, {1, 400}, {1, 400}}, 1},
        {"a latest 60,000 ahead once, then growth", 0, {{1, 400}, {1, 400}, {1, 60400}, {1, 401}, {1, 401}},
         {kNone, {1, 400}, {1, 400}, {1, 400}, {1, 401}}, 1},
        {"a latest of all ones", 0, {{1, 400}, {1, 400}, {1, 0xFFFFFFFF}, {1, 400}}, {kNone, {1, 400}, {1, 400}, {1, 400}}, 1},
        {"a latest behind once", 0, {{1, 400}, {1, 400}, {1, 5}, {1, 401}, {1, 402}},
         {kNone, {1, 400}, {1, 400}, {1, 400}, {1, 401}}, 1},
        {"an earliest ahead once", 0, {{1, 400}, {1, 400}, {300, 400}, {1, 400}}, {kNone, {1, 400}, {1, 400}, {1, 400}}, 1},
        {"a log cleared and refilled", 0, {{100, 155}, {100, 155}, {1, 5}, {1, 6}}, {kNone, {100, 155}, {100, 155}, {1, 5}}, 1, 3},
        {"a long jump taken once the next read confirms it", 0, {{1, 400}, {1, 400}, {10000, 70000}, {10000, 70010}},
         {kNone, {1, 400}, {1, 400}, {10000, 70000}}, 0},
        {"a log that would hold more than its table, nothing stored yet", 0, {{1, 65537}, {1, 65537}, {1, 65537}, {1, 30}, {1, 30}},
         {kNone, kNone, kNone, kNone, {1, 30}}, 1},
        {"an earliest beyond the latest", 0, {{1, 30}, {1, 30}, {50, 30}, {1, 30}}, {kNone, {1, 30}, {1, 30}, {1, 30}}, 1},
        {"a ring's latest of 65,535 once", kRing, {{0, 49}, {0, 49}, {0, 65535}, {0, 50}, {0, 51}},
         {kNone, {0, 49}, {0, 49}, {0, 49}, {0, 50}}, 1},
        {"a ring growing across its wrap", kRing, {{0, 65534}, {0, 65534}, {1, 3}, {2, 5}}, {kNone, {0, 65534}, {0, 65534}, {1, 3}}, 0},
        {"a ring that went back", kRing, {{0, 50}, {0, 50}, {20, 22}, {20, 22}}, {kNone, {0, 50}, {0, 50}, {20, 22}}, 1, 3},
        // Half a ring away (one flipped top bit): neither behind nor ahead, never believed.
        {"a ring's latest half a ring ahead once", kRing, {{0, 49}, {0, 49}, {0, 32817}, {0, 49}, {0, 50}, {0, 51}},
         {kNone, {0, 49}, {0, 49}, {0, 49}, {0, 49}, {0, 50}}, 1},
        {"a ring's earliest half a ring ahead once", kRing, {{0, 49}, {0, 49}, {32768, 49}, {0, 49}, {0, 49}},
         {kNone, {0, 49}, {0, 49}, {0, 49}, {0, 49}}, 1},
        {"a ring's first read half a ring from the next", kRing, {{0, 32817}, {0, 49}, {0, 49}}, {kNone, kNone, {0, 49}}, 1},
        {"a ring answering half a ring ahead waits while it lasts", kRing,
         {{0, 49}, {0, 49}, {0, 32817}, {0, 32817}, {0, 32817}, {0, 49}},
         {kNone, {0, 49}, {0, 49}, {0, 49}, {0, 49}, {0, 49}}, 1},
        {"an odd ring has no half", 65535, {{0, 49}, {0, 49}, {0, 32816}, {0, 32816}},
         {kNone, {0, 49}, {0, 49}, {0, 32816}}, 0},
    };
    for (const TCase& c : cases) {
        // A case runs with a ring or with a capacity, never both: the one that does not apply is
        // 0.
        TLogNumberCheck check(c.Ring, c.Ring == 0 ? kCapacity : 0);
        int faults = 0;
        for (std::size_t i = 0; i < c.Reads.size(); ++i) {
            check.Take(c.Reads[i]);
            // Asked after every read, so a fault is counted at the read that raised it and a
            // repeated text would show as a count too high.
            faults += !check.TakeFault().isEmpty();
            // Believed() is asked for only when Known() holds; until then kNone takes its place in
            // the comparison.
            EXPECT_EQ(check.Known() ? check.Believed() : kNone, c.Believed[i]) << c.Name << ", read " << i;
            // Must be false at all other reads, including the one that first shows the lower
            // numbers: in the cleared log {1, 5} at read 2 is still unconfirmed, and only {1, 6}
            // at read 3 makes it a log that went back.
            EXPECT_EQ(check.WentBack(), static_cast<int>(i) == c.WentBackAt) << c.Name << ", read " << i;
        }
        EXPECT_EQ(faults, c.Faults) << c.Name;
    }
}

// A read made at once to bear out the one before (in the same session, seconds later) bears it out
// only with the same numbers: two false answers in a row seldom agree, though the second is often
// ahead of the first, which a poll's read a data interval later would take for growth.
TEST(LogNumberCheck, AReadMadeAgainAtOnceBearsOutOnlyTheSameNumbers)
{
    struct TRead {
        TNumbers Numbers;
        // Read again at once (TakeAgain), not at a poll (Take).
        bool Again;
        // Believed after it.
        TNumbers Believed;
    };
    struct TCase {
        const char* Name;
        // As in the cases above: the wrap of the numbers, or 0 for a log held to kCapacity.
        std::int64_t Ring;
        std::vector<TRead> Reads;
        int Faults;
        // The read after which the log is believed to have gone back; -1 for none.
        int WentBackAt = -1;
    };
    // Take would accept 46120 once 60000 followed it, since that looks like growth; TakeAgain
    // wants equal numbers, so {1, 400} stays believed. For the same reason a log that really grew
    // from 405 to 406 between two reads needs a third read, again 406, and this raises no fault.
    // In the case with 9000, the answer {1, 400} between the two drops the first 9000, so the
    // second has nothing to bear out.
    const TCase cases[] = {
        {"the first read borne out at once", 0, {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}}, 0},
        {"two false latests in a row, the second further ahead", 0,
         {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}, {{1, 46120}, false, {1, 400}},
          {{1, 60000}, true, {1, 400}}, {{1, 400}, true, {1, 400}}},
         1},
        {"a false latest read again gives the device's own, borne out by the next", 0,
         {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}, {{1, 60400}, false, {1, 400}},
          {{1, 401}, true, {1, 400}}, {{1, 401}, true, {1, 401}}},
         1},
        {"a false earliest ahead twice", 0,
         {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}, {{300, 400}, false, {1, 400}},
          {{350, 400}, true, {1, 400}}, {{1, 400}, true, {1, 400}}},
         1},
        {"a log that grew between the reads waits for the same answer", 0,
         {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}, {{1, 405}, false, {1, 400}}, {{1, 406}, true, {1, 400}},
          {{1, 406}, true, {1, 406}}},
         0},
        {"a log cleared, borne out at once", 0,
         {{{100, 155}, false, kNone}, {{100, 155}, true, {100, 155}}, {{1, 5}, false, {100, 155}}, {{1, 5}, true, {1, 5}}},
         1, 3},
        {"an answer of what is believed drops the read before", 0,
         {{{1, 400}, false, kNone}, {{1, 400}, true, {1, 400}}, {{1, 9000}, false, {1, 400}}, {{1, 400}, true, {1, 400}},
          {{1, 9000}, true, {1, 400}}},
         1},
        {"a log that would hold more than its table, read again", 0,
         {{{1, 65537}, false, kNone}, {{1, 65537}, true, kNone}, {{1, 30}, true, kNone}, {{1, 30}, true, {1, 30}}},
         1},
        {"a ring's latest half a ring ahead twice", kRing,
         {{{0, 49}, false, kNone}, {{0, 49}, true, {0, 49}}, {{0, 32817}, false, {0, 49}}, {{0, 32817}, true, {0, 49}},
          {{0, 49}, true, {0, 49}}},
         1},
    };
    for (const TCase& c : cases) {
        TLogNumberCheck check(c.Ring, c.Ring == 0 ? kCapacity : 0);
        int faults = 0;
        for (std::size_t i = 0; i < c.Reads.size(); ++i) {
            const TRead& read = c.Reads[i];
            // The numbers alone do not tell the two kinds of read apart, so the caller has to
            // choose the method by when the read was made.
            if (read.Again)
                check.TakeAgain(read.Numbers);
            else
                check.Take(read.Numbers);
            faults += !check.TakeFault().isEmpty();
            // Compared after every read and not just at the end, as a false number believed for
            // one read would be gone again by the last.
            EXPECT_EQ(check.Known() ? check.Believed() : kNone, read.Believed) << c.Name << ", read " << i;
            EXPECT_EQ(check.WentBack(), static_cast<int>(i) == c.WentBackAt) << c.Name << ", read " << i;
        }
        EXPECT_EQ(faults, c.Faults) << c.Name;
    }
}

// After Reset the check must start as a new one does: two reads are needed again, and the old
// numbers no longer count.
TEST(LogNumberCheck, ResetForgetsWhatWasBelieved)
{
    TLogNumberCheck check(0, kCapacity);
    check.Take({1, 10});
    check.Take({1, 10});
    ASSERT_TRUE(check.Known());
    check.Reset();
    EXPECT_FALSE(check.Known());
    // Lower than the 10 believed before. Without the reset this would be the first sign of a log
    // that went back.
    check.Take({1, 3});
    EXPECT_FALSE(check.Known());
    check.Take({1, 3});
    EXPECT_EQ(check.Believed(), (TNumbers{1, 3}));
    // With the old {1, 10} forgotten there is nothing to have gone back from, although 3 is less
    // than 10.
    EXPECT_FALSE(check.WentBack());
}

}  // namespace
}  // namespace ovd::test
