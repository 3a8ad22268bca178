/*
 * Builds each page's rows in its constructor from pointers to members of an element class, and
 * resolves them against the device only when a cell or a refresh asks. A refresh enters through
 * the base's UpdateDisplay: for a registered device it shows the state, the settings and then the
 * page's ShowValues, otherwise the unknown texts and ShowUnknownExtras; the command buttons are
 * checked after that. The control pointers set during construction are shared by ShowValues and
 * SetHelpContexts, so a row must exist before either runs. An element or object the device lacks
 * gives a null pointer, which ShowValue turns into "?".
 */
#pragma once
// The control-process pages that models with the same process elements share, one design per kind:
// manual equalise, fast charge, temperature compensation, battery current limit and active voltage
// control. Each is a template over the model's process-page base (a TProcessForm) and reads the
// device's elements by their common names (ManualEqualise, FastCharge, TemperatureCompensation,
// BatteryCurrentLimit, ActiveVoltageControl, Batteries, Voltages); a model's page says only what
// its device does differently. The page bodies are instantiated where the model's element classes
// are complete: a model's page header includes them before it declares its pages.

#include "app/pages/CompensationChart.h"
#include "app/pages/ElementParts.h"
#include "app/pages/FastChargeRows.h"
#include "app/pages/ProcessForm.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QLineSeries;
class QValueAxis;

namespace ovd {

// The help topic of a bus voltage reading on every process page.
constexpr int kProcessBusVoltageHelp = 2159;

// What the kinds share: each stands on the model's process-page base and shows one process element
// of the device (its member Element), whose control state the device's GetState reads. A kind's
// second template parameter only names the model's device for its base clause.
template <class TModelProcessForm, auto Element, auto GetState>
class TProcessKindOf : public TModelProcessForm {
public:
    using TDevice = typename TModelProcessForm::TDevice;
    using TElement = TProcessElementOf<std::remove_cvref_t<decltype(std::declval<TDevice&>().*Element)>>;

protected:
    using TPart = TMibObject* TElement::*;

    TProcessKindOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TModelProcessForm(owner, node, parentControl, panelName)
    {
    }

    // The element's switch, and its settings, on the device the page shows now.
    TOurComboBox* AddSwitch(const char* caption, const char* name)
    {
        // The base's AddCombo also records the switch in FCombo, which SetPageHelp reads, so a
        // page must add its switch before its help topics are set.
        return this->AddCombo(caption, name, Bound(&TElement::EnableObject));
    }
    // TPart ties the setting to this page's own element. An object of another element, such as
    // Voltages, does not fit here and is read through ProcessPartOf instead.
    QLineEdit* AddSetting(const char* caption, const char* name, TPart part)
    {
        return this->AddEdit(caption, name, Bound(part));
    }
    // One of the element's objects; null while the device lacks the element.
    TMibObject* Part(TPart part) const { return ProcessPartOf(this->Device->*Element, part); }

