#include "devices/fyrna/pages/FyrnaFastChargeFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "i18n/forms/HelpContext.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace ovd {
namespace {

TMibObject* FastChargeObject(TFyrna& fyrna, int row)
{
    return fyrna.FastCharge ? fyrna.FastCharge->Object(row) : nullptr;
}

const TMibObject* BatteryObject(const TFyrna& fyrna, TFyrnaBatteries::TObject which)
{
    return fyrna.Batteries ? fyrna.Batteries->Object(which) : nullptr;
}

}  // namespace

TFyrnaFastChargeForm::TFyrnaFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "FyrnaFCPanel")
{
    AddStatus();
    FCCombo = AddCombo("Fast Charge", "FCCombo",
                       [](TFyrna& f) { return FastChargeObject(f, TFyrnaControlFunction::cfEnable); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TFyrna& f) { return FastChargeObject(f, TFyrnaFastCharge::fcVoltage); });
    BeginGroup("Start Conditions");
    VoltsThresholdValue = AddEdit("Voltage Threshold (V)", "VoltsThresholdValue",
                                  [](TFyrna& f) { return FastChargeObject(f, TFyrnaFastCharge::fcVoltsThreshold); });
    DischargeThresholdValue =
        AddEdit("Discharge Threshold (%)", "DischargeThresholdValue",
                [](TFyrna& f) { return FastChargeObject(f, TFyrnaFastCharge::fcAmpHrThreshold); });
    EndGroup();
    BeginGroup("Stop Conditions");
    MaxDurationValue = AddEdit("Maximum Duration (mins)", "MaxDurationValue",
                               [](TFyrna& f) { return FastChargeObject(f, TFyrnaFastCharge::fcMaxDuration); });
    RechargeValue = AddEdit("Recharge (%)", "RechargeValue",
                            [](TFyrna& f) { return FastChargeObject(f, TFyrnaFastCharge::fcRechargePercentage); });
    EndGroup();
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    BatteryCapacityValue = AddValue("Battery Capacity (Ah)", "BatteryCapacityValue");
    BatteryDischargeConditionValue = AddValue("Battery Discharge Condition (Ah)", "BatteryDischargeConditionValue");
    OffsetVoltageValue = AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed time (mins)", "ElapsedTimeValue");
    StopButton = AddButton("S&top", "StopButton", [this] { StopButtonClick(); });
}

void TFyrnaFastChargeForm::SetHelpContexts()
{
    SetHelpContext(this, 1240);
    SetHelpContext(FCCombo, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

TFyrnaCommandCheck TFyrnaFastChargeForm::CanStop() const
{
    const TFyrna& fyrna = GetFyrna();
    return FastChargeCanStop(fyrna.IsOnline(), fyrna.GetFastChargeState(), ConfigurationEdited());
}

void TFyrnaFastChargeForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.FastCharge) {
        ShowStatus(fyrna.GetFastChargeState());
        ShowSettings();
        const TFyrnaFastCharge& process = *fyrna.FastCharge;
        ShowValue(BusVoltageValue, fyrna.Voltages ? fyrna.Voltages->Object(TFyrnaVoltages::voSystemVoltage) : nullptr);
        ShowValue(BatteryCapacityValue, BatteryObject(fyrna, TFyrnaBatteries::boTotalCapacity));
        if (process.IsEnabled())
            ShowValue(BatteryDischargeConditionValue, BatteryObject(fyrna, TFyrnaBatteries::boDischargedCondition));
        else
            SetStaticText(BatteryDischargeConditionValue, TranslateText(QStringLiteral("N/A")));
        // A charge whose start time is not read yet keeps the minutes it showed.
        const bool active = process.IsActive();
        const QString elapsed = ElapsedOf(&process);
        ShowElapsedAndOffset(ElapsedTimeValue, OffsetVoltageValue, active,
                             elapsed.isEmpty() ? ElapsedTimeValue->text() : elapsed,
                             process.Object(TFyrnaFastCharge::fcVoltage));
        if (!active)
            SetStaticText(ElapsedTimeValue, QStringLiteral("0:00"));
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
    }
    ShowCheck(StopButton, CanStop());
    EnableEdits();
}

void TFyrnaFastChargeForm::StopButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop fast charge"))) && CanStop().Allowed)
        GetFyrna().FastCharge->Stop();
}

}  // namespace ovd
