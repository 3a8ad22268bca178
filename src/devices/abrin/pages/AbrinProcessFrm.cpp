#include "devices/abrin/pages/AbrinProcessFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

constexpr int kBusVoltageHelp = 2159;
// The alarm slot raised while every rectifier is in Rectifier Fail.
constexpr int kAllRectifiersFailedSlot = 15;
// The LVD chart's voltage axis reaches this far above the highest system voltage.
constexpr double kLvdAxisMargin = 1.15;

template <class TElement, class TMember>
TMibObject* ElementMember(const std::unique_ptr<TElement>& element, TMember member)
{
    return element ? element.get()->*member : nullptr;
}

template <class TProcess>
TMibObject* ProcessEnableOf(const std::unique_ptr<TProcess>& process)
{
    return process ? process->EnableObject : nullptr;
}

template <class TProcess>
bool ProcessActive(const std::unique_ptr<TProcess>& process)
{
    return process && process->IsActive();
}

template <class TProcess>
bool ProcessEnabled(const std::unique_ptr<TProcess>& process)
{
    return process && process->IsEnabled();
}

QLineSeries* NewLvdSeries(QChart* chart, const char* name, const QPen& pen, const char* legend)
{
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(pen);
    series->setName(legend ? TranslateText(QString::fromLatin1(legend)) : QString());
    chart->addSeries(series);
    for (QAbstractAxis* axis : chart->axes())
        series->attachAxis(axis);
    if (!legend)
        for (QLegendMarker* marker : chart->legend()->markers(series))
            marker->setVisible(false);
    return series;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

bool TAbrinProcessForm::MainsFail() const
{
    return Device->AlarmElement && Device->AlarmElement->IsMainsFailActive();
}

bool TAbrinProcessForm::AllRectifiersFailed() const
{
    return Device->AlarmElement && Device->AlarmElement->IsSlotActive(kAllRectifiersFailedSlot);
}

void TAbrinProcessForm::Run(TProcessCommand command)
{
    switch (command) {
    case TProcessCommand::StartManualEqualise:
        Device->ManualEqualise->Start();
        break;
    case TProcessCommand::StopManualEqualise:
        Device->ManualEqualise->Stop();
        break;
    case TProcessCommand::StopFastCharge:
        Device->FastCharge->Stop();
        break;
    case TProcessCommand::StopPeriodicEqualise:
        break;
    }
}

const TMibObject* TAbrinProcessForm::FloatVoltage() const
{
    return ElementMember(Device->Voltages, &TMiniVoltages::FloatVoltage);
}

const TMibObject* TAbrinProcessForm::SecondsOn() const
{
    return ElementMember(Device->System, &TAbrinSystem::SecondsOn);
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinManualEqualiseForm::TAbrinManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "MEPanel")
{
    using P = TAbrinManualEqualise;
    MECombo = AddCombo("Manual Equalise", "MECombo", [](TAbrin& a) { return ProcessEnableOf(a.ManualEqualise); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TAbrin& a) { return ElementMember(a.ManualEqualise, &P::Duration); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TAbrin& a) { return ElementMember(a.ManualEqualise, &P::Voltage); });
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed time (mins)", "ElapsedTimeValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    StartButton = AddCommand("&Start", "StartButton", TProcessCommand::StartManualEqualise);
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopManualEqualise);
}

std::uint8_t TAbrinManualEqualiseForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetManualEqualiseState());
}

void TAbrinManualEqualiseForm::ShowValues()
{
    const bool active = ProcessActive(Device->ManualEqualise);
    ShowValue(FloatVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::FloatVoltage));
    ShowElapsed(ElapsedTimeValue, active, ElementMember(Device->ManualEqualise, &TAbrinManualEqualise::StartTime));
    ShowOffset(OffSetVoltageValue, active, ElementMember(Device->ManualEqualise, &TAbrinManualEqualise::Voltage));
}

void TAbrinManualEqualiseForm::SetHelpContexts()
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

