/*
 * Checks the TMibObject descendants that differ from a plain object in how they show, take or
 * obtain a value. The tests build a TTestItem, construct the object on its spec and read it back.
 * The fixture puts FNow in place of the local clock, so a test moves time by adding days to FNow,
 * and the clock objects must follow at their next read.
 */
#include "mib/MibTestItems.h"

#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibClock.h"
#include "mib/PrecisionMibObject.h"
#include "mib/RpsMibObject.h"
#include "mib/ThreeValueMibObject.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace ovd {
namespace {

// 2026-12-12 13:45:30.9 local.
const TDateTime kNow = EncodeDate(2026, 12, 12) + EncodeTime(13, 45, 30, 900);
const std::int32_t kTodaySince1970 = static_cast<std::int32_t>(EncodeDate(2026, 12, 12) - kUnixEpochDateTime);

class MibObjectDescendantsTest : public ::testing::Test {
protected:
    MibObjectDescendantsTest() { SetMibLocalClock([this] { return FNow; }); }
    // The installed lambda reads FNow through this, so it has to go before the fixture does, or a
    // later read would reach a destroyed object.
    ~MibObjectDescendantsTest() override { SetMibLocalClock({}); }

    TDateTime FNow = kNow;
};

TEST_F(MibObjectDescendantsTest, APrecisionObjectShowsItsOwnDecimals)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct TCase {
        const char* component;
        int decimals;
        float value;
        const char* shown;
    };
    // Decimals are rounded, not cut: 12.345f lies just above 12.345 and gives "12.35". NaN shows
    // as "N/A" under both name prefixes, while infinity shows as "INF" for "c-" and "N/A" for
    // "r-".
    const TCase cases[] = {
        {"c-Level", 2, 12.345f, "12.35"},
        {"c-Level", 0, 12.345f, "12"},
        {"c-Level", 3, -1.5f, "-1.500"},
        {"c-Level", 2, nan, "N/A"},
        {"c-Level", 2, inf, "INF"},
        {"r-Level", 2, inf, "N/A"},
        {"r-Level", 2, nan, "N/A"},
    };
    for (const TCase& c : cases) {
        test::TTestItem item(test::Primitive(TSysType::stReal, 4), QString::fromLatin1(c.component));
        TPrecisionMibObject object(item.Spec());
        // Until a value is set, the text is "?" whatever the component's prefix.
        EXPECT_EQ(object.GetValueAsString(), "?");
        object.SetPrecision(c.decimals);
        object.SetRealValue(c.value);
        EXPECT_EQ(object.GetPrecision(), c.decimals);
        EXPECT_EQ(object.GetValueAsString(), c.shown) << c.component << " " << c.value;
    }
}

TEST_F(MibObjectDescendantsTest, APrecisionObjectTakesNoOtherValue)
{
    test::TTestItem item(test::Primitive(TSysType::stReal, 4));
    TPrecisionMibObject object(item.Spec());
    object.SetRealValue(1.0f);
    auto other = item.Object();
    other->SetRealValue(2.0f);
    // Assigning from a plain object of the same item is no error, but leaves the value at 1.0.
    object.Assign(*other);
    EXPECT_EQ(object.GetRealValue(), 1.0f);
}

TEST_F(MibObjectDescendantsTest, ClockObjectsReadTheClockAtEveryRead)
{
    test::TTestItem plain(test::Primitive(TSysType::stInteger, 4));
    TRpsDateMibObject date(plain.Spec());
    TRpsTimeMibObject time(plain.Spec());
    EXPECT_TRUE(date.GetValueIsSet());
    EXPECT_EQ(date.GetIntegerValue(), kTodaySince1970);
    // 13 * 3600 + 45 * 60 + 30 = 49530; the 0.9 second is dropped, not rounded up.
    EXPECT_EQ(time.GetIntegerValue(), 49530);

    // The raw read stores the value of the moment.
    FNow += 1.0 + 10.0 / 86400;
    std::int32_t stored = 0;
    std::memcpy(&stored, time.GetRawValue()->constData(), 4);
    EXPECT_EQ(stored, 49540);
    std::memcpy(&stored, date.GetRawValue()->constData(), 4);
    EXPECT_EQ(stored, kTodaySince1970 + 1);

    // A copy is a clock object too.
    auto clone = TMibObject::CreateClone(date);
    EXPECT_NE(dynamic_cast<TRpsDateMibObject*>(clone.get()), nullptr);
    FNow += 1.0;
    // The clone follows the clock past the day it was made on; a copied number would still give
    // kTodaySince1970 + 1.
    EXPECT_EQ(clone->GetIntegerValue(), kTodaySince1970 + 2);
}

TEST_F(MibObjectDescendantsTest, ADateTimeObjectTakesTheFormOfItsItem)
{
    test::TTestItem julian(test::Primitive(TSysType::stInteger, 4, false));
    julian.WithKind(TMibDisplayKind::dkJulianTime);
    TDateTimeMibObject stamp(julian.Spec());
    // Seconds of local time since 1970, rounded to the nearest: 13:45:30.9 counts as 13:45:31,
    // unlike the time object, which drops the fraction.
    const auto seconds = static_cast<std::uint32_t>(std::llround((kNow - kUnixEpochDateTime) * 86400));
    EXPECT_EQ(stamp.GetCardinalValue(), seconds);
    FNow += 1.0;
    EXPECT_EQ(stamp.GetIntegerValue(), static_cast<std::int32_t>(seconds + 86400));
    EXPECT_NE(dynamic_cast<TDateTimeMibObject*>(TMibObject::CreateClone(stamp).get()), nullptr);
}

TEST_F(MibObjectDescendantsTest, AFreeRangingObjectChecksTheLimitsItsHolderSets)
{
    test::TTestItem item(test::Primitive(TSysType::stInteger, 2, false));
    item.WithRange(0, 1000);
    TFreeRangingEditableMibObject object(item.Spec());
    // The object's own range starts at 0 to 0 and does not take over the item's 0 to 1000, so even
    // 5 is refused until the holder sets limits.
    EXPECT_EQ(object.GetRange()->Minimum, 0);
    EXPECT_EQ(object.GetRange()->Maximum, 0);
    EXPECT_ANY_THROW(object.SetNewValueAsString(QStringLiteral("5")));
    object.GetOwnRange() = TRange(0, 10);
    object.SetNewValueAsString(QStringLiteral("5"));
    EXPECT_EQ(object.GetNewIntegerValue(), 5);
    // 11 lies within the item's range, yet the object's own limit of 10 decides.
    EXPECT_ANY_THROW(object.SetNewValueAsString(QStringLiteral("11")));
    EXPECT_EQ(object.GetDisplayMaximum(), 10);
    EXPECT_EQ(object.GetVariableName(), "v-c-Test-Item");
}

TEST_F(MibObjectDescendantsTest, AThreeValueObjectCarriesTwoMoreValuesOfItsItem)
{
    test::TTestItem item(test::Primitive(TSysType::stInteger, 2));
    TThreeValueMibObject cell(item.Spec(), {4});
    // Both extra objects carry the cell's full instance name, row index included, so either can
    // stand for the same cell.
    for (TMibObject* value : {&cell.GetOldValueObject(), &cell.GetNewValueObject()}) {
        EXPECT_EQ(value->GetSpec(), &item.Spec());
        EXPECT_EQ(value->GetInstanceName(), cell.GetInstanceName());
    }
    EXPECT_EQ(cell.GetInstanceName(), test::kTestObjectId + ".4");
}

}  // namespace
}  // namespace ovd
