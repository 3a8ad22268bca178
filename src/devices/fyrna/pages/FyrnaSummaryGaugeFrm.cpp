/*
 * Builds a summary page of needle gauges, process buttons with LEDs and alarm lamps, and refreshes
 * it from the device object returned by GetFyrna(). The constructor creates the widgets, sets the
 * default choices and only then connects the handlers. UpdateDisplay fetches the current scale and
 * hands over to the update methods for power, currents, temperature and LEDs. A radio button click
 * stores its choice in a flag, adjusts labels or ranges, and calls the matching update method, so
 * clicks and refreshes share one drawing path. Unknown numbers travel as NaN, which becomes "N/A"
 * in the text and the minimum on the needle. Alarm lamps follow a separate path, driven by
 * UpdateAlarmIndicators and a flash timer.
 */
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/Meter.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/AlarmLamps.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

constexpr int kRelease2 = 1;
constexpr int kLampSize = 18;
constexpr QSize kGaugeSize{230, 165};
// First step of the navigation path for the process buttons and the control summary button, so it
// must match the node's name in the tree and must not be translated here.
const char* const kControlProcesses = "Control Processes";

// Without a converter the value stays in Celsius. Both the gauge range and the heatsink reading go
// through here, which keeps needle and scale in the same unit.
double ToDisplayTemperature(double celsius)
{
    const TTemperatureScaleConverter* convert = GetTemperatureScale().ToDisplay();
    return convert ? convert->ConvertTemperature(celsius) : celsius;
}

// Infinity counts as unknown just like NaN, so a failed calculation upstream shows "N/A" instead
// of a meaningless number.
QString FixedOrNA(double value, int decimals)
{
    return std::isfinite(value) ? FloatToStrFixed(value, decimals) : TranslateText(QStringLiteral("N/A"));
}

QPixmap LampPixmap(const QColor& color)
{
    QPixmap pixmap(kLampSize, kLampSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(color);
    // The one pixel inset leaves room for the outline: with a size of 18 the circle is 16 wide,
    // and its pen is not cut off at the pixmap's edge.
    painter.drawEllipse(QRectF(1, 1, kLampSize - 2, kLampSize - 2));
    return pixmap;
}

// A missing object counts as read, because there is nothing to wait for. Only an object that
// exists but has no value yet holds the display back.
bool IsReadOrAbsent(const TMibObject* obj)
{
    return !obj || obj->GetValueIsSet();
}

// The maximum moves only to a usable bound.
void SetGaugeMaximum(TMeter* gauge, double value)
{
    // A NaN, infinite, zero or negative bound leaves the previous maximum in place, so the gauge
    // does not end up with an empty or reversed range above zero.
    if (std::isfinite(value) && value > 0)
        gauge->SetMeterMaxValue(value);
}

}  // namespace

// The table's order is a contract: ProcessButtons, ProcessStatus and FLeds are filled from it and
// later read by the same index, and SetHelpContexts uses fixed positions. A new entry in the
// middle would shift the help numbers after it. Caption is both the button text and the node name
// used for navigation, so changing it also changes where the click leads.
const std::vector<TFyrnaProcessButtonDef>& FyrnaProcessButtons()
{
    static const std::vector<TFyrnaProcessButtonDef> kButtons{
        {.Caption = "Temperature Compensation", .ButtonName = "GoTOTempComp",
         .StatusName = "TemperatureCompensationStatus", .State = &TFyrna::GetTemperatureCompensationState},
        {.Caption = "Manual Equalise", .ButtonName = "GoToME", .StatusName = "ManualEqualiseStatus",
         .State = &TFyrna::GetManualEqualiseState},
        {.Caption = "Periodic Equalise", .ButtonName = "GoToPE", .StatusName = "PeriodicEqualiseStatus",
         .State = &TFyrna::GetPeriodicEqualiseState},
        {.Caption = "Fast Charge", .ButtonName = "GoToFC", .StatusName = "FastChargeStatus",
         .State = &TFyrna::GetFastChargeState},
        {.Caption = "LVD", .ButtonName = "GoToLVD", .StatusName = "LVDStatus", .State = &TFyrna::GetLvdState},
        {.Caption = "Battery Test", .ButtonName = "GoToBT", .StatusName = "BatteryTestStatus",
         .State = &TFyrna::GetBatteryTestState},
        {.Caption = "Battery Current Limit", .ButtonName = "GoToBCL", .StatusName = "BatteryCurrentLimitStatus",
         .State = &TFyrna::GetBatteryCurrentLimitState},
        {.Caption = "Discharge Test", .ButtonName = "GoToDT", .StatusName = "DischargeTestStatus",
         .State = &TFyrna::GetDischargeTestState},
    };
    return kButtons;
}