TAbrinFastChargeForm::TAbrinFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "FCPanel")
{
    using P = TAbrinFastCharge;
    FCCombo = AddCombo("Fast Charge", "FCCombo", [](TAbrin& a) { return ProcessEnableOf(a.FastCharge); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TAbrin& a) { return ElementMember(a.FastCharge, &P::Voltage); });
    FPanel.Rows.BeginGroup("Start Conditions");
    VoltsThresholdValue = AddEdit("Voltage Threshold (V)", "VoltsThresholdValue",
                                  [](TAbrin& a) { return ElementMember(a.FastCharge, &P::VoltsThreshold); });
    DischargeThresholdValue = AddEdit("Discharge Threshold (%)", "DischargeThresholdValue",
                                      [](TAbrin& a) { return ElementMember(a.FastCharge, &P::AmpHrThreshold); });
    FPanel.Rows.EndGroup();
    FPanel.Rows.BeginGroup("Stop Conditions");
    MaxDurationValue = AddEdit("Maximum Duration (mins)", "MaxDurationValue",
                               [](TAbrin& a) { return ElementMember(a.FastCharge, &P::MaxDuration); });
    RechargeValue = AddEdit("Recharge (%)", "RechargeValue",
                            [](TAbrin& a) { return ElementMember(a.FastCharge, &P::RechargePercentage); });
    FPanel.Rows.EndGroup();
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    BatteryCapacityValue = AddValue("10Hr Battery Capacity (Ah)", "BatteryCapacityValue");
    BatteryDischargeConditionValue = AddValue("Battery Discharge Condition (Ah)", "BatteryDischargeConditionValue");
    ElapsedTimeValue = AddValue("Elapsed time (mins)", "ElapsedTimeValue");
    OffsetVoltageValue = AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopFastCharge);
}

std::uint8_t TAbrinFastChargeForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetFastChargeState());
}

void TAbrinFastChargeForm::ShowValues()
{
    const int state = State();
    ShowValue(BusVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::BusVoltage));
    ShowValue(BatteryCapacityValue, ElementMember(Device->Batteries, &TAbrinBatteries::TotalBatteryCapacity));
    if (ProcessEnabled(Device->FastCharge))
        ShowValue(BatteryDischargeConditionValue, ElementMember(Device->Batteries, &TAbrinBatteries::DischargeCondition));
    else
        SetStaticText(BatteryDischargeConditionValue, TranslateText(QStringLiteral("N/A")));
    // A suspended charge keeps its start time: its time so far still counts.
    ShowElapsed(ElapsedTimeValue, state == apsActive || state == apsSuspended,
                ElementMember(Device->FastCharge, &TAbrinFastCharge::StartTime));
    ShowOffset(OffsetVoltageValue, ProcessActive(Device->FastCharge),
               ElementMember(Device->FastCharge, &TAbrinFastCharge::Voltage));
}

void TAbrinFastChargeForm::SetHelpContexts()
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

TAbrinTempCompForm::TAbrinTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "TCPanel"), FChart(ContentPanel)
{
    using P = TAbrinTemperatureCompensation;
    const auto of = [](TMibObject* P::*member) {
        return [member](TAbrin& a) { return ElementMember(a.TemperatureCompensation, member); };
    };
    TCCombo = AddCombo("Temperature Compensation", "TCCombo",
                       [](TAbrin& a) { return ProcessEnableOf(a.TemperatureCompensation); });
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

void TAbrinTempCompForm::Initialise()
{
    TAbrinProcessForm::Initialise();
    FixDegreeSigns();
}

std::uint8_t TAbrinTempCompForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetTempCompState());
}

void TAbrinTempCompForm::FixDegreeSigns()
{
    AxisLabel->setText(WithTemperatureUnit(FixDegreeSign(AxisLabel->text())));
    for (QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                             static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(HighTempCutOffValue),
                             static_cast<QWidget*>(BatteryTempValue)})
        if (QLabel* caption = FPanel.Rows.FindCaption(control))
            caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
}

