/*
 * Ties the battery test's settings, commands and results to the controls and the live chart. Facts
 * gathers the device's state into one plain value, from which the start, stop and clear rules
 * decide whether a button is allowed. Samples reach the chart through UpdateChart, which adds only
 * those not yet plotted and then fits the time axis; it runs on a sample message, on each refresh
 * of the values and after a clear.
 */
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"

#include "app/pages/ProcessForm.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/TestChart.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "platform/Messages.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace ovd {
namespace {

constexpr int kTestMainsFailAlarm = 15;
// Times are counted in days, so a difference times 1440 gives minutes.
constexpr double kTestMinutesPerDay = 1440;

// Whole minutes since the test began; "?" for a test that began before the program watched it,
// whose start the device does not tell.
QString ElapsedMinutesText(const TLiskoBatteryTest& test, TDateTime at)
{
    if (test.StartTime == 0)
        return TUnknownValueTexts::Unknown();
    // Rounded to the nearest minute, not cut off: a difference of 0.0625 days gives 90.
    return QString::number(std::llround((at - test.StartTime) * kTestMinutesPerDay));
}

TMibObject* TestChannelValue(const TLisko& d, int position)
{
    // Null until the device has its analogue channels; callers then show "N/A".
    return d.AnalogueChannels ? d.AnalogueChannels->GetChannel(position).ValueObject.get() : nullptr;
}

}  // namespace

TLiskoBatteryTestForm::TLiskoBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "BTPanel")
{
    // Turns a member of the battery test into a getter that looks the object up at each call,
    // giving null while the device has no battery test.
    const auto of = [](auto member) {
        return [member](TLisko& d) -> TMibObject* { return d.BatteryTest ? (d.BatteryTest.get()->*member).get() : nullptr; };
    };
    BTCombo = AddCombo("Battery Test", "BTCombo", of(&TLiskoBatteryTest::Enable));
    TerminationVoltageValue =
        AddEdit("Termination Voltage (V)", "TerminationVoltageValue", of(&TLiskoBatteryTest::TerminationVoltage));
    DurationValue = AddEdit("Duration (mins)", "DurationValue", of(&TLiskoBatteryTest::Duration));
    ElapsedTimeValue = AddValue("Elapsed Time (mins)", "ElapsedTimeValue");
    // Each command pairs a rule with an action. The rule takes fresh Facts whenever it is asked,
    // so no button state is stored here.
    StartButton = AddCommand(
        "&Start", "StartButton", [this] { return LiskoBatteryTestStartCheck(Facts()); }, [this] { StartButtonClick(); });
    StopButton = AddCommand(
        "S&top", "StopButton", [this] { return LiskoBatteryTestStopCheck(Facts()); }, [this] { StopButtonClick(); });
    ClearButton = AddCommand(
        "&Clear Results", "ClearButton", [this] { return LiskoBatteryTestClearCheck(Facts()); },
        [this] { ClearButtonClick(); });

    BottomAxis = TTestChart::NewElapsedAxis();
    BottomAxis->setObjectName(QStringLiteral("BottomAxis"));
    ResultsChart = new TTestChart(ContentPanel, BottomAxis, kVoltageAxisMaximum, kCurrentAxisMaximum,
                                  {"BusVoltageValue", "BatteryCurrentValue", "BatteryTempValue"});
    // Ticks at round numbers: every 10 V, every 100 A.
    ResultsChart->LeftAxis->setTickCount(8);
    // A tick count includes both ends: 6 ticks split the 500 A range into five steps, as 8 split
    // the 70 V range into seven.
    ResultsChart->RightAxis->setTickCount(6);
    BusVoltageValue = FPanel.Values.Add(ResultsChart->BusVoltageText);
    BatteryCurrentValue = FPanel.Values.Add(ResultsChart->BatteryCurrentText);
    BatteryTempValue = FPanel.Values.Add(ResultsChart->BatteryTemperatureText);
    FPanel.ContentLayout()->addWidget(ResultsChart, 1);
    // Gives the empty chart a time axis before any sample arrives.
    FitTimeAxis();
}

