/*
 * Adds the fast-charge rows to a control-process panel in a fixed order and keeps each control the
 * panel returns in a member. Settings come first, with the start and stop conditions grouped, then
 * the value labels. The members are null until AddFastChargeRows has run, and StopButton is still
 * null after it.
 */
#include "app/pages/FastChargeRows.h"

#include "app/pages/ControlProcessPanel.h"

#include <utility>

namespace ovd {

void TFastChargeRows::AddFastChargeRows(TControlProcessPanel& panel, TSettings settings, const TCaptions& captions)
{
    // Each finder in settings is moved on to the panel once, so settings is spent after the last
    // edit row.
    FCCombo = panel.AddCombo("Fast Charge", "FCCombo", std::move(settings.Enable));
    VoltageValue = panel.AddEdit("Charging Voltage (V)", "VoltageValue", std::move(settings.Voltage));
    panel.Rows.BeginGroup("Start Conditions");
    VoltsThresholdValue =
        panel.AddEdit("Voltage Threshold (V)", "VoltsThresholdValue", std::move(settings.VoltsThreshold));
    DischargeThresholdValue =
        panel.AddEdit("Discharge Threshold (%)", "DischargeThresholdValue", std::move(settings.AmpHrThreshold));
    panel.Rows.EndGroup();
    panel.Rows.BeginGroup("Stop Conditions");
    MaxDurationValue = panel.AddEdit("Maximum Duration (mins)", "MaxDurationValue", std::move(settings.MaxDuration));
    RechargeValue = panel.AddEdit("Recharge (%)", "RechargeValue", std::move(settings.RechargePercentage));
    panel.Rows.EndGroup();
    BusVoltageValue = panel.AddValue("Bus Voltage (V)", "BusVoltageValue");
    BatteryCapacityValue = panel.AddValue(captions.Capacity, "BatteryCapacityValue");
    BatteryDischargeConditionValue = panel.AddValue(captions.Discharge, "BatteryDischargeConditionValue");
    // The elapsed time is added exactly once: before the offset voltage when ElapsedBeforeOffset
    // is true, otherwise after it.
    if (captions.ElapsedBeforeOffset)
        ElapsedTimeValue = panel.AddValue(captions.Elapsed, "ElapsedTimeValue");
    OffsetVoltageValue = panel.AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    if (!captions.ElapsedBeforeOffset)
        ElapsedTimeValue = panel.AddValue(captions.Elapsed, "ElapsedTimeValue");
}

}  // namespace ovd