// The stream holds four bare booleans without names, so the reads must keep exactly the order of
// WriteFields. Swapping two would still load, but would exchange the user's choices.
std::unique_ptr<TRpsFormState> TFyrnaSummaryGaugeFormState::CreateFromStream(TReader& reader)
{
    auto state = std::make_unique<TFyrnaSummaryGaugeFormState>();
    state->PercentPower = reader.ReadBoolean();
    state->LoadCurrent = reader.ReadBoolean();
    state->BatteryTemperature = reader.ReadBoolean();
    state->DC = reader.ReadBoolean();
    return state;
}

// Any change to the fields or their order here needs the same change in CreateFromStream, and
// states stored earlier would then be read differently.
void TFyrnaSummaryGaugeFormState::WriteFields(TWriter& writer) const
{
    writer.WriteBoolean(PercentPower);
    writer.WriteBoolean(LoadCurrent);
    writer.WriteBoolean(BatteryTemperature);
    writer.WriteBoolean(DC);
}

// The order of the steps matters: panels and radio buttons first, then the default choices, then
// the signal connections, and last the LED states, which need the finished buttons. Widgets get a
// Qt parent that deletes them, so the raw pointer members do not own anything.
TFyrnaSummaryGaugeForm::TFyrnaSummaryGaugeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSizedPageOf(owner, node, parentControl)
{
    GaugePanel = NewContentPanel(*this, "GaugePanel");
    auto* content = new QGridLayout(GaugePanel);

    struct TGaugeParts {
        QLabel* Label;
        TMeter* Gauge;
        QLabel* Value;
        QWidget* Panel;
        QHBoxLayout* Choices;
    };
    // Makes one framed panel with title, gauge, value text and an initially empty row for radio
    // buttons, and places it in the grid. The value starts as "N/A" until an update supplies one.
    // The object names set here are looked up again by SetHelpContexts.
    const auto gauge = [&](const char* panelName, const char* gaugeName, const char* caption, double min, double max,
                           const char* label, const char* valueName, int row, int column) {
        auto* panel = new QFrame(GaugePanel);
        panel->setObjectName(QString::fromLatin1(panelName));
        panel->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(panel);
        TGaugeParts parts{.Label = new QLabel(QString::fromLatin1(label), panel), .Gauge = new TMeter(panel),
                          .Value = new QLabel(QStringLiteral("N/A"), panel), .Panel = panel,
                          .Choices = new QHBoxLayout};
        parts.Label->setAlignment(Qt::AlignCenter);
        parts.Gauge->setObjectName(QString::fromLatin1(gaugeName));
        parts.Gauge->SetMeterLayout(TMeterLayout::mlCirc180);
        parts.Gauge->SetCaption(QString::fromLatin1(caption));
        parts.Gauge->SetMeterDecPlaces(0);
        parts.Gauge->SetMeterMinValue(min);
        parts.Gauge->SetMeterMaxValue(max);
        parts.Gauge->setFixedSize(kGaugeSize);
        parts.Value->setObjectName(QString::fromLatin1(valueName));
        parts.Value->setAlignment(Qt::AlignCenter);
        parts.Value->setFrameShape(QFrame::Panel);
        parts.Value->setFrameShadow(QFrame::Sunken);
        layout->addWidget(parts.Label);
        layout->addWidget(parts.Gauge, 0, Qt::AlignHCenter);
        layout->addWidget(parts.Value);
        layout->addLayout(parts.Choices);
        content->addWidget(panel, row, column);
        return parts;
    };
    // The panel is the parent of its radio buttons, and Qt makes radio buttons with the same
    // parent exclusive. That is what keeps the choice in one panel independent of the others,
    // without a button group.
    const auto radio = [](TGaugeParts& parts, const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), parts.Panel);
        button->setObjectName(QString::fromLatin1(name));
        parts.Choices->addWidget(button);
        return button;
    };

    // The range 44 to 58 is just a starting point; UpdateDisplay replaces it once the device
    // supplies a usable minimum and maximum voltage.
    TGaugeParts voltage = gauge("VoltagePanel", "VoltageGauge", "V", 44, 58, "Bus Voltage", "Voltage", 0, 0);
    VoltageGauge = voltage.Gauge;
    VoltageGauge->SetMeterNrTicks(4);
    Voltage = voltage.Value;
    TGaugeParts current = gauge("CurrentPanel", "CurrentGauge", "A", 0, 200, "Load Current", "Current", 0, 1);
    CurrentGauge = current.Gauge;
    Current = current.Value;
    CurrentLabel = current.Label;
    CurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    LoadCurrentRadBtn = radio(current, "LoadCurrentRadBtn", "Load");
    RectifierCurrentRadBtn = radio(current, "RectifierCurrentRadBtn", "Rectifier");
    TGaugeParts power = gauge("PowerPanel", "PowerGauge", "% of Max", 0, 100, "Percent Power", "Power", 0, 2);
    PowerGauge = power.Gauge;
    Power = power.Value;
    PowerLabel = power.Label;
    PowerLabel->setObjectName(QStringLiteral("PowerLabel"));
    PercentPowerRadBtn = radio(power, "PercentPowerRadBtn", "Percent");
    TotalPowerRadBtn = radio(power, "TotalPowerRadBtn", "Total");
    TGaugeParts mean = gauge("RectifierCurrentPanel", "MeanRectifierCurrentGauge", "A", 0, 60, "Mean Rectifier Current",
                             "MeanRectifierCurrent", 1, 0);
    MeanRectifierCurrentGauge = mean.Gauge;
    MeanRectifierCurrent = mean.Value;
    ACrbn = radio(mean, "ACrbn", "AC");
    DCrbn = radio(mean, "DCrbn", "DC");
    // The range runs below zero because battery current can have either sign. The starting limits
    // match the initial FCurrentScale of 200.
    TGaugeParts battery = gauge("BatteryCurrentPanel", "BatteryCurrentGauge", "A", -200, 200, "Battery Current",
                                "BatteryCurrent", 1, 1);
    BatteryCurrentGauge = battery.Gauge;
    BatteryCurrent = battery.Value;
    TGaugeParts temperature =
        gauge("TemperaturePanel", "TemperatureGauge", "dC", 0, 50, "Battery Temperature", "Temperature", 1, 2);
    TemperatureGauge = temperature.Gauge;
    Temperature = temperature.Value;
    TemperatureLabel = temperature.Label;
    TemperatureLabel->setObjectName(QStringLiteral("TemperatureLabel"));
    RectifierTempRadBtn = radio(temperature, "RectifierTempRadBtn", "Rectifier");
    BatteryTempRadBtn = radio(temperature, "BatteryTempRadBtn", "Battery");
    // These defaults agree with the choice flags, which start as false. The handlers are not
    // connected yet, so no update runs on a half-built page.
    LoadCurrentRadBtn->setChecked(true);
    PercentPowerRadBtn->setChecked(true);
    DCrbn->setChecked(true);
    BatteryTempRadBtn->setChecked(true);

    auto* controlPanel = new QGroupBox(GaugePanel);
    controlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* controls = new QGridLayout(controlPanel);
    for (const TFyrnaProcessButtonDef& def : FyrnaProcessButtons()) {
        auto* button = new TOurSpeedButton(controlPanel);
        button->setObjectName(QString::fromLatin1(def.ButtonName));
        button->setText(QString::fromLatin1(def.Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* status = new QLabel(QStringLiteral("Unknown"), controlPanel);
        status->setObjectName(QString::fromLatin1(def.StatusName));
        status->setAlignment(Qt::AlignCenter);
        status->setFrameShape(QFrame::Panel);
        status->setFrameShadow(QFrame::Sunken);
        // The row is read once before the button is added. Adding the button makes the grid grow,
        // so asking again for the status label would put it one row lower.
        const int row = controls->rowCount();
        controls->addWidget(button, row, 0);
        controls->addWidget(status, row, 1);
        ProcessButtons.push_back(button);
        ProcessStatus.push_back(status);
        // The pointer is copied for the lambda because def is gone after the loop pass. It points
        // to a string literal, which lives as long as the program.
        const char* caption = def.Caption;
        connect(button, &QToolButton::clicked, this, [this, caption] {
            RunGuarded("TFyrnaSummaryGaugeForm.ProcessClick",
                       [&] { GoToNodeBelow(ParentNode(), {kControlProcesses, caption}); });
        });
    }
    GoToControlSummary = new QPushButton(QStringLiteral("Control Functions"), controlPanel);
    GoToControlSummary->setObjectName(QStringLiteral("GoToControlSummary"));
    controls->addWidget(GoToControlSummary, controls->rowCount(), 0, 1, 2);
    connect(GoToControlSummary, &QPushButton::clicked, this, [this] {
        RunGuarded("TFyrnaSummaryGaugeForm.GoToControlSummaryClick",
                   [this] { GoToNodeBelow(ParentNode(), {kControlProcesses}); });
    });
    // Column 3 over rows 0 and 1, so the control panel stands beside both rows of gauges.
    content->addWidget(controlPanel, 0, 3, 2, 1);

    auto* alarmPanel = new QGroupBox(GaugePanel);
    alarmPanel->setObjectName(QStringLiteral("AlarmPanel"));
    auto* alarms = new QHBoxLayout(alarmPanel);
    // Returns the picture label alone; the caption beside it does not change and is left to its
    // parent. The label stays empty until ShowLamps gives it a pixmap.
    const auto lamp = [&](const char* name, const char* caption) {
        auto* lampLabel = new QLabel(alarmPanel);
        lampLabel->setObjectName(QString::fromLatin1(name));
        alarms->addWidget(lampLabel);
        alarms->addWidget(new QLabel(QString::fromLatin1(caption), alarmPanel));
        return lampLabel;
    };
    UrgentLamp = lamp("UrgentLamp", "Urgent");
    NonUrgentLamp = lamp("NonUrgentLamp", "Non-Urgent");
    GoToAlarms = new QPushButton(QStringLiteral("Alarms"), alarmPanel);
    GoToAlarms->setObjectName(QStringLiteral("GoToAlarms"));
    alarms->addWidget(GoToAlarms);
    connect(GoToAlarms, &QPushButton::clicked, this, [this] {
        RunGuarded("TFyrnaSummaryGaugeForm.GoToAlarmsClick",
                   [this] { GoToNodeBelow(ParentNode(), {"Alarm Configuration"}); });
    });
    content->addWidget(alarmPanel, 2, 0, 1, 2);
    GoToSystemSummary = NewGoToParentButton(*this, GaugePanel, "System Schematic", "GoToSystemSummary",
                                            "TFyrnaSummaryGaugeForm.GoToSystemSummaryClick");
    content->addWidget(GoToSystemSummary, 2, 3);

    // The timer is set up but not started. UpdateAlarmIndicators starts and stops it according to
    // the alarm states.
    AlarmFlashTimer = new QTimer(this);
    AlarmFlashTimer->setObjectName(QStringLiteral("AlarmFlashTimer"));
    AlarmFlashTimer->setInterval(kAlarmLampFlashMs);
    connect(AlarmFlashTimer, &QTimer::timeout, this,
            [this] { RunGuarded("TFyrnaSummaryGaugeForm.AlarmFlashTimerTimer", [this] { AlarmFlashTimerTimer(); }); });
    // Both lamps are grey until alarm states arrive. The colours must be set before ShowLamps,
    // which paints whatever the two members hold.
    FUrgentColor = FNonUrgentColor = ColorFromBgr(0x808080);
    ShowLamps();

    // Switching a pair emits toggled twice, once for the button going off and once for the one
    // going on. Testing checked lets the handler run once per switch, when the new choice is in
    // place.
    const auto choice = [this](QRadioButton* button, const char* where, void (TFyrnaSummaryGaugeForm::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, where, handler](bool checked) {
            if (checked)
                RunGuarded(where, [&] { (this->*handler)(); });
        });
    };
    for (QRadioButton* b : {LoadCurrentRadBtn, RectifierCurrentRadBtn, ACrbn, DCrbn})
        choice(b, "TFyrnaSummaryGaugeForm.CurrentChoiceClick", &TFyrnaSummaryGaugeForm::CurrentChoiceClick);
    for (QRadioButton* b : {PercentPowerRadBtn, TotalPowerRadBtn})
        choice(b, "TFyrnaSummaryGaugeForm.PowerChoiceClick", &TFyrnaSummaryGaugeForm::PowerChoiceClick);
    for (QRadioButton* b : {RectifierTempRadBtn, BatteryTempRadBtn})
        choice(b, "TFyrnaSummaryGaugeForm.TemperatureChoiceClick", &TFyrnaSummaryGaugeForm::TemperatureChoiceClick);

    // The selected temperature choice sets its label and range.
    TemperatureChoiceClick();
    // One LED state per button, in table order, so UpdateProcessLeds can use the same index. As a
    // member, FLeds is destroyed before the base class deletes the child buttons, so the LED
    // states go before the buttons they were built on.
    for (TOurSpeedButton* button : ProcessButtons)
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, LedImageList));
}

