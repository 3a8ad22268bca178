// The control-process pages the Abrin and the Belko share, one test over both models: the
// temperature compensation value clamped to the cutoffs, its curve, axis and degree signs in
// either scale, no compensation while the device does not compensate, an unreadable temperature
// and a device not registered; the fast-charge settings each on its own object; the battery
// current limit's unit captions and readings; the active voltage control's readings; each page's
// help topics. With OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "MiniProcessPagesFixture.h"
#include "../../abrin/pages/AbrinPagesWorld.h"
#include "../../belko/pages/BelkoPagesWorld.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/SettingRows.h"
#include "core/TemperatureScale.h"
#include "devices/abrin/pages/AbrinProcessFrm.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace ovd::test {
namespace {

// Runs one set of typed tests over both models' process pages, with the page classes and the one
// chart difference taken from a description struct. A test brings the device online, opens a page
// by its caption, feeds values through Poll() or changes the device directly and notifies, then
// reads the page's controls, chart series or help topics. The temperature tests start from
// Compensating(), whose fixed reference, cutoffs and cell count are the basis of their expected
// numbers. Each Open() replaces the fixture's Panel, so a page reference is good only until the
// next Open() or Panel reset. The temperature scale is global, and the fixture resets it before
// and after each test.
struct AbrinPages {
    using TFixture = MiniProcessPagesFixture<AbrinPagesWorld, ovd::TAbrinNode>;
    using TFastCharge = TAbrinFastChargeForm;
    using TTempComp = TAbrinTempCompForm;
    using TCurrentLimit = TAbrinBatteryCurrentLimitForm;
    using TVoltageControl = TAbrinActiveVoltageControlForm;
    static constexpr const char* kRenderPrefix = "AbrinSharedProcess";
    // The Abrin's compensation chart marks the reference point between the cutoffs.
    static constexpr bool kMarksReference = true;
};

struct BelkoPages {
    using TFixture = MiniProcessPagesFixture<BelkoPagesWorld, ovd::TBelkoNode>;
    using TFastCharge = TBelkoFastChargeForm;
    using TTempComp = TBelkoTempCompForm;
    using TCurrentLimit = TBelkoBatteryCurrentLimitForm;
    using TVoltageControl = TBelkoActiveVoltageControlForm;
    static constexpr const char* kRenderPrefix = "BelkoSharedProcess";
    // Without the reference mark the Belko's curve has four points and four labels, where the
    // Abrin's has five of each.
    static constexpr bool kMarksReference = false;
};

template <class TModel>
class MiniProcessPageKindsTest : public TModel::TFixture {
protected:
    MiniProcessPageKindsTest() : TModel::TFixture(TModel::kRenderPrefix) {}

    // The device compensating or not: the Abrin while its process is enabled (and the temperature
    // readable), the Belko while it reports the process active.
    void Compensate(bool on)
    {
        // The Belko branch writes the process code and has to notify the page itself; the Abrin
        // branch switches the enable object through Poll(), which notifies.
        if constexpr (requires { this->Rps->Codes; }) {
            this->Rps->Codes[TBelkoSystemForm::cbTC] = on ? 8 : 2;
            this->Rps->NotifyValuesChanged();
        } else {
            this->Poll({{this->Rps->TemperatureCompensation->EnableObject,
                         QString::number(on ? kEnabled : kDisabled)}});
        }
    }
    // The compensation page of an online device compensating: reference 25, cutoffs 0 and 50, 24 cells.
    typename TModel::TTempComp& Compensating(const QString& slope)
    {
        // The page is opened before the values arrive, so they reach it by notification as they
        // would from a running device. At 20 degrees the battery is 5 below the reference: a slope
        // of -3 gives -3 x 24 x -5 = 360 mV.
        this->Online();
        auto& page = this->template Open<typename TModel::TTempComp>("Temperature Compensation");
        auto& tc = *this->Rps->TemperatureCompensation;
        this->Poll({{tc.Slope, slope}, {tc.ReferenceTemperature, "25"}, {tc.LowTemperatureCutoff, "0"},
                    {tc.HighTemperatureCutoff, "50"}, {this->Rps->Batteries->CellsPerString, "24"},
                    {this->Rps->Batteries->BatteryTemperature, "20"}});
        // Comes last, so the page already has all its settings when the device starts to
        // compensate.
        Compensate(true);
        return page;
    }
    // Finds the caption through the label's buddy, the control it belongs to, and not by position
    // or name. A control without such a label gives an empty string, which fails the caption
    // checks.
    QString CaptionOf(QWidget& page, const QWidget* control) const
    {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == control)
                return label->text();
        return {};
    }
};

