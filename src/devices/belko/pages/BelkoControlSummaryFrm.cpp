#include "devices/belko/pages/BelkoControlSummaryFrm.h"

#include "devices/belko/BelkoControlStates.h"

namespace ovd {

using S = IBelkoControlStates;

TBelkoControlSummaryForm::TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TControlSummaryFormOf(owner, node, parentControl, "BelkoCSPanel",
                            {
                                {"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423,
                                 StateQuery<TBelko>(&S::GetManualEqualiseState)},
                                {"PEButton", "Periodic Equalise", "Periodic Equalise", "PEBtnPanel", 2437,
                                 StateQuery<TBelko>(&S::GetPeriodicEqualiseState)},
                                {"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 2438,
                                 StateQuery<TBelko>(&S::GetBatteryTestState)},
                                {"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431,
                                 StateQuery<TBelko>(&S::GetFastChargeState)},
                                {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424,
                                 StateQuery<TBelko>(&S::GetTempCompState)},
                                {"BCLButton", "Battery Current Limit", "Battery Current Limit", "BCLBtnPanel", 2429,
                                 StateQuery<TBelko>(&S::GetBatteryCurrentLimitState)},
                                {"AVCButton", "Active Voltage Control", "Active Voltage Control", "AVCBtnPanel", 2426,
                                 StateQuery<TBelko>(&S::GetActiveVoltageControlState)},
                            })
{
}

}  // namespace ovd