// Defined here, where the header of TLedSpeedButtonState is included, since the unique_ptr
// elements of FLeds need the complete type to delete it.
TFyrnaSummaryGaugeForm::~TFyrnaSummaryGaugeForm() = default;

void TFyrnaSummaryGaugeForm::SetHelpContexts()
{
    SetHelpContext(this, 1130);
    SetHelpContext(GaugePanel, 1130);
    // Panels are not kept as members, so they are found by the object name given in the
    // constructor. A name that does not match is skipped silently and that panel gets no context
    // of its own.
    const auto panel = [this](const char* name, int context) {
        if (auto* w = GaugePanel->findChild<QWidget*>(QString::fromLatin1(name)))
            SetHelpContext(w, context);
    };
    panel("VoltagePanel", 1132);
    panel("PowerPanel", 1133);
    panel("CurrentPanel", 1134);
    SetHelpContext(LoadCurrentRadBtn, 1134);
    SetHelpContext(RectifierCurrentRadBtn, 1134);
    panel("TemperaturePanel", 1135);
    panel("RectifierCurrentPanel", 1137);
    panel("BatteryCurrentPanel", 1139);
    panel("AlarmPanel", 1141);
    panel("ControlPanel", 1168);
    SetHelpContext(GoToControlSummary, 1142);
    // Temperature compensation .. battery test, then the battery current limit.
    for (int i = 0; i < 6; ++i)
        SetHelpContext(ProcessStatus[static_cast<size_t>(i)], 1170 + i);
    SetHelpContext(ProcessStatus[6], 1177);
}

