// The Fyrna system summary and control summary pages on a registered release-3 device: gauges,
// their choices and view state, the state LEDs and texts, "?" before registration, the editable
// float voltage, the voltage-control image and the navigation of their buttons.

#include "FyrnaPagesWorld.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/Meter.h"
#include "app/controls/OurSpeedButton.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// Puts a device object behind the gauge page and the control summary page and reads the pages' own
// widgets. A test gets its device from Online(), opens a page by its caption path, then changes
// the device through Poll or by setting objects and flags directly. After a direct change to an
// open page comes NotifyValuesChanged or a Poll, because that is what makes the page read the
// device again; clicks on the page's own choices need neither. Navigation is checked through the
// paths the fixture's browser records.
class FyrnaSummaryPages : public FyrnaPagesWorld {};

TEST_F(FyrnaSummaryPages, TheGaugesShowTheirValuesAndANonFiniteOneRestsAtTheMinimum)
{
    TFyrna& rps = Online();
    auto& page = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voMinVoltage), "46"},
               {rps.Voltages->Object(TFyrnaVoltages::voMaxVoltage), "56"},
               {rps.Voltages->Object(TFyrnaVoltages::voSystemVoltage), "53.5"},
               {rps.Batteries->Object(TFyrnaBatteries::boBatteryCurrent), "-20"}});
    // No rectifier counted: a total current limit of 0.
    EXPECT_EQ(page.CurrentScale(), 200);
    // The scale is laid out on both sides of zero, so with a scale of 200 the discharge current of
    // -20 lies inside -200..200 and keeps its sign.
    EXPECT_EQ(page.BatteryCurrentGauge->MeterMinValue(), -200);
    EXPECT_EQ(page.BatteryCurrentGauge->MeterMaxValue(), 200);
    EXPECT_EQ(page.BatteryCurrentGauge->Value(), -20);
    // The polled minimum and maximum voltages become the ends of the meter, so its range follows
    // the device and is not fixed in the page.
    EXPECT_EQ(page.VoltageGauge->MeterMinValue(), 46);
    EXPECT_EQ(page.VoltageGauge->MeterMaxValue(), 56);
    // The text has two decimals, so 53.5 reads "53.50", while the gauge below takes the number
    // itself.
    EXPECT_EQ(page.Voltage->text(), "53.50");
    EXPECT_DOUBLE_EQ(page.VoltageGauge->Value(), 53.5);
    EXPECT_EQ(page.VoltageGauge->Caption(), "V");
    EXPECT_EQ(page.TemperatureGauge->Caption(), QString::fromUtf8("\u00B0C"));

    // Infinity goes straight into the object as a float, whereas Poll above is given its values as
    // text. The notification after it makes the page read the object again.
    rps.Voltages->Object(TFyrnaVoltages::voSystemVoltage)->SetRealValue(std::numeric_limits<float>::infinity());
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Voltage->text(), "N/A");
    // The needle rests at the polled minimum of 46, neither at 0 nor at the last good value of
    // 53.5.
    EXPECT_EQ(page.VoltageGauge->Value(), 46);
}

// The dictionary's locale chose Fahrenheit: every page shows the same battery temperature in it, with
// its unit.
TEST_F(FyrnaSummaryPages, ABatteryTemperatureShowsInTheUsersScaleWithItsUnit)
{
    TFyrna& rps = Online();
    Poll(rps, {{rps.Batteries->Object(TFyrnaBatteries::boBatteryTemperature), "25"}});
    // The device still holds 25 degrees Celsius; the scale changes what the pages show, not the
    // polled value.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    // The scale outlives this test, so the guard puts it back on every way out, a thrown exception
    // included. Left in Fahrenheit, it would upset tests in the same process that expect a Celsius
    // caption or a range ending at 50.
    const auto celsius = qScopeGuard([] { ResetTemperatureScale(); });
    const QString degrees = QString::fromUtf8("\u00B0F");

    auto& summary = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    rps.NotifyValuesChanged();
    // 25 * 9 / 5 + 32 = 77. Just the start of the text is compared, which leaves the decimals and
    // whatever follows them open.
    EXPECT_TRUE(summary.Temperature->text().startsWith(QStringLiteral("77"))) << summary.Temperature->text().toStdString();
    EXPECT_DOUBLE_EQ(summary.TemperatureGauge->Value(), 77);
    EXPECT_EQ(summary.TemperatureGauge->Caption(), degrees);
    // The end of the range is converted along with the value: 50 degrees Celsius become 122
    // Fahrenheit. Without that the needle and the scale would be in different units.
    EXPECT_DOUBLE_EQ(summary.TemperatureGauge->MeterMaxValue(), 122);
    // The fixture's panel is released before the second page is opened; summary must not be used
    // after this line.
    Panel.reset();

    auto& control = Open<TFyrnaControlSummaryForm>({"Control Processes"});
    rps.NotifyValuesChanged();
    EXPECT_TRUE(control.BatteryTempValue->text().startsWith(QStringLiteral("77")))
        << control.BatteryTempValue->text().toStdString();
    // On this page the unit stands in the label in front of the value, so the label has to follow
    // the scale as well.
    EXPECT_EQ(control.BatteryTempLabel->text(), QStringLiteral("Battery Temp (%1)").arg(degrees));
}

