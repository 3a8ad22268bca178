// The stored numbers of a Morra log kept in memory: a poll never waits for them, a read asked
// before the log tables changed is dropped, and nothing is read while the database is away.

#include "devices/morra/MorraStoredNumbers.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovd::test {
namespace {

// The writer's queue: reads wait in it until the test answers them.
struct TQueuedReads {
    struct TRead {
        std::function<void(int, int)> OnNumbers;
        std::function<void()> OnFailed;
    };
    bool Ready = true;
    std::vector<TRead> Reads;

    TMorraStoredNumbers::TReader Reader()
    {
        return [this](std::function<void(int, int)> onNumbers, std::function<void()> onFailed) {
            if (!Ready)
                return -1;
            Reads.push_back({std::move(onNumbers), std::move(onFailed)});
            return static_cast<int>(Reads.size());
        };
    }
};

TEST(MorraStoredNumbers, APollTakesTheNumbersOnceReadAndOneReadServesUntilForgotten)
{
    TQueuedReads queue;
    TMorraStoredNumbers stored(queue.Reader());
    int number = 0;
    int logNumber = 0;
    EXPECT_FALSE(stored.Load(number, logNumber));
    EXPECT_FALSE(stored.Load(number, logNumber));
    ASSERT_EQ(queue.Reads.size(), 1u) << "one read under way at a time";
    queue.Reads[0].OnNumbers(120, 3);
    ASSERT_TRUE(stored.Load(number, logNumber));
    EXPECT_EQ(std::pair(number, logNumber), std::pair(120, 3));
    EXPECT_EQ(queue.Reads.size(), 1u);

    // The tables changed while a second read was under way: its answer is stale.
    stored.Forget();
    EXPECT_FALSE(stored.Load(number, logNumber));
    stored.Forget();
    EXPECT_FALSE(stored.Load(number, logNumber));
    ASSERT_EQ(queue.Reads.size(), 3u);
    queue.Reads[1].OnNumbers(999, 9);
    EXPECT_FALSE(stored.Load(number, logNumber));
    queue.Reads[2].OnNumbers(-2, 0);
    ASSERT_TRUE(stored.Load(number, logNumber));
    EXPECT_EQ(number, -2);
}

TEST(MorraStoredNumbers, AFailedReadOrADatabaseAwayIsAskedAgainAtTheNextPoll)
{
    TQueuedReads queue;
    auto stored = std::make_unique<TMorraStoredNumbers>(queue.Reader());
    int number = 0;
    int logNumber = 0;
    queue.Ready = false;
    EXPECT_FALSE(stored->Load(number, logNumber));
    EXPECT_FALSE(stored->IsReading());
    queue.Ready = true;
    EXPECT_FALSE(stored->Load(number, logNumber));
    ASSERT_EQ(queue.Reads.size(), 1u);
    queue.Reads[0].OnFailed();
    EXPECT_FALSE(stored->IsReading());
    EXPECT_FALSE(stored->Load(number, logNumber));
    ASSERT_EQ(queue.Reads.size(), 2u);
    // An answer after the uploader went is dropped.
    stored.reset();
    queue.Reads[1].OnNumbers(5, 0);
}

}  // namespace
}  // namespace ovd::test