void TFyrnaSummaryGaugeForm::FixDegreeSigns()
{
    TemperatureGauge->SetCaption(FyrnaDegreeText(TemperatureGauge->Caption()));
}

// One boolean per pair is enough, as the partner button is its opposite. The fields have the same
// order and meaning as the stored state.
std::unique_ptr<TRpsFormState> TFyrnaSummaryGaugeForm::CreateFormState() const
{
    auto state = std::make_unique<TFyrnaSummaryGaugeFormState>();
    state->PercentPower = PercentPowerRadBtn->isChecked();
    state->LoadCurrent = LoadCurrentRadBtn->isChecked();
    state->BatteryTemperature = BatteryTempRadBtn->isChecked();
    state->DC = DCrbn->isChecked();
    return state;
}

// A state of another class is ignored and the present choices stay. Otherwise the buttons are
// switched, and their toggled signals run the handlers that update flags, labels and values; a
// pair that already matches triggers nothing.
void TFyrnaSummaryGaugeForm::ApplyFormState(const TRpsFormState& state)
{
    const auto* gauges = dynamic_cast<const TFyrnaSummaryGaugeFormState*>(&state);
    if (!gauges)
        return;
    // Both calls are needed. Qt refuses to uncheck the checked button of an exclusive pair, so
    // with value false the first call has no effect on a checked button, and checking the partner
    // is what turns it off. With value true the first call does the work and the second changes
    // nothing.
    const auto select = [](QRadioButton* chosen, QRadioButton* partner, bool value) {
        chosen->setChecked(value);
        partner->setChecked(!value);
    };
    select(PercentPowerRadBtn, TotalPowerRadBtn, gauges->PercentPower);
    select(LoadCurrentRadBtn, RectifierCurrentRadBtn, gauges->LoadCurrent);
    select(BatteryTempRadBtn, RectifierTempRadBtn, gauges->BatteryTemperature);
    select(DCrbn, ACrbn, gauges->DC);
}