TEST_F(FyrnaSummaryPages, TheChoicesSetLabelsRangesAndCaptionsAndAreKeptInTheViewState)
{
    Online();
    auto& page = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    // At load: load current, percent power, DC, battery temperature 0..50 degrees.
    EXPECT_EQ(page.CurrentLabel->text(), "Load Current");
    EXPECT_EQ(page.PowerLabel->text(), "Percent Power");
    EXPECT_EQ(page.TemperatureLabel->text(), "Battery Temperature");
    EXPECT_EQ(page.TemperatureGauge->MeterMaxValue(), 50);
    EXPECT_TRUE(page.ACrbn->isEnabled()) << "release 3 has the AC mean current";

    // The four clicks take the opposite of the choices at load, so the four saved Booleans below
    // must all come out false.
    page.RectifierCurrentRadBtn->click();
    page.TotalPowerRadBtn->click();
    page.RectifierTempRadBtn->click();
    page.ACrbn->click();
    // No notification is sent after the clicks: the labels, caption and range must change with the
    // click itself.
    EXPECT_EQ(page.CurrentLabel->text(), "Rectifier Current");
    EXPECT_EQ(page.PowerLabel->text(), "Total Power");
    EXPECT_EQ(page.PowerGauge->Caption(), "kW");
    EXPECT_EQ(page.TemperatureLabel->text(), "Rectifier Temperature");
    // The range belongs to the chosen temperature: it ended at 50 for the battery and ends at 120
    // for the rectifier.
    EXPECT_EQ(page.TemperatureGauge->MeterMaxValue(), 120);

    // Four Booleans in order: percent power, load current, battery temperature, DC.
    QByteArray bytes;
    {
        // The inner block ends the writer's life before bytes is read.
        TWriter writer(bytes);
        page.CreateFormState()->SaveToWriter(writer);
    }
    // Two readers run over the same bytes. This one stops just behind the class name, where
    // CreateRpsFormState needs it; the second one below uses up the Booleans for the check of
    // their order.
    TReader reader(bytes);
    ASSERT_EQ(reader.ReadIdent(), "TFyrnaSummaryGaugeFormState");
    TReader fields(bytes);
    fields.ReadIdent();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(fields.ReadBoolean()) << i;
    // The name is passed in because it has already been read; the state takes its fields from the
    // reader's present position.
    std::unique_ptr<TRpsFormState> state = CreateRpsFormState(reader, "TFyrnaSummaryGaugeFormState");
    ASSERT_NE(state, nullptr) << "registered with the node";

    auto& again = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    // Applying the state must do more than check the radio buttons: the power label and the
    // temperature range tested below have to follow the restored choices too.
    again.ApplyFormState(*state);
    EXPECT_TRUE(again.TotalPowerRadBtn->isChecked());
    EXPECT_FALSE(again.PercentPowerRadBtn->isChecked());
    EXPECT_TRUE(again.RectifierCurrentRadBtn->isChecked());
    EXPECT_TRUE(again.RectifierTempRadBtn->isChecked());
    EXPECT_TRUE(again.ACrbn->isChecked());
    EXPECT_FALSE(again.DCrbn->isChecked());
    EXPECT_EQ(again.PowerLabel->text(), "Total Power");
    EXPECT_EQ(again.TemperatureGauge->MeterMaxValue(), 120);
}

TEST_F(FyrnaSummaryPages, ARelease2DeviceCannotChooseTheACMeanCurrent)
{
    // The arguments 60 and 38 make this the release-2 device; Online() without arguments gives the
    // one on which the AC choice is enabled.
    Online(60, 38);
    auto& page = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    EXPECT_FALSE(page.ACrbn->isEnabled());
}

TEST_F(FyrnaSummaryPages, StateTextsAndLedsFollowTheCodesAndAreOffBeforeRegistration)
{
    TFyrna& rps = Online();
    // Cleared before the page is opened, so its very first display must already be the
    // unregistered one, without a notification.
    rps.Registered = false;
    auto& page = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(page.ProcessLed(i).State(), 0) << i;
        EXPECT_EQ(page.ProcessStatus[static_cast<size_t>(i)]->text(), "Unknown");
    }

    rps.Registered = true;
    // Temperature compensation has index 0 on this page and the battery current limit index 6. One
    // is enabled and the other disabled, so both registered LED states are seen.
    rps.TemperatureCompensation->EnableObject()->SetIntegerValue(kFyrnaEnabled);
    rps.BatteryCurrentLimit->EnableObject()->SetIntegerValue(0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.ProcessStatus[0]->text(), "Enabled");
    // The LED states in this test are 0 for unknown, 1 for disabled and 2 for enabled.
    EXPECT_EQ(page.ProcessLed(0).State(), 2);
    EXPECT_EQ(page.ProcessStatus[6]->text(), "Disabled");
    EXPECT_EQ(page.ProcessLed(6).State(), 1);
    // State in the table is a pointer to a member function, called here on rps. Comparing LED i
    // with table row i finds LEDs that are out of step with the table's order.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(page.ProcessLed(i).State(), (rps.*FyrnaProcessButtons()[static_cast<size_t>(i)].State)()) << i;
}