void TAbrinTempCompForm::ShowValues()
{
    using P = TAbrinTemperatureCompensation;
    const auto setting = [this](TMibObject* P::*member) {
        return ProcessDisplayNumberOf(ElementMember(Device->TemperatureCompensation, member));
    };
    const TMibObject* temperature = ElementMember(Device->Batteries, &TAbrinBatteries::BatteryTemperature);
    const double t = ProcessDisplayNumberOf(temperature);
    if (!std::isfinite(t)) {
        SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("O/R")));
        BatteryTempValue->setToolTip(TranslateText(QStringLiteral("Out of range.")));
        SetStaticText(TempCompValue, QStringLiteral("0"));
    } else {
        ShowValue(BatteryTempValue, temperature);
        BatteryTempValue->setToolTip(QString());
        // The Abrin compensates whenever the process is enabled, not only while it reports itself active.
        const auto compensation = CompensationValue(
            ProcessEnabled(Device->TemperatureCompensation), t, setting(&P::Slope), setting(&P::ReferenceTemperature),
            setting(&P::LowTemperatureCutoff), setting(&P::HighTemperatureCutoff),
            ProcessNumberOf(ElementMember(Device->Batteries, &TAbrinBatteries::CellsPerString)));
        SetStaticText(TempCompValue, compensation ? QString::number(*compensation) : QStringLiteral("0"));
    }
    DrawCurve();
}

void TAbrinTempCompForm::ShowUnknownExtras()
{
    BatteryTempValue->setToolTip(QString());
    FChart.Clear();
}

void TAbrinTempCompForm::DrawCurve()
{
    using P = TAbrinTemperatureCompensation;
    const auto setting = [this](TMibObject* P::*member) {
        return ProcessDisplayNumberOf(ElementMember(Device->TemperatureCompensation, member));
    };
    const double low = setting(&P::LowTemperatureCutoff);
    const double high = setting(&P::HighTemperatureCutoff);
    const double reference = setting(&P::ReferenceTemperature);
    const TCompensationCurve curve =
        CompensationCurveOf(setting(&P::Slope), reference, low, high,
                            ProcessNumberOf(ElementMember(Device->Batteries, &TAbrinBatteries::CellsPerString)));
    if (!curve.Valid || !std::isfinite(reference)) {
        FChart.Clear();
        return;
    }
    FChart.DrawWithReference(low, curve.LowOffset, reference, high, curve.HighOffset, curve.AxisMinimum,
                             curve.AxisMaximum,
                             {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")),
                              TranslateText(QStringLiteral("TRef")), TranslateText(QStringLiteral("TMax")),
                              QStringLiteral(" ")});
}

void TAbrinTempCompForm::SetHelpContexts()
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

TAbrinBatteryCurrentLimitForm::TAbrinBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "BCLPanel")
{
    using P = TAbrinBatteryCurrentLimit;
    BCLCombo = AddCombo("Battery Current Limit", "BCLCombo",
                        [](TAbrin& a) { return ProcessEnableOf(a.BatteryCurrentLimit); });
    CurrentLimitValue = AddEdit("Current Limit", "CurrentLimitValue",
                                [](TAbrin& a) { return ElementMember(a.BatteryCurrentLimit, &P::CurrentLimit); });
    DeadBandValue = AddEdit("Dead Band", "DeadBandValue",
                            [](TAbrin& a) { return ElementMember(a.BatteryCurrentLimit, &P::Deadband); });
    VoltageStepValue = AddValue("Voltage Step (V)", "VoltageStepValue");
    OperatingVoltageValue = AddValue("Operating Voltage (V)", "OperatingVoltageValue");
    TargetVoltageValue = AddValue("Target Voltage (V)", "TargetVoltageValue");
    BatteryCurrentValue = AddValue("Battery Current (A)", "BatteryCurrentValue");
}

std::uint8_t TAbrinBatteryCurrentLimitForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetBatteryCurrentLimitState());
}

void TAbrinBatteryCurrentLimitForm::ShowValues()
{
    const TAbrinBatteryCurrentLimit* process = Device->BatteryCurrentLimit.get();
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
    ShowValue(BatteryCurrentValue, ElementMember(Device->Batteries, &TAbrinBatteries::BatteryCurrent));
}

void TAbrinBatteryCurrentLimitForm::SetHelpContexts()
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

