/*
 * Checks the mapping between time-out minutes and positions in both directions: 4 and 5 minutes
 * both give position 3, 16 already gives 6, and 100 stays at the last position, 7.
 */
#include "app/instance/GuardianStates.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(GuardianStatesTest, TimeOutPositionIsTheFirstWithAtLeastTheMinutes)
{
    const struct {
        int Minutes;
        int Position;
    } cases[] = {{0, 0}, {1, 0}, {4, 3}, {5, 3}, {15, 5}, {16, 6}, {30, 7}, {100, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GuardianTimeoutPosition(c.Minutes), c.Position) << c.Minutes;
    const int minutes[] = {1, 2, 3, 5, 10, 15, 20, 30};
    for (int position = 0; position < kTimeoutPositions; ++position)
        EXPECT_EQ(GuardianTimeoutMinutes(position), minutes[position]);
}

}  // namespace
}  // namespace ovd
