#include "devices/belko/pages/BelkoProcessFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/OurComboBox.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoAlarmStates.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

constexpr int kBusVoltageHelp = 2159;
constexpr int kProcessActive = 8;
constexpr int kProcessSuspended = 4;
// The system alarm raised while every rectifier has failed.
constexpr int kAllRectifiersFailedAlarm = 9;
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

bool SystemAlarmActive(const TBelko& belko, int alarm)
{
    if (!belko.AlarmElement || belko.AlarmElement->GetTableCount(btSystem) < alarm)
        return false;
    const TMibObject* active = belko.AlarmElement->GetTableState(btSystem, alarm - 1).Active;
    return active && active->GetValueIsSet() && active->GetBooleanValue();
}

template <class TProcess>
TMibObject* ProcessEnableOf(const std::unique_ptr<TProcess>& process)
{
    return process ? process->EnableObject : nullptr;
}

template <class TElement, class TMember>
TMibObject* ElementMember(const std::unique_ptr<TElement>& element, TMember member)
{
    return element ? element.get()->*member : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

bool TBelkoProcessForm::MainsFail() const
{
    return Device->AlarmElement && Device->AlarmElement->IsMainsFail();
}

bool TBelkoProcessForm::AllRectifiersFailed() const
{
    return SystemAlarmActive(*Device, kAllRectifiersFailedAlarm);
}

void TBelkoProcessForm::Run(TProcessCommand command)
{
    TBelko& belko = *Device;
    switch (command) {
    case TProcessCommand::StartManualEqualise:
        belko.ManualEqualise->Start();
        break;
    case TProcessCommand::StopManualEqualise:
        belko.ManualEqualise->Stop();
        break;
    case TProcessCommand::StopFastCharge:
        belko.FastCharge->Stop();
        break;
    case TProcessCommand::StopPeriodicEqualise:
        belko.PeriodicEqualise->Stop();
        break;
    }
}

const TMibObject* TBelkoProcessForm::FloatVoltage() const
{
    return Device->Voltages ? Device->Voltages->FloatVoltage : nullptr;
}

const TMibObject* TBelkoProcessForm::SecondsOn() const
{
    return Device->System ? Device->System->SecondsOn : nullptr;
}

void TBelkoProcessForm::ShowNextActive(QLabel* text, bool enabled, const TMibObject* startTime,
                                       const TMibObject* interval)
{
    const auto* days = dynamic_cast<const TEditableMibObject*>(interval);
    const double start = ProcessNumberOf(startTime);
    const double count = ProcessNumberOf(days);
    if (enabled && days && Device->System && std::isfinite(start) && std::isfinite(count)) {
        SetStaticText(text, DateTimeToStr(ProcessNextActiveOn(Device->System->LastResetTime, start,
                                                              static_cast<int>(count))));
        SetStaticTextStateColor(text, *days);
    } else {
        ShowNotAvailable(text);
    }
}

void TBelkoProcessForm::ShowNotAvailable(QLabel* text)
{
    SetStaticText(text, TranslateText(QStringLiteral("N/A")));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, GetStateColor(TEditableItemState::pcsNormal));
    text->setPalette(palette);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoManualEqualiseForm::TBelkoManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "MEPanel")
{
    using P = TBelkoManualEqualise;
    MECombo = AddCombo("Manual Equalise", "MECombo", [](TBelko& b) { return ProcessEnableOf(b.ManualEqualise); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TBelko& b) { return ElementMember(b.ManualEqualise, &P::Voltage); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TBelko& b) { return ElementMember(b.ManualEqualise, &P::Duration); });
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed Time (mins)", "ElapsedTimeValue");
    StartButton = AddCommand("&Start", "StartButton", TProcessCommand::StartManualEqualise);
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopManualEqualise);
}

std::uint8_t TBelkoManualEqualiseForm::State() const
{
    return Device->GetManualEqualiseState();
}

void TBelkoManualEqualiseForm::ShowValues()
{
    const bool active = State() == kProcessActive;
    ShowValue(FloatVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::FloatVoltage));
    ShowOffset(OffSetVoltageValue, active, ElementMember(Device->ManualEqualise, &TBelkoManualEqualise::Voltage));
    ShowElapsed(ElapsedTimeValue, active, ElementMember(Device->ManualEqualise, &TBelkoManualEqualise::StartTime));
}

