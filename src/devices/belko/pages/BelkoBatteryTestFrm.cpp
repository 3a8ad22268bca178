/*
 * Lets the user set up, start, stop and reset the Belko's battery test, and charts its samples.
 * The constructor ties the edits to the test element's MIB objects and lays out the commands and
 * the chart. Each command passes through BatteryTestCheck, which gathers the facts of the moment;
 * the same check decides how the buttons are shown. Samples reach the chart by way of UpdateChart,
 * called both on a refresh of the values and on a message that a new sample has come, and it adds
 * only those not charted yet.
 */
#include "devices/belko/pages/BelkoBatteryTestFrm.h"

#include "app/pages/TestChart.h"
#include "core/TemperatureScale.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Messages.h"

#include <QDateTimeAxis>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

QString FormattedBy(const TMibObject* obj, double value)
{
    // The object's spec supplies the number format; without one the plain number is shown.
    return obj && obj->GetSpec() ? obj->GetSpec()->FormatReal(static_cast<float>(value)) : QString::number(value);
}

}  // namespace

TBelkoBatteryTestForm::TBelkoBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "BTPanel")
{
    using T = TBelkoBatteryTest;
    // Turns a member of the test element into a function that looks the object up in the device at
    // each call. It gives null while there is no battery test, so the fields can be built before
    // the elements exist.
    const auto of = [](TMibObject* T::*member) {
        return [member](TBelko& b) { return b.BatteryTest ? b.BatteryTest.get()->*member : nullptr; };
    };
    BTCombo = AddCombo("Battery Test", "BTCombo", of(&T::EnableObject));
    TerminationVoltageValue = AddEdit("Termination Voltage (V)", "TerminationVoltageValue", of(&T::TerminationVoltage));
    DurationValue = AddEdit("Duration (mins)", "DurationValue", of(&T::Duration));
    IntervalValue = AddEdit("Interval (days)", "IntervalValue", of(&T::Interval));
    LockoutValue = AddEdit("Lockout period (hours)", "LockoutValue", of(&T::LockoutPeriod));
    NextActiveTimeValue = AddValue("Next Active on", "NextActiveTimeValue");
    NextActiveTimeValue->setMinimumWidth(2 * TControlProcessPanel::kValueWidth);
    LockoutRemaining = AddValue("Lockout Remaining", "LockoutRemaining");
    StartButton = AddTestCommand("&Start", "StartButton", TBelkoBatteryTestCommand::Start);
    StopButton = AddTestCommand("S&top", "StopButton", TBelkoBatteryTestCommand::Stop);
    ResetButton = AddTestCommand("&Reset Status", "ResetButton", TBelkoBatteryTestCommand::Reset);

    BottomAxis = new QDateTimeAxis;
    BottomAxis->setObjectName(QStringLiteral("BottomAxis"));
    BottomAxis->setFormat(QStringLiteral("dd hh:mm"));
    BottomAxis->setTitleText(QStringLiteral("Time (day hour:min)"));
    const QDateTime now = QDateTime::currentDateTime();
    // A first range of one hour, so that the axis has a span before any sample sets its start.
    BottomAxis->setRange(now, now.addSecs(3600));
    Chart = new TTestChart(ContentPanel, BottomAxis, kVoltageAxisMaximum, kCurrentAxisMaximum,
                           {"BusVoltageValue", "BatteryCurrentValue", "BatteryTempValue"});
    // The chart owns these three labels; adding them to the panel's values lets ShowValue fill
    // them like the page's other values.
    BusVoltageValue = FPanel.Values.Add(Chart->BusVoltageText);
    BatteryCurrentValue = FPanel.Values.Add(Chart->BatteryCurrentText);
    BatteryTempValue = FPanel.Values.Add(Chart->BatteryTemperatureText);
    BatteryTempCaption = Chart->BatteryTemperatureUnits;
    FPanel.ContentLayout()->addWidget(Chart, 1);
}

void TBelkoBatteryTestForm::Initialise()
{
    TBelkoProcessForm::Initialise();
    Chart->SetValueAxisTitles();
    Chart->SetSeriesNames();
    // Runs after the axis titles are set, because it rewrites their text with the temperature unit
    // in use.
    FixDegreeSigns();
}

