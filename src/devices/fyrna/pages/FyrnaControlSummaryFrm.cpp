/*
 * Describes the control loop diagram for a Fyrna and supplies the live values it shows; the
 * drawing and clicking are left to the base class. FyrnaSummaryDesign holds the fixed part:
 * blocks, arrows, buttons and help topics. FyrnaSummaryReads returns callbacks that fetch objects,
 * texts and states from the form's device whenever they are called. The two halves meet by button
 * index, so the design's button list and the table of state getters must keep the same order.
 */
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"

#include "app/controls/Arrow.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"

namespace ovd {
namespace {

// The processes in the order of their LEDs, each with the state it shows.
int (TFyrna::*const kFyrnaSummaryStates[])() const = {
    &TFyrna::GetManualEqualiseState, &TFyrna::GetPeriodicEqualiseState, &TFyrna::GetBatteryTestState,
    &TFyrna::GetDischargeTestState,  &TFyrna::GetFastChargeState,       &TFyrna::GetTemperatureCompensationState,
    &TFyrna::GetBatteryCurrentLimitState,
};

// Inputs on the left feed the processes in the middle, which set the target the loop follows down
// the right.
const TControlDiagramDesign& FyrnaSummaryDesign()
{
    // Cells are given as row, then column. Inputs are in column 0, processes in column 2 and the
    // loop in column 4, with arrows in columns 1 and 3 between them. The arrows cover rows 0 to 4,
    // so the two tests in rows 5 and 6 stand apart from the flow.
    constexpr auto right = TLineDirection::ldRight;
    constexpr auto down = TLineDirection::ldDown;
    // Built on the first call and shared by every page of this kind, so the returned reference
    // stays valid. A button's place in the list, not its row, selects its state: Fast Charge is
    // drawn in row 2 but has index 4, which picks GetFastChargeState. Adding or moving a button
    // means changing kFyrnaSummaryStates to match.
    static const TControlDiagramDesign kDesign{
        .PanelName = "FyrnaCSPanel",
        .Help = 1420,
        .Look = TDiagramLook::Spaced,
        .ValueWidth = 80,
        .ButtonLook = {120, 40, true},
        .ButtonClick = "TFyrnaControlSummaryForm.ProcessButtonClick",
        .GoToClick = "TFyrnaControlSummaryForm.GoToSystemSummaryClick",
        .Blocks = {{TSummaryValue::FloatVoltage, "Float Voltage (V)", {0, 0}, 1425},
                   {TSummaryValue::BatteryTemperature, "Battery Temp (dC)", {1, 0}, 1434},
                   {TSummaryValue::BatteryCurrent, "Battery Current (A)", {2, 0}, 1428},
                   {TSummaryValue::MaxVoltage, "Max Voltage (V)", {3, 0}, 1435},
                   {TSummaryValue::MinVoltage, "Min Voltage (V)", {4, 0}, 1436},
                   {TSummaryValue::TargetVoltage, "Target Voltage (V)", {0, 4}, 1430},
                   {TSummaryValue::OperatingVoltage, "Setpoint Voltage (V)", {2, 4}, 1427},
                   {TSummaryValue::ControlVoltage, "Rectifier Base Voltage (V)", {4, 4}, 1432},
                   {TSummaryValue::BusVoltage, "Bus Voltage (V)", {6, 4}}},
        .Arrows = {{right, {0, 1}}, {right, {1, 1}}, {right, {2, 1}}, {right, {3, 1}}, {right, {4, 1}},
                   {right, {0, 3}}, {right, {1, 3}}, {right, {2, 3}}, {right, {3, 3}}, {right, {4, 3}},
                   {down, {1, 4}}, {down, {3, 4}}, {down, {5, 4}}},
        // The battery current limit's panel is its own page's topic.
        .Buttons = {{"MEButton", "Manual Equalise", "Manual Equalise", {0, 2}, "MEBtnPanel", 1211},
                    {"PEButton", "Periodic Equalise", "Periodic Equalise", {1, 2}, "PEBtnPanel", 1221},
                    {"BTButton", "Battery Test", "Battery Test", {5, 2}, "BTBtnPanel", 1271},
                    {"DTButton", "Discharge Test", "Discharge Test", {6, 2}, "DTBtnPanel", 1178},
                    {"FCButton", "Fast Charge", "Fast Charge", {2, 2}, "FCBtnPanel", 1241},
                    {"TCButton", "Temp Comp", "Temperature Compensation", {3, 2}, "TCBtnPanel", 1170},
                    {"BCLButton", "Battery Current Limit", "Battery Current Limit", {4, 2}, "BCLBtnPanel", 1177}},
        .ActiveVoltageControl = {"AVCBtnPanel", {2, 5}, 1176},
        .GoTo = {"SysSchButtonPanel", {7, 0}, 1131},
    };
    return kDesign;
}

// The callbacks keep a reference to the form, which therefore has to outlive them. Nothing is read
// from the form here, which matters because the constructor calls this before its base class
// exists.
TControlDiagramReads FyrnaSummaryReads(const TFyrnaForm& form)
{
    // The return type is written out because a deduced one would copy the device. The capture
    // refers to the form itself, so the copies held by the callbacks still work after this
    // function has returned.
    const auto fyrna = [&form]() -> TFyrna& { return form.GetFyrna(); };
    return {
        .Objects =
            [fyrna] {
                const TFyrna& device = fyrna();
                // In this and the next two lookups, a group the device does not have yields a null
                // object, so the diagram can be filled while parts are absent.
                const auto voltage = [&](TFyrnaVoltages::TObject which) {
                    return device.Voltages ? device.Voltages->Object(which) : nullptr;
                };
                const auto battery = [&](TFyrnaBatteries::TObject which) {
                    return device.Batteries ? device.Batteries->Object(which) : nullptr;
                };
                const auto control = [&](int which) {
                    return device.VoltageControl ? device.VoltageControl->Object(which) : nullptr;
                };
                TControlSummaryPanel::TObjects objects;
                objects.FloatVoltage = voltage(TFyrnaVoltages::voFloatVoltage);
                objects.MaxVoltage = voltage(TFyrnaVoltages::voMaxVoltage);
                objects.MinVoltage = voltage(TFyrnaVoltages::voMinVoltage);
                objects.BatteryTemperature = battery(TFyrnaBatteries::boBatteryTemperature);
                objects.BatteryCurrent = battery(TFyrnaBatteries::boBatteryCurrent);
                objects.BusVoltage = voltage(TFyrnaVoltages::voSystemVoltage);
                // The panel's names differ from the device's: ControlVoltage takes the rectifier
                // base voltage, and OperatingVoltage below takes the setpoint voltage.
                objects.ControlVoltage = control(TFyrnaVoltageControl::vcRectifierBaseVoltage);
                objects.TargetVoltage = control(TFyrnaVoltageControl::vcTargetVoltage);
                objects.OperatingVoltage = control(TFyrnaVoltageControl::vcSetpointVoltage);
                return objects;
            },
        .Text = [](const TMibObject* obj) { return FyrnaObjectText(obj); },
        .ButtonState = [fyrna](size_t button) { return (fyrna().*kFyrnaSummaryStates[button])(); },
        .ActiveVoltageControlState = [fyrna] { return fyrna().GetVoltageControlState(); },
    };
}

}  // namespace

// Passing *this this early works because FyrnaSummaryReads merely stores the reference. GetFyrna
// may be called through it only once the TFyrnaForm part has been built.
TFyrnaControlSummaryForm::TFyrnaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TControlDiagramFormOf(owner, node, parentControl, FyrnaSummaryDesign(), FyrnaSummaryReads(*this))
{
}

}  // namespace ovd
