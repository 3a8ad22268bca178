/*
 * Checks the small value types of the core: the numbering of monitor types, temperature conversion
 * with its unit texts, and the two integer lists. The free temperature functions work through one
 * scale shared by the whole process, which GetTemperatureScale returns. A test that changes it has
 * to call ResetTemperatureScale at its end, or later tests would start in the wrong unit.
 */
#include "core/Exception.h"
#include "core/IntList.h"
#include "core/MonitorType.h"
#include "core/TemperatureScale.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(MonitorType, NamesFollowTheStoredOrder)
{
    // Pins positions at the start, middle and end, so a type inserted or moved among them shows up
    // here. The names stand in a table of their own, indexed by the same numbers, and some are
    // spelled differently from the enumerator, such as Eskel-100C for Eskel_100c.
    EXPECT_EQ(kMonitorTypeCount, 22);
    EXPECT_EQ(Ord(TMonitorType::Fyrna), 0);
    EXPECT_EQ(Ord(TMonitorType::Hesta), 12);
    EXPECT_EQ(Ord(TMonitorType::Eskel_100c), 21);
    EXPECT_EQ(MonitorTypeName(TMonitorType::Pontal), QStringLiteral("Pontal"));
    EXPECT_STREQ(MonitorTypeNames[19], "Eskel-00C");
    EXPECT_STREQ(MonitorTypeNames[20], "Hesta-00C");
    EXPECT_STREQ(MonitorTypeNames[21], "Eskel-100C");
}

TEST(TemperatureScale, ConvertsBothWaysInFahrenheit)
{
    TTemperatureScale scale;
    scale.SetScale(TTemperatureScale::kFahrenheit);
    EXPECT_DOUBLE_EQ(scale.ToDisplay()->ConvertTemperature(100), 212);
    // A rate per degree takes the factor without the offset of 32, and the other way up: 9 per
    // degree Celsius is 9 * 5 / 9 = 5 per degree Fahrenheit.
    EXPECT_DOUBLE_EQ(scale.ToDisplay()->ConvertPerDegree(9), 5);
    EXPECT_DOUBLE_EQ(scale.FromDisplay()->ConvertTemperature(212), 100);
    EXPECT_DOUBLE_EQ(scale.FromDisplay()->ConvertPerDegree(5), 9);

    scale.SetScale(TTemperatureScale::kCelsius);
    EXPECT_DOUBLE_EQ(scale.ToDisplay()->ConvertTemperature(100), 100);
    // An unknown scale is accepted but has no converter, so users of ToDisplay have to allow for
    // null.
    scale.SetScale(7);
    EXPECT_EQ(scale.ToDisplay(), nullptr);

    ResetTemperatureScale();
    EXPECT_EQ(GetTemperatureScale().GetScale(), TTemperatureScale::kCelsius);
}

TEST(TemperatureScale, TheProcessScaleGivesEveryShownTemperatureAndItsUnit)
{
    struct TCase {
        std::uint8_t Scale;
        double Shown;
        const char* Caption;
    } cases[] = {
        {TTemperatureScale::kCelsius, 25, "Battery Temp (\u00B0C)"},
        {TTemperatureScale::kFahrenheit, 77, "Battery Temp (\u00B0F)"},
        // A scale without converters shows degrees Celsius rather than failing.
        {7, 25, "Battery Temp (\u00B0C)"},
    };
    for (const TCase& c : cases) {
        GetTemperatureScale().SetScale(c.Scale);
        EXPECT_DOUBLE_EQ(TemperatureToDisplay(25), c.Shown);
        // Converting the shown value back has to give 25 again, also for the unknown scale, where
        // both directions leave the number as it is.
        EXPECT_DOUBLE_EQ(TemperatureFromDisplay(c.Shown), 25);
        EXPECT_EQ(WithTemperatureUnit(QStringLiteral("Battery Temp (dC)")), QString::fromUtf8(c.Caption));
    }
    // The last row leaves scale 7 in the shared object.
    ResetTemperatureScale();
}

TEST(TemperatureScale, RecognisesEverySpellingOfDegreesCelsius)
{
    // A unit can be a temperature or a rate per degree, and no row is both. InFahrenheit is the
    // text after the degree spelling alone has been replaced: blanks and parts such as "mV/" and
    // "/Cell" stay, and units without such a spelling come back unchanged.
    struct TCase {
        const char* Units;
        bool Temperature;
        bool PerDegree;
        const char* InFahrenheit;
    } cases[] = {
        {" degrees C ", true, false, " \u00B0F "},
        {"degrees-Celsius", true, false, "\u00B0F"},
        {"\u00B0C", true, false, "\u00B0F"},
        {" \u00B0C", true, false, " \u00B0F"},
        {"mV/degrees C", false, true, "mV/\u00B0F"},
        {"mV/degrees-Celsius/Cell", false, true, "mV/\u00B0F/Cell"},
        {"mV/\u00B0C/Cell", false, true, "mV/\u00B0F/Cell"},
        // Case matters, and another unit or a degree sign alone is no temperature.
        {"Degrees C", false, false, "Degrees C"},
        {"\u00B0F", false, false, "\u00B0F"},
        {"\u00B0", false, false, "\u00B0"},
        {"V", false, false, "V"},
    };
    for (const TCase& c : cases) {
        const QString units = QString::fromUtf8(c.Units);
        EXPECT_EQ(IsTemperatureUnits(units), c.Temperature) << c.Units;
        EXPECT_EQ(IsPerDegreeUnits(units), c.PerDegree) << c.Units;
        EXPECT_EQ(WithDegreeUnit(units, QStringLiteral("\u00B0F")), QString::fromUtf8(c.InFahrenheit)) << c.Units;
    }
}

TEST(IntList, AddsRemovesAndAssigns)
{
    TIntList list;
    list.Add(5);
    list.Add(7);
    list.Add(5);
    EXPECT_EQ(list.Remove(42), -1);
    EXPECT_EQ(list.Count(), 3);
    // Remove takes a value and returns the index it was found at. Just the first 5 goes, so 5, 7,
    // 5 becomes 7, 5.
    EXPECT_EQ(list.Remove(5), 0);
    EXPECT_EQ(list.GetItem(1), 5);
    EXPECT_EQ(list.IndexOf(7), 0);
    // Two items are left, so index 2 is the first one out of range.
    EXPECT_THROW(list.GetItem(2), Exception);

    TIntList copy;
    copy.Add(1);
    // Assign replaces what the target held: the 1 is gone, and the count is 2, not 3.
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(0), 7);
}

TEST(IntStringList, KeepsIntegersBesideSortedStrings)
{
    TIntStringList list;
    list.Sorted = true;
    list.AddInteger(QStringLiteral("beta"), 2);
    // Sorts before "beta", which moves to index 1 and has to take its integer 2 along.
    list.AddInteger(QStringLiteral("Alpha"), 1);
    EXPECT_EQ(list.AddInteger(QStringLiteral("ALPHA"), 9), 0);  // duplicates ignored, case-insensitive
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetString(0), QStringLiteral("Alpha"));
    // Still 1: the refused duplicate returned the index of the existing entry but did not
    // overwrite its integer with 9.
    EXPECT_EQ(list.GetInteger(0), 1);
    EXPECT_EQ(list.IndexOfInteger(2), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), 1);
    list.SetInteger(1, 20);
    EXPECT_EQ(list.GetInteger(1), 20);
}

}  // namespace
}  // namespace ovd