void TLiskoBatteryTestForm::Initialise()
{
    TLiskoProcessForm::Initialise();
    ResultsChart->ResultsChart->chart()->setTitle(TranslateText(QStringLiteral("Active Test")));
    BottomAxis->setTitleText(TranslateText(QStringLiteral("Elapsed Time  (hrs:mins)")));
    ResultsChart->SetValueAxisTitles();
    ResultsChart->SetSeriesNames();
    // Must come after the axis titles are set, because it rewrites the text they hold at that
    // moment.
    FixDegreeSigns();
}

void TLiskoBatteryTestForm::FixDegreeSigns()
{
    QLabel* units = ResultsChart->BatteryTemperatureUnits;
    units->setText(WithTemperatureUnit(FixDegreeSign(units->text())));
    for (QValueAxis* axis : {ResultsChart->LeftAxis, ResultsChart->RightAxis})
        axis->setTitleText(WithTemperatureUnit(FixDegreeSign(axis->titleText())));
}

std::uint8_t TLiskoBatteryTestForm::State() const
{
    return Device->GetBatteryTestState();
}

TLiskoBatteryTestFacts TLiskoBatteryTestForm::Facts() const
{
    const TLisko& d = *Device;
    TLiskoBatteryTestFacts f;
    f.Online = d.IsOnline();
    f.State = d.GetBatteryTestState();
    // Looked up by alarm code, not by position in the list. An alarm that is not found, not fitted
    // or not active counts as no mains failure.
    const TLiskoAlarmState* mainsFail = d.Alarms ? d.Alarms->FindAlarmStateByCode(kTestMainsFailAlarm) : nullptr;
    f.MainsFail = mainsFail && mainsFail->IsFitted() && mainsFail->IsActive();
    // Not a number when there are no channels, so that an unknown voltage is not taken for 0 V.
    f.BusVoltage = d.AnalogueChannels
                       ? d.AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acSystemBusVoltage).Value()
                       : NAN;
    f.SettingsEdited = FPanel.Edits.AnyEdited();
    const TLiskoBatteryTest* test = d.BatteryTest.get();
    // Without a battery test the remaining facts keep their initial values.
    if (!test)
        return f;
    f.Enabled = test->IsEnabled();
    f.TerminationVoltage = ProcessNumberOf(test->TerminationVoltage.get());
    f.Starting = test->IsStarting();
    f.Stopping = test->IsStopping();
    f.Active = test->IsActive();
    f.Failed = test->IsFailed();
    f.HasResults = test->GetResultCount() > 0;
    return f;
}

void TLiskoBatteryTestForm::StartButtonClick()
{
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Start battery test"))))
        return;
    // The rule is applied again after the confirmation, since the mains, the comms or the test may
    // have changed while the question was open. Stopping does the same.
    if (LiskoBatteryTestStartCheck(Facts()).Allowed && Device->BatteryTest)
        Device->BatteryTest->Start();
}

void TLiskoBatteryTestForm::StopButtonClick()
{
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Stop battery test"))))
        return;
    if (LiskoBatteryTestStopCheck(Facts()).Allowed && Device->BatteryTest)
        Device->BatteryTest->Stop();
}

void TLiskoBatteryTestForm::ClearButtonClick()
{
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Clear battery test results"))) || !Device->BatteryTest)
        return;
    Device->BatteryTest->ClearResults();
    // Empties the plot at once, as the result count is now below the number charted; the
    // notification then refreshes whatever else follows the device's values.
    UpdateChart();
    Device->NotifyValuesChanged();
}

void TLiskoBatteryTestForm::ShowValues()
{
    // Comes first because plotting writes each new sample's time into ElapsedTimeValue; the line
    // for the running test below then replaces it with the time up to now.
    UpdateChart();
    const TLisko& d = *Device;
    const TLiskoBatteryTest* test = d.BatteryTest.get();
    // A failed test still counts as running while the test is enabled; in any other case the
    // elapsed time reads 0.
    const bool running = test && test->IsEnabled() && (test->IsActive() || test->IsFailed());
    SetStaticText(ElapsedTimeValue, running ? ElapsedMinutesText(*test, NowDateTime()) : QStringLiteral("0"));
    ShowValueOrNA(BusVoltageValue, TestChannelValue(d, TLiskoAnalogueChannels::acSystemBusVoltage));
    ShowValueOrNA(BatteryCurrentValue, TestChannelValue(d, TLiskoAnalogueChannels::acBoostBusCurrent));
    const TMibObject* temperature = TestChannelValue(d, TLiskoAnalogueChannels::acBatteryTemperature);
    // A channel value says nothing of its kind: the temperature is converted here.
    SetStaticText(BatteryTempValue, IsFiniteValue(temperature) ? CelsiusValueText(*temperature)
                                                               : TranslateText(QStringLiteral("N/A")));
}