using Models = ::testing::Types<AbrinPages, BelkoPages>;
TYPED_TEST_SUITE(MiniProcessPageKindsTest, Models);

QList<QPointF> Points(const QLineSeries* series)
{
    return series->points();
}

// The cases change the slope and battery temperature only; reference, cutoffs and cell count stay
// as Compensating() set them. The page stays open throughout, so each case also checks that the
// chart of the one before is replaced.
TYPED_TEST(MiniProcessPageKindsTest, CompensationIsClampedToTheCutoffsAndTheCurveSpansTheAxis)
{
    struct Case {
        const char* Slope;
        const char* Temperature;
        // The compensation as the page shows it, in millivolts.
        const char* Value;
        // The curve's height at the low cutoff, 0 degrees; for a slope of -3 it is -3 x 24 x -25 =
        // 1800.
        double LowOffset;
        // The curve's height at the high cutoff, 50 degrees. The reference lies midway, so it is
        // LowOffset with the sign turned.
        double HighOffset;
        // The voltage axis runs from minus this value to plus this value.
        double AxisEnd;
    };
    // Offsets at the cutoffs are slope x 24 cells x (cutoff - 25); the axis reaches 3000 mV at
    // least and a quarter beyond the curve, whichever way it runs.
    const Case cases[] = {
        {"-3", "60", "-1800", 1800, -1800, 3000},
        {"-3", "-10", "1800", 1800, -1800, 3000},
        {"-3", "30", "-360", 1800, -1800, 3000},
        {"5", "20", "-600", -3000, 3000, 1.25 * 3000},
        {"10", "60", "6000", -6000, 6000, 1.25 * 6000},
    };
    auto& page = this->Compensating("-3");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Slope) + " at " + c.Temperature);
        this->Poll({{this->Rps->TemperatureCompensation->Slope, c.Slope},
                    {this->Rps->Batteries->BatteryTemperature, c.Temperature}});
        // At 60 degrees the temperature counts as 50, so -3 x 24 x 25 = -1800; at -10 it counts as
        // 0 and gives 1800. Between the cutoffs nothing is clamped: 30 degrees gives -3 x 24 x 5 =
        // -360.
        EXPECT_EQ(page.TempCompValue->text(), c.Value);
        EXPECT_EQ(this->Hint(page.BatteryTempValue), "");
        // For a slope of -3 a quarter beyond 1800 is 2250, so the 3000 minimum holds; a slope of 5
        // reaches 3000 and the axis 3750.
        EXPECT_DOUBLE_EQ(page.LeftAxis->min(), -c.AxisEnd);
        EXPECT_DOUBLE_EQ(page.LeftAxis->max(), c.AxisEnd);
        // The temperature axis keeps its range of -25 to 85 whatever the slope, battery
        // temperature or cutoffs.
        EXPECT_DOUBLE_EQ(page.BottomAxis->min(), -25);
        EXPECT_DOUBLE_EQ(page.BottomAxis->max(), 85);
        // Flat from the left edge to the low cutoff, sloping between the cutoffs, and flat again
        // to the right edge.
        QList<QPointF> curve{{-25, c.LowOffset}, {0, c.LowOffset}, {50, c.HighOffset}, {85, c.HighOffset}};
        QStringList labels{" ", "TMin", "TMax", " "};
        if (TypeParam::kMarksReference) {
            // The reference point has no offset and sits between the cutoffs. Its label goes in at
            // the same index, since the labels match the curve's points one to one.
            curve.insert(2, QPointF(25, 0));
            labels.insert(2, "TRef");
        }
        EXPECT_EQ(Points(page.TCSeries), curve);
        EXPECT_EQ(page.TCLabels(), labels);
        // Each cutoff is marked by a vertical line from zero to the curve.
        EXPECT_EQ(Points(page.TMinSeries), (QList<QPointF>{{0, 0}, {0, c.LowOffset}}));
        EXPECT_EQ(Points(page.TMaxSeries), (QList<QPointF>{{50, 0}, {50, c.HighOffset}}));
        // A level line from the left edge to the high cutoff. It follows the high cutoff's offset
        // whatever the sign, so for a slope of 5 it lies at +3000.
        EXPECT_EQ(Points(page.MinOffsetSeries), (QList<QPointF>{{-25, c.HighOffset}, {50, c.HighOffset}}));
        this->Render(page, QStringLiteral("TempComp-Slope%1-At%2").arg(c.Slope, c.Temperature));
    }
}