    // GetState is a pointer to a member function fixed at compile time. The cast keeps one byte,
    // so the state codes must lie within 0 to 255.
    std::uint8_t State() const override { return static_cast<std::uint8_t>((this->Device->*GetState)()); }

private:
    // Static, so the returned function holds only part and gets the device as its argument.
    // OnCurrent supplies PageDevice() at each call, so the binding keeps working after the device
    // or its element has been replaced.
    static typename TModelProcessForm::TObjectOf Bound(TPart part)
    {
        return [part](TDevice& device) { return ProcessPartOf(device.*Element, part); };
    }
};

// Manual equalise has two settings, three readings and a Start and Stop pair. One answer from
// Active drives both the elapsed time and the offset, so the two readings agree within a refresh.
// The settings stay visible and bound whether or not a run is active.
template <class TModelProcessForm, class TDevice = typename TModelProcessForm::TDevice>
class TManualEqualiseFormOf
    : public TProcessKindOf<TModelProcessForm, &TDevice::ManualEqualise, &TDevice::GetManualEqualiseState>,
      public TEqualiseControls {
public:
    using TEqualise = TProcessElementOf<decltype(TDevice::ManualEqualise)>;
    using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;

    // What differs between models: when the device counts the process active (the offset and
    // elapsed time are shown then, 0 otherwise), and the order and wording of the rows.
    struct TBehaviour {
        // Called at every refresh of a registered device without a test for emptiness, so a model
        // must supply it; calling an empty std::function throws std::bad_function_call.
        std::function<bool(TDevice&)> Active;
        // The two order flags and the caption are read only while the constructor builds the rows;
        // changing them later would move or reword nothing.
        bool DurationFirst = false;
        bool ElapsedBeforeOffset = false;
        const char* ElapsedCaption = "Elapsed Time (mins)";
    };

    // The parameter has been moved from by the time the body runs, so the body must read
    // FBehaviour. The base is named through its injected class name, which spares repeating its
    // template arguments.
    TManualEqualiseFormOf(QWidget* owner, TNode& node, QWidget* parentControl, TBehaviour behaviour)
        : TManualEqualiseFormOf::TProcessKindOf(owner, node, parentControl, "MEPanel"),
          FBehaviour(std::move(behaviour))
    {
        MECombo = this->AddSwitch("Manual Equalise", "MECombo");
        // Runs exactly once, before or after the voltage row, so DurationValue is set either way.
        // With both flags false the rows are switch, charging voltage, duration, float voltage,
        // offset, elapsed; with both true they are switch, duration, charging voltage, float
        // voltage, elapsed, offset.
        const auto addDuration = [this] {
            DurationValue = this->AddSetting("Duration (mins)", "DurationValue", &TEqualise::Duration);
        };
        if (FBehaviour.DurationFirst)
            addDuration();
        VoltageValue = this->AddSetting("Charging Voltage (V)", "VoltageValue", &TEqualise::Voltage);
        if (!FBehaviour.DurationFirst)
            addDuration();
        FloatVoltageValue = this->AddValue("Float Voltage (V)", "FloatVoltageValue");
        if (FBehaviour.ElapsedBeforeOffset)
            ElapsedTimeValue = this->AddValue(FBehaviour.ElapsedCaption, "ElapsedTimeValue");
        OffSetVoltageValue = this->AddValue("Offset Voltage (V)", "OffSetVoltageValue");
        if (!FBehaviour.ElapsedBeforeOffset)
            ElapsedTimeValue = this->AddValue(FBehaviour.ElapsedCaption, "ElapsedTimeValue");
        // The ampersands give the two buttons different shortcut letters, S and T. Each click goes
        // through Issue, which leaves the edit control, asks for confirmation and repeats the rule
        // check before Run reaches the device.
        StartButton = this->AddCommand("&Start", "StartButton", TProcessCommand::StartManualEqualise);
        StopButton = this->AddCommand("S&top", "StopButton", TProcessCommand::StopManualEqualise);
    }

    // The same widget as the base's FCombo, kept under the page's own name.
    TOurComboBox* MECombo;
    QLabel* ElapsedTimeValue;

protected:
    void ShowValues() override
    {
        // Asked once and reused below. With a charging voltage of 56.5 and a float voltage of 54.0
        // the offset reads 2.5 while active and 0 otherwise, in the float voltage's format both
        // times.
        const bool active = FBehaviour.Active(*this->Device);
        this->ShowValue(FloatVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::FloatVoltage));
        this->ShowElapsed(ElapsedTimeValue, active, this->Part(&TEqualise::StartTime));
        this->ShowOffset(OffSetVoltageValue, active, this->Part(&TEqualise::Voltage));
    }

    void SetHelpContexts() override
    {
        // SetPageHelp already covers the page, its content panel, the status text, the switch and
        // the control summary button, so only this page's rows and commands follow.
        this->SetPageHelp(2210, 2211);
        SetHelpContext(StartButton, 2212);
        SetHelpContext(StopButton, 2213);
        SetHelpContext(ElapsedTimeValue, 2214);
        SetHelpContext(DurationValue, 2215);
        SetHelpContext(VoltageValue, 2216);
        SetHelpContext(FloatVoltageValue, 2217);
        SetHelpContext(OffSetVoltageValue, 2219);
    }

private:
    TBehaviour FBehaviour;
};