void TLiskoBatteryTestForm::UpdateChart()
{
    const TLiskoBatteryTest* test = Device->BatteryTest.get();
    const int count = test ? test->GetResultCount() : 0;
    ResultsChart->SetValueColours(count > 0);
    // Fewer results than points means the results were cleared or started over, so plotting begins
    // again from the first.
    if (count < ResultsChart->ChartedCount())
        ResultsChart->Clear();
    // The charted count is also the index of the next result: with 5 points and 7 results, only
    // results 5 and 6 are added.
    for (int i = ResultsChart->ChartedCount(); i < count; ++i) {
        const TLiskoBatteryTestResult& result = test->GetResult(i);
        // In days from the test's origin, the unit of the time axis values.
        const double elapsed = result.TimeStamp - test->ElapsedOrigin();
        SetStaticText(ElapsedTimeValue, ElapsedMinutesText(*test, result.TimeStamp));
        const double temperature = result.BatteryTemperature;
        // A missing temperature stays not a number and is not converted, while the sample's
        // voltage and current are still passed on.
        ResultsChart->AddPoint({.X = elapsed,
                                .BusVoltage = result.FloatVoltage,
                                .BatteryCurrent = result.BoostBusCurrent,
                                .BatteryTemperature = std::isfinite(temperature) ? TemperatureToDisplay(temperature) : NAN});
    }
    ResultsChart->RaiseCurrentAxis();
    FitTimeAxis();
}

void TLiskoBatteryTestForm::FitTimeAxis()
{
    // The latest sample of any series: a device without a current channel still charts its voltage.
    double latest = 0;
    for (const QLineSeries* series : {ResultsChart->BatteryCurrentSeries, ResultsChart->BusVoltageSeries})
        for (const QPointF& point : series->points())
            latest = std::max(latest, point.x());
    const TLiskoBatteryTest* test = Device->BatteryTest.get();
    // Not a number when there is no battery test; the axis rules receive it as it is.
    const double duration = test ? ProcessNumberOf(test->Duration.get()) : NAN;
    const double maximum = LiskoTestTimeAxisMaximum(latest, duration);
    // Relabels the axis only when its end moves or it has no labels yet, so most samples leave it
    // alone.
    if (BottomAxis->max() != maximum || BottomAxis->count() == 0)
        TTestChart::SetElapsedAxis(BottomAxis, maximum, LiskoTestTimeStep(duration));
}

void TLiskoBatteryTestForm::RpsMessage(TMessage& message)
{
    if (message.Msg == WM_LISKO_BATTERY_TEST_SAMPLE) {
        // A sample redraws only the chart, not the whole page, and is dropped while the device is
        // not registered. Either way the message ends here and does not reach the base class.
        if (Device->Registered)
            UpdateChart();
        return;
    }
    TLiskoProcessForm::RpsMessage(message);
}

void TLiskoBatteryTestForm::SetHelpContexts()
{
    SetPageHelp(3270, 3271, BTCombo);
    // One row for each control besides the combo box, which SetPageHelp handles; a new control on
    // the page needs its own row.
    const std::pair<QWidget*, int> contexts[] = {
        {TerminationVoltageValue, 3279}, {DurationValue, 3276},        {ElapsedTimeValue, 3281},
        {BusVoltageValue, 3242},         {BatteryCurrentValue, 3289},  {BatteryTempValue, 3434},
        {ResultsChart->ResultsChart, 3290}, {StartButton, 3272},       {StopButton, 3273},
        {ClearButton, 3288},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

}  // namespace ovd
