// The Lisko's battery-test page: its three guards as tables of cases, the time axis's step as data,
// and the page through its widgets: axis titles and the temperature's axis by scale, the chart
// following the results (also on the sample message), the legend colours, a failed test holding
// Start until the latched alarms are reset, and the buttons' confirmed clicks.

#include "LiskoPagesWorld.h"
#include "../../../app/browser/ModalAnswer.h"

#include "app/pages/TestChart.h"
#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "platform/Messages.h"

#include <QCategoryAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScopeGuard>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Tests the battery-test rules first as plain functions, fed with a facts structure or with
// durations, and then through an open page. The page tests write into the battery test's objects,
// announce the change through Rps, and read labels, tool tips and chart series back; samples go
// into the result list and are announced by their own message. Times are fractions of a day, so a
// minute is 1.0 / 1440. The temperature scale is shared beyond a single page, so tests that change
// it put it back through a scope guard, even when an assertion ends them early.
const QStringList kBatteryTestPage{QStringLiteral("Control Processes"), QStringLiteral("Battery Test")};

TEST(LiskoBatteryTestChecks, TheFirstRuleThatAppliesDecides)
{
    // The baseline meets every condition for a start. A case changes only the facts it names, so
    // its outcome can be put down to those.
    TLiskoBatteryTestFacts ready;
    ready.Online = true;
    ready.Enabled = true;
    ready.TerminationVoltage = 44;
    ready.BusVoltage = 52;
    ready.State = 7;
    struct TCase {
        std::function<void(TLiskoBatteryTestFacts&)> Change;
        bool Allowed;
        const char* Hint;
    };
    // Cases that break two rules at once fix the order of the rules: offline and disabled together
    // must give the comms hint, disabled with a mains failure the disabled hint. A bus at 44
    // against a termination voltage of 44 is refused, so equality already counts as too low.
    const TCase starts[] = {
        {[](auto&) {}, true, "Start Battery Test."},
        {[](auto& f) { f.Online = false; f.Enabled = false; }, false, "Cannot start a battery test until comms are established."},
        {[](auto& f) { f.Enabled = false; f.MainsFail = true; }, false, "Cannot start a battery test because it is disabled."},
        {[](auto& f) { f.MainsFail = true; f.Active = true; }, false, "Cannot start a battery test because there is a mains fail alarm."},
        {[](auto& f) { f.BusVoltage = 44; f.Starting = true; }, false,
         "Cannot start a battery test because the bus voltage is less than the termination voltage."},
        // A bus voltage not known leaves the decision to the controller.
        {[](auto& f) { f.BusVoltage = NAN; }, true, "Start Battery Test."},
        {[](auto& f) { f.Starting = true; f.Active = true; }, false,
         "Cannot start a battery test because the battery test is already starting."},
        {[](auto& f) { f.Stopping = true; f.Active = true; }, false,
         "Cannot start a battery test because the battery test is already stopping."},
        {[](auto& f) { f.Active = true; f.Failed = true; }, false,
         "Cannot start a battery test because the battery test is already active."},
        {[](auto& f) { f.Failed = true; f.SettingsEdited = true; }, false,
         "A previous test has failed, further test are inhibited until the alarms are reset."},
        {[](auto& f) { f.SettingsEdited = true; }, false,
         "Cannot start battery test because some of it's configuration items have been edited."},
    };
    for (const TCase& c : starts) {
        // A fresh copy for each case keeps one case's changes out of the next.
        TLiskoBatteryTestFacts f = ready;
        c.Change(f);
        EXPECT_EQ(LiskoBatteryTestStartCheck(f), (TCommandCheck{c.Allowed, QString::fromLatin1(c.Hint)})) << c.Hint;
    }
    // The stop and clear cases start from a running test instead, with both the state and the
    // Active flag set.
    ready.State = 8;
    ready.Active = true;
    // State 6 is refused as not active although the Active flag is still true, so the stop rule
    // goes by the state. That refusal also comes before the one for a stop already under way.
    const TCase stops[] = {
        {[](auto&) {}, true, "Stop Battery Test."},
        {[](auto& f) { f.Online = false; }, false, "Cannot stop a battery test until comms are established."},
        {[](auto& f) { f.State = 6; f.Stopping = true; }, false, "Cannot stop a battery test because it is not Active."},
        {[](auto& f) { f.Stopping = true; f.SettingsEdited = true; }, false,
         "Cannot stop a battery test because it is already stopping."},
        {[](auto& f) { f.SettingsEdited = true; }, false,
         "Cannot stop battery test because some of it's configuration items have been edited."},
    };
    for (const TCase& c : stops) {
        TLiskoBatteryTestFacts f = ready;
        c.Change(f);
        EXPECT_EQ(LiskoBatteryTestStopCheck(f), (TCommandCheck{c.Allowed, QString::fromLatin1(c.Hint)})) << c.Hint;
    }
    // Missing results are reported first. A running test then blocks clearing only while online:
    // the first case has results and Active set but is offline, and is allowed; the third differs
    // only in being online, and is refused.
    const TCase clears[] = {
        {[](auto& f) { f.HasResults = true; f.Online = false; }, true, "Clear test results."},
        {[](auto& f) { f.Active = false; }, false, "There are no results to clear."},
        {[](auto& f) { f.HasResults = true; }, false, "Cannot clear test results while a battery test is Active."},
        {[](auto& f) { f.HasResults = true; f.Active = false; }, true, "Clear test results."},
    };
    for (const TCase& c : clears) {
        TLiskoBatteryTestFacts f = ready;
        c.Change(f);
        EXPECT_EQ(LiskoBatteryTestClearCheck(f), (TCommandCheck{c.Allowed, QString::fromLatin1(c.Hint)})) << c.Hint;
    }
}