void TBelkoManualEqualiseForm::SetHelpContexts()
{
    SetPageHelp(2210, 2211);
    SetHelpContext(StartButton, 2212);
    SetHelpContext(StopButton, 2213);
    SetHelpContext(ElapsedTimeValue, 2214);
    SetHelpContext(DurationValue, 2215);
    SetHelpContext(VoltageValue, 2216);
    SetHelpContext(FloatVoltageValue, 2217);
    SetHelpContext(OffSetVoltageValue, 2219);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoFastChargeForm::TBelkoFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "FCPanel")
{
    using P = TBelkoFastCharge;
    FCCombo = AddCombo("Fast Charge", "FCCombo", [](TBelko& b) { return ProcessEnableOf(b.FastCharge); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TBelko& b) { return ElementMember(b.FastCharge, &P::Voltage); });
    FPanel.Rows.BeginGroup("Start Conditions");
    VoltsThresholdValue = AddEdit("Voltage Threshold (V)", "VoltsThresholdValue",
                                  [](TBelko& b) { return ElementMember(b.FastCharge, &P::VoltsThreshold); });
    DischargeThresholdValue = AddEdit("Discharge Threshold (%)", "DischargeThresholdValue",
                                      [](TBelko& b) { return ElementMember(b.FastCharge, &P::AmpHrThreshold); });
    FPanel.Rows.EndGroup();
    FPanel.Rows.BeginGroup("Stop Conditions");
    MaxDurationValue = AddEdit("Maximum Duration (mins)", "MaxDurationValue",
                               [](TBelko& b) { return ElementMember(b.FastCharge, &P::MaxDuration); });
    RechargeValue = AddEdit("Recharge (%)", "RechargeValue",
                            [](TBelko& b) { return ElementMember(b.FastCharge, &P::RechargePercentage); });
    FPanel.Rows.EndGroup();
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    BatteryCapacityValue = AddValue("Battery Capacity (Ah)", "BatteryCapacityValue");
    BatteryDischargeConditionValue = AddValue("Battery Discharge Condition (%)", "BatteryDischargeConditionValue");
    OffsetVoltageValue = AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed Time (mins)", "ElapsedTimeValue");
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopFastCharge);
}

std::uint8_t TBelkoFastChargeForm::State() const
{
    return Device->GetFastChargeState();
}

void TBelkoFastChargeForm::ShowValues()
{
    const int state = State();
    ShowValue(BusVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::BusVoltage));
    ShowValue(BatteryCapacityValue, ElementMember(Device->Batteries, &TBelkoBatteries::TotalBatteryCapacity));
    if (Device->FastCharge && Device->FastCharge->IsEnabled())
        ShowValue(BatteryDischargeConditionValue, ElementMember(Device->Batteries, &TBelkoBatteries::DischargeCondition));
    else
        SetStaticText(BatteryDischargeConditionValue, TranslateText(QStringLiteral("N/A")));
    ShowOffset(OffsetVoltageValue, state == kProcessActive, ElementMember(Device->FastCharge, &TBelkoFastCharge::Voltage));
    // A suspended charge keeps its start time: its time so far still counts.
    ShowElapsed(ElapsedTimeValue, state == kProcessActive || state == kProcessSuspended,
                ElementMember(Device->FastCharge, &TBelkoFastCharge::StartTime));
}

void TBelkoFastChargeForm::SetHelpContexts()
{
    SetPageHelp(2240, 2241);
    SetHelpContext(StopButton, 2243);
    SetHelpContext(ElapsedTimeValue, 2244);
    SetHelpContext(MaxDurationValue, 2245);
    SetHelpContext(DischargeThresholdValue, 2246);
    SetHelpContext(RechargeValue, 2247);
    SetHelpContext(VoltsThresholdValue, 2248);
    SetHelpContext(VoltageValue, 2249);
    SetHelpContext(BatteryDischargeConditionValue, 2250);
    SetHelpContext(OffsetVoltageValue, 2252);
    SetHelpContext(BatteryCapacityValue, 2147);
    SetHelpContext(BusVoltageValue, kBusVoltageHelp);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoPeriodicEqualiseForm::TBelkoPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "PEPanel")
{
    using P = TBelkoPeriodicEqualise;
    MECombo = AddCombo("Periodic Equalise", "MECombo", [](TBelko& b) { return ProcessEnableOf(b.PeriodicEqualise); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TBelko& b) { return ElementMember(b.PeriodicEqualise, &P::Voltage); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TBelko& b) { return ElementMember(b.PeriodicEqualise, &P::Duration); });
    IntervalValue = AddEdit("Interval (days)", "IntervalValue",
                            [](TBelko& b) { return ElementMember(b.PeriodicEqualise, &P::Interval); });
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed Time (mins)", "ElapsedTimeValue");
    NextActiveTimeValue = AddValue("Next Active on", "NextActiveTimeValue");
    NextActiveTimeValue->setMinimumWidth(2 * TControlProcessPanel::kValueWidth);
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopPeriodicEqualise);
}