// An unknown value rests the needle at the minimum. On the battery current gauge that is the
// negative end, not zero, so the text beside it is what tells "unknown" from a real reading.
void TFyrnaSummaryGaugeForm::SetGaugeValue(TMeter* gauge, double x)
{
    gauge->SetValue(std::isfinite(x) ? x : gauge->MeterMinValue());
}

// While the device is not registered, the texts and gauges keep their last contents and only the
// LEDs are refreshed.
void TFyrnaSummaryGaugeForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered) {
        // Must come before UpdateCurrents and the battery gauge below, which both take their range
        // from it.
        FCurrentScale = FyrnaCurrentScale(fyrna.GetTotalCurrentLimit());
        UpdatePower();
        UpdateCurrents();
        UpdateTemperature();
        if (fyrna.Voltages) {
            const double min = FyrnaDisplayValue(fyrna.Voltages->Object(TFyrnaVoltages::voMinVoltage));
            const double max = FyrnaDisplayValue(fyrna.Voltages->Object(TFyrnaVoltages::voMaxVoltage));
            // Both ends are needed and must be in order. If one is unread, or they are equal or
            // reversed, the earlier range stays. A reading of 43 and 57 moves both ends, while 57
            // and 57 changes neither.
            if (std::isfinite(min) && std::isfinite(max) && min < max) {
                VoltageGauge->SetMeterMinValue(min);
                VoltageGauge->SetMeterMaxValue(max);
            }
        }
        const double voltage =
            FyrnaDisplayValue(fyrna.Voltages ? fyrna.Voltages->Object(TFyrnaVoltages::voSystemVoltage) : nullptr);
        SetStaticText(Voltage, FixedOrNA(voltage, 2));
        SetGaugeValue(VoltageGauge, voltage);
        const TMibObject* batteryCurrent =
            fyrna.Batteries ? fyrna.Batteries->Object(TFyrnaBatteries::boBatteryCurrent) : nullptr;
        SetStaticText(BatteryCurrent, FyrnaObjectText(batteryCurrent));
        // The scale is mirrored around zero, so a scale of 300 gives -300 to 300 with zero in the
        // middle.
        BatteryCurrentGauge->SetMeterMinValue(-FCurrentScale);
        BatteryCurrentGauge->SetMeterMaxValue(FCurrentScale);
        SetGaugeValue(BatteryCurrentGauge, FyrnaDisplayValue(batteryCurrent));
        const std::vector<TFyrnaProcessButtonDef>& defs = FyrnaProcessButtons();
        // State is a pointer to a member function, called on the device for each table row. The
        // result is narrowed to eight bits, as it is for the LEDs, so label and LED are given the
        // same code.
        for (size_t i = 0; i < defs.size(); ++i)
            DisplayState(ProcessStatus[i], static_cast<std::uint8_t>((fyrna.*defs[i].State)()));
    }
    // Outside the registration test on purpose of the result: UpdateProcessLeds sets state 0 for
    // an unregistered device, so no LED keeps showing an old state.
    UpdateProcessLeds();
}