// Fast charge can be stopped here but not started. Its rows come from the shared AddFastChargeRows
// instead of AddSetting, so their objects are reached through this->Device and Part, not through
// the Bound functions the other kinds use.
template <class TModelProcessForm, class TDevice = typename TModelProcessForm::TDevice>
class TFastChargeFormOf
    : public TProcessKindOf<TModelProcessForm, &TDevice::FastCharge, &TDevice::GetFastChargeState>,
      public TFastChargeRows {
public:
    using TCharge = TProcessElementOf<decltype(TDevice::FastCharge)>;
    using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;
    using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;

    // What differs between models: when the device counts the charge active (the offset is shown
    // then) and running (the elapsed time counts then: active or suspended, which keeps its start
    // time), and the order and wording of the rows.
    struct TBehaviour {
        // Both functions are called at every refresh of a registered device and neither is tested
        // for emptiness, so a model must set the two of them.
        std::function<bool(TDevice&)> Active;
        std::function<bool(TDevice&)> Running;
        const char* CapacityCaption = "Battery Capacity (Ah)";
        const char* DischargeCaption = "Battery Discharge Condition (%)";
        const char* ElapsedCaption = "Elapsed Time (mins)";
        bool ElapsedBeforeOffset = false;
    };

    TFastChargeFormOf(QWidget* owner, TNode& node, QWidget* parentControl, TBehaviour behaviour)
        : TFastChargeFormOf::TProcessKindOf(owner, node, parentControl, "FCPanel"), FBehaviour(std::move(behaviour))
    {
        // Wraps a member of the charge element as the function without arguments that the shared
        // rows expect; the explicit return type makes the lambda convert to it. It captures this,
        // so it must not be called after the page is gone. Part runs at each call and gives null
        // while the device has no FastCharge.
        const auto of = [this](TMibObject* TCharge::*part) -> TEditCells::TObjectOf {
            return [this, part] { return this->Part(part); };
        };
        // This has to run before FCombo is taken from FCCombo: the switch does not pass through
        // the base's AddCombo, and SetPageHelp would otherwise find FCombo null. Designated
        // initialisers must follow the members' declaration order, so these lines cannot be
        // shuffled freely.
        AddFastChargeRows(this->FPanel,
                          {.Enable = of(&TCharge::EnableObject),
                           .Voltage = of(&TCharge::Voltage),
                           .VoltsThreshold = of(&TCharge::VoltsThreshold),
                           .AmpHrThreshold = of(&TCharge::AmpHrThreshold),
                           .MaxDuration = of(&TCharge::MaxDuration),
                           .RechargePercentage = of(&TCharge::RechargePercentage)},
                          {.Capacity = FBehaviour.CapacityCaption,
                           .Discharge = FBehaviour.DischargeCaption,
                           .Elapsed = FBehaviour.ElapsedCaption,
                           .ElapsedBeforeOffset = FBehaviour.ElapsedBeforeOffset});
        // The switch's help, as on every process page.
        this->FCombo = FCCombo;
        StopButton = this->AddCommand("S&top", "StopButton", TProcessCommand::StopFastCharge);
    }

protected:
    // The discharge condition has three outcomes: "N/A" when the device has no fast charge or it
    // is not enabled, "?" when it is enabled but the battery object is missing, and the object's
    // own text otherwise. The other readings do not depend on the enable switch.
    void ShowValues() override
    {
        TDevice& device = *this->Device;
        this->ShowValue(BusVoltageValue, ProcessPartOf(device.Voltages, &TVoltages::BusVoltage));
        this->ShowValue(BatteryCapacityValue, ProcessPartOf(device.Batteries, &TBatteries::TotalBatteryCapacity));
        // The discharge condition only means something while fast charge may start.
        if (device.FastCharge && device.FastCharge->IsEnabled())
            this->ShowValue(BatteryDischargeConditionValue,
                            ProcessPartOf(device.Batteries, &TBatteries::DischargeCondition));
        else
            this->SetStaticText(BatteryDischargeConditionValue, TranslateText(QStringLiteral("N/A")));
        // The two questions differ for a suspended charge: Running is true and Active false, so
        // the elapsed time goes on counting while the offset shows 0.
        this->ShowElapsed(ElapsedTimeValue, FBehaviour.Running(device), this->Part(&TCharge::StartTime));
        this->ShowOffset(OffsetVoltageValue, FBehaviour.Active(device), this->Part(&TCharge::Voltage));
    }

    void SetHelpContexts() override
    {
        this->SetPageHelp(2240, 2241);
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
        SetHelpContext(BusVoltageValue, kProcessBusVoltageHelp);
    }

private:
    TBehaviour FBehaviour;
};