std::uint8_t TBelkoPeriodicEqualiseForm::State() const
{
    return Device->GetPeriodicEqualiseState();
}

void TBelkoPeriodicEqualiseForm::ShowValues()
{
    const bool active = State() == kProcessActive;
    const TBelkoPeriodicEqualise* process = Device->PeriodicEqualise.get();
    ShowValue(FloatVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::FloatVoltage));
    ShowOffset(OffSetVoltageValue, active, process ? process->Voltage : nullptr);
    ShowElapsed(ElapsedTimeValue, active, process ? process->StartTime : nullptr);
    ShowNextActive(NextActiveTimeValue, process && process->IsEnabled(), process ? process->StartTime : nullptr,
                   process ? process->Interval : nullptr);
}

void TBelkoPeriodicEqualiseForm::SetHelpContexts()
{
    SetPageHelp(2220, 2221);
    SetHelpContext(ElapsedTimeValue, 2222);
    SetHelpContext(NextActiveTimeValue, 2222);
    SetHelpContext(StopButton, 2223);
    SetHelpContext(DurationValue, 2225);
    SetHelpContext(VoltageValue, 2226);
    SetHelpContext(FloatVoltageValue, 2227);
    SetHelpContext(OffSetVoltageValue, 2229);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoTempCompForm::TBelkoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "TCPanel"), FChart(ContentPanel)
{
    using P = TBelkoTemperatureCompensation;
    const auto of = [](TMibObject* P::*member) {
        return [member](TBelko& b) { return ElementMember(b.TemperatureCompensation, member); };
    };
    TCCombo = AddCombo("Temperature Compensation", "TCCombo",
                       [](TBelko& b) { return ProcessEnableOf(b.TemperatureCompensation); });
    SlopeValue = AddEdit("Slope (mV/dC/Cell)", "SlopeValue", of(&P::Slope));
    ReferenceTempValue = AddEdit("Reference (dC)", "ReferenceTempValue", of(&P::ReferenceTemperature));
    LowTempCutOffValue = AddEdit("Low Cutoff (dC)", "LowTempCutOffValue", of(&P::LowTemperatureCutoff));
    HighTempCutOffValue = AddEdit("High Cutoff (dC)", "HighTempCutOffValue", of(&P::HighTemperatureCutoff));
    BatteryTempValue = AddValue("Battery Temperature (dC)", "BatteryTempValue");
    TempCompValue = AddValue("Temperature Compensation (mV)", "TempCompValue");

    TCChart = FChart.View;
    LeftAxis = FChart.LeftAxis;
    BottomAxis = FChart.BottomAxis;
    TCSeries = FChart.TCSeries;
    TMinSeries = FChart.TMinSeries;
    TMaxSeries = FChart.TMaxSeries;
    MinOffsetSeries = FChart.MinOffsetSeries;
    AxisLabel = new QLabel(QStringLiteral("Battery Temperature (dC)"), ContentPanel);
    AxisLabel->setObjectName(QStringLiteral("AxisLabel"));
    AxisLabel->setAlignment(Qt::AlignCenter);
    FPanel.ContentLayout()->addWidget(TCChart);
    FPanel.ContentLayout()->addWidget(AxisLabel);
}

void TBelkoTempCompForm::Initialise()
{
    TBelkoProcessForm::Initialise();
    FixDegreeSigns();
}

std::uint8_t TBelkoTempCompForm::State() const
{
    return Device->GetTempCompState();
}