TAbrinActiveVoltageControlForm::TAbrinActiveVoltageControlForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "AVCPanel")
{
    AVCCombo = AddCombo("Active Voltage Control", "AVCCombo",
                        [](TAbrin& a) { return ProcessEnableOf(a.ActiveVoltageControl); });
    ControlRangeValue = AddValue("Control Range +/- (V)", "ControlRangeValue");
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    ControlVoltageValue = AddValue("Control Voltage (V)", "ControlVoltageValue");
    TargetVoltageValue = AddValue("Target Voltage (V)", "TargetVoltageValue");
}

std::uint8_t TAbrinActiveVoltageControlForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetActiveVoltageControlState());
}

void TAbrinActiveVoltageControlForm::ShowValues()
{
    ShowValue(ControlRangeValue,
              ElementMember(Device->ActiveVoltageControl, &TAbrinActiveVoltageControl::ControlOffsetLimit));
    ShowValue(BusVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::BusVoltage));
    ShowValue(ControlVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::ControlVoltage));
    ShowValue(TargetVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::TargetVoltage));
}

void TAbrinActiveVoltageControlForm::SetHelpContexts()
{
    SetPageHelp(2190, 2191);
    SetHelpContext(ControlRangeValue, 2193);
    SetHelpContext(TargetVoltageValue, 2194);
    SetHelpContext(ControlVoltageValue, 2432);
    SetHelpContext(BusVoltageValue, kBusVoltageHelp);
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinLowVoltsDisconnectForm::TAbrinLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinProcessForm(owner, node, parentControl, "LVDPanel")
{
    using P = TAbrinLowVoltsDisconnect;
    LVDCombo = AddCombo("LVD", "LVDCombo", [](TAbrin& a) { return ProcessEnableOf(a.LowVoltsDisconnect); });
    DisconnectVoltageValue = AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue",
                                     [](TAbrin& a) { return ElementMember(a.LowVoltsDisconnect, &P::DisconnectVoltage); });
    ReconnectVoltageValue = AddEdit("Reconnect Voltage (V)", "ReconnectVoltageValue",
                                    [](TAbrin& a) { return ElementMember(a.LowVoltsDisconnect, &P::ReconnectVoltage); });
    RecognitionTimeValue = AddEdit("Recognition Time (secs)", "RecognitionTimeValue",
                                   [](TAbrin& a) { return ElementMember(a.LowVoltsDisconnect, &P::RecognitionTime); });
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    LVDStateValue = AddValue("LVD State", "LVDStateValue");

    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    LVDChart = new QChartView(chart, ContentPanel);
    LVDChart->setObjectName(QStringLiteral("LVDChart"));
    LVDChart->setFrameShape(QFrame::NoFrame);
    LVDChart->setRenderHint(QPainter::Antialiasing);
    LVDChart->setMinimumSize(420, 260);
    TimeAxis = new QValueAxis;
    TimeAxis->setObjectName(QStringLiteral("BottomAxis"));
    TimeAxis->setRange(0, 100);
    TimeAxis->setLabelsVisible(false);
    chart->addAxis(TimeAxis, Qt::AlignBottom);
    VoltageAxis = new QValueAxis;
    VoltageAxis->setObjectName(QStringLiteral("LeftAxis"));
    VoltageAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(VoltageAxis, Qt::AlignLeft);
    LVDSeries1 = NewLvdSeries(chart, "LVDSeries1", QPen(Qt::darkBlue, 2), nullptr);
    LVDSeries2 = NewLvdSeries(chart, "LVDSeries2", QPen(Qt::darkBlue, 2), nullptr);
    ACFailSeries = NewLvdSeries(chart, "ACFailSeries", QPen(Qt::black, 1, Qt::DotLine), "AC Fail");
    DisconnectVoltageSeries =
        NewLvdSeries(chart, "DisconnectVoltageSeries", QPen(Qt::red, 1, Qt::DotLine), "Disconnect");
    ReconnectVoltageSeries =
        NewLvdSeries(chart, "ReconnectVoltageSeries", QPen(QColor(0, 255, 0), 1, Qt::DotLine), "AC Restore / Reconnect");
    chart->legend()->setAlignment(Qt::AlignBottom);
    FPanel.ContentLayout()->addWidget(LVDChart);
}

std::uint8_t TAbrinLowVoltsDisconnectForm::State() const
{
    return static_cast<std::uint8_t>(Device->GetLowVoltsDisconnectState());
}