TYPED_TEST(MiniProcessPageKindsTest, NoCompensationUnlessCompensatingOrWithAnUnreadableTemperature)
{
    auto& page = this->Compensating("-3");
    // Starts from a compensation other than zero, so that the "0" below can only come from
    // switching it off.
    this->Poll({{this->Rps->Batteries->BatteryTemperature, "60"}});
    ASSERT_EQ(page.TempCompValue->text(), "-1800");
    this->Compensate(false);
    // A registered device that doesn't compensate shows a true zero; "?" is kept for a device not
    // registered.
    EXPECT_EQ(page.TempCompValue->text(), "0");
    this->Compensate(true);
    // Compensation must be back before the temperature is made unreadable, or the next "0" would
    // prove nothing.
    ASSERT_EQ(page.TempCompValue->text(), "-1800");

    // Set straight on the object, because Poll() takes text; the page must then be notified
    // separately.
    this->Rps->Batteries->BatteryTemperature->SetRealValue(std::numeric_limits<float>::quiet_NaN());
    this->Rps->NotifyValuesChanged();
    EXPECT_EQ(page.BatteryTempValue->text(), "O/R");
    EXPECT_EQ(this->Hint(page.BatteryTempValue), "Out of range.");
    // The process is still switched on here, so the zero comes from the unreadable temperature
    // alone.
    EXPECT_EQ(page.TempCompValue->text(), "0");

    // Losing registration clears the curve, every value and the hint.
    this->Rps->Registered = false;
    // The temperature is still not a number at this point, so the empty hint and the "?" below
    // show that missing registration takes precedence over "out of range".
    this->Rps->NotifyValuesChanged();
    for (QLineSeries* s : {page.TCSeries, page.TMinSeries, page.TMaxSeries, page.MinOffsetSeries})
        EXPECT_TRUE(s->points().isEmpty()) << s->objectName().toStdString();
    EXPECT_TRUE(page.TCLabels().isEmpty());
    EXPECT_EQ(page.BatteryTempValue->text(), "?");
    EXPECT_EQ(page.TempCompValue->text(), "?");
    EXPECT_EQ(this->Hint(page.BatteryTempValue), "");
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    this->Render(page, "TempComp-Unregistered");
}

TYPED_TEST(MiniProcessPageKindsTest, TemperaturesShowInTheUsersScale)
{
    auto& page = this->Compensating("-3");
    // The element type is written out so that controls of different widget classes can stand in
    // one list.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             page.SlopeValue, page.ReferenceTempValue, page.LowTempCutOffValue, page.HighTempCutOffValue,
             page.BatteryTempValue})
        EXPECT_TRUE(this->CaptionOf(page, control).contains(QStringLiteral("°C")))
            << this->CaptionOf(page, control).toStdString();
    EXPECT_EQ(page.AxisLabel->text(), QStringLiteral("Battery Temperature (°C)"));

    // In Fahrenheit the temperature axis runs from -13 to 185 °F.
    this->Panel.reset();
    // The old panel is already gone, so the page is built anew in the new scale; the earlier page
    // reference must not be used from here on.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    auto& fahrenheit = this->template Open<typename TypeParam::TTempComp>("Temperature Compensation");
    this->Rps->NotifyValuesChanged();
    EXPECT_EQ(fahrenheit.AxisLabel->text(), QStringLiteral("Battery Temperature (°F)"));
    EXPECT_TRUE(this->CaptionOf(fahrenheit, fahrenheit.ReferenceTempValue).contains(QStringLiteral("°F")));
    // -25 x 1.8 + 32 = -13, and 85 x 1.8 + 32 = 185: the same range as in Celsius.
    EXPECT_DOUBLE_EQ(fahrenheit.BottomAxis->min(), -13);
    EXPECT_DOUBLE_EQ(fahrenheit.BottomAxis->max(), 185);
    this->Render(fahrenheit, "TempComp-Fahrenheit");
}

