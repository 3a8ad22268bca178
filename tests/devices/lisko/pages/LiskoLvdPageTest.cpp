// The Lisko's LVD page: the state text as a table, the cycle chart's points for both system
// voltages as data, and the page through its widgets: "?" until registered, the reconnect voltage,
// the state, the Reconnect guard's hint and the chart drawn from the settings.

#include "LiskoPagesWorld.h"

#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(LiskoLvdState, ByRegistrationActivityAndTheBusAgainstTheThresholds)
{
    struct TCase {
        bool Registered;
        bool Active;
        double Bus;
        const char* Text;
    };
    // The thresholds passed below are 44 and 46. Only a bus strictly between them, here 45, waits
    // to connect; 44 and 46 themselves count as disconnected. Registration is decided first, then
    // activity, so 40 gives "?" and 20 "Idle State". NAN fails both comparisons and ends as
    // "Disconnected".
    const TCase cases[] = {
        {false, true, 40, "?"},
        {true, false, 20, "Idle State"},
        {true, true, 43, "Disconnected"},
        {true, true, 44, "Disconnected"},
        {true, true, 45, "Waiting To Connect"},
        {true, true, 46, "Disconnected"},
        {true, true, NAN, "Disconnected"},
    };
    for (const TCase& c : cases)
        EXPECT_STREQ(LiskoLvdStateText(c.Registered, c.Active, c.Bus, 44, 46), c.Text) << c.Bus;
}

TEST(LiskoLvdCycle, ThePointsOfBothSystemVoltages)
{
    // For 24 V the threshold is 21 and the reconnect level 25; for 48 V they are 42 and 46. The
    // nominal level differs as well, 45 against 55.
    for (const auto& [voltage, nominal] : {std::pair{sv24VSystem, 45.0}, std::pair{sv48VSystem, 55.0}}) {
        const double t = voltage == sv48VSystem ? 42 : 21;
        const double r = t + 4;
        const TLiskoLvdCycle cycle = LiskoLvdCycle(voltage, t, r);
        // The bus holds nominal until 10, falls to the threshold at 35, drops to 0 until 60, jumps
        // to the reconnect level and climbs back to nominal at 75. The repeated points at 10 and
        // 60 are part of the expected list, which makes ten in all.
        EXPECT_EQ(cycle.Bus, (QList<QPointF>{{0, nominal}, {10, nominal}, {10, nominal}, {35, t}, {35, 0}, {60, 0},
                                             {60, 0}, {60, r}, {75, nominal}, {90, nominal}}));
        EXPECT_EQ(cycle.Disconnect, (QList<QPointF>{{0, t}, {35, t}}));
        EXPECT_EQ(cycle.Reconnect, (QList<QPointF>{{0, r}, {60, r}}));
        // A vertical line at 10, the point where the bus starts to fall.
        EXPECT_EQ(cycle.ACFail, (QList<QPointF>{{10, 80}, {10, 0}}));
    }
    // Without a known threshold there is no curve at all, which is how the page's chart can be
    // empty.
    EXPECT_TRUE(LiskoLvdCycle(sv24VSystem, NAN, 46).Bus.isEmpty());
}

class LiskoLvdPage : public LiskoPagesWorld {};

TEST_F(LiskoLvdPage, UnknownUntilRegisteredThenTheSettingsStateAndChart)
{
    TLiskoLowVoltsDisconnectForm& page = Open<TLiskoLowVoltsDisconnectForm>({"Control Processes", "LVD"});
    Enable(QStringLiteral("LK-1"));
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.LVDStateValue->text(), "?");
    EXPECT_EQ(page.ReconnectVoltageValue->text(), "?");
    EXPECT_EQ(page.BusSeries->count(), 0);
    // Taken while the chart is empty, as the baseline for the check that showing the settings
    // never makes the panel narrower.
    const int designed = page.ScrollPanel->width();

    Online(true);
    TLiskoLowVoltsDisconnect& lvd = *Rps->LowVoltsDisconnect;
    lvd.Enable->SetIntegerValue(255);
    lvd.ThresholdVoltage->SetRealValue(42.0f);
    lvd.Hysteresis->SetRealValue(4.0f);
    lvd.SystemVoltage = sv48VSystem;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.LVDStateValue->text(), "Idle State");
    // Threshold plus hysteresis: 42 + 4 = 46.
    EXPECT_EQ(page.ReconnectVoltageValue->text(), "46.0");
    EXPECT_GE(page.ScrollPanel->width(), designed);
    EXPECT_FALSE(page.ReconnectButton->isEnabled());
    EXPECT_EQ(page.ReconnectButton->toolTip(), "Cannot reconect the battery because its already connected.");
    // Fatal, because the points are read by index next. (0, 55) is the nominal level of a 48 V
    // system, and (60, 46) the end of the reconnect line.
    ASSERT_EQ(page.BusSeries->count(), 10);
    EXPECT_EQ(page.BusSeries->at(0), QPointF(0, 55));
    EXPECT_EQ(page.ReconnectSeries->at(1), QPointF(60, 46));

    Rps->Registered = false;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.LVDStateValue->text(), "?");
    // Losing registration must also empty a chart that has already been drawn, not just the texts.
    EXPECT_EQ(page.BusSeries->count(), 0);
}

}  // namespace
}  // namespace ovd::test
