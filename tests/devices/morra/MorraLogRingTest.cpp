// The numbering of a Morra log as pure arithmetic: which records an uploader reads, in which
// batches, and what it shows, across the 16-bit wrap.

#include "devices/morra/MorraLogRing.h"
#include "devices/morra/MorraUploadStart.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace ovd::test {
namespace {

using namespace morralog;

// Validates, then takes batches until LastNumber reaches Latest; every record read, in order.
std::vector<int> ReadAll(int earliest, int latest, int lastNumber, std::vector<TBatch>* batches = nullptr)
{
    std::vector<int> read;
    int n = ValidateLastNumber(earliest, latest, lastNumber).LastNumber;
    for (int guard = 0; n != latest && guard < 10000; ++guard) {
        const TBatch batch = NextBatch(earliest, latest, n);
        if (batches)
            batches->push_back(batch);
        EXPECT_LE(batch.First, batch.Last);
        EXPECT_LE(batch.Last - batch.First + 1, kBatchRecords);
        for (int r = batch.First; r <= batch.Last; ++r)
            read.push_back(r);
        n = batch.Last;
    }
    return read;
}

TEST(MorraLogRing, BatchesOfTheListedCases)
{
    struct Case {
        int Earliest, Latest, LastNumber;
        std::vector<std::pair<int, int>> Batches;
    };
    const Case cases[] = {
        {100, 140, 120, {{121, 131}, {132, 140}}},
        // Validation moves an overwritten mark to just before Earliest.
        {65530, 5, 65528, {{65530, 65535}, {0, 5}}},
        {65530, 5, 65535, {{0, 5}}},
        {65530, 20, 65535, {{0, 10}, {11, 20}}},
        {60, 70, 50, {{60, 70}}},
        {0, 3, kNoneStored, {{0, 3}}},
        {10, 10, 10, {}},
    };
    for (const Case& c : cases) {
        std::vector<TBatch> batches;
        ReadAll(c.Earliest, c.Latest, c.LastNumber, &batches);
        std::vector<std::pair<int, int>> got;
        for (const TBatch& b : batches)
            got.emplace_back(b.First, b.Last);
        EXPECT_EQ(got, c.Batches) << c.Earliest << " " << c.Latest << " " << c.LastNumber;
    }
}

TEST(MorraLogRing, ValidationAndCounts)
{
    struct Case {
        int Earliest, Latest, LastNumber, Valid;
        bool WentBack;
        int Outstanding;
    };
    const Case cases[] = {
        {100, 140, 120, 120, false, 20},
        {100, 140, kNoneStored, 99, false, 41},
        {60, 140, 50, 59, false, 81},
        {65530, 5, 65528, 65529, false, 12},
        {65530, 5, 3, 3, false, 2},
        {65530, 5, 65533, 65533, false, 8},
        // The unit's Latest went back behind the stored number: it restarted its log or is another
        // unit, read from its Earliest.
        {100, 140, 150, 99, true, 41},
        {65530, 5, 9, 65529, true, 12},
        // A stored number no log can hold reads the log from its Earliest.
        {65530, 63082, 68499, 65529, false, 63089},
    };
    for (const Case& c : cases) {
        const TValidation v = ValidateLastNumber(c.Earliest, c.Latest, c.LastNumber);
        EXPECT_EQ(v.LastNumber, c.Valid) << c.Earliest << " " << c.Latest << " " << c.LastNumber;
        EXPECT_EQ(v.LatestWentBack, c.WentBack) << c.LastNumber;
        EXPECT_EQ(Outstanding(c.Earliest, c.Latest, v.LastNumber), c.Outstanding) << c.LastNumber;
    }
    EXPECT_EQ(EntriesHeld(100, 140), 40);
    EXPECT_EQ(EntriesHeld(65530, 5), 11);
}

TEST(MorraLogRing, AFullRingIsReadWholeFromItsEarliest)
{
    // Its earliest record just after its latest: Earliest - 1 would be Latest, nothing to read.
    for (const auto& [earliest, latest] : {std::pair{100, 99}, std::pair{0, kMaxNumber}, std::pair{1, 0}}) {
        const int start = StartForNewUnit(earliest, latest, true);
        EXPECT_EQ(start, kBeforeEarliest) << earliest;
        EXPECT_EQ(ValidateDischarge(earliest, latest, 7, 4, 5).LastNumber, kBeforeEarliest) << earliest;
        EXPECT_EQ(NextBatch(earliest, latest, start).First, earliest) << earliest;
        const std::vector<int> read = ReadAll(earliest, latest, start);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(kNumbers)) << earliest;
        EXPECT_EQ(read.front(), earliest);
        EXPECT_EQ(read.back(), latest);
        EXPECT_EQ(std::set<int>(read.begin(), read.end()).size(), read.size());
    }
}