TYPED_TEST(MiniProcessPageKindsTest, InFahrenheitTheSettingsShowAndAreTypedInFahrenheit)
{
    // Reference 25 °C, cutoffs 0 and 50 °C, a slope of -3 mV/°C/Cell, 20 °C at the battery.
    auto& celsius = this->Compensating("-3");
    // A copy of the text, since the page it comes from is destroyed before the comparison. The
    // value is -3 x 24 x (20 - 25) = 360.
    const QString compensation = celsius.TempCompValue->text();
    ASSERT_EQ(compensation, "360");
    this->Panel.reset();
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    auto& page = this->template Open<typename TypeParam::TTempComp>("Temperature Compensation");
    this->Rps->NotifyValuesChanged();

    // Every caption in °F sits over a value in °F; the compensation is the same millivolts.
    const struct {
        QLineEdit* Edit;
        const char* Caption;
        const char* Text;
    } settings[] = {
        {page.SlopeValue, "Slope (mV/°F/Cell)", "-1.6667"},
        {page.ReferenceTempValue, "Reference (°F)", "77"},
        {page.LowTempCutOffValue, "Low Cutoff (°F)", "32"},
        {page.HighTempCutOffValue, "High Cutoff (°F)", "122"},
    };
    // Temperatures convert with the offset of 32, so 25 becomes 77 and 50 becomes 122. The slope
    // is per degree and only scales: -3 / 1.8 = -1.6667. Adding 32 to it would be wrong.
    for (const auto& s : settings) {
        EXPECT_EQ(this->CaptionOf(page, s.Edit), QString::fromUtf8(s.Caption));
        EXPECT_EQ(s.Edit->text(), QLatin1String(s.Text)) << s.Caption;
    }
    EXPECT_EQ(this->CaptionOf(page, page.BatteryTempValue), QStringLiteral("Battery Temperature (°F)"));
    EXPECT_EQ(page.BatteryTempValue->text(), "68");
    // The result can't depend on the scale: -1.6667 x 24 x (68 - 77) is again 360 mV.
    EXPECT_EQ(page.TempCompValue->text(), compensation);
    // The curve bends at the cutoffs, in °F.
    EXPECT_EQ(page.TMinSeries->points().value(0).x(), 32);
    // value(0) gives the point (0, 0) for an empty series, so a missing line fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(page.TMaxSeries->points().value(0).x(), 122);

    // What the operator types in °F reaches the device in °C: 86 °F is 30 °C, and -1 mV per °F is
    // -1.8 mV per °C.
    auto& tc = *this->Rps->TemperatureCompensation;
    // The pending state and the new value belong to TEditableMibObject, so the settings are cast
    // to it and both casts are checked before use.
    auto* reference = dynamic_cast<TEditableMibObject*>(tc.ReferenceTemperature);
    auto* slope = dynamic_cast<TEditableMibObject*>(tc.Slope);
    ASSERT_TRUE(reference && slope);
    this->Type(page.ReferenceTempValue, QStringLiteral("86"));
    EXPECT_EQ(reference->GetState(), TEditableItemState::pcsPending);
    // Compared as floats with a small tolerance, because the conversion from Fahrenheit can round.
    EXPECT_FLOAT_EQ(reference->GetNewRealValue(), 30);
    this->Type(page.SlopeValue, QStringLiteral("-1"));
    EXPECT_EQ(slope->GetState(), TEditableItemState::pcsPending);
    EXPECT_FLOAT_EQ(slope->GetNewRealValue(), -1.8F);
    this->Render(page, "TempComp-Fahrenheit-Typed");
}