// Temperature compensation shows its settings, the present compensation and a curve over
// temperature. The battery temperature and the settings pass through the user's scale before any
// arithmetic, so the reading, the cutoffs and the curve share one unit. The cell count is a plain
// number and is read unscaled.
template <class TModelProcessForm, class TDevice = typename TModelProcessForm::TDevice>
class TTempCompFormOf
    : public TProcessKindOf<TModelProcessForm, &TDevice::TemperatureCompensation, &TDevice::GetTempCompState>,
      public TTempCompControls {
public:
    using TCompensation = TProcessElementOf<decltype(TDevice::TemperatureCompensation)>;
    using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;

    // What differs between models: when the device adds the compensation to its output (the
    // value shown is 0 otherwise), and whether the chart marks the reference point.
    struct TBehaviour {
        // Called only when the battery temperature is finite, but not tested for emptiness then,
        // so a model must supply it.
        std::function<bool(TDevice&)> Compensating;
        // When true, a reference temperature without a finite value also empties the chart, since
        // the marked point would have no position.
        bool MarksReference = false;
    };

    // FChart takes ContentPanel, which the process-page base sets in its constructor; bases are
    // built before members, so the panel exists by then.
    TTempCompFormOf(QWidget* owner, TNode& node, QWidget* parentControl, TBehaviour behaviour)
        : TTempCompFormOf::TProcessKindOf(owner, node, parentControl, "TCPanel"),
          FChart(this->ContentPanel),
          FBehaviour(std::move(behaviour))
    {
        using P = TCompensation;
        TCCombo = this->AddSwitch("Temperature Compensation", "TCCombo");
        SlopeValue = this->AddSetting("Slope (mV/dC/Cell)", "SlopeValue", &P::Slope);
        ReferenceTempValue = this->AddSetting("Reference (dC)", "ReferenceTempValue", &P::ReferenceTemperature);
        LowTempCutOffValue = this->AddSetting("Low Cutoff (dC)", "LowTempCutOffValue", &P::LowTemperatureCutoff);
        HighTempCutOffValue = this->AddSetting("High Cutoff (dC)", "HighTempCutOffValue", &P::HighTemperatureCutoff);
        BatteryTempValue = this->AddValue("Battery Temperature (dC)", "BatteryTempValue");
        TempCompValue = this->AddValue("Temperature Compensation (mV)", "TempCompValue");

        // Comes last, once every row is in the layout handed over here.
        PlaceChart(FChart, this->ContentPanel, *this->FPanel.ContentLayout());
    }

    // Reworks the texts in place, so it starts from whatever the labels hold now. The compensation
    // row is left out because its caption is in millivolts and names no degree.
    void FixDegreeSigns() override
    {
        AxisLabel->setText(WithTemperatureUnit(this->FixDegreeSign(AxisLabel->text())));
        // The casts give the braced list a single element type; the mix of QLineEdit and QLabel
        // pointers would not deduce one. A control without a caption is skipped.
        for (QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                                 static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(HighTempCutOffValue),
                                 static_cast<QWidget*>(BatteryTempValue)})
            if (QLabel* caption = this->FPanel.Rows.FindCaption(control))
                caption->setText(WithTemperatureUnit(this->FixDegreeSign(caption->text())));
    }

    QLineEdit* LowTempCutOffValue;
    QLineEdit* HighTempCutOffValue;
    // The labels of TCSeries's points, in order.
    const QStringList& TCLabels() const { return FChart.Labels; }