void TBelkoBatteryTestForm::FixDegreeSigns()
{
    for (QLabel* text : {BatteryTempCaption})
        text->setText(WithTemperatureUnit(FixDegreeSign(text->text())));
    for (QValueAxis* axis : {Chart->LeftAxis, Chart->RightAxis})
        axis->setTitleText(WithTemperatureUnit(FixDegreeSign(axis->titleText())));
}

std::uint8_t TBelkoBatteryTestForm::State() const
{
    return Device->GetBatteryTestState();
}

QPushButton* TBelkoBatteryTestForm::AddTestCommand(const char* caption, const char* name,
                                                   TBelkoBatteryTestCommand command)
{
    return FPanel.AddButton(caption, name, [this, command] { Issue(command); });
}

TCommandCheck TBelkoBatteryTestForm::BatteryTestCheck(TBelkoBatteryTestCommand command) const
{
    const TBelkoBatteryTest* test = Device->BatteryTest.get();
    TBelkoBatteryTestFacts facts;
    facts.Online = Device->IsOnline();
    // Without a test element the device counts as not registered, and the facts in the block below
    // keep their defaults.
    facts.Registered = Device->Registered && test;
    facts.State = State();
    if (test) {
        facts.Enabled = test->IsEnabled();
        facts.Active = test->IsActive();
        facts.Failed = test->IsFailed();
        facts.TerminationVoltage = NumberOf(test->TerminationVoltage);
        facts.StartSent = test->StartSent;
        facts.StopSent = test->StopSent;
        facts.ResetSent = test->ResetSent;
        facts.LockoutKnown = test->LockoutRemaining && test->LockoutRemaining->GetValueIsSet();
        facts.LockoutRemaining = NumberOf(test->LockoutRemaining);
    }
    // Mains failure and bus voltage come from other elements, each of which may be missing; a null
    // object is passed to NumberOf for the voltage.
    facts.MainsFail = Device->AlarmElement && Device->AlarmElement->IsMainsFail();
    facts.BusVoltage = NumberOf(Device->Voltages ? Device->Voltages->BusVoltage : nullptr);
    facts.Edited = FPanel.Edits.AnyEdited();
    return BelkoBatteryTestCheck(command, facts);
}

void TBelkoBatteryTestForm::Issue(TBelkoBatteryTestCommand command)
{
    // The edit control is left first, so that the check below sees the edits as they stand
    // afterwards.
    LeaveEditControl();
    // The check comes after the question, because the device's state can change while the user is
    // deciding. The dereference below relies on it refusing a command when Registered is false, as
    // it is without a test element.
    if (!ConfirmControlAction(BelkoBatteryTestAction(command)) || !BatteryTestCheck(command).Allowed)
        return;
    TBelkoBatteryTest& test = *Device->BatteryTest;
    switch (command) {
    case TBelkoBatteryTestCommand::Start:
        test.Start();
        break;
    case TBelkoBatteryTestCommand::Stop:
        test.Stop();
        break;
    case TBelkoBatteryTestCommand::Reset:
        test.ResetFailed();
        break;
    }
}

void TBelkoBatteryTestForm::ShowOwnCommands()
{
    ShowCommandCheck(StartButton, BatteryTestCheck(TBelkoBatteryTestCommand::Start));
    ShowCommandCheck(StopButton, BatteryTestCheck(TBelkoBatteryTestCommand::Stop));
    ShowCommandCheck(ResetButton, BatteryTestCheck(TBelkoBatteryTestCommand::Reset));
}

void TBelkoBatteryTestForm::ShowValues()
{
    // Goes first because it writes the samples' readings into the same three labels; the live
    // values below then replace them.
    UpdateChart();
    ShowValue(BusVoltageValue, Device->Voltages ? Device->Voltages->BusVoltage : nullptr);
    ShowValue(BatteryCurrentValue, Device->Batteries ? Device->Batteries->BatteryCurrent : nullptr);
    ShowValue(BatteryTempValue, Device->Batteries ? Device->Batteries->BatteryTemperature : nullptr);
    const TBelkoBatteryTest* test = Device->BatteryTest.get();
    const bool enabled = test && test->IsEnabled();
    ShowNextActive(NextActiveTimeValue, enabled, test ? test->StartTime : nullptr, test ? test->Interval : nullptr);
    // The remaining lockout is shown only for an enabled test whose value has been read. The
    // enabled flag already implies that the test exists, so the pointer needs no test of its own.
    if (enabled && test->LockoutRemaining && test->LockoutRemaining->GetValueIsSet()) {
        SetStaticText(LockoutRemaining, BelkoLockoutText(NumberOf(test->LockoutRemaining)));
    } else {
        ShowNotAvailable(LockoutRemaining);
    }
}