TYPED_TEST(MiniProcessPageKindsTest, FastChargeSettingsShowTheirOwnObjects)
{
    this->Online();
    auto& fc = *this->Rps->FastCharge;
    auto& page = this->template Open<typename TypeParam::TFastCharge>("Fast Charge");
    // Each control is paired with the object it must show, so two settings swapped on the page
    // would be noticed. The lambda lets the helper bring in a value through Poll(), which also
    // notifies the page.
    ExpectSettingsShowTheirOwnObjects({{page.VoltageValue, fc.Voltage},
                                       {page.VoltsThresholdValue, fc.VoltsThreshold},
                                       {page.DischargeThresholdValue, fc.AmpHrThreshold},
                                       {page.MaxDurationValue, fc.MaxDuration},
                                       {page.RechargeValue, fc.RechargePercentage}},
                                      [this](TMibObject* obj, const QString& text) { this->Poll({{obj, text}}); });
}

TYPED_TEST(MiniProcessPageKindsTest, CurrentLimitCaptionsCarryTheirUnitsAndTheReadingsShow)
{
    this->Online();
    auto& rps = *this->Rps;
    auto& bcl = *rps.BatteryCurrentLimit;
    auto& page = this->template Open<typename TypeParam::TCurrentLimit>("Battery Current Limit");
    this->Poll({{bcl.CurrentLimit, "20"}, {bcl.Deadband, "2"}, {bcl.VoltageStep, "0.1"},
                {rps.Voltages->OperatingVoltage, "53.2"}, {rps.Voltages->TargetVoltage, "53.5"},
                {rps.Batteries->BatteryCurrent, "-12.5"}});
    // These are the page's plain readings; the current limit is a setting and is checked on its
    // own below.
    const std::pair<QLabel*, TMibObject*> readings[] = {
        {page.VoltageStepValue, bcl.VoltageStep},
        {page.OperatingVoltageValue, rps.Voltages->OperatingVoltage},
        {page.TargetVoltageValue, rps.Voltages->TargetVoltage},
        {page.BatteryCurrentValue, rps.Batteries->BatteryCurrent},
    };
    for (const auto& [label, obj] : readings)
        EXPECT_EQ(label->text(), obj->GetValueAsString()) << label->objectName().toStdString();
    EXPECT_EQ(page.CurrentLimitValue->text(), bcl.CurrentLimit->GetValueAsString());
    this->Render(page, "BatteryCurrentLimit");

    // The captions carry the units the interface names; one that names none leaves each caption
    // as it was, never "()".
    TMibObjectSpec& limitSpec = *bcl.CurrentLimit->GetSpec();
    TMibObjectSpec& bandSpec = *bcl.Deadband->GetSpec();
    // The units are kept so that the specs can be put back at the end. The checks in the loop
    // don't stop the test when they fail, so the restore is still reached.
    const QString limitUnits = limitSpec.GetUnits();
    const QString bandUnits = bandSpec.GetUnits();
    const struct {
        const char* Units;
        const char* Limit;
        const char* Band;
    } steps[] = {
        {"", "Current Limit", "Dead Band"},
        {"A", "Current Limit (A)", "Dead Band (A)"},
        {"", "Current Limit (A)", "Dead Band (A)"},
    };
    // The order of the steps matters. The first finds the bare captions, the second adds "(A)",
    // and the third shows that empty units leave the "(A)" from the second in place.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Limit);
        limitSpec.SetUnits(QString::fromLatin1(step.Units));
        bandSpec.SetUnits(QString::fromLatin1(step.Units));
        // A changed spec reaches the captions at the next notification.
        rps.NotifyValuesChanged();
        EXPECT_EQ(this->CaptionOf(page, page.CurrentLimitValue), QLatin1String(step.Limit));
        EXPECT_EQ(this->CaptionOf(page, page.DeadBandValue), QLatin1String(step.Band));
    }
    limitSpec.SetUnits(limitUnits);
    bandSpec.SetUnits(bandUnits);
}

