/*
 * Presents a controller's fast charge and lets the user stop it. The constructor builds the
 * setting rows and ties each to its device object through a callback, so nothing is read from the
 * device until a row asks for it. UpdateDisplay then fills the state, settings and measured
 * values, or shows them all as unknown when the device or its fast charge element is absent. The
 * Stop button and the edits are refreshed last in either case, from the same CanStop that
 * StopButtonClick asks again before it acts.
 */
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
    // Null while the device has no fast charge element, so the callbacks built on this can run at
    // any time.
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
    // Captures the page and a row number rather than an object: each call goes through GetFyrna
    // again and so finds the objects of the device the page is bound to at that moment.
    const auto of = [this](int row) -> TEditCells::TObjectOf {
        return [this, row] { return FastChargeObject(GetFyrna(), row); };
    };
    // The enable row takes its index from the control function's enumeration and the other rows
    // from the fast charge's own; both are looked up through the same Object call.
    AddFastChargeRows(FPanel,
                      {.Enable = of(TFyrnaControlFunction::cfEnable),
                       .Voltage = of(TFyrnaFastCharge::fcVoltage),
                       .VoltsThreshold = of(TFyrnaFastCharge::fcVoltsThreshold),
                       .AmpHrThreshold = of(TFyrnaFastCharge::fcAmpHrThreshold),
                       .MaxDuration = of(TFyrnaFastCharge::fcMaxDuration),
                       .RechargePercentage = of(TFyrnaFastCharge::fcRechargePercentage)},
                      {.Capacity = "Battery Capacity (Ah)",
                       .Discharge = "Battery Discharge Condition (Ah)",
                       .Elapsed = "Elapsed time (mins)",
                       .ElapsedBeforeOffset = false});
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
    // Unsaved edits on the page count in the decision as well as the connection and the charge's
    // state.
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
        // The discharge condition is shown only while fast charge is enabled; otherwise the label
        // reads N/A.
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
        // Must follow ShowElapsedAndOffset, which may have been given the label's old text:
        // without this an ended charge could keep its last minutes.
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
    // CanStop is asked after the confirmation, because the charge may have ended or the device
    // gone offline while the question was open.
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop fast charge"))) && CanStop().Allowed)
        GetFyrna().FastCharge->Stop();
}

}  // namespace ovd