void TBelkoBatteryTestForm::UpdateChart()
{
    const TBelkoBatteryTest* test = Device->BatteryTest.get();
    const int count = test ? test->GetResultCount() : 0;
    // The colours are set again only when samples first appear or are all gone, not with each new
    // one.
    if ((count > 0) != FHadSamples) {
        FHadSamples = count > 0;
        Chart->SetValueColours(FHadSamples);
    }
    if (count == Chart->ChartedCount())
        return;
    // The device began a new test: its samples start again.
    if (count < Chart->ChartedCount())
        Chart->Clear();
    const TMibObject* busVoltage = Device->Voltages ? Device->Voltages->BusVoltage : nullptr;
    const TMibObject* current = Device->Batteries ? Device->Batteries->BatteryCurrent : nullptr;
    const TMibObject* temperature = Device->Batteries ? Device->Batteries->BatteryTemperature : nullptr;
    // The charted count is read again here, after a possible Clear. With 40 points charted and 43
    // samples only 40 to 42 are added; if a new test has 3 samples, the old points go first.
    for (int i = Chart->ChartedCount(); i < count; ++i) {
        const TBelkoBatteryTestResult& sample = test->GetResult(i);
        // The temperature is converted to the display unit before it is both written and plotted,
        // so the label and the curve agree.
        const double t = temperature && temperature->GetSpec()
                             ? temperature->GetSpec()->ToDisplayReal(sample.BatteryTemperature)
                             : sample.BatteryTemperature;
        SetStaticText(BusVoltageValue, FormattedBy(busVoltage, sample.BusVoltage));
        SetStaticText(BatteryCurrentValue, FormattedBy(current, sample.BatteryCurrent));
        SetStaticText(BatteryTempValue, FormattedBy(temperature, t));
        const QDateTime time = DateTimeToQDateTime(sample.Time);
        // The first sample moves the start of the axis to the start of the test. The end only
        // moves outwards, when a sample lies beyond it.
        if (i == 0)
            BottomAxis->setMin(time);
        if (time > BottomAxis->max())
            BottomAxis->setMax(time);
        Chart->AddPoint({static_cast<double>(time.toMSecsSinceEpoch()), sample.BusVoltage, sample.BatteryCurrent, t});
    }
    // Starts as NaN so that the first point is taken whatever its sign: currents of -5, 12 and 7
    // give 12, and -5 alone stays -5 where a start of 0 would give 0. With no points it stays NaN.
    double largest = NAN;
    for (const QPointF& point : Chart->BatteryCurrentSeries->points())
        largest = std::isfinite(largest) ? std::max(largest, point.y()) : point.y();
    // The current maximum goes in along with the largest charted current, so the new limit can
    // depend on both.
    Chart->RightAxis->setMax(BelkoCurrentAxisMaximum(Chart->RightAxis->max(), largest));
}

void TBelkoBatteryTestForm::RpsMessage(TMessage& message)
{
    if (message.Msg == WM_RPS_BATTERY_TEST_SAMPLE) {
        // A sample may be announced while the device is not registered; it is then skipped, and a
        // later UpdateChart picks it up by its count. The base class does not see this message.
        if (Device->Registered)
            UpdateChart();
        return;
    }
    TBelkoProcessForm::RpsMessage(message);
}

void TBelkoBatteryTestForm::SetHelpContexts()
{
    SetPageHelp(2270, 2271);
    SetHelpContext(ScrollPanel, 2270);
    SetHelpContext(StartButton, 2272);
    SetHelpContext(StopButton, 2273);
    // The lockout setting and the remaining lockout share one help topic.
    SetHelpContext(LockoutValue, 2275);
    SetHelpContext(LockoutRemaining, 2275);
    SetHelpContext(DurationValue, 2276);
    SetHelpContext(IntervalValue, 2278);
    SetHelpContext(TerminationVoltageValue, 2279);
    SetHelpContext(NextActiveTimeValue, 2281);
    SetHelpContext(ResetButton, 2284);
    SetHelpContext(BatteryCurrentValue, 2289);
    SetHelpContext(Chart->ResultsChart, 2290);
    SetHelpContext(BatteryTempValue, 2434);
    SetHelpContext(BusVoltageValue, 2159);
}

}  // namespace ovd