protected:
    // The base step goes first, so the degree signs are fixed in the captions as it leaves them.
    void Initialise() override
    {
        TModelProcessForm::Initialise();
        FixDegreeSigns();
    }
    void ShowValues() override
    {
        // Rebuilt from the constant text at each refresh, not edited in place, so replacements
        // cannot pile up. It overwrites what FixDegreeSigns put in this caption, which is why the
        // Slope object is passed along.
        if (QLabel* caption = this->FPanel.Rows.FindCaption(SlopeValue))
            caption->setText(DegreeCaption(TranslateText(QStringLiteral("Slope (mV/dC/Cell)")),
                                           this->Part(&TCompensation::Slope)));
        const TMibObject* temperature = ProcessPartOf(this->Device->Batteries, &TBatteries::BatteryTemperature);
        // NaN here covers a missing Batteries element, a missing object, an unset value and a
        // missing spec alike, and all of them lead to the "O/R" branch with a compensation of 0.
        const double t = ProcessDisplayNumberOf(temperature);
        if (!std::isfinite(t)) {
            this->SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("O/R")));
            BatteryTempValue->setToolTip(TranslateText(QStringLiteral("Out of range.")));
            this->SetStaticText(TempCompValue, QStringLiteral("0"));
        } else {
            // The row shows the object's own text; the converted number t only feeds the
            // calculation below.
            this->ShowValue(BatteryTempValue, temperature);
            // Removes the "Out of range." tip that an earlier refresh may have left.
            BatteryTempValue->setToolTip(QString());
            // After the flag, the arguments are all doubles, so a swapped pair would compile
            // unnoticed: the order is temperature, slope, reference, low cutoff, high cutoff,
            // cells. A result that tests false is shown as 0.
            const auto compensation = CompensationValue(
                FBehaviour.Compensating(*this->Device), t, Setting(&TCompensation::Slope),
                Setting(&TCompensation::ReferenceTemperature), Setting(&TCompensation::LowTemperatureCutoff),
                Setting(&TCompensation::HighTemperatureCutoff), CellsPerString());
            this->SetStaticText(TempCompValue, compensation ? QString::number(*compensation) : QStringLiteral("0"));
        }
        // Outside both branches, because the curve depends on the settings and the cell count but
        // not on the battery's temperature: an out-of-range reading still leaves a curve on the
        // page.
        DrawCurve();
    }

    // Without this the tip and the curve of the last registered refresh would stay beside rows
    // that have gone back to unknown.
    void ShowUnknownExtras() override
    {
        BatteryTempValue->setToolTip(QString());
        FChart.Clear();
    }

    void SetHelpContexts() override
    {
        this->SetPageHelp(2200, 2209);
        SetHelpContext(TCChart, 2201);
        SetHelpContext(LowTempCutOffValue, 2202);
        SetHelpContext(ReferenceTempValue, 2203);
        SetHelpContext(HighTempCutOffValue, 2204);
        SetHelpContext(SlopeValue, 2205);
        SetHelpContext(BatteryTempValue, 2206);
        SetHelpContext(TempCompValue, 2207);
    }