TEST(MorraLogRing, DischargeLogNumberDecidesTheStart)
{
    // A new log on the unit: read from its earliest entry, or not at all when it holds one.
    TDischargeValidation v = ValidateDischarge(10, 30, 25, 4, 5);
    EXPECT_EQ(v.LastNumber, 9);
    EXPECT_EQ(v.StoredLogNumber, 5);
    v = ValidateDischarge(30, 30, 12, 4, 5);
    EXPECT_EQ(v.LastNumber, 30);
    // The same log: the usual rules.
    v = ValidateDischarge(10, 30, 25, 5, 5);
    EXPECT_EQ(v.LastNumber, 25);
    v = ValidateDischarge(10, 30, kNoneStored, 5, 5);
    EXPECT_EQ(v.LastNumber, 9);
}

TEST(MorraLogRing, FoundRecordStartsTheUploadNeverGoingBack)
{
    EXPECT_EQ(StartAtFound(0, 2000, 999, 1200), 1199);
    EXPECT_EQ(NextBatch(0, 2000, StartAtFound(0, 2000, 999, 1200)).First, 1200);
    EXPECT_EQ(StartAtFound(0, 2000, 1500, 1200), 1500);
    // Across the wrap: a mark in the upper part is behind a record found after the wrap.
    EXPECT_EQ(StartAtFound(65000, 300, 65100, 20), 19);
    EXPECT_EQ(StartAtFound(65000, 300, 65100, 65050), 65100);
    // A record found at 0 of an unwrapped log.
    EXPECT_EQ(StartAtFound(0, 300, -1, 0), -1);
}

TEST(MorraLogRing, ProgressCountsFromTheRunsFirstRecordAndRestartsAfterTheWrap)
{
    TProgress p = Progress(-1, {65530, 65535}, 5);
    EXPECT_EQ(p.Base, 65530);
    EXPECT_EQ(p.From, 0);
    EXPECT_EQ(p.To, 5);
    EXPECT_EQ(p.Total, 65535 - 65530);
    p = Progress(p.Base, {0, 5}, 5);
    EXPECT_EQ(p.Base, 0);
    EXPECT_EQ(p.From, 0);
    EXPECT_EQ(p.To, 5);
    EXPECT_EQ(p.Total, 5);
    p = Progress(-1, {121, 131}, 140);
    EXPECT_EQ(p.From, 0);
    EXPECT_EQ(p.To, 10);
    EXPECT_EQ(p.Total, 19);
}

TEST(MorraLogRing, RandomLogsReadEveryHeldRecordAfterTheMarkOnceInOrder)
{
    std::mt19937 random(153);
    std::uniform_int_distribution<int> number(0, kMaxNumber);
    std::uniform_int_distribution<int> span(0, 300);
    for (int i = 0; i < 2000; ++i) {
        const int earliest = number(random);
        const int latest = (earliest + span(random)) % kNumbers;
        const int held = EntriesHeld(earliest, latest);
        std::vector<int> expected;
        int lastNumber = kNoneStored;
        const int kind = i % 3;
        if (kind == 1) {
            // A mark among the held entries.
            const int offset = std::uniform_int_distribution<int>(0, held)(random);
            lastNumber = (earliest + offset) % kNumbers;
            for (int k = offset + 1; k <= held; ++k)
                expected.push_back((earliest + k) % kNumbers);
        } else {
            if (kind == 2)
                // Overwritten: just behind Earliest.
                lastNumber = (earliest - 1 - std::uniform_int_distribution<int>(1, 50)(random) + kNumbers) % kNumbers;
            for (int k = 0; k <= held; ++k)
                expected.push_back((earliest + k) % kNumbers);
        }
        EXPECT_EQ(ReadAll(earliest, latest, lastNumber), expected)
            << earliest << " " << latest << " " << lastNumber;
    }
}

TEST(MorraUploadStart, TheUnitAtTheAddressAndTheDaysToReadDecide)
{
    using S = TMorraUploadStart;
    struct Case {
        const char* AtCreation;
        const char* Serial;
        int Days;
        bool Historic;
        S Start;
    };
    const Case cases[] = {
        {"MO-1", "MO-1", 7, true, S::SameDevice},
        {"MO-1", "MO-2", 7, true, S::ReplacedDevice},
        {"MO-1", "", 0, false, S::ReplacedDevice},
        {"", "MO-1", 7, true, S::HistoricSearch},
        {"", "MO-1", 7, false, S::NewDevice},
        {"", "MO-1", 0, true, S::NewDevice},
        // The database held no serial number for the unit: a new one, whose whole logs are read.
        {"-1", "MO-1", 0, true, S::NewDevice},
        {"-1", "MO-1", 7, true, S::HistoricSearch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMorraUploadStart(QString::fromLatin1(c.AtCreation), QString::fromLatin1(c.Serial), c.Days,
                                         c.Historic),
                  c.Start)
            << c.AtCreation << " " << c.Serial << " " << c.Days;
    // Midnight at the start of the day seven days back.
    const TDateTime now = EncodeDate(2026, 12, 14) + 15.5 / 24;
    EXPECT_EQ(MorraHistoricTarget(now, 7), EncodeDate(2026, 12, 7));
}

}  // namespace
}  // namespace ovd::test