TYPED_TEST(MiniProcessPageKindsTest, ActiveVoltageControlShowsItsRangeAndVoltages)
{
    this->Online();
    auto& rps = *this->Rps;
    auto& page = this->template Open<typename TypeParam::TVoltageControl>("Active Voltage Control");
    this->Poll({{rps.ActiveVoltageControl->ControlOffsetLimit, "1.5"}, {rps.Voltages->BusVoltage, "53.5"},
                {rps.Voltages->ControlVoltage, "54.1"}, {rps.Voltages->TargetVoltage, "54"}});
    const std::pair<QLabel*, TMibObject*> readings[] = {
        {page.ControlRangeValue, rps.ActiveVoltageControl->ControlOffsetLimit},
        {page.BusVoltageValue, rps.Voltages->BusVoltage},
        {page.ControlVoltageValue, rps.Voltages->ControlVoltage},
        {page.TargetVoltageValue, rps.Voltages->TargetVoltage},
    };
    for (const auto& [label, obj] : readings) {
        EXPECT_EQ(label->text(), obj->GetValueAsString()) << label->objectName().toStdString();
        // If an object had no readable value, label and object could both say "?" and the
        // comparison above would pass; this rules that out.
        EXPECT_NE(label->text(), "?") << label->objectName().toStdString();
    }
    this->Render(page, "ActiveVoltageControl");
}

TYPED_TEST(MiniProcessPageKindsTest, EachPageHasItsHelpTopics)
{
    this->Online();
    using Help = std::vector<std::pair<QWidget*, int>>;
    // The topics every process page shares: the switch and the way back to the control summary.
    const auto shared = [](auto& page, int pageTopic, int statusTopic) {
        // A generic lambda, because the pages are different classes that share these member names.
        // The page and its content panel must carry the same topic.
        return Help{{&page, pageTopic}, {page.ContentPanel, pageTopic}, {page.StatusText, statusTopic},
                    {page.GoToControlSummary, 2132}};
    };
    const auto expectTopics = [](const Help& help) {
        // The object name in the message tells which control of the list has the wrong topic.
        for (const auto& [control, topic] : help)
            EXPECT_EQ(HelpContextOf(control), topic) << control->objectName().toStdString();
    };
    {
        // Each page gets its own block, because the next Open() destroys it and its reference must
        // not be used afterwards.
        auto& page = this->template Open<typename TypeParam::TTempComp>("Temperature Compensation");
        Help help = shared(page, 2200, 2209);
        help.insert(help.end(), {{page.TCCombo, 2180}, {page.TCChart, 2201}, {page.LowTempCutOffValue, 2202},
                                 {page.ReferenceTempValue, 2203}, {page.HighTempCutOffValue, 2204},
                                 {page.SlopeValue, 2205}, {page.BatteryTempValue, 2206}, {page.TempCompValue, 2207}});
        expectTopics(help);
    }
    {
        auto& page = this->template Open<typename TypeParam::TCurrentLimit>("Battery Current Limit");
        Help help = shared(page, 2450, 2455);
        // Operating voltage, battery current and target voltage have the same topics here as on
        // the control summary.
        help.insert(help.end(), {{page.BCLCombo, 2180}, {page.CurrentLimitValue, 2451}, {page.DeadBandValue, 2452},
                                 {page.VoltageStepValue, 2453}, {page.OperatingVoltageValue, 2427},
                                 {page.BatteryCurrentValue, 2428}, {page.TargetVoltageValue, 2430}});
        expectTopics(help);
    }
    {
        auto& page = this->template Open<typename TypeParam::TVoltageControl>("Active Voltage Control");
        Help help = shared(page, 2190, 2191);
        // The target voltage has a topic of its own on this page, 2194 and not the 2430 of the
        // current limit page, while control and bus voltage keep the topics of the control
        // summary.
        help.insert(help.end(), {{page.AVCCombo, 2180}, {page.ControlRangeValue, 2193}, {page.TargetVoltageValue, 2194},
                                 {page.ControlVoltageValue, 2432}, {page.BusVoltageValue, 2159}});
        expectTopics(help);
    }
}

}  // namespace
}  // namespace ovd::test
