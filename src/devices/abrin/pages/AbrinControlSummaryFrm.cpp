#include "devices/abrin/pages/AbrinControlSummaryFrm.h"

namespace ovd {

TAbrinControlSummaryForm::TAbrinControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TControlSummaryFormOf(owner, node, parentControl, "AbrinCSPanel",
                            {
                                {"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423,
                                 StateQuery<TAbrin>(&TAbrin::GetManualEqualiseState)},
                                {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424,
                                 StateQuery<TAbrin>(&TAbrin::GetTempCompState)},
                                {"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431,
                                 StateQuery<TAbrin>(&TAbrin::GetFastChargeState)},
                                {"BCLButton", "Battery Current Limit", "Battery Current Limit", "BCLBtnPanel", 2429,
                                 StateQuery<TAbrin>(&TAbrin::GetBatteryCurrentLimitState)},
                                {"AVCButton", "Active Voltage Control", "Active Voltage Control", "AVCBtnPanel", 2426,
                                 StateQuery<TAbrin>(&TAbrin::GetActiveVoltageControlState)},
                            })
{
}

}  // namespace ovd