void TFyrnaSummaryGaugeForm::UpdateProcessLeds()
{
    TFyrna& fyrna = GetFyrna();
    const std::vector<TFyrnaProcessButtonDef>& defs = FyrnaProcessButtons();
    for (size_t i = 0; i < defs.size(); ++i)
        FLeds[i]->SetState(fyrna.Registered ? static_cast<std::uint8_t>((fyrna.*defs[i].State)()) : 0);
}

// Runs on each refresh and after a click on either current choice, so it checks registration
// itself. It fills two gauges: load or rectifier current, and the mean rectifier current.
void TFyrnaSummaryGaugeForm::UpdateCurrents()
{
    TFyrna& fyrna = GetFyrna();
    if (!fyrna.Registered)
        return;
    // The AC choice is offered unless GetRelease() returns the value of kRelease2, which is 1.
    ACrbn->setEnabled(fyrna.GetRelease() != kRelease2);
    if (FCurrentScale > 0)
        CurrentGauge->SetMeterMaxValue(FCurrentScale);
    const double load = FyrnaDisplayValue(fyrna.Load ? fyrna.Load->LoadCurrent : nullptr);
    if (!FRectifierCurrent) {
        SetStaticText(Current, FyrnaObjectText(fyrna.Load ? fyrna.Load->LoadCurrent : nullptr));
        SetGaugeValue(CurrentGauge, load);
    } else {
        const double battery =
            FyrnaDisplayValue(fyrna.Batteries ? fyrna.Batteries->Object(TFyrnaBatteries::boBatteryCurrent) : nullptr);
        // Rectifier current is not read but summed from load and battery current. A load of 80
        // with a battery current of 20 gives 100, and with -30 it gives 50. If either part is NaN
        // the sum is NaN too, and the display shows "N/A".
        const double rectifier = load + battery;
        SetStaticText(Current, FixedOrNA(rectifier, 0));
        SetGaugeValue(CurrentGauge, rectifier);
    }
    if (!FMeanCurrentAC) {
        // The DC mean is scaled to the rectifiers' own current limit. The AC branch does not touch
        // the maximum, so the last one set stays in force there.
        if (fyrna.Rectifiers)
            SetGaugeMaximum(MeanRectifierCurrentGauge, FyrnaDisplayValue(fyrna.Rectifiers->CurrentLimit()));
        const double mean = fyrna.GetAverageRectifierCurrent();
        SetStaticText(MeanRectifierCurrent, FixedOrNA(mean, 0));
        SetGaugeValue(MeanRectifierCurrentGauge, mean);
    } else {
        // The cast gives null both for another rectifier class and when there are no rectifiers at
        // all. Either way ac is null and goes down the same path as an absent object.
        const auto* r3 = dynamic_cast<const TFyrnar3Rectifiers*>(fyrna.Rectifiers);
        const TMibObject* ac = r3 ? r3->InternalValue10Object() : nullptr;
        SetStaticText(MeanRectifierCurrent, FyrnaObjectText(ac));
        SetGaugeValue(MeanRectifierCurrentGauge, FyrnaDisplayValue(ac));
    }
}

