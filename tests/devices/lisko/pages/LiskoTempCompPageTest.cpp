// The Lisko's temperature compensation page: the reference items and the selection rule, the
// curve's offsets and axis as data, and the page through its widgets: "?" until registered, the
// reference chosen by its value, an unreadable battery temperature "O/R" with a compensation of
// "0", and the curve drawn through TMin, TRef and TMax.

#include "LiskoPagesWorld.h"

#include "app/controls/OurComboBox.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScopeGuard>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The first two tests call the page's helper functions without a device: the reference items, the
// index a reference selects, and the curve computed from a slope. The page test then feeds the
// same rules through a registered Lisko and reads them back from the widgets and the chart series.
// In the index cases a reference takes the highest item not above it, so 19.9 still gives 15 and
// 22 gives 20, while 12 and NAN, which have no such item, give the last one.
TEST(LiskoTempCompData, TheReferenceItemsAndWhichOneAReferenceSelects)
{
    EXPECT_EQ(LiskoReferenceItems(), (QStringList{"15", "20", "25", "30"}));
    const std::pair<double, int> cases[] = {{15, 0}, {19.9, 0}, {20, 1}, {22, 1}, {25, 2},
                                            {29.9, 2}, {30, 3}, {45, 3}, {12, 3}, {NAN, 3}};
    for (const auto& [reference, index] : cases)
        EXPECT_EQ(LiskoReferenceIndex(reference), index) << reference;
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto back = qScopeGuard([] { ResetTemperatureScale(); });
    EXPECT_EQ(LiskoReferenceItems(), (QStringList{"59", "68", "77", "86"}));
}

TEST(LiskoTempCompData, TheOffsetsAndTheAxisByTheSlopesSign)
{
    // C1 and C2 are the compensation ten degrees below and above the reference: a slope of -3
    // gives -3 × -10 = 30 and -3 × 10 = -30.
    struct TCase {
        double Slope;
        double C1, C2, Minimum, Maximum;
    };
    // The axis depends on the slope's sign as well as its size: -300 and 300 both reach offsets of
    // 3000, but only the negative slope widens the axis to 3750.
    const TCase cases[] = {
        {-3, 30, -30, -2500, 2500},
        {3, -30, 30, -2500, 2500},
        {-300, 3000, -3000, -3750, 3750},
        {300, -3000, 3000, -2500, 2500},
    };
    for (const TCase& c : cases) {
        const TLiskoCompensationCurve curve = LiskoCompensationCurve(c.Slope);
        EXPECT_EQ(curve.C1, c.C1) << c.Slope;
        EXPECT_EQ(curve.C2, c.C2) << c.Slope;
        EXPECT_EQ(curve.AxisMinimum, c.Minimum) << c.Slope;
        EXPECT_EQ(curve.AxisMaximum, c.Maximum) << c.Slope;
    }
}

class LiskoTempCompPage : public LiskoPagesWorld {};

TEST_F(LiskoTempCompPage, UnknownUntilRegisteredThenTheSettingsTemperatureAndCurve)
{
    TLiskoTempCompForm& page = Open<TLiskoTempCompForm>({"Control Processes", "Temperature Compensation"});
    Enable(QStringLiteral("LK-1"));
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.RefTempCombo->count(), 1);
    EXPECT_EQ(page.RefTempCombo->currentText(), "?");
    EXPECT_EQ(page.BatteryTempValue->text(), "?");
    EXPECT_FALSE(page.ReferenceTempValue->isEnabled());

    // With the channels fitted, channel 5 becomes the battery temperature, which the readings
    // below need.
    Online(true);
    TLiskoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
    tc.Enable->SetIntegerValue(255);
    tc.Slope->SetRealValue(-3.0f);
    // 22 is deliberately not one of the items: the combo falls back to 20, while the cut-offs are
    // taken from the real value, 22 + 10 = 32 and 22 - 10 = 12.
    tc.ReferenceTemperature->SetRealValue(22.0f);
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.RefTempCombo->count(), 4);
    EXPECT_EQ(page.RefTempCombo->currentText(), "20");
    EXPECT_EQ(page.HighTempCutOffValue->text(), "32");
    EXPECT_EQ(page.LowTempCutOffValue->text(), "12");
    // Not read yet: out of range, and no compensation.
    EXPECT_EQ(page.BatteryTempValue->text(), "O/R");
    EXPECT_EQ(page.BatteryTempValue->toolTip(), "Out of range.");
    EXPECT_EQ(page.TempCompValue->text(), "0");
    // An ASSERT, because the indexed reads below would run past the end of a shorter series.
    ASSERT_EQ(page.TCChart.TCSeries->count(), 5);
    // The three inner points carry the curve: 30 at 12 degrees, zero at the reference of 22, and
    // -30 at 32, the offsets for a slope of -3.
    EXPECT_EQ(page.TCChart.TCSeries->at(1), QPointF(12, 30));
    EXPECT_EQ(page.TCChart.TCSeries->at(2), QPointF(22, 0));
    EXPECT_EQ(page.TCChart.TCSeries->at(3), QPointF(32, -30));
    EXPECT_EQ(page.TCChart.LeftAxis->min(), -2500);
    EXPECT_EQ(page.TCChart.BottomAxis->min(), -10);
    EXPECT_EQ(page.TCChart.BottomAxis->max(), 70);

    Rps->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).ValueObject->SetRealValue(25.0f);
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.BatteryTempValue->text(), "25");
    // (25 - 22) × -3 = -9.00: the distance from the real reference of 22, not from the 20 shown in
    // the combo.
    EXPECT_EQ(page.TempCompValue->text(), "-9.00");
}

}  // namespace
}  // namespace ovd::test
