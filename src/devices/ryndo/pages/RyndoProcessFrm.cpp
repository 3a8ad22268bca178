/*
 * Builds and refreshes the equalise, fast-charge and battery-test pages as templates over the four
 * device form bases. A constructor lays out rows and buttons by the model's table row and gives
 * the setting rows getters that look the element up when called. UpdateDisplay writes the current
 * readings, or the unknown state without a registered device and element, and judges the buttons
 * anew. A button press passes through RunCommand, which confirms, checks again, sends and
 * refreshes. The battery-test page also charts its collector's samples, both on a sample message
 * and on a refresh.
 */
#include "devices/ryndo/pages/RyndoProcessFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/TestChart.h"
#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Messages.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <type_traits>

namespace ovd {
namespace {

// RyndoProcessPageModel indexes this table by the model's number, so the rows must stay in the
// order of TRyndoModel; the Model field is what the pages pass on to the checks. HasExternalInput
// only says that the row is built: on a Gelvo, ShowsExternalInput still decides whether it is
// visible.
constexpr TRyndoProcessPageModel kPageModels[] = {
    {.Model = TRyndoModel::Gelvo, .EqualiseHelp = 8030, .FastChargeHelp = 8050, .BatteryTestHelp = 8070,
     .ShowsElapsedTime = true, .NextStartFromElement = true, .HasFirstDateTime = false, .HasExternalInput = true,
     .DischargedCaption = "Battery Discharge Condition (Ah)"},
    {.Model = TRyndoModel::Hesta, .EqualiseHelp = 8030, .FastChargeHelp = 10008050, .BatteryTestHelp = 10008070,
     .ShowsElapsedTime = false, .NextStartFromElement = false, .HasFirstDateTime = true, .HasExternalInput = true,
     .DischargedCaption = "Amp Hrs Discharged (Ah)"},
    {.Model = TRyndoModel::Kemba, .EqualiseHelp = 8030, .FastChargeHelp = 10008050, .BatteryTestHelp = 10008070,
     .ShowsElapsedTime = false, .NextStartFromElement = false, .HasFirstDateTime = true, .HasExternalInput = false,
     .DischargedCaption = "Amp Hrs Discharged (Ah)"},
    {.Model = TRyndoModel::Jarol, .EqualiseHelp = 8030, .FastChargeHelp = 10008050, .BatteryTestHelp = 10008070,
     .ShowsElapsedTime = false, .NextStartFromElement = true, .HasFirstDateTime = false, .HasExternalInput = false,
     .DischargedCaption = "Amp Hrs Discharged (Ah)"},
};

// The model follows from the form base at compile time. The last branch takes whatever is not one
// of the first three, so another form base needs a branch of its own or it would be treated as a
// Jarol.
template <class TBase>
constexpr TRyndoModel ModelOf()
{
    if constexpr (std::is_same_v<TBase, TGelvoForm>)
        return TRyndoModel::Gelvo;
    else if constexpr (std::is_same_v<TBase, THestaForm>)
        return TRyndoModel::Hesta;
    else if constexpr (std::is_same_v<TBase, TKembaForm>)
        return TRyndoModel::Kemba;
    else
        return TRyndoModel::Jarol;
}

// The right axis of the battery current grows to the next hundred above a charted current.
constexpr double kCurrentAxisStep = 100;
// The left axis carries volts, and the temperature too when it is in Celsius. With the eight ticks
// set in the battery-test page, an axis from 0 to 70 has a tick at each 10.
constexpr double kLeftAxisMaximum = 70;
constexpr double kRightAxisMaximum = 500;
constexpr qint64 kMSecsPerMinute = 60000;

// Version rules of single models; any other model answers false.
bool AcceptsStartAllowed192(const TRps& rps)
{
    // The cast gives null for a device of another class, which then answers false.
    const auto* kemba = dynamic_cast<const TKemba*>(&rps);
    return kemba && kemba->HasThreePhaseObjects();
}

// Answers true for each device that is not a Gelvo; a Gelvo needs the extended control settings.
// Kemba and Jarol pages never ask, since they build no external input row.
bool ShowsExternalInput(const TRps& rps)
{
    const auto* gelvo = dynamic_cast<const TGelvo*>(&rps);
    return !gelvo || gelvo->HasExtendedControlSettings();
}

// A Hesta decides by what the device says it reports, a Kemba by whether its element has the
// object. The other models answer false.
bool ReportsMaxTimeRemaining(const TRps& rps, const TRyndoFastCharge& element)
{
    if (const auto* hesta = dynamic_cast<const THesta*>(&rps))
        return hesta->ReportsFastChargeTimeRemaining();
    return element.Model == TRyndoModel::Kemba && element.MaxTimeRemaining;
}

// Reads a member through a pointer to member and passes a missing element on as a missing object,
// so the getters built from it can be called before the device has its elements.
template <class T>
TMibObject* Field(T* element, TMibObject* T::*field)
{
    return element ? element->*field : nullptr;
}

}  // namespace

const TRyndoProcessPageModel& RyndoProcessPageModel(TRyndoModel model)
{
    return kPageModels[static_cast<int>(model)];
}

// Takes the object's value as an unsigned duration, where RyndoObjectText would show it in the
// object's own format. The reading is tested first, so the value is not fetched when there is
// none.
QString RyndoDurationText(const TMibObject* obj)
{
    return HasReading(obj) ? FormatDuration(obj->GetCardinalValue()) : NotAvailableText();
}

// ---- the shared process page

template <class TBase>
TRyndoProcessPage<TBase>::TRyndoProcessPage(QWidget* owner, TNode& node, QWidget* parentControl,
                                            const char* panelName)
    : TRyndoProcessPage::TProcessPageOf(owner, node, parentControl, panelName)
{
    StatusText = this->FPanel.StatusText;
    this->FPanel.Fit = TControlProcessPanel::TFit::KeepWidest;
}

// The row follows from the form base the page was compiled for, not from the device at run time,
// so the constructors can already use it to choose their rows.
template <class TBase>
const TRyndoProcessPageModel& TRyndoProcessPage<TBase>::PageModel() const
{
    return RyndoProcessPageModel(ModelOf<TBase>());
}

template <class TBase>
TRyndoCheckInput TRyndoProcessPage<TBase>::CheckInput(const char* action, std::uint8_t state,
                                                      const TMibObject* startAllowed) const
{
    TRyndoCheckInput in;
    // CanRunAction reports whether the action may run and fills in the refusal text. It gets the
    // action already translated, so callers pass the untranslated words.
    in.Refused = !this->CanRunAction(TranslateText(QString::fromLatin1(action)), in.Refusal);
    in.State = state;
    // Without a value the code stays at its default of -1, which no start rule accepts. The stop
    // and reset checks pass null here, as their rules do not look at the start-allowed value.
    if (startAllowed && startAllowed->GetValueIsSet()) {
        in.StartAllowed = startAllowed->GetIntegerValue();
        // The Gelvo's value texts say why; the other models keep that in the value's hint.
        in.StartAllowedHint = PageModel().Model == TRyndoModel::Gelvo ? startAllowed->GetValueAsString()
                                                                       : startAllowed->GetValueHint();
    }
    return in;
}

template <class TBase>
QLabel* TRyndoProcessPage<TBase>::AddValue(const char* caption, const char* name, const char* captionName)
{
    QLabel* value = this->FPanel.AddValue(caption, name);
    if (captionName)
        this->FPanel.Rows.FindCaption(value)->setObjectName(QString::fromLatin1(captionName));
    return value;
}

// Shared path of the command buttons. The command calls into Element() without a null test of its
// own, so it may run only after a check that has just allowed it.
template <class TBase>
void TRyndoProcessPage<TBase>::RunCommand(const char* confirmation, const std::function<TCommandCheck()>& check,
                                          const std::function<void()>& command)
{
    this->LeaveEditControl();
    // The check runs after the confirmation, because the process state may have changed while the
    // question was open. If the user declines, the check is not evaluated at all.
    if (!this->ConfirmControlAction(TranslateText(QString::fromLatin1(confirmation))) || !check().Allowed)
        return;
    command();
    // The buttons show the command's busy state at once.
    this->UpdateDisplay();
}

// ---- equalise

template <class TBase>
TRyndoEqualisePage<TBase>::TRyndoEqualisePage(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessPage<TBase>(owner, node, parentControl, "EqualisePanel")
{
    using TField = TMibObject* TRyndoEqualise::*;
    // Makes a getter for one field of the element. It holds the page and the field, not the
    // element, so each call sees the element the device has at that moment, or null while it has
    // none.
    const auto of = [this](TField field) { return [this, field] { return Field(Element(), field); }; };
    const TRyndoProcessPageModel& model = this->PageModel();
    TControlProcessPanel& panel = this->FPanel;
    ECombo = panel.AddCombo("Equalise", "ECombo", of(&TRyndoEqualise::EnableObject));
    VoltageValue = panel.AddEdit("Charging Voltage (V)", "VoltageValue", of(&TRyndoEqualise::Voltage));
    DurationValue = panel.AddEdit("Duration (mins)", "DurationValue", of(&TRyndoEqualise::Duration));
    IntervalValue = panel.AddEdit("Interval (days)", "IntervalValue", of(&TRyndoEqualise::Interval));
    // Only the Hesta and Kemba have this row. The remaining rows keep their order around it, since
    // the order of these calls is the order in which rows are added.
    if (model.HasFirstDateTime)
        FirstDateTimeValue = panel.AddEdit("First Date/Time (UTC)", "FirstDateTimeValue",
                                           of(&TRyndoEqualise::FirstDateTime));
    FloatVoltageValue = this->AddValue("Float Voltage (V)", "FloatVoltageValue");
    if (model.HasExternalInput)
        ExternalInputValue = this->AddValue("External Input", "ExternalInputValue");
    OffSetVoltageValue = this->AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    // The same two members serve either pair of rows. Caption and object name differ by model, and
    // UpdateDisplay must choose its text by the same ShowsElapsedTime flag.
    if (model.ShowsElapsedTime) {
        TimingValue = this->AddValue("Elapsed Time", "ElapsedTimeValue");
        NextStartValue = this->AddValue("Next Active on", "NextActiveTimeValue");
    } else {
        TimingValue = this->AddValue("Remaining Time", "RemainingTimeValue");
        NextStartValue = this->AddValue("Next Start Time", "NextStartTimeValue");
    }
    panel.AddStatus();
    StartButton = panel.AddButton("&Start", "StartButton", [this] {
        this->RunCommand("Start equalise", [this] { return CanStart(); }, [this] { Element()->Start(); });
    });
    StopButton = panel.AddButton("S&top", "StopButton", [this] {
        this->RunCommand("Stop equalise", [this] { return CanStop(); }, [this] { Element()->Stop(); });
    });
}

template <class TBase>
TRyndoEqualise* TRyndoEqualisePage<TBase>::Element() const
{
    // Fetched from the device on each call and not kept by the page, so the result can be null and
    // callers must test it.
    return this->Device().Equalise;
}

template <class TBase>
void TRyndoEqualisePage<TBase>::SetHelpContexts()
{
    SetHelpContext(this, this->PageModel().EqualiseHelp);
}

template <class TBase>
TCommandCheck TRyndoEqualisePage<TBase>::CanStart() const
{
    const TRyndoEqualise* e = Element();
    // With no element the state is 0 and there is no start-allowed object, so the code stays -1
    // and the start is refused.
    const TRyndoCheckInput in =
        this->CheckInput("start equalise", e ? e->GetProcessState() : 0, e ? e->StartAllowed : nullptr);
    return RyndoEqualiseStartCheck(this->PageModel().Model, in, AcceptsStartAllowed192(this->Device()));
}

template <class TBase>
TCommandCheck TRyndoEqualisePage<TBase>::CanStop() const
{
    const TRyndoEqualise* e = Element();
    return RyndoEqualiseStopCheck(this->CheckInput("stop equalise", e ? e->GetProcessState() : 0, nullptr));
}

template <class TBase>
void TRyndoEqualisePage<TBase>::UpdateDisplay()
{
    const TRyndoProcessPageModel& model = this->PageModel();
    TControlProcessPanel& panel = this->FPanel;
    const auto& device = this->Device();
    const TRyndoEqualise* e = Element();
    // Both conditions are needed: the element's readings are shown only for a registered device,
    // and the pointer is used without further tests in this branch.
    if (device.Registered && e) {
        panel.ShowStatus(e->GetProcessState());
        panel.ShowSettings();
        this->SetStaticText(FloatVoltageValue, RyndoObjectText(device.Voltages ? device.Voltages->FloatVoltage : nullptr));
        this->SetStaticText(OffSetVoltageValue, RyndoObjectText(e->OffsetVoltage));
        // The label exists only for models that have the row. Its caption is a separate widget and
        // must be shown or hidden along with it, or a caption would stand without a value.
        if (ExternalInputValue) {
            const bool shown = ShowsExternalInput(device);
            ExternalInputValue->setVisible(shown);
            panel.Rows.FindCaption(ExternalInputValue)->setVisible(shown);
            // When the element has no such object, the label keeps the text it had; it does not
            // turn to N/A.
            if (e->ExternalInput)
                this->SetStaticText(ExternalInputValue, RyndoObjectText(e->ExternalInput));
        }
        // The Gelvo shows the elapsed text its element supplies, the others format the
        // remaining-time object.
        this->SetStaticText(TimingValue,
                            model.ShowsElapsedTime ? e->ElapsedText.Text() : RyndoDurationText(e->RemainingTime));
        // The Gelvo and Jarol take the next start from the element's own text, the Hesta and Kemba
        // from the object.
        this->SetStaticText(NextStartValue,
                            model.NextStartFromElement ? e->NextStartText.Text() : RyndoObjectText(e->NextStartTime));
    } else {
        panel.ShowUnknown();
    }
    // The buttons are judged in both cases, so they also follow the loss of the device or its
    // element.
    ShowCommandCheck(StartButton, CanStart());
    ShowCommandCheck(StopButton, CanStop());
    panel.Edits.EnableByRight();
    // Fitting comes last, because the texts and the visible rows set above determine the room the
    // content needs.
    this->FPanel.FitContent();
}

// ---- fast charge

template <class TBase>
TRyndoFastChargePage<TBase>::TRyndoFastChargePage(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessPage<TBase>(owner, node, parentControl, "FastChargePanel")
{
    using TField = TMibObject* TRyndoFastCharge::*;
    const auto of = [this](TField field) { return [this, field] { return Field(Element(), field); }; };
    TControlProcessPanel& panel = this->FPanel;
    // The rows come from a shared helper that takes the getters for the settings and the captions
    // for the readings. Only the discharge caption differs by model, through the model's table
    // row.
    this->AddFastChargeRows(panel,
                            {.Enable = of(&TRyndoFastCharge::EnableObject),
                             .Voltage = of(&TRyndoFastCharge::Voltage),
                             .VoltsThreshold = of(&TRyndoFastCharge::VoltsThreshold),
                             .AmpHrThreshold = of(&TRyndoFastCharge::AhThreshold),
                             .MaxDuration = of(&TRyndoFastCharge::MaxDuration),
                             .RechargePercentage = of(&TRyndoFastCharge::RechargePercentage)},
                            {.Capacity = "Battery Capacity (Ah)",
                             .Discharge = this->PageModel().DischargedCaption,
                             .Elapsed = "Elapsed Time",
                             .ElapsedBeforeOffset = false});
    // The caption is kept because UpdateDisplay changes its text on a Hesta or Kemba. It can be
    // looked up only once the rows have been added.
    elapsedTimeLabel = panel.Rows.FindCaption(ElapsedTimeValue);
    elapsedTimeLabel->setObjectName(QStringLiteral("elapsedTimeLabel"));
    panel.AddStatus();
    // This page has a stop command and no start command, so CanStop is its only check.
    StopButton = panel.AddButton("S&top", "StopButton", [this] {
        this->RunCommand("Stop fast charge", [this] { return CanStop(); }, [this] { Element()->Stop(); });
    });
}

template <class TBase>
TRyndoFastCharge* TRyndoFastChargePage<TBase>::Element() const
{
    return this->Device().FastCharge;
}

template <class TBase>
void TRyndoFastChargePage<TBase>::SetHelpContexts()
{
    SetHelpContext(this, this->PageModel().FastChargeHelp);
}

template <class TBase>
TCommandCheck TRyndoFastChargePage<TBase>::CanStop() const
{
    const TRyndoFastCharge* e = Element();
    return RyndoFastChargeStopCheck(this->PageModel().Model,
                                    this->CheckInput("stop fast charge", e ? e->GetProcessState() : 0, nullptr));
}

template <class TBase>
void TRyndoFastChargePage<TBase>::UpdateDisplay()
{
    TControlProcessPanel& panel = this->FPanel;
    const auto& device = this->Device();
    const TRyndoFastCharge* e = Element();
    if (device.Registered && e) {
        panel.ShowStatus(e->GetProcessState());
        panel.ShowSettings();
        const TRyndoBatteries* batteries = device.Batteries;
        this->SetStaticText(BusVoltageValue, RyndoObjectText(device.Voltages ? device.Voltages->BusVoltage : nullptr));
        this->SetStaticText(BatteryCapacityValue, RyndoObjectText(batteries ? batteries->BatteryCapacity : nullptr));
        // The Gelvo's process reports its own discharged ampere-hours; the others' batteries do.
        const TMibObject* discharged = e->AhDischarged ? e->AhDischarged : batteries ? batteries->AhDischarged : nullptr;
        this->SetStaticText(BatteryDischargeConditionValue, RyndoObjectText(discharged));
        this->SetStaticText(OffsetVoltageValue, RyndoObjectText(e->OffsetVoltage));
        // The Gelvo and Jarol always show elapsed time, the first from the element's text and the
        // second from the object. The default branch serves the Hesta and Kemba, which may show
        // the time left instead.
        switch (this->PageModel().Model) {
        case TRyndoModel::Gelvo:
            this->SetStaticText(ElapsedTimeValue, e->ElapsedText.Text());
            break;
        case TRyndoModel::Jarol:
            this->SetStaticText(ElapsedTimeValue, RyndoDurationText(e->ElapsedTime));
            break;
        default: {
            // Caption and value follow the same flag, so they cannot disagree. The caption is set
            // on each refresh, since the answer comes from the device and not from the page's
            // model row.
            const bool remaining = ReportsMaxTimeRemaining(device, *e);
            elapsedTimeLabel->setText(
                TranslateText(remaining ? QStringLiteral("Max Time Remaining") : QStringLiteral("Elapsed Time")));
            this->SetStaticText(ElapsedTimeValue, RyndoDurationText(remaining ? e->MaxTimeRemaining : e->ElapsedTime));
            break;
        }
        }
    } else {
        panel.ShowUnknown();
    }
    ShowCommandCheck(StopButton, CanStop());
    panel.Edits.EnableByRight();
    this->FPanel.FitContent();
}

// ---- battery test

template <class TBase>
TRyndoBatteryTestPage<TBase>::TRyndoBatteryTestPage(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessPage<TBase>(owner, node, parentControl, "BatteryTestPanel")
{
    using TField = TMibObject* TRyndoBatteryTest::*;
    const auto of = [this](TField field) { return [this, field] { return Field(Element(), field); }; };
    const TRyndoProcessPageModel& model = this->PageModel();
    TControlProcessPanel& panel = this->FPanel;
    BTCombo = panel.AddCombo("Battery Test", "BTCombo", of(&TRyndoBatteryTest::EnableObject));
    TerminationVoltageValue = panel.AddEdit("Termination Voltage (V)", "TerminationVoltageValue",
                                            of(&TRyndoBatteryTest::TerminationVoltage));
    DurationValue = panel.AddEdit("Duration (mins)", "DurationValue", of(&TRyndoBatteryTest::Duration));
    IntervalValue = panel.AddEdit("Interval (days)", "IntervalValue", of(&TRyndoBatteryTest::Interval));
    panel.AddStatus();
    // Here the lockout row's object name differs between the branches as well, while its caption
    // is the same. UpdateDisplay uses the same flag to choose how the three values are formatted.
    if (model.ShowsElapsedTime) {
        TimingValue = this->AddValue("Elapsed Time", "ElapsedTimeValue");
        NextStartValue = this->AddValue("Next Active on", "NextActiveTimeValue");
        LockoutValue = this->AddValue("Lockout Remaining", "LockoutRemaining");
    } else {
        TimingValue = this->AddValue("Remaining Time", "RemainingTimeValue");
        NextStartValue = this->AddValue("Next Start Time", "NextStartTimeValue");
        LockoutValue = this->AddValue("Lockout Remaining", "LockoutRemainingValue");
    }
    StartButton = panel.AddButton("&Start", "StartButton", [this] {
        this->RunCommand("Start battery test", [this] { return CanStart(); }, [this] { Element()->Start(); });
    });
    StopButton = panel.AddButton("S&top", "StopButton", [this] {
        this->RunCommand("Stop battery test", [this] { return CanStop(); }, [this] { Element()->Stop(); });
    });
    // The third command goes through the same confirm and check path; CanReset supplies the busy
    // test that the start and stop checks do not have.
    ResetButton = panel.AddButton("&Reset Alarm", "ResetButton", [this] {
        this->RunCommand("Reset battery test state", [this] { return CanReset(); },
                         [this] { Element()->ResetFailAlarm(); });
    });

    auto* timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(QStringLiteral("dd hh:mm"));
    Chart = new TTestChart(panel.ContentPanel, timeAxis, kLeftAxisMaximum, kRightAxisMaximum,
                           {.BusVoltage = "BusVoltageValue",
                            .BatteryCurrent = "BatteryCurrentValue",
                            .BatteryTemperature = "BatteryTempValue"});
    // Only the left axis draws its grid, so the lines of two differently scaled axes do not cross
    // the chart together.
    Chart->RightAxis->setGridLineVisible(false);
    Chart->LeftAxis->setTickCount(8);
    Chart->SetSeriesNames();
    Chart->ResultsChart->chart()->legend()->hide();
    Chart->AttachTemperatureAxis();
    // The three sample texts read "?" with the other values until the device is registered.
    for (QLabel* text : {Chart->BusVoltageText, Chart->BatteryCurrentText, Chart->BatteryTemperatureText}) {
        text->setText(TUnknownValueTexts::Unknown());
        panel.Values.Add(text);
    }
    // The stretch factor lets the chart take spare height in the layout.
    panel.ContentLayout()->addWidget(Chart, 1);
    // Has to follow the creation of the chart, since it writes to the chart's axes and its unit
    // label.
    FixDegreeSigns();
}

template <class TBase>
TRyndoBatteryTest* TRyndoBatteryTestPage<TBase>::Element() const
{
    return this->Device().BatteryTest;
}

template <class TBase>
void TRyndoBatteryTestPage<TBase>::SetHelpContexts()
{
    SetHelpContext(this, this->PageModel().BatteryTestHelp);
}

// Titles the axes for the current temperature scale: degrees stand beside volts in Celsius and
// beside amps in Fahrenheit. For example 40 degrees Celsius fit the left axis of 70, while the
// same temperature is 104 in Fahrenheit and needs the larger right axis.
template <class TBase>
void TRyndoBatteryTestPage<TBase>::FixDegreeSigns()
{
    const bool fahrenheit = GetTemperatureScale().GetScale() == TTemperatureScale::kFahrenheit;
    const QString volts = TranslateText(QStringLiteral("Volts"));
    const QString amps = TranslateText(QStringLiteral("Amps (-ve)"));
    const QString degrees = TranslateText(QStringLiteral("dC"));
    // The temperature shares the axis whose range suits the scale.
    Chart->LeftAxis->setTitleText(WithTemperatureUnit(fahrenheit ? volts : volts + QStringLiteral("         ") + degrees));
    Chart->RightAxis->setTitleText(WithTemperatureUnit(fahrenheit ? amps + QStringLiteral("     ") + degrees : amps));
    Chart->TimeAxis->setTitleText(TranslateText(QStringLiteral("Time (day hour:min)")));
    Chart->BatteryTemperatureUnits->setText(WithTemperatureUnit(QStringLiteral("(dC)")));
}

template <class TBase>
TCommandCheck TRyndoBatteryTestPage<TBase>::CanStart() const
{
    const TRyndoBatteryTest* e = Element();
    return RyndoBatteryTestStartCheck(
        this->PageModel().Model,
        this->CheckInput("start battery test", e ? e->GetProcessState() : 0, e ? e->StartAllowed : nullptr));
}

template <class TBase>
TCommandCheck TRyndoBatteryTestPage<TBase>::CanStop() const
{
    const TRyndoBatteryTest* e = Element();
    return RyndoBatteryTestStopCheck(this->CheckInput("stop battery test", e ? e->GetProcessState() : 0, nullptr));
}

// The action text depends on the model, as the Jarol words it differently. The element is asked
// for its busy state only if it exists; without one the reset counts as not busy.
template <class TBase>
TCommandCheck TRyndoBatteryTestPage<TBase>::CanReset() const
{
    const TRyndoBatteryTest* e = Element();
    const TRyndoModel model = this->PageModel().Model;
    return RyndoBatteryTestResetCheck(
        model, this->CheckInput(RyndoBatteryTestResetAction(model), e ? e->GetProcessState() : 0, nullptr),
        e && e->IsResetBusy());
}

// A sample message is used up here and does not reach the base class, even when the device is not
// registered and nothing is drawn. A sample passed over that way is still charted later, because
// UpdateDisplay also calls UpdateChart and that works from the collector's count.
template <class TBase>
void TRyndoBatteryTestPage<TBase>::RpsMessage(TMessage& message)
{
    if (message.Msg == WM_RPS_BATTERY_TEST_SAMPLE) {
        if (this->Device().Registered)
            UpdateChart();
        return;
    }
    TBase::RpsMessage(message);
}

// Adds only the samples not yet charted, using the chart's own count as the position in the
// collector. With 12 points charted and 15 collected it adds samples 12 to 14; with only 3
// collected it clears the chart first and then adds 0 to 2.
template <class TBase>
void TRyndoBatteryTestPage<TBase>::UpdateChart()
{
    const TRyndoBatteryTest* e = Element();
    const TRyndoBatteryTestResultsCollector* collector = e ? e->Collector.get() : nullptr;
    // A missing element or collector counts as no samples, which empties a chart that still has
    // points.
    const int n = collector ? collector->GetResultCount() : 0;
    // Set before the early return, so the colours follow the presence of samples even when there
    // is nothing new to draw.
    Chart->SetValueColours(n >= 1);
    if (Chart->ChartedCount() == n)
        return;
    // The collector cleared its samples for a new test.
    if (n < Chart->ChartedCount())
        Chart->Clear();
    const auto& device = this->Device();
    const TMibObject* temperature = device.Batteries ? device.Batteries->BatteryTemperature : nullptr;
    const TMibObject* current = device.Batteries ? device.Batteries->BatteryCurrent : nullptr;
    const TMibObject* bus = device.Voltages ? device.Voltages->BusVoltage : nullptr;
    // The object only lends its format; the value comes from the sample. Without an object or spec
    // the plain number is shown, and a value that is not finite reads N/A.
    const auto text = [](const TMibObject* obj, double value) {
        if (!std::isfinite(value))
            return NotAvailableText();
        return obj && obj->GetSpec() ? obj->GetSpec()->FormatReal(static_cast<float>(value)) : QString::number(value);
    };
    // Each pass overwrites the three texts, so after the loop they show the newest sample.
    for (int i = Chart->ChartedCount(); i < n; ++i) {
        const TRyndoBatteryTestResult& sample = collector->GetResult(i);
        // The sample is in degrees Celsius whether or not the interface file gives the item its units.
        const double shownTemperature = TemperatureToDisplay(sample.BatteryTemperature);
        this->SetStaticText(Chart->BatteryTemperatureText, text(temperature, shownTemperature));
        this->SetStaticText(Chart->BatteryCurrentText, text(current, sample.BatteryCurrent));
        this->SetStaticText(Chart->BusVoltageText, text(bus, sample.BusVoltage));
        // Milliseconds since the epoch, the unit a QDateTimeAxis works in. A double holds
        // present-day values of this size exactly.
        const double x = static_cast<double>(DateTimeToQDateTime(sample.TimeStamp).toMSecsSinceEpoch());
        Chart->AddPoint({.X = x,
                         .BusVoltage = sample.BusVoltage,
                         .BatteryCurrent = sample.BatteryCurrent,
                         .BatteryTemperature = shownTemperature});
    }
    // Minus infinity marks a series without points; the finite test below then leaves the axis as
    // it is.
    double maxY = -INFINITY;
    for (const QPointF& p : Chart->BatteryCurrentSeries->points())
        maxY = std::max(maxY, p.y());
    // A peak of 540 sets the maximum to 600, and one of exactly 500 does so too, which keeps the
    // peak below the top edge. Nothing here lowers the maximum again.
    if (std::isfinite(maxY) && maxY >= Chart->RightAxis->max())
        Chart->RightAxis->setMax((std::floor(maxY / kCurrentAxisStep) + 1) * kCurrentAxisStep);
    // The time axis follows the points; a single sample gets a minute's width.
    const QList<QPointF> points = Chart->BusVoltageSeries->points();
    // An empty series has no first or last point to read, so the range is left alone.
    if (!points.isEmpty()) {
        const qint64 first = static_cast<qint64>(points.first().x());
        // The minute is a minimum width: samples 20 seconds apart also get a full minute, and
        // longer tests end at their last sample.
        const qint64 last = std::max(static_cast<qint64>(points.last().x()), first + kMSecsPerMinute);
        Chart->TimeAxis->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    }
}

template <class TBase>
void TRyndoBatteryTestPage<TBase>::UpdateDisplay()
{
    const TRyndoProcessPageModel& model = this->PageModel();
    TControlProcessPanel& panel = this->FPanel;
    const auto& device = this->Device();
    const TRyndoBatteryTest* e = Element();
    if (device.Registered && e) {
        // Comes before the live readings below, because UpdateChart writes the newest sample into
        // the same three texts and would otherwise replace the current values.
        UpdateChart();
        panel.ShowStatus(e->GetProcessState());
        panel.ShowSettings();
        const TRyndoBatteries* batteries = device.Batteries;
        this->SetStaticText(Chart->BusVoltageText,
                            RyndoObjectText(device.Voltages ? device.Voltages->BusVoltage : nullptr));
        this->SetStaticText(Chart->BatteryCurrentText, RyndoObjectText(batteries ? batteries->BatteryCurrent : nullptr));
        this->SetStaticText(Chart->BatteryTemperatureText,
                            RyndoObjectText(batteries ? batteries->BatteryTemperature : nullptr));
        if (model.ShowsElapsedTime) {
            this->SetStaticText(TimingValue, e->ElapsedText.Text());
            this->SetStaticText(NextStartValue, e->NextStartText.Text());
            // The Gelvo's lockout can run over days and has its own format; the other models use
            // the common duration text. The reading is tested before its value is fetched.
            this->SetStaticText(LockoutValue, HasReading(e->LockoutRemaining)
                                                  ? GelvoLockoutText(e->LockoutRemaining->GetCardinalValue())
                                                  : NotAvailableText());
        } else {
            this->SetStaticText(TimingValue, RyndoDurationText(e->RemainingTime));
            // Within this branch only the Jarol takes the element's text; the Hesta and Kemba show
            // the object's value.
            this->SetStaticText(NextStartValue,
                                model.NextStartFromElement ? e->NextStartText.Text() : RyndoObjectText(e->NextStartTime));
            this->SetStaticText(LockoutValue, RyndoDurationText(e->LockoutRemaining));
        }
    } else {
        // Every model, the Gelvo too, shows its next start and lockout unknown again.
        panel.ShowUnknown();
    }
    // Judged after either branch, so a page without an element also gets its buttons updated.
    ShowCommandCheck(StartButton, CanStart());
    ShowCommandCheck(StopButton, CanStop());
    ShowCommandCheck(ResetButton, CanReset());
    panel.Edits.EnableByRight();
    this->FPanel.FitContent();
}

// The member templates are defined in this source file, so other files can link only to the
// combinations instantiated here. Another form base needs a line for the shared page and for each
// of the three process pages.
template class TRyndoProcessPage<TGelvoForm>;
template class TRyndoProcessPage<THestaForm>;
template class TRyndoProcessPage<TKembaForm>;
template class TRyndoProcessPage<TJarolForm>;
template class TRyndoEqualisePage<TGelvoForm>;
template class TRyndoEqualisePage<THestaForm>;
template class TRyndoEqualisePage<TKembaForm>;
template class TRyndoEqualisePage<TJarolForm>;
template class TRyndoFastChargePage<TGelvoForm>;
template class TRyndoFastChargePage<THestaForm>;
template class TRyndoFastChargePage<TKembaForm>;
template class TRyndoFastChargePage<TJarolForm>;
template class TRyndoBatteryTestPage<TGelvoForm>;
template class TRyndoBatteryTestPage<THestaForm>;
template class TRyndoBatteryTestPage<TKembaForm>;
template class TRyndoBatteryTestPage<TJarolForm>;

}  // namespace ovd