private:
    // A setting in the user's temperature scale where it is a temperature.
    double Setting(TMibObject* TCompensation::*member) const { return ProcessDisplayNumberOf(this->Part(member)); }
    // NaN when the battery element, its object or the value is missing. It is passed on unfiltered
    // to both the compensation value and the curve.
    double CellsPerString() const
    {
        return ProcessNumberOf(ProcessPartOf(this->Device->Batteries, &TBatteries::CellsPerString));
    }

    // Redraws from the current settings at each refresh, so an edited cutoff or slope appears once
    // the device's objects hold it.
    void DrawCurve()
    {
        const double low = Setting(&TCompensation::LowTemperatureCutoff);
        const double high = Setting(&TCompensation::HighTemperatureCutoff);
        const double reference = Setting(&TCompensation::ReferenceTemperature);
        const TCompensationCurve curve =
            CompensationCurveOf(Setting(&TCompensation::Slope), reference, low, high, CellsPerString());
        // Clears instead of returning early, so that a curve from earlier settings does not
        // remain. The reference is tested separately because only a chart that marks it plots it
        // as a point.
        if (!curve.Valid || (FBehaviour.MarksReference && !std::isfinite(reference))) {
            FChart.Clear();
            return;
        }
        // The labels are matched to the points by position: five with the reference, four without
        // it. The blank first and last entries keep the unnamed end points in step, so none may be
        // dropped.
        if (FBehaviour.MarksReference)
            FChart.DrawWithReference(low, curve.LowOffset, reference, high, curve.HighOffset, curve.AxisMinimum,
                                     curve.AxisMaximum,
                                     {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")),
                                      TranslateText(QStringLiteral("TRef")), TranslateText(QStringLiteral("TMax")),
                                      QStringLiteral(" ")});
        else
            FChart.Draw(low, curve.LowOffset, high, curve.HighOffset, curve.AxisMinimum, curve.AxisMaximum,
                        {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")),
                         TranslateText(QStringLiteral("TMax")), QStringLiteral(" ")});
    }

    // Must stay a member built after the bases, since its constructor needs their ContentPanel.
    TCompensationChart FChart;
    TBehaviour FBehaviour;
};

// Battery current limit has two settings and four readings, drawn from three device elements. It
// takes no behaviour structure because nothing it shows depends on whether the limit is active,
// and it adds no command buttons.
template <class TModelProcessForm, class TDevice = typename TModelProcessForm::TDevice>
class TBatteryCurrentLimitFormOf
    : public TProcessKindOf<TModelProcessForm, &TDevice::BatteryCurrentLimit, &TDevice::GetBatteryCurrentLimitState> {
public:
    using TLimit = TProcessElementOf<decltype(TDevice::BatteryCurrentLimit)>;
    using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;
    using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;

    TBatteryCurrentLimitFormOf(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBatteryCurrentLimitFormOf::TProcessKindOf(owner, node, parentControl, "BCLPanel")
    {
        BCLCombo = this->AddSwitch("Battery Current Limit", "BCLCombo");
        // These two captions start without a unit; ShowValues adds it once a registered device's
        // objects can name one.
        CurrentLimitValue = this->AddSetting("Current Limit", "CurrentLimitValue", &TLimit::CurrentLimit);
        DeadBandValue = this->AddSetting("Dead Band", "DeadBandValue", &TLimit::Deadband);
        VoltageStepValue = this->AddValue("Voltage Step (V)", "VoltageStepValue");
        OperatingVoltageValue = this->AddValue("Operating Voltage (V)", "OperatingVoltageValue");
        TargetVoltageValue = this->AddValue("Target Voltage (V)", "TargetVoltageValue");
        BatteryCurrentValue = this->AddValue("Battery Current (A)", "BatteryCurrentValue");
    }

    // None of these pointers has an initialiser, so each must be assigned in the constructor; a
    // row dropped there would leave ShowValues and SetHelpContexts using an indeterminate pointer.
    TOurComboBox* BCLCombo;
    QLineEdit* CurrentLimitValue;
    QLineEdit* DeadBandValue;
    QLabel* VoltageStepValue;
    QLabel* OperatingVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* BatteryCurrentValue;

protected:
    void ShowValues() override
    {
        // The limit and dead band are in the units the device's interface gives them; an interface
        // that names none leaves the caption as it was rather than "()".
        const auto caption = [this](QWidget* control, const char* format, const TMibObject* obj) {
            // The tests run from the label to the object, its spec and its units, each guarding
            // the next. A units text of "A" that translates to itself turns "Current Limit (%s)"
            // into "Current Limit (A)".
            QLabel* label = this->FPanel.Rows.FindCaption(control);
            if (label && obj && obj->GetSpec() && !obj->GetSpec()->GetUnitsText().isEmpty())
                label->setText(TranslateFormat(QString::fromLatin1(format),
                                               {TranslateText(obj->GetSpec()->GetUnitsText())}));
        };
        // Repeated at every refresh, before the readings, because the units belong to the objects
        // of the device shown now and the page may have been built before they were known.
        caption(CurrentLimitValue, "Current Limit (%s)", this->Part(&TLimit::CurrentLimit));
        caption(DeadBandValue, "Dead Band (%s)", this->Part(&TLimit::Deadband));
        this->ShowValue(VoltageStepValue, this->Part(&TLimit::VoltageStep));
        this->ShowValue(OperatingVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::OperatingVoltage));
        this->ShowValue(TargetVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::TargetVoltage));
        this->ShowValue(BatteryCurrentValue, ProcessPartOf(this->Device->Batteries, &TBatteries::BatteryCurrent));
    }

    void SetHelpContexts() override
    {
        this->SetPageHelp(2450, 2455);
        SetHelpContext(CurrentLimitValue, 2451);
        SetHelpContext(DeadBandValue, 2452);
        SetHelpContext(VoltageStepValue, 2453);
        SetHelpContext(OperatingVoltageValue, 2427);
        SetHelpContext(BatteryCurrentValue, 2428);
        SetHelpContext(TargetVoltageValue, 2430);
    }
};