void TFyrnaSummaryGaugeForm::UpdatePower()
{
    TFyrna& fyrna = GetFyrna();
    if (!fyrna.Registered || !fyrna.Voltages)
        return;
    // The controller's own power values, where it has them, are not known before they are read.
    const TFyrnaVoltages& voltages = *fyrna.Voltages;
    // Both objects must be read or absent, even though one quantity is shown at a time. Until then
    // the value is replaced by NaN, so "N/A" appears instead of a figure that is not known yet.
    const bool read = IsReadOrAbsent(voltages.Object(TFyrnaVoltages::voRectifierPower))
                      && IsReadOrAbsent(voltages.Object(TFyrnaVoltages::voRectifierUtilisation));
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    if (!FTotalPower) {
        const double percent = read ? voltages.GetRectifierUtilisation() : unknown;
        SetStaticText(Power, FixedOrNA(percent, 0));
        SetGaugeValue(PowerGauge, percent);
    } else {
        // The full scale follows the rectifier capacity but never falls below 10: a capacity of 6
        // gives 10, and 48 gives 48. Until the values are read the maximum is left alone. Percent
        // mode needs no such step, as PowerChoiceClick has set 100.
        if (read)
            PowerGauge->SetMeterMaxValue(std::max(10.0, static_cast<double>(voltages.GetRectifierCapacity())));
        const double kilowatts = read ? voltages.GetRectifierPower() : unknown;
        SetStaticText(Power, FixedOrNA(kilowatts, 2));
        SetGaugeValue(PowerGauge, kilowatts);
    }
}

void TFyrnaSummaryGaugeForm::UpdateTemperature()
{
    TFyrna& fyrna = GetFyrna();
    if (!fyrna.Registered)
        return;
    if (!FRectifierTemperature) {
        const TMibObject* battery =
            fyrna.Batteries ? fyrna.Batteries->Object(TFyrnaBatteries::boBatteryTemperature) : nullptr;
        SetGaugeValue(TemperatureGauge, FyrnaDisplayValue(battery));
        SetStaticText(Temperature, FyrnaObjectText(battery));
    } else {
        // The average passes through the display scale here, matching the gauge range that
        // TemperatureChoiceClick sets. The battery branch takes its number and text straight from
        // the object helpers.
        const double x = ToDisplayTemperature(fyrna.GetAverageHeatsinkTemperature());
        SetGaugeValue(TemperatureGauge, x);
        SetStaticText(Temperature, FixedOrNA(x, 0));
    }
}