TEST(LiskoBatteryTestChart, TheTimeAxisStepsInTenthsOfTheDurationAtLeastTenMinutes)
{
    const double minute = 1.0 / 1440;
    struct TCase {
        double Duration;
        double LatestMinutes;
        double Step;
        double Maximum;
    };
    // The step is a tenth of the duration but at least 10 minutes: 600 gives 60, 1440 gives 144,
    // 20 would give 2 and is raised to 10, and an unknown duration also gives 10. The maximum is
    // the first multiple of the step beyond the latest sample, so a sample at exactly 60 with step
    // 60 moves the axis on to 120.
    const TCase cases[] = {
        {600, 0, 60, 60}, {600, 65, 60, 120}, {600, 60, 60, 120}, {20, 3, 10, 10},
        {20, 25, 10, 30}, {NAN, 11, 10, 20}, {1440, 200, 144, 288},
    };
    for (const TCase& c : cases) {
        // The tolerance is in days; 1e-9 of a day is under a tenth of a millisecond.
        EXPECT_NEAR(LiskoTestTimeStep(c.Duration), c.Step * minute, 1e-9) << c.Duration;
        EXPECT_NEAR(LiskoTestTimeAxisMaximum(c.LatestMinutes * minute, c.Duration), c.Maximum * minute, 1e-9)
            << c.Duration << " " << c.LatestMinutes;
    }
}

class LiskoBatteryTestPage : public LiskoPagesWorld {
protected:
    TLiskoBatteryTest& Test() { return *Rps->BatteryTest; }
    // Enabled in that state with a 600-minute test, the bus above the termination voltage.
    void Reports(int state)
    {
        Test().Enable->SetIntegerValue(255);
        Test().State->SetIntegerValue(state);
        Test().Duration->SetIntegerValue(600);
        Test().TerminationVoltage->SetRealValue(44.0f);
        // 52 V over a termination voltage of 44 keeps the voltage rule from refusing a start, so
        // the state passed in is what decides in the tests.
        Rps->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acSystemBusVoltage).ValueObject->SetRealValue(52.0f);
        // The notification comes after the last value, so the page never sees a half-written set.
        Rps->NotifyValuesChanged();
    }
    // A sample minutes after the start, announced as the element announces it.
    void Sample(double minutes, float voltage, float current, float temperature)
    {
        auto result = std::make_unique<TLiskoBatteryTestResult>();
        // The stamp is counted from StartTime, so a test that checks chart positions has to set
        // StartTime before adding samples.
        result->TimeStamp = Test().StartTime + minutes / 1440;
        result->FloatVoltage = voltage;
        result->BoostBusCurrent = current;
        result->BatteryTemperature = temperature;
        Test().Results.push_back(std::move(result));
        // The list owns the sample by now and the local pointer is empty after the move, so the
        // address is taken from the list's last entry. The message only lends it: it is valid as
        // long as that entry stays in Results.
        TMessage message{WM_LISKO_BATTERY_TEST_SAMPLE, 0, reinterpret_cast<LParam>(Test().Results.back().get())};
        Rps->NotifyObservers(message);
    }
    static QColor TextColour(const QLabel* text) { return text->palette().color(QPalette::WindowText); }
};