// Active voltage control offers only its switch for editing; the other rows are readings. The
// range comes from the control element and the three voltages from Voltages, so a device lacking
// one of these elements still fills the other's rows.
template <class TModelProcessForm, class TDevice = typename TModelProcessForm::TDevice>
class TActiveVoltageControlFormOf
    : public TProcessKindOf<TModelProcessForm, &TDevice::ActiveVoltageControl, &TDevice::GetActiveVoltageControlState> {
public:
    using TControl = TProcessElementOf<decltype(TDevice::ActiveVoltageControl)>;
    using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;

    TActiveVoltageControlFormOf(QWidget* owner, TNode& node, QWidget* parentControl)
        : TActiveVoltageControlFormOf::TProcessKindOf(owner, node, parentControl, "AVCPanel")
    {
        AVCCombo = this->AddSwitch("Active Voltage Control", "AVCCombo");
        ControlRangeValue = this->AddValue("Control Range +/- (V)", "ControlRangeValue");
        BusVoltageValue = this->AddValue("Bus Voltage (V)", "BusVoltageValue");
        ControlVoltageValue = this->AddValue("Control Voltage (V)", "ControlVoltageValue");
        TargetVoltageValue = this->AddValue("Target Voltage (V)", "TargetVoltageValue");
    }

    // As AddSwitch goes through the base's AddCombo, this and FCombo point to the same widget.
    TOurComboBox* AVCCombo;
    QLabel* ControlRangeValue;
    QLabel* BusVoltageValue;
    QLabel* ControlVoltageValue;
    QLabel* TargetVoltageValue;

protected:
    void ShowValues() override
    {
        // The readings are shown without asking whether the control is on, so the control and
        // target voltages stay visible while it is off.
        this->ShowValue(ControlRangeValue, this->Part(&TControl::ControlOffsetLimit));
        this->ShowValue(BusVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::BusVoltage));
        this->ShowValue(ControlVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::ControlVoltage));
        this->ShowValue(TargetVoltageValue, ProcessPartOf(this->Device->Voltages, &TVoltages::TargetVoltage));
    }

    void SetHelpContexts() override
    {
        // The bus voltage topic is the constant shared with the fast charge page, so both pages
        // open the same help for that reading.
        this->SetPageHelp(2190, 2191);
        SetHelpContext(ControlRangeValue, 2193);
        SetHelpContext(TargetVoltageValue, 2194);
        SetHelpContext(ControlVoltageValue, 2432);
        SetHelpContext(BusVoltageValue, kProcessBusVoltageHelp);
    }
};

}  // namespace ovd
