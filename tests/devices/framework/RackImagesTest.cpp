#include "devices/framework/RackImages.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

namespace ovd {
namespace {

std::array<std::optional<TRackSlotPosition>, kRackImageCount> AllOf(const TRackSlotPositions& positions)
{
    std::array<std::optional<TRackSlotPosition>, kRackImageCount> all;
    for (int i = 0; i < kRackImageCount; ++i)
        all[i] = positions[i];
    return all;
}

TEST(RackImagesTest, PresetsAreTheStoredRecordsAndValid)
{
    EXPECT_EQ(RackPresetRecord(0), QByteArray(32, '\0'));
    EXPECT_FALSE(IsValidRackRecord(RackPresetRecord(0)));
    EXPECT_EQ(RackPresetRecord(1).toHex(), QByteArray("524c31") + "94919293a1a2a3" + "b4b1b2b3c1c2c3" +
                                               "24151617252627" + "44353637454647" + "61");
    EXPECT_EQ(RackPresetRecord(2).toHex(), QByteArray("524c31") + "93919214151617" + "27212223242526" +
                                               "37313233343536" + "47414243444546" + "e1");
    for (int tag = 1; tag <= 5; ++tag) {
        SCOPED_TRACE(tag);
        const QByteArray record = RackPresetRecord(tag);
        EXPECT_EQ(record.size(), 32);
        EXPECT_TRUE(IsValidRackRecord(record));
        // Written back from its own positions, a preset comes out byte for byte.
        EXPECT_EQ(WriteRackRecord(AllOf(ReadRackPositions(record, false))), record);
    }
    const TRackSlotPositions p1 = ReadRackPositions(RackPresetRecord(1), false);
    EXPECT_EQ(p1[RackImageIndex(1, 0)], (TRackSlotPosition{4, 1, true}));
    EXPECT_EQ(p1[RackImageIndex(1, 4)], (TRackSlotPosition{1, 2, true}));
    EXPECT_EQ(p1[RackImageIndex(3, 0)], (TRackSlotPosition{4, 2, false}));
}

TEST(RackImagesTest, InvalidValuesGiveTheDefaultArrangement)
{
    QByteArray good = RackPresetRecord(3);
    QByteArray badSum = good;
    badSum[10] = static_cast<char>(badSum[10] + 1);
    QByteArray badHeader = good;
    badHeader[2] = '2';
    badHeader[31] = static_cast<char>(badHeader[31] + 1);  // sum still 0
    const struct {
        const char* name;
        std::optional<QByteArray> value;
    } cases[] = {
        {"unpolled", std::nullopt},     {"zeros", QByteArray(32, '\0')}, {"checksum", badSum},
        {"header", badHeader},          {"short", good.left(31)},       {"long", good + QByteArray(256, '\0')},
        {"empty", QByteArray()},        {"E record", QByteArray(32, 'E')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRackPositions(c.value, true), DefaultRackPositions(true));
    }
}

TEST(RackImagesTest, DefaultArrangementPutsMonitorsInRowsAndSlavesByMode)
{
    for (bool slaves : {false, true}) {
        const TRackSlotPositions d = DefaultRackPositions(slaves);
        for (int m = 1; m <= 4; ++m)
            for (int s = 0; s < 7; ++s)
                EXPECT_EQ(d[RackImageIndex(m, s)], (TRackSlotPosition{s == 0 ? 7 : s, m, m == 1 || slaves}))
                    << m << " " << s << " " << slaves;
    }
}

TEST(RackImagesTest, SwapRewritesTwoPositionBytesAndTheChecksum)
{
    const QByteArray before = RackPresetRecord(2);
    auto positions = AllOf(ReadRackPositions(before, false));
    // Images exchange columns and rows; each keeps its slot-exists flag.
    auto& a = *positions[RackImageIndex(1, 1)];
    auto& b = *positions[RackImageIndex(2, 3)];
    std::swap(a.Column, b.Column);
    std::swap(a.Row, b.Row);
    const QByteArray after = WriteRackRecord(positions);
    ASSERT_TRUE(IsValidRackRecord(after));
    std::vector<int> changed;
    for (int i = 0; i < 32; ++i)
        if (before[i] != after[i])
            changed.push_back(i);
    EXPECT_EQ(changed, (std::vector<int>{4, 13}));
    EXPECT_EQ(static_cast<std::uint8_t>(after[4]), 0xA3);
    EXPECT_EQ(static_cast<std::uint8_t>(after[13]), 0x11);

    // Marking a slot as existing changes its byte and the checksum.
    positions[RackImageIndex(2, 1)]->Exists = true;
    const QByteArray marked = WriteRackRecord(positions);
    EXPECT_TRUE(IsValidRackRecord(marked));
    EXPECT_EQ(static_cast<std::uint8_t>(marked[11]), 0xA1);
    EXPECT_EQ(static_cast<std::uint8_t>(marked[31]), static_cast<std::uint8_t>(after[31] - 0x80));

    positions[RackImageIndex(4, 6)].reset();
    EXPECT_EQ(WriteRackRecord(positions), QByteArray(32, 'E'));
}

TEST(RackImagesTest, Arrangement)
{
    const struct {
        const char* name;
        std::vector<TRackCell> cells;
        bool edit;
        std::vector<TRackCell> expected;
        QSize size;
    } cases[] = {
        {"none", {}, false, {}, {210, 56}},
        {"one row shifted to 1",
         {{7, 1, true}, {2, 1, true}, {3, 2, false}},
         false,
         {{6, 1, true}, {1, 1, true}, {2, 2, false}},
         {5 * 29 + 36, 56}},
        {"hidden cells do not count",
         {{3, 3, true}, {5, 4, true}, {1, 1, false}},
         false,
         {{1, 1, true}, {3, 2, true}, {-1, -1, false}},
         {2 * 29 + 36, 51 + 56}},
        {"edit mode shows all, fixed size",
         {{3, 3, true}, {5, 4, true}, {2, 2, false}},
         true,
         {{2, 2, true}, {4, 3, true}, {1, 1, true}},
         {210, 209}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRackArrangement a = ArrangeRack(c.cells, c.edit);
        ASSERT_EQ(a.Cells.size(), c.expected.size());
        for (size_t i = 0; i < a.Cells.size(); ++i) {
            EXPECT_EQ(a.Cells[i].Column, c.expected[i].Column) << i;
            EXPECT_EQ(a.Cells[i].Row, c.expected[i].Row) << i;
            EXPECT_EQ(a.Cells[i].Visible, c.expected[i].Visible) << i;
        }
        EXPECT_EQ(a.RackSize, c.size);
    }
    // A model with a smaller rack keeps its own frame when nothing is shown.
    EXPECT_EQ(ArrangeRack({{1, 1, false}}, false, {181, 56}).RackSize, QSize(181, 56));
    EXPECT_EQ(RackImagePos(1, 1), QPoint(4, 4));
    EXPECT_EQ(RackImagePos(7, 4), QPoint(178, 157));
    const TRackPlacement p = PlaceRack({300, 100}, {210, 209}, 53 - 0 - 3);
    EXPECT_EQ(p.Rack, QRect(195, 75, 210, 209));
    EXPECT_EQ(p.Plinth, QRect(203, 284, 194, 7));
}

TEST(RackImagesTest, LoadsAndBarTops)
{
    EXPECT_DOUBLE_EQ(RackRectifierLoad(30, 50), 0.6);
    EXPECT_EQ(RackLoadBarTop(0.6), 16);
    EXPECT_DOUBLE_EQ(RackMonitorLoad(25, 2, 1200, 48), 0.5);
    EXPECT_EQ(RackLoadPercent(0.5), 50);
    EXPECT_EQ(RackLoadPercent(0.999), 99);
    EXPECT_EQ(RackLoadPercent(NAN), 0);
    const struct {
        std::optional<double> load;
        int top;
    } bars[] = {
        {0.0, 37}, {1.0, 2}, {1.5, 2}, {-1.0, 37}, {std::nullopt, 37}, {NAN, 37}, {0.5, 20},
    };
    for (const auto& b : bars)
        EXPECT_EQ(RackLoadBarTop(b.load), b.top) << (b.load ? *b.load : -99);
    // The caller's rounding mode does not change the bar.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(RackLoadBarTop(0.6), 16);
    std::fesetround(FE_TONEAREST);

    const struct {
        std::optional<double> a, b;
    } zeroRect[] = {{std::nullopt, 50}, {30, std::nullopt}, {30, 0}, {INFINITY, 1}};
    for (const auto& z : zeroRect)
        EXPECT_EQ(RackRectifierLoad(z.a, z.b), 0);
    EXPECT_EQ(RackMonitorLoad(25, 0, 1200, 48), 0);
    EXPECT_EQ(RackMonitorLoad(25, 2, std::nullopt, 48), 0);
    EXPECT_EQ(RackMonitorLoad(25, 2, 1200, std::nullopt), 0);
}

TEST(RackImagesTest, Layers)
{
    using A = TRackAlarm;
    const struct {
        const char* name;
        std::uint16_t got, expected;
    } cases[] = {
        {"absent", RackRectifierLayers(false, 1200, A::None, std::nullopt), rlEmpty},
        {"unpolled", RackRectifierLayers(std::nullopt, 1200, A::None, false), rlEmpty},
        {"power unknown", RackRectifierLayers(true, std::nullopt, A::None, false), rlEmpty},
        {"small", RackRectifierLayers(true, 650, A::None, false), rlRectifierSmall},
        {"large", RackRectifierLayers(true, 651, A::None, false), rlRectifierLarge},
        {"urgent shut down", RackRectifierLayers(true, 651, A::Urgent, true), rlRectifierLarge | rlUrgent | rlShutDown},
        {"non-urgent", RackRectifierLayers(true, 200, A::NonUrgent, false), rlRectifierSmall | rlNonUrgent},
        {"monitor absent", RackMonitorLayers(21, false, false), rlEmpty},
        {"monitor unpolled", RackMonitorLayers(std::nullopt, false, false), rlMonitor},
        {"monitor present LEDs", RackMonitorLayers(20, true, true), rlMonitor | rlNonUrgent | rlUrgent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

}  // namespace
}  // namespace ovd
