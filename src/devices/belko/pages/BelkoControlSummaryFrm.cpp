/*
 * Builds the control summary by handing the shared form a panel name and a list of buttons. Each
 * entry pairs a process with a query made from the matching state getter of IBelkoControlStates,
 * so a process must be given its own getter here or its button would follow another process's
 * state. The class adds no other behaviour.
 */
#include "devices/belko/pages/BelkoControlSummaryFrm.h"

#include "devices/belko/BelkoControlStates.h"

namespace ovd {

using S = IBelkoControlStates;
namespace P = SummaryProcesses;

TBelkoControlSummaryForm::TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TControlSummaryFormOf(owner, node, parentControl, "BelkoCSPanel",
                            {
                                Button(P::ManualEqualise, StateQuery<TBelko>(&S::GetManualEqualiseState)),
                                Button(P::PeriodicEqualise, StateQuery<TBelko>(&S::GetPeriodicEqualiseState)),
                                Button(P::BatteryTest, StateQuery<TBelko>(&S::GetBatteryTestState)),
                                Button(P::FastCharge, StateQuery<TBelko>(&S::GetFastChargeState)),
                                Button(P::TempComp, StateQuery<TBelko>(&S::GetTempCompState)),
                                Button(P::BatteryCurrentLimit, StateQuery<TBelko>(&S::GetBatteryCurrentLimitState)),
                                Button(P::ActiveVoltageControl, StateQuery<TBelko>(&S::GetActiveVoltageControlState)),
                            })
{
}

}  // namespace ovd