TEST_F(LiskoBatteryTestPage, AxisTitlesAndTheTemperaturesAxisFollowTheScale)
{
    for (const auto& [scale, left, right, onRight] :
         {std::tuple{TTemperatureScale::kCelsius, "Volts         \u00B0C", "Amps (-ve)", false},
          std::tuple{TTemperatureScale::kFahrenheit, "Volts", "Amps (-ve)     \u00B0F", true}}) {
        // The scale is set before the page is opened, so each pass checks a page built under its
        // own scale; the guard resets it at the end of the pass.
        GetTemperatureScale().SetScale(scale);
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        TLiskoBatteryTestForm& page = Open<TLiskoBatteryTestForm>(kBatteryTestPage);
        EXPECT_EQ(page.ResultsChart->LeftAxis->titleText(), QString::fromUtf8(left));
        EXPECT_EQ(page.ResultsChart->RightAxis->titleText(), QString::fromUtf8(right));
        // The battery temperature shares the volts axis in Celsius and moves to the amps axis in
        // Fahrenheit, matching the side whose title carries the degree sign.
        EXPECT_EQ(page.ResultsChart->BatteryTemperatureSeries->attachedAxes().contains(page.ResultsChart->RightAxis),
                  onRight);
        EXPECT_EQ(page.BottomAxis->titleText(), "Elapsed Time  (hrs:mins)");
    }
}

TEST_F(LiskoBatteryTestPage, UnknownUntilRegisteredThenTheValuesAndTheElapsedMinutes)
{
    TLiskoBatteryTestForm& page = Open<TLiskoBatteryTestForm>(kBatteryTestPage);
    Rps->NotifyValuesChanged();
    for (QLabel* text : {page.ElapsedTimeValue, page.BusVoltageValue, page.BatteryCurrentValue, page.BatteryTempValue})
        EXPECT_EQ(text->text(), "?");
    EXPECT_EQ(page.StartButton->toolTip(), "Cannot start a battery test until comms are established.");

    Online(true);
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto back = qScopeGuard([] { ResetTemperatureScale(); });
    BatteryTemperature().SetRealValue(25.0f);
    // The 0.2 of a minute puts the clock 12 seconds past the whole minute, so neither rounding in
    // the day fraction nor a slow run tips the expected 30 to 29 or 31.
    Test().StartTime = NowDateTime() - 30.2 / 1440;
    Reports(TLiskoBatteryTest::kActiveState);
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.ElapsedTimeValue->text(), "30");
    EXPECT_EQ(page.BusVoltageValue->text().toDouble(), 52.0);
    // 25 degrees Celsius is 25 * 9 / 5 + 32 = 77 Fahrenheit.
    EXPECT_EQ(page.BatteryTempValue->text().toDouble(), 77.0);
    EXPECT_TRUE(page.StopButton->isEnabled());
    EXPECT_EQ(page.StopButton->toolTip(), "Stop Battery Test.");
    // StartTime is still set here, so the "0" comes from the state: without a running test the
    // clock is not consulted.
    Test().State->SetIntegerValue(0);
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0");

    // A test that was running, or had failed, before the program watched: its start is not known.
    Test().StartTime = 0;
    for (int state : {TLiskoBatteryTest::kActiveState, TLiskoBatteryTest::kFailedState}) {
        Reports(state);
        EXPECT_EQ(page.ElapsedTimeValue->text(), "?") << state;
    }
}