TEST_F(FyrnaSummaryPages, TheButtonsGoToTheirPages)
{
    Online();
    auto& summary = Open<TFyrnaSummaryGaugeForm>({"System Summary"});
    // A click leaves its path in Browser.Paths, so the list below checks targets, order and number
    // of navigations at once.
    summary.ProcessButtons[1]->click();
    summary.ProcessButtons[7]->click();
    summary.GoToControlSummary->click();
    summary.GoToAlarms->click();
    summary.GoToSystemSummary->click();
    EXPECT_EQ(Browser.Paths, (QStringList{"\\Plant\\Control Processes\\Manual Equalise",
                                          "\\Plant\\Control Processes\\Discharge Test", "\\Plant\\Control Processes",
                                          "\\Plant\\Alarm Configuration", "\\Plant"}));

    // Emptied so that the second list holds the control summary's clicks alone.
    Browser.Paths.clear();
    auto& control = Open<TFyrnaControlSummaryForm>({"Control Processes"});
    // "Temp Comp" leads to the temperature compensation page.
    control.ProcessButtons[5]->click();
    // The indexes differ between the two pages: temperature compensation is 0 on the gauge page
    // and 5 here, while the battery current limit is 6 on both.
    control.ProcessButtons[6]->click();
    control.GoToSystemSummary->click();
    EXPECT_EQ(Browser.Paths, (QStringList{"\\Plant\\Control Processes\\Temperature Compensation",
                                          "\\Plant\\Control Processes\\Battery Current Limit", "\\Plant"}));
}

TEST_F(FyrnaSummaryPages, TheControlSummaryShowsQuestionMarksUntilRegisteredAndEditsTheFloatVoltage)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    auto& page = Open<TFyrnaControlSummaryForm>({"Control Processes"});
    rps.NotifyValuesChanged();
    for (QLabel* text : {page.MaxVoltageValue, page.MinVoltageValue, page.BatteryCurrentValue, page.BusVoltageValue,
                         page.OperatingVoltageValue, page.TargetVoltageValue, page.ControlVoltageValue,
                         page.BatteryTempValue})
        EXPECT_EQ(text->text(), "?") << text->objectName().toStdString();
    // Tested apart from the loop because it is the field that takes typing, not one of the labels.
    EXPECT_EQ(page.FloatVoltageValue->text(), "?");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(page.Led(i).State(), 0);
    // The image has the same three states as the LEDs: 0 while unregistered, 1 for disabled and 2
    // for enabled.
    EXPECT_EQ(page.AvcState(), 0);
    EXPECT_EQ(page.BatteryTempLabel->text(), QString::fromUtf8("Battery Temp (\u00B0C)"));

    rps.Registered = true;
    // Set ahead of the Poll, whose refresh then shows the disabled state together with the
    // voltages.
    rps.VoltageControl->EnableObject()->SetIntegerValue(0);
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage), "54"},
               {rps.Voltages->Object(TFyrnaVoltages::voMaxVoltage), "57"}});
    // The expected text is the object's own string, so the page must add no formatting of its own.
    EXPECT_EQ(page.MaxVoltageValue->text(), rps.Voltages->Object(TFyrnaVoltages::voMaxVoltage)->GetValueAsString());
    EXPECT_EQ(page.FloatVoltageValue->text(), rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage)->GetValueAsString());
    EXPECT_EQ(page.AvcState(), 1);
    // The typing further down needs an enabled field, so the test stops here if it is not.
    ASSERT_TRUE(page.FloatVoltageValue->isEnabled());

    // The image is drawn again only when the voltage-control code changes.
    const qint64 drawn = page.AVCStateImage->pixmap().cacheKey();
    // A QPixmap's cacheKey identifies its contents, so an unchanged key after a notification shows
    // that no new image was drawn.
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.AVCStateImage->pixmap().cacheKey(), drawn);
    rps.VoltageControl->EnableObject()->SetIntegerValue(kFyrnaEnabled);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.AvcState(), 2);
    EXPECT_NE(page.AVCStateImage->pixmap().cacheKey(), drawn);

    // Typed: a pending change of the float voltage.
    Type(page.FloatVoltageValue, "55");
    // The pending state and the new value belong to the editable kind of object, hence the cast
    // and the null check.
    auto* floatVoltage = dynamic_cast<TEditableMibObject*>(rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage));
    ASSERT_NE(floatVoltage, nullptr);
    EXPECT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending);
    // The typed text waits here as the new value until it is sent.
    EXPECT_EQ(floatVoltage->GetNewValueAsString(), "55");

    // Taking away the right to change the configuration locks the field at the next notification,
    // even with a change still pending in it.
    Main->User.SetRight(ar_ConfigChanges, false);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.FloatVoltageValue->isEnabled());
}

}  // namespace
}  // namespace ovd::test
