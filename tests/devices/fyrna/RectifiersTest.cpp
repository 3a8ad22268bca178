// The rectifiers of the Fyrna releases without a line, over the project's interface files: the
// positions, names and sizes, fitting with its poll registrations and shutdown control, and the
// device's aggregates over the rectifiers whose values were read.

#include "FyrnaWorld.h"

#include "core/AppConfig.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/Fyrnar2Rectifiers.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"

#include <gtest/gtest.h>
#include <cmath>

namespace ovd::test {
namespace {

class FyrnaRectifiers : public FyrnaWorld {
protected:
    // A release-3 device with its objects bound and that many rectifiers per unit read.
    TFyrna& Release3(int perUnit)
    {
        TFyrna& rps = Bound(130, 40);
        SetPerUnit(rps, perUnit);
        return rps;
    }
    static TFyrnar3Rectifiers& Rectifiers3(TFyrna& rps) { return dynamic_cast<TFyrnar3Rectifiers&>(*rps.Rectifiers); }
    static void SetPerUnit(TFyrna& rps, int perUnit)
    {
        Rectifiers3(rps).PerUnitObject()->SetIntegerValue(perUnit);
        rps.Config2Changed();
    }
    static int RealTime2Count(TFyrna& rps) { return rps.PollingManager->PollList(kPollRealTime2)->Count(); }
    // Registers or unregisters the rectifier as the controller would report it, and the device
    // reads real-time group 1.
    static void Register(TFyrna& rps, int number, bool registered)
    {
        rps.Rectifiers->GetRectifier(number)->RegistrationStatus()->SetIntegerValue(registered ? 2 : 0);
        rps.RealTime1Changed();
    }
    static void SetValues(TFyrna& rps, int number, float current, float heatsink, float powerLimit)
    {
        TFyrnaRectifier& r = *rps.Rectifiers->GetRectifier(number);
        if (!std::isnan(current))
            r.Value(TFyrnaRectifier::rvOutputCurrent)->SetRealValue(current);
        if (!std::isnan(heatsink))
            r.Value(TFyrnaRectifier::rvHeatsinkTemperature)->SetRealValue(heatsink);
        r.Value(TFyrnaRectifier::rvPowerLimit)->SetRealValue(powerLimit);
    }
};

TEST_F(FyrnaRectifiers, PerUnitValueSizesAndNamesTheRelease3Rectifiers)
{
    struct TCase {
        int PerUnit;
        int Count;
        const char* First;
        const char* Last;
    };
    // In one sequence, so the list grows and shrinks.
    const TCase cases[] = {
        {3, 96, "01:1", "32:3"},   {12, 96, "1:01", "8:12"}, {1, 128, "001", "128"}, {2, 128, "01:1", "64:2"},
        {5, 80, "01:1", "16:5"},   {9, 72, "01:1", "08:9"},  {10, 80, "1:01", "8:10"}, {33, 33, "1:01", "1:33"},
        {200, 128, "1:01", "1:128"}, {0, 0, "", ""},           {3, 96, "01:1", "32:3"},
    };
    TFyrna& rps = Release3(3);
    TFyrnar3Rectifiers& rectifiers = Rectifiers3(rps);
    for (const TCase& c : cases) {
        SetPerUnit(rps, c.PerUnit);
        ASSERT_EQ(rectifiers.GetCount(), c.Count) << c.PerUnit;
        EXPECT_EQ(rectifiers.GetMaxRectifiers(), c.Count) << c.PerUnit;
        if (c.Count == 0)
            continue;
        EXPECT_EQ(rectifiers.GetRectifier(1)->Name(), QLatin1String(c.First)) << c.PerUnit;
        EXPECT_EQ(rectifiers.GetRectifier(c.Count)->Name(), QLatin1String(c.Last)) << c.PerUnit;
        EXPECT_EQ(rectifiers.GetRectifier(c.Count + 1), nullptr);
        // Every rectifier has its objects bound, new ones too.
        EXPECT_NE(rectifiers.GetRectifier(c.Count)->RegistrationStatus(), nullptr) << c.PerUnit;
    }
    EXPECT_EQ(FyrnaMaxRectifiers(-4), 0);
    EXPECT_EQ(FyrnaMaxRectifiers(129), 128);
}

TEST_F(FyrnaRectifiers, Release2HasFortyEightFixedPositionsInFittedMagazines)
{
    TFyrna& rps = Bound(60, 40);
    TFyrnaRectifiers& rectifiers = *rps.Rectifiers;
    ASSERT_EQ(rectifiers.GetCount(), 48);
    EXPECT_EQ(rectifiers.GetRectifiersPerUnit(), 3);
    TFyrnaRectifier& r5 = *rectifiers.GetRectifier(5);
    EXPECT_EQ(r5.Name(), QStringLiteral("02:2"));
    EXPECT_EQ(rectifiers.GetRectifier(48)->Name(), QStringLiteral("16:3"));
    EXPECT_EQ(r5.Unit(), 2);
    EXPECT_EQ(r5.Position(), 2);
    EXPECT_EQ(r5.RegistrationStatus()->GetInstanceName().section(QLatin1Char('.'), -2), QStringLiteral("2.2"));

    // Registered in a magazine that is not fitted: not fitted, and its status is not polled.
    r5.RegistrationStatus()->SetIntegerValue(2);
    rps.Config2Available();
    EXPECT_FALSE(r5.IsMagazineFitted());
    EXPECT_FALSE(r5.IsFitted());
    EXPECT_EQ(rps.PollingManager->PollList(kPollRealTime1)->Count(), 0);

    TFyrnar2Rectifier& r6 = dynamic_cast<TFyrnar2Rectifier&>(*rectifiers.GetRectifier(6));
    ASSERT_EQ(r6.MagazineStatus(), dynamic_cast<TFyrnar2Rectifier&>(r5).MagazineStatus());
    r6.MagazineStatus()->SetIntegerValue(20);
    rps.Config2Available();
    EXPECT_TRUE(r5.IsMagazineFitted());
    EXPECT_TRUE(r5.IsFitted());
    EXPECT_FALSE(r6.IsFitted());
    // The unit's three rectifiers read their status with real-time group 1.
    EXPECT_EQ(rps.PollingManager->PollList(kPollRealTime1)->Count(), 3);
}

TEST_F(FyrnaRectifiers, FittingRegistersTheValuesAndMakesTheShutdownControl)
{
    TFyrna& rps = Release3(3);
    const int before = RealTime2Count(rps);
    TFyrnaRectifier& r = *rps.Rectifiers->GetRectifier(7);
    EXPECT_EQ(r.ShutdownFunction(), nullptr);

    Register(rps, 7, true);
    ASSERT_NE(r.ShutdownFunction(), nullptr);
    EXPECT_NE(r.ShutdownFunction()->Object(TFyrnaControlFunction::cfStart), nullptr);
    // Six values, the serial number and the shutdown state.
    EXPECT_EQ(RealTime2Count(rps), before + 8);
    EXPECT_TRUE(r.IsFitted());
    EXPECT_FALSE(r.HasValues());
    rps.RealTime2Changed();
    EXPECT_TRUE(r.HasValues());
    EXPECT_FALSE(r.IsShutDown());
    r.ShutdownFunction()->StateObject()->SetIntegerValue(1);
    EXPECT_TRUE(r.IsShutDown());
    // Fitted again: nothing more.
    rps.RealTime1Changed();
    EXPECT_EQ(RealTime2Count(rps), before + 8);

    Register(rps, 7, false);
    EXPECT_EQ(r.ShutdownFunction(), nullptr);
    EXPECT_FALSE(r.HasValues());
    EXPECT_EQ(RealTime2Count(rps), before);
    // A rectifier dropped by a smaller per-unit value leaves no objects in the poll lists.
    Register(rps, 96, true);
    SetPerUnit(rps, 5);
    EXPECT_EQ(RealTime2Count(rps), before);
}

TEST_F(FyrnaRectifiers, AggregatesCountOnlyRectifiersWithReadValues)
{
    TFyrna& rps = Release3(3);
    EXPECT_EQ(rps.GetAverageHeatsinkTemperature(), 0);
    EXPECT_EQ(rps.GetAverageRectifierCurrent(), 0);
    EXPECT_EQ(rps.GetTotalPowerLimit(), 0);
    EXPECT_EQ(rps.GetTotalCurrentLimit(), 0);

    Rectifiers3(rps).CurrentLimit()->SetRealValue(50);
    for (int number : {1, 2, 3, 4})
        Register(rps, number, true);
    SetValues(rps, 1, 10, 30, 2000);
    SetValues(rps, 2, 20, 40, 3000);
    SetValues(rps, 3, NAN, NAN, INFINITY);
    SetValues(rps, 4, 99, 99, 9999);
    rps.RealTime2Changed();
    // Fitted but not read since: not counted.
    Register(rps, 4, false);
    Register(rps, 4, true);
    SetValues(rps, 5, 77, 77, 7777);

    EXPECT_FLOAT_EQ(rps.GetAverageRectifierCurrent(), 15);
    EXPECT_FLOAT_EQ(rps.GetAverageHeatsinkTemperature(), 35);
    EXPECT_FLOAT_EQ(rps.GetTotalPowerLimit(), 5000);
    EXPECT_FLOAT_EQ(rps.GetTotalCurrentLimit(), 150);

    // The first release has no rectifiers.
    TFyrna& base = Bound(50, 38);
    EXPECT_EQ(base.Rectifiers, nullptr);
    EXPECT_EQ(base.GetTotalPowerLimit(), 0);
}

TEST_F(FyrnaRectifiers, TheFirstFittedRectifierSetsTheSizeOnceAfterEachConfigurationChange)
{
    struct TCase {
        int Threshold;
        int PerUnit;
        float PowerLimit;
        TRectifierSize Size;
        int Width;
        int Rack1;
    };
    const TCase cases[] = {
        {4800, 3, 6000, TRectifierSize::rsLarge, 1, 3},
        {4800, 1, 6000, TRectifierSize::rsLarge, 1, 15},
        {4800, 20, 6000, TRectifierSize::rsLarge, 1, 15},
        {4800, 3, 4800, TRectifierSize::rsMedium, 3, 6},
        // Disabled: the layout stays as it is.
        {0, 3, 6000, TRectifierSize::rsMedium, 3, 6},
    };
    for (const TCase& c : cases) {
        GetAppConfig().GetIniFile().WriteInteger(QStringLiteral("Common"), QStringLiteral("Medium/Large Rectifier PowerThreshold"), c.Threshold);
        TFyrna& rps = Release3(c.PerUnit);
        Register(rps, 2, true);
        SetValues(rps, 2, 1, 1, c.PowerLimit);
        rps.RealTime2Available();
        const TFyrnaRackLayout& layout = *rps.RackLayout;
        EXPECT_EQ(layout.RectifierSize, c.Size) << c.PerUnit << " " << c.Threshold;
        EXPECT_EQ(layout.MagazineWidth, c.Width) << c.PerUnit;
        EXPECT_EQ(layout.MagazinesPerRack[0], c.Rack1) << c.PerUnit;
        // Once only: a smaller limit changes nothing until the configuration changes.
        SetValues(rps, 2, 1, 1, 10);
        rps.RealTime2Changed();
        EXPECT_EQ(layout.RectifierSize, c.Size);
        rps.Config2Changed();
        rps.RealTime2Changed();
        EXPECT_EQ(layout.RectifierSize, TRectifierSize::rsMedium);
    }
}

}  // namespace
}  // namespace ovd::test