void TAbrinLowVoltsDisconnectForm::ShowValues()
{
    ShowValue(BusVoltageValue, ElementMember(Device->Voltages, &TMiniVoltages::BusVoltage));
    const TAbrinLowVoltsDisconnect* lvd = Device->LowVoltsDisconnect.get();
    if (lvd && lvd->IsEnabled() && lvd->StateObject)
        SetStaticText(LVDStateValue, lvd->StateObject->GetValueAsString() + QLatin1Char(' '));
    else
        SetStaticText(LVDStateValue, TranslateText(QStringLiteral("Idle State")) + QLatin1Char(' '));
    DrawChart();
}

void TAbrinLowVoltsDisconnectForm::ShowUnknownExtras()
{
    SetStaticText(LVDStateValue, TUnknownValueTexts::Unknown() + QStringLiteral("     "));
    ClearChart();
}

void TAbrinLowVoltsDisconnectForm::DrawChart()
{
    const TAbrinLowVoltsDisconnect* lvd = Device->LowVoltsDisconnect.get();
    const double maximum = ProcessNumberOf(ElementMember(Device->Voltages, &TMiniVoltages::MaxSystemVoltage));
    const double floatVoltage = ProcessNumberOf(ElementMember(Device->Voltages, &TMiniVoltages::FloatVoltage));
    const double disconnect = ProcessNumberOf(lvd ? lvd->DisconnectVoltage : nullptr);
    const double reconnect = ProcessNumberOf(lvd ? lvd->ReconnectVoltage : nullptr);
    if (!std::isfinite(maximum) || !std::isfinite(floatVoltage) || !std::isfinite(disconnect)
        || !std::isfinite(reconnect)) {
        ClearChart();
        return;
    }
    VoltageAxis->setRange(0, kLvdAxisMargin * maximum);
    LVDSeries1->replace({QPointF(0, floatVoltage), QPointF(10, floatVoltage), QPointF(35, disconnect), QPointF(35, 0)});
    LVDSeries2->replace({QPointF(60, 0), QPointF(60, floatVoltage), QPointF(100, floatVoltage)});
    DisconnectVoltageSeries->replace({QPointF(0, disconnect), QPointF(35, disconnect)});
    ReconnectVoltageSeries->replace({QPointF(0, reconnect), QPointF(60, reconnect)});
    ACFailSeries->replace({QPointF(10, floatVoltage), QPointF(10, 0)});
}

void TAbrinLowVoltsDisconnectForm::ClearChart()
{
    for (QLineSeries* series : {LVDSeries1, LVDSeries2, DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries})
        series->clear();
}

void TAbrinLowVoltsDisconnectForm::SetHelpContexts()
{
    SetPageHelp(2260, 2261);
    SetHelpContext(RecognitionTimeValue, 2264);
    SetHelpContext(DisconnectVoltageValue, 2265);
    SetHelpContext(ReconnectVoltageValue, 2266);
    SetHelpContext(LVDChart, 2267);
    SetHelpContext(LVDStateValue, 2268);
    SetHelpContext(BusVoltageValue, kBusVoltageHelp);
}

// ---------------------------------------------------------------------------------------------------------------

TPageFormClass AbrinProcessPageOf(const QString& caption)
{
    static const std::vector<std::pair<QString, TPageFormClass>> pages = {
        {QStringLiteral("Manual Equalise"), PageFormClassOf<TAbrinManualEqualiseForm>()},
        {QStringLiteral("Fast Charge"), PageFormClassOf<TAbrinFastChargeForm>()},
        {QStringLiteral("Temperature Compensation"), PageFormClassOf<TAbrinTempCompForm>()},
        {QStringLiteral("Battery Current Limit"), PageFormClassOf<TAbrinBatteryCurrentLimitForm>()},
        {QStringLiteral("Active Voltage Control"), PageFormClassOf<TAbrinActiveVoltageControlForm>()},
        {QStringLiteral("LVD"), PageFormClassOf<TAbrinLowVoltsDisconnectForm>()},
    };
    for (const auto& [pageCaption, page] : pages)
        if (pageCaption == caption)
            return page;
    return {};
}

}  // namespace ovd