TEST_F(LiskoBatteryTestPage, TheChartFollowsTheResultsAndStartsAgainWhenTheyShrink)
{
    Online(true);
    TLiskoBatteryTestForm& page = Open<TLiskoBatteryTestForm>(kBatteryTestPage);
    Test().StartTime = NowDateTime();
    Reports(TLiskoBatteryTest::kActiveState);
    TTestChart& chart = *page.ResultsChart;
    EXPECT_EQ(TextColour(page.BusVoltageValue), page.palette().color(QPalette::WindowText));
    // With no samples yet the axis shows one step, a tenth of the 600-minute duration.
    EXPECT_NEAR(page.BottomAxis->max(), 60.0 / 1440, 1e-9);

    // The scale changes while the page is open, and the samples that follow must already be
    // charted in it.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto back = qScopeGuard([] { ResetTemperatureScale(); });
    Sample(0, 52.0f, -100.0f, 20.0f);
    Sample(65, 48.0f, -520.0f, NAN);
    ASSERT_EQ(chart.BusVoltageSeries->count(), 2);
    // The x value is the time since the start, not the sample's time stamp.
    EXPECT_NEAR(chart.BusVoltageSeries->at(1).x(), 65.0 / 1440, 1e-6);
    EXPECT_EQ(chart.BusVoltageSeries->at(1).y(), 48.0);
    // Discharge charted upwards; the temperature in the user's scale, a missing one left out.
    EXPECT_EQ(chart.BatteryCurrentSeries->at(1).y(), 520.0);
    ASSERT_EQ(chart.BatteryTemperatureSeries->count(), 1);
    // 20 degrees Celsius is charted as 20 * 9 / 5 + 32 = 68. The second sample has no temperature,
    // so this series has one point while the voltage has two.
    EXPECT_DOUBLE_EQ(chart.BatteryTemperatureSeries->at(0).y(), 68.0);
    // The larger charted current is 520, and the axis extends past it to 600.
    EXPECT_EQ(chart.RightAxis->max(), 600.0);
    // The sample at 65 minutes lies beyond the first 60-minute step, so the axis grows to two
    // steps, with a label at each step and at zero.
    EXPECT_NEAR(page.BottomAxis->max(), 120.0 / 1440, 1e-9);
    EXPECT_EQ(page.BottomAxis->categoriesLabels(), (QStringList{"0:00", "1:00", "2:00"}));
    // StartTime was set moments ago, so the clock alone would give 0; the 65 comes from the latest
    // sample.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "65");
    // The value labels serve as the legend and take their series' colours once there are results
    // to chart.
    EXPECT_EQ(TextColour(page.BusVoltageValue), QColor(Qt::red));
    EXPECT_EQ(TextColour(page.BatteryTempValue), QColor(Qt::blue));

    // A new test: fewer results than charted points.
    Test().Results.erase(Test().Results.begin());
    // No sample message is sent for the removal; the page has to notice from the count, one result
    // against two charted points.
    Rps->NotifyValuesChanged();
    ASSERT_EQ(chart.BusVoltageSeries->count(), 1);
    // The remaining point must be the 48 V one. Merely cutting the series down to one point would
    // have left the 52 V one.
    EXPECT_EQ(chart.BusVoltageSeries->at(0).y(), 48.0);
}

TEST_F(LiskoBatteryTestPage, AFailedTestHoldsStartUntilTheLatchedAlarmsAreReset)
{
    Online(true);
    TLiskoBatteryTestForm& page = Open<TLiskoBatteryTestForm>(kBatteryTestPage);
    // The other conditions for a start are met by the values Reports writes, so the failed state
    // alone holds the button.
    Reports(TLiskoBatteryTest::kFailedState);
    EXPECT_EQ(page.StatusText->text(), "Failed");
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(),
              "A previous test has failed, further test are inhibited until the alarms are reset.");
    // The reset clears the controller's failed state.
    Reports(0);
    EXPECT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(), "Start Battery Test.");
}

TEST_F(LiskoBatteryTestPage, ClicksAreConfirmedThenTheElementActs)
{
    Online(true);
    TLiskoBatteryTestForm& page = Open<TLiskoBatteryTestForm>(kBatteryTestPage);
    Reports(0);
    QStringList question;
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StartButton->click();
    EXPECT_TRUE(question.join(QString()).contains("Start battery test?"));
    // Answering "No" must leave the element untouched, so the same button can be clicked again
    // below.
    EXPECT_FALSE(Test().IsStarting());
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    EXPECT_TRUE(Test().IsStarting());
    // The button is disabled by the click itself, before any notification from the device.
    EXPECT_FALSE(page.StartButton->isEnabled());

    // Results of an ended test are cleared after the question; the chart empties and the legend
    // goes back to the window-text colour.
    Test().Starting = false;
    // The state is still 0, so this sample counts as the result of an ended test, and Clear
    // becomes available.
    Sample(0, 52.0f, -100.0f, 20.0f);
    Rps->NotifyValuesChanged();
    ASSERT_TRUE(page.ClearButton->isEnabled());
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page.ClearButton->click();
    // Each question's text is added to the list, which still holds the one about starting, so the
    // last entry is the one to check.
    EXPECT_TRUE(question.last().contains("Clear battery test results?"));
    EXPECT_EQ(Test().GetResultCount(), 0);
    EXPECT_EQ(page.ResultsChart->BusVoltageSeries->count(), 0);
    EXPECT_EQ(TextColour(page.BusVoltageValue), page.palette().color(QPalette::WindowText));
    EXPECT_FALSE(page.ClearButton->isEnabled());
    EXPECT_EQ(page.ClearButton->toolTip(), "There are no results to clear.");
}

}  // namespace
}  // namespace ovd::test
