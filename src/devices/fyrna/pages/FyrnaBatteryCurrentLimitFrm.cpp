/*
 * Shows a battery current limit page: its state, two settings that can be edited and six read-only
 * values. The constructor builds the rows and gives the two settings a function that finds their
 * object on the device, while UpdateDisplay looks up the objects behind the values on each call.
 * The values come from the limit, voltage control and battery elements of the device.
 */
#include "devices/fyrna/pages/FyrnaBatteryCurrentLimitFrm.h"

#include "app/controls/OurComboBox.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"

#include <QPushButton>
#include <QLineEdit>
#include <QLabel>

namespace ovd {
namespace {

// Null when the device has no such element, so callers need not test for it first.
TMibObject* LimitObject(TFyrna& fyrna, int row)
{
    return fyrna.BatteryCurrentLimit ? fyrna.BatteryCurrentLimit->Object(row) : nullptr;
}

const TMibObject* VoltageControlObject(const TFyrna& fyrna, int row)
{
    return fyrna.VoltageControl ? fyrna.VoltageControl->Object(row) : nullptr;
}

}  // namespace

TFyrnaBatteryCurrentLimitForm::TFyrnaBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "BCLPanel")
{
    AddStatus();
    // Takes a function instead of an object, so the lookup works on whatever element the device
    // has when it is called.
    BCLCombo = AddCombo("Battery Current Limit", "BCLCombo",
                        [](TFyrna& f) { return LimitObject(f, TFyrnaBatteryCurrentLimit::bclEnable); });
    ThresholdValue = AddEdit("Threshold (%)", "ThresholdValue",
                             [](TFyrna& f) { return LimitObject(f, TFyrnaBatteryCurrentLimit::bclThreshold); });
    DeadbandValue = AddValue("Deadband (%)", "DeadbandValue");
    CoarseStepValue = AddValue("Coarse Step (V)", "CoarseStepValue");
    FineStepValue = AddValue("Fine Step (V)", "FineStepValue");
    SetpointVoltageValue = AddValue("Setpoint Voltage (V)", "SetpointVoltageValue");
    TargetVoltageValue = AddValue("Target Voltage (V)", "TargetVoltageValue");
    BatteryCurrentValue = AddValue("Battery Current (A)", "BatteryCurrentValue");
}

void TFyrnaBatteryCurrentLimitForm::SetHelpContexts()
{
    SetHelpContext(this, 1450);
    SetHelpContext(ContentPanel, 1450);
    SetHelpContext(ThresholdValue, 1451);
    SetHelpContext(DeadbandValue, 1452);
    SetHelpContext(CoarseStepValue, 1453);
    SetHelpContext(FineStepValue, 1454);
    SetHelpContext(BCLCombo, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

void TFyrnaBatteryCurrentLimitForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    // Without registration or the limit element the whole page falls back to unknown, even values
    // that come from other elements.
    if (fyrna.Registered && fyrna.BatteryCurrentLimit) {
        ShowStatus(fyrna.GetBatteryCurrentLimitState());
        ShowSettings();
        ShowValue(DeadbandValue, LimitObject(fyrna, TFyrnaBatteryCurrentLimit::bclDeadband));
        ShowValue(CoarseStepValue, LimitObject(fyrna, TFyrnaBatteryCurrentLimit::bclCoarseVoltageStep));
        ShowValue(FineStepValue, LimitObject(fyrna, TFyrnaBatteryCurrentLimit::bclFineVoltageStep));
        ShowValue(SetpointVoltageValue, VoltageControlObject(fyrna, TFyrnaVoltageControl::vcSetpointVoltage));
        ShowValue(TargetVoltageValue, VoltageControlObject(fyrna, TFyrnaVoltageControl::vcTargetVoltage));
        // The limit element does not imply a battery element, so that one is tested separately and
        // null is passed without it.
        ShowValue(BatteryCurrentValue,
                  fyrna.Batteries ? fyrna.Batteries->Object(TFyrnaBatteries::boBatteryCurrent) : nullptr);
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
    }
    // Runs in both cases, after the settings have been shown.
    EnableEdits();
}

}  // namespace ovd
