/*
 * Fills the shared control summary with one button per process, each tied to the TAbrin getter
 * that supplies its state code. The getters go in as member pointers, so a button's state is
 * worked out by the device and not by the page. Low volts disconnect has a getter too, but no
 * button here.
 */
#include "devices/abrin/pages/AbrinControlSummaryFrm.h"

namespace ovd {

namespace P = SummaryProcesses;

TAbrinControlSummaryForm::TAbrinControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TControlSummaryFormOf(owner, node, parentControl, "AbrinCSPanel",
                            {
                                Button(P::ManualEqualise, StateQuery<TAbrin>(&TAbrin::GetManualEqualiseState)),
                                Button(P::TempComp, StateQuery<TAbrin>(&TAbrin::GetTempCompState)),
                                Button(P::FastCharge, StateQuery<TAbrin>(&TAbrin::GetFastChargeState)),
                                Button(P::BatteryCurrentLimit, StateQuery<TAbrin>(&TAbrin::GetBatteryCurrentLimitState)),
                                Button(P::ActiveVoltageControl,
                                       StateQuery<TAbrin>(&TAbrin::GetActiveVoltageControlState)),
                            })
{
}

}  // namespace ovd
