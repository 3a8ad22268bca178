/*
 * Supplies the battery test's object table to TFyrnaBatteryTest and answers from the bound objects
 * whether a test may start and how long the lockout still lasts. Object() turns a TObject index
 * into its MIB object, and the methods here check it for null before use. Only ResetFailState
 * writes to the device; the other two just read what was last received.
 */
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"

#include "mib/MibObject.h"

#include <array>

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

constexpr int kResetFailState = 2;
// The discharge test's control-state code while it runs.
constexpr int kDischargeTestActive = 8;

// A row's position is its index for Object(), so rows keep the order of the inherited indices
// followed by TObject. "cbt-Duration" is the setting btDuration, while "rbt-Duration" further down
// is the reported btLastDuration.
const std::array<TFyrnaObjectRow, TFyrnaSimpleBatteryTestElement::btCount> kBatteryTestObjects{{
    {.Name = "cbt-Battery-Test", .Kind = Editable},
    {.Name = "rbt-Battery-Test", .Kind = RealTime2},
    {.Name = "rbt-Start", .Kind = RealTime},
    {.Name = "rbt-Stop", .Kind = RealTime},
    {.Name = "rbt-Start-Time", .Kind = RealTime},
    {.Name = "rsv-Seconds-On", .Kind = RealTime},
    {.Name = "cbt-Duration", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cbt-Termination-Voltage", .Kind = Editable},
    {.Name = "cbt-Time-Of-Day", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cbt-First-Date", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cbt-Interval", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cbt-Lockout-Time", .Kind = Editable},
    {.Name = "rbt-Lockout-Time-Remaining", .Kind = RealTime2},
    {.Name = "rbt-Next-Start-Time", .Kind = RealTime2},
    {.Name = "rbt-Control-Allowed", .Kind = RealTime2, .OnlyWhenPresent = true},
    {.Name = "rbt-End-Voltage", .Kind = RealTime2},
    {.Name = "rbt-Duration", .Kind = RealTime2},
    {.Name = "rbt-Completion-Time", .Kind = RealTime2},
    {.Name = "rbt-Fail", .Kind = RealTime2},
    {.Name = "rbt-Fail-State", .Kind = RealTime2},
}};

}  // namespace

TFyrnaSimpleBatteryTestElement::TFyrnaSimpleBatteryTestElement(IFyrnaDevice& device)
    : TFyrnaBatteryTest(device, kBatteryTestObjects, "Battery Test")
{
}

void TFyrnaSimpleBatteryTestElement::ResetFailState()
{
    TMibObject* failState = Object(btFailState);
    if (!failState)
        return;
    failState->SetIntegerValue(kResetFailState);
    // SendSetFlag takes no argument, so the value and FlagObject have to be in place before it is
    // called.
    FlagObject = failState;
    SendSetFlag();
}

bool TFyrnaSimpleBatteryTestElement::CanStart() const
{
    const TMibObject* allowed = Object(btControlAllowed);
    // A missing "rbt-Control-Allowed" counts as permission, a present one must hold 1. Discharge
    // state 8 refuses the start even then.
    return (!allowed || FyrnaHolds(allowed, 1)) && Device().GetDischargeTestState() != kDischargeTestActive;
}

int TFyrnaSimpleBatteryTestElement::GetLockoutTimeRemaining() const
{
    const TMibObject* remaining = Object(btLockoutTimeRemaining);
    // Zero also stands for an unbound object or a value not yet received.
    return remaining && remaining->GetValueIsSet() ? remaining->GetIntegerValue() : 0;
}

}  // namespace ovd