// Serves both the load/rectifier pair and the AC/DC pair, so it reads both flags again whichever
// button was clicked. The flags must be set before UpdateCurrents, which picks its branches by
// them.
void TFyrnaSummaryGaugeForm::CurrentChoiceClick()
{
    FRectifierCurrent = RectifierCurrentRadBtn->isChecked();
    CurrentLabel->setText(TranslateText(FRectifierCurrent ? QStringLiteral("Rectifier Current")
                                                          : QStringLiteral("Load Current")));
    FMeanCurrentAC = ACrbn->isChecked();
    UpdateCurrents();
}

void TFyrnaSummaryGaugeForm::PowerChoiceClick()
{
    FTotalPower = TotalPowerRadBtn->isChecked();
    if (!FTotalPower) {
        PowerLabel->setText(TranslateText(QStringLiteral("Percent Power")));
        // Total mode may have left a maximum in kilowatts, so going back to percent has to restore
        // 100 here; UpdatePower does not do it.
        PowerGauge->SetMeterMaxValue(100);
        PowerGauge->SetCaption(TranslateText(QStringLiteral("% of Max")));
    } else {
        PowerLabel->setText(TranslateText(QStringLiteral("Total Power")));
        PowerGauge->SetCaption(TranslateText(QStringLiteral("kW")));
        // UpdatePower returns early for an unregistered device and would leave the percent scale
        // of 100 under a "kW" caption. The 10 used here equals the smallest maximum UpdatePower
        // allows.
        if (!GetFyrna().Registered)
            PowerGauge->SetMeterMaxValue(10);
    }
    UpdatePower();
}

// Sets label and range before the value, so the needle is placed on the new scale. The constructor
// also calls it once, because the default was checked before any handler was connected.
void TFyrnaSummaryGaugeForm::TemperatureChoiceClick()
{
    FRectifierTemperature = RectifierTempRadBtn->isChecked();
    TemperatureLabel->setText(TranslateText(FRectifierTemperature ? QStringLiteral("Rectifier Temperature")
                                                                   : QStringLiteral("Battery Temperature")));
    TemperatureGauge->SetMeterMinValue(ToDisplayTemperature(0));
    // The limits are written in Celsius, 0 to 50 for the battery and 0 to 120 for the rectifier,
    // and converted for display. On a Fahrenheit scale the battery range would read 32 to 122.
    TemperatureGauge->SetMeterMaxValue(ToDisplayTemperature(FRectifierTemperature ? 120 : 50));
    UpdateTemperature();
}

void TFyrnaSummaryGaugeForm::UpdateAlarmIndicators()
{
    const std::optional<TRpsAlarmStates> states = RpsAlarmStatesOf(GetFyrna());
    // Without alarm states the lamps and the timer stay as they are.
    if (!states)
        return;
    // Only an unacknowledged urgent or non-urgent alarm flashes here, not a critical one alone.
    const bool flashing = states->Major == 5 || states->Minor == 4;
    // Starting a running QTimer begins its interval again. Without the isActive test, refreshes
    // that come faster than the interval would keep putting off the tick and the lamps would not
    // flash.
    if (flashing && !AlarmFlashTimer->isActive())
        AlarmFlashTimer->start();
    else if (!flashing) {
        // Clearing the phase along with the timer keeps a steady lamp from freezing in its dark
        // half, and lets the next flashing begin lit.
        AlarmFlashTimer->stop();
        FFlashDark = false;
    }
    const TAlarmLamps lamps = AlarmLamps(*states, FFlashDark);
    FUrgentColor = lamps.Urgent;
    FNonUrgentColor = lamps.NonUrgent;
    ShowLamps();
}

// Flips the phase first, then recolours the lamps from the current states. If the alarm has
// stopped qualifying in the meantime, that same call stops the timer and clears the phase again.
void TFyrnaSummaryGaugeForm::AlarmFlashTimerTimer()
{
    FFlashDark = !FFlashDark;
    UpdateAlarmIndicators();
}

void TFyrnaSummaryGaugeForm::ShowLamps()
{
    UrgentLamp->setPixmap(LampPixmap(FUrgentColor));
    NonUrgentLamp->setPixmap(LampPixmap(FNonUrgentColor));
}

}  // namespace ovd
