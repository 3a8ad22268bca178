// The disconnect cycle every LVD page draws: its points, and its voltage axis with and without the
// device's maximum system voltage.

#include "app/pages/LvdCycle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(LvdCycleTest, TheCycleFallsToTheDisconnectVoltageAndReconnectsAtSixty)
{
    const TLvdCycle cycle = LvdCycleOf(54, 42, 48, 60);
    ASSERT_TRUE(cycle.Valid);
    EXPECT_DOUBLE_EQ(cycle.AxisMaximum, 69);
    EXPECT_EQ(cycle.Fall, (QList<QPointF>{{0, 54}, {10, 54}, {35, 42}, {35, 0}}));
    EXPECT_EQ(cycle.Reconnected, (QList<QPointF>{{60, 0}, {60, 54}, {100, 54}}));
    EXPECT_EQ(cycle.DisconnectLine, (QList<QPointF>{{0, 42}, {35, 42}}));
    EXPECT_EQ(cycle.ReconnectLine, (QList<QPointF>{{0, 48}, {60, 48}}));
    EXPECT_EQ(cycle.ACFail, (QList<QPointF>{{10, 54}, {10, 0}}));

    for (int missing = 0; missing < 3; ++missing) {
        double values[] = {54, 42, 48};
        values[missing] = missing % 2 ? kNaN : kInfinity;
        const TLvdCycle empty = LvdCycleOf(values[0], values[1], values[2], 60);
        EXPECT_FALSE(empty.Valid) << missing;
        EXPECT_TRUE(empty.Fall.isEmpty() && empty.Reconnected.isEmpty() && empty.DisconnectLine.isEmpty()
                    && empty.ReconnectLine.isEmpty() && empty.ACFail.isEmpty());
    }
}

TEST(LvdCycleTest, WithoutAMaximumSystemVoltageTheAxisEndsAboveTheCycle)
{
    // The cycle is drawn all the same: only the axis has nothing of the device's to end at.
    for (double maximum : {kNaN, kInfinity, 0.0, -1.0}) {
        const TLvdCycle cycle = LvdCycleOf(54, 42, 56, maximum);
        ASSERT_TRUE(cycle.Valid) << maximum;
        EXPECT_DOUBLE_EQ(cycle.AxisMaximum, 1.15 * 56) << maximum;
        EXPECT_EQ(cycle.Fall, (QList<QPointF>{{0, 54}, {10, 54}, {35, 42}, {35, 0}}));
    }
}

}  // namespace
}  // namespace ovd::test