void TBelkoTempCompForm::FixDegreeSigns()
{
    AxisLabel->setText(WithTemperatureUnit(FixDegreeSign(AxisLabel->text())));
    for (QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                             static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(HighTempCutOffValue),
                             static_cast<QWidget*>(BatteryTempValue)})
        if (QLabel* caption = FPanel.Rows.FindCaption(control))
            caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
}

void TBelkoTempCompForm::ShowValues()
{
    const TMibObject* temperature = ElementMember(Device->Batteries, &TBelkoBatteries::BatteryTemperature);
    const double t = ProcessDisplayNumberOf(temperature);
    if (!std::isfinite(t)) {
        SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("O/R")));
        BatteryTempValue->setToolTip(TranslateText(QStringLiteral("Out of range.")));
        SetStaticText(TempCompValue, QStringLiteral("0"));
    } else {
        ShowValue(BatteryTempValue, temperature);
        BatteryTempValue->setToolTip(QString());
        using P = TBelkoTemperatureCompensation;
        const auto value = [this](TMibObject* P::*member) {
            return ProcessDisplayNumberOf(ElementMember(Device->TemperatureCompensation, member));
        };
        const auto compensation = CompensationValue(
            State() == kProcessActive, t, value(&P::Slope), value(&P::ReferenceTemperature), value(&P::LowTemperatureCutoff),
            value(&P::HighTemperatureCutoff), ProcessNumberOf(ElementMember(Device->Batteries, &TBelkoBatteries::CellsPerString)));
        SetStaticText(TempCompValue, compensation ? QString::number(*compensation) : QStringLiteral("0"));
    }
    DrawCurve();
}

void TBelkoTempCompForm::ShowUnknownExtras()
{
    BatteryTempValue->setToolTip(QString());
    ClearCurve();
}

void TBelkoTempCompForm::DrawCurve()
{
    using P = TBelkoTemperatureCompensation;
    const auto value = [this](TMibObject* P::*member) {
        return ProcessDisplayNumberOf(ElementMember(Device->TemperatureCompensation, member));
    };
    const double low = value(&P::LowTemperatureCutoff);
    const double high = value(&P::HighTemperatureCutoff);
    const TCompensationCurve curve =
        CompensationCurveOf(value(&P::Slope), value(&P::ReferenceTemperature), low, high,
                                 ProcessNumberOf(ElementMember(Device->Batteries, &TBelkoBatteries::CellsPerString)));
    if (!curve.Valid) {
        ClearCurve();
        return;
    }
    FChart.Draw(low, curve.LowOffset, high, curve.HighOffset, curve.AxisMinimum, curve.AxisMaximum,
                {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")), TranslateText(QStringLiteral("TMax")),
                 QStringLiteral(" ")});
}

void TBelkoTempCompForm::ClearCurve()
{
    FChart.Clear();
}

void TBelkoTempCompForm::SetHelpContexts()
{
    SetPageHelp(2200, 2209);
    SetHelpContext(TCChart, 2201);
    SetHelpContext(LowTempCutOffValue, 2202);
    SetHelpContext(ReferenceTempValue, 2203);
    SetHelpContext(HighTempCutOffValue, 2204);
    SetHelpContext(SlopeValue, 2205);
    SetHelpContext(BatteryTempValue, 2206);
    SetHelpContext(TempCompValue, 2207);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoBatteryCurrentLimitForm::TBelkoBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "BCLPanel")
{
    using P = TBelkoBatteryCurrentLimit;
    BCLCombo = AddCombo("Battery Current Limit", "BCLCombo",
                        [](TBelko& b) { return ProcessEnableOf(b.BatteryCurrentLimit); });
    CurrentLimitValue = AddEdit("Current Limit", "CurrentLimitValue",
                                [](TBelko& b) { return ElementMember(b.BatteryCurrentLimit, &P::CurrentLimit); });
    DeadBandValue = AddEdit("Dead Band", "DeadBandValue",
                            [](TBelko& b) { return ElementMember(b.BatteryCurrentLimit, &P::Deadband); });
    VoltageStepValue = AddValue("Voltage Step (V)", "VoltageStepValue");
    OperatingVoltageValue = AddValue("Operating Voltage (V)", "OperatingVoltageValue");
    TargetVoltageValue = AddValue("Target Voltage (V)", "TargetVoltageValue");
    BatteryCurrentValue = AddValue("Battery Current (A)", "BatteryCurrentValue");
}

std::uint8_t TBelkoBatteryCurrentLimitForm::State() const
{
    return Device->GetBatteryCurrentLimitState();
}

void TBelkoBatteryCurrentLimitForm::ShowValues()
{
    const TBelkoBatteryCurrentLimit* process = Device->BatteryCurrentLimit.get();
    const auto caption = [this](QWidget* control, const char* format, const TMibObject* obj) {
        QLabel* label = FPanel.Rows.FindCaption(control);
        if (label && obj && obj->GetSpec())
            label->setText(TranslateFormat(QString::fromLatin1(format),
                                           {TranslateText(obj->GetSpec()->GetUnitsText())}));
    };
    caption(CurrentLimitValue, "Current Limit (%s)", process ? process->CurrentLimit : nullptr);
    caption(DeadBandValue, "Dead Band (%s)", process ? process->Deadband : nullptr);
    ShowValue(VoltageStepValue, process ? process->VoltageStep : nullptr);
    ShowValue(OperatingVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::OperatingVoltage));
    ShowValue(TargetVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::TargetVoltage));
    ShowValue(BatteryCurrentValue, ElementMember(Device->Batteries, &TBelkoBatteries::BatteryCurrent));
}

void TBelkoBatteryCurrentLimitForm::SetHelpContexts()
{
    SetPageHelp(2450, 2455);
    SetHelpContext(CurrentLimitValue, 2451);
    SetHelpContext(DeadBandValue, 2452);
    SetHelpContext(VoltageStepValue, 2453);
    SetHelpContext(OperatingVoltageValue, 2427);
    SetHelpContext(BatteryCurrentValue, 2428);
    SetHelpContext(TargetVoltageValue, 2430);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoActiveVoltageControlForm::TBelkoActiveVoltageControlForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "AVCPanel")
{
    AVCCombo = AddCombo("Active Voltage Control", "AVCCombo",
                        [](TBelko& b) { return ProcessEnableOf(b.ActiveVoltageControl); });
    ControlRangeValue = AddValue("Control Range +/- (V)", "ControlRangeValue");
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    ControlVoltageValue = AddValue("Control Voltage (V)", "ControlVoltageValue");
    TargetVoltageValue = AddValue("Target Voltage (V)", "TargetVoltageValue");
}

std::uint8_t TBelkoActiveVoltageControlForm::State() const
{
    return Device->GetActiveVoltageControlState();
}

void TBelkoActiveVoltageControlForm::ShowValues()
{
    ShowValue(ControlRangeValue,
              ElementMember(Device->ActiveVoltageControl, &TBelkoActiveVoltageControl::ControlOffsetLimit));
    ShowValue(BusVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::BusVoltage));
    ShowValue(ControlVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::ControlVoltage));
    ShowValue(TargetVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::TargetVoltage));
}

void TBelkoActiveVoltageControlForm::SetHelpContexts()
{
    SetPageHelp(2190, 2191);
    SetHelpContext(ControlRangeValue, 2193);
    SetHelpContext(TargetVoltageValue, 2194);
    SetHelpContext(ControlVoltageValue, 2432);
    SetHelpContext(BusVoltageValue, kBusVoltageHelp);
}

// ---------------------------------------------------------------------------------------------------------------

TPageFormClass BelkoProcessPageOf(const QString& caption)
{
    static const std::vector<std::pair<QString, TPageFormClass>> pages = {
        {QStringLiteral("Manual Equalise"), PageFormClassOf<TBelkoManualEqualiseForm>()},
        {QStringLiteral("Fast Charge"), PageFormClassOf<TBelkoFastChargeForm>()},
        {QStringLiteral("Periodic Equalise"), PageFormClassOf<TBelkoPeriodicEqualiseForm>()},
        {QStringLiteral("Temperature Compensation"), PageFormClassOf<TBelkoTempCompForm>()},
        {QStringLiteral("Battery Current Limit"), PageFormClassOf<TBelkoBatteryCurrentLimitForm>()},
        {QStringLiteral("Active Voltage Control"), PageFormClassOf<TBelkoActiveVoltageControlForm>()},
    };
    for (const auto& [pageCaption, page] : pages)
        if (pageCaption == caption)
            return page;
    return {};
}

}  // namespace ovd
