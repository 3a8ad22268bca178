#include "devices/belko/pages/BelkoControlSummaryFrm.h"

#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "mib/EditableMibObject.h"

#include <QLineEdit>

namespace ovd {
namespace {

using TButton = TControlSummaryPanel::TProcessButton;

template <class TElement, class TOwner>
TMibObject* MemberOf(const std::unique_ptr<TElement>& element, TMibObject* TOwner::*member)
{
    return element ? element.get()->*member : nullptr;
}

std::vector<TButton> ProcessButtonsOf(const IBelkoControlStates& states)
{
    const auto state = [&states](std::uint8_t (IBelkoControlStates::*get)() const) {
        return [&states, get] { return static_cast<int>((states.*get)()); };
    };
    return {
        {"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423,
         state(&IBelkoControlStates::GetManualEqualiseState)},
        {"PEButton", "Periodic Equalise", "Periodic Equalise", "PEBtnPanel", 2437,
         state(&IBelkoControlStates::GetPeriodicEqualiseState)},
        {"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 2438, state(&IBelkoControlStates::GetBatteryTestState)},
        {"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431, state(&IBelkoControlStates::GetFastChargeState)},
        {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424,
         state(&IBelkoControlStates::GetTempCompState)},
        {"BCLButton", "Battery Current Limit", "Battery Current Limit", "BCLBtnPanel", 2429,
         state(&IBelkoControlStates::GetBatteryCurrentLimitState)},
        {"AVCButton", "Active Voltage Control", "Active Voltage Control", "AVCBtnPanel", 2426,
         state(&IBelkoControlStates::GetActiveVoltageControlState)},
    };
}

}  // namespace

TBelkoControlSummaryForm::TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoForm(owner, node, parentControl),
      FPanel(*this, "BelkoCSPanel", ProcessButtonsOf(*Device), [this] {
          const TBelko& belko = *Device;
          TControlSummaryPanel::TObjects objects;
          objects.FloatVoltage = MemberOf(belko.Voltages, &TMiniVoltages::FloatVoltage);
          objects.MaxVoltage = MemberOf(belko.Voltages, &TMiniVoltages::MaxSystemVoltage);
          objects.MinVoltage = MemberOf(belko.Voltages, &TMiniVoltages::MinSystemVoltage);
          objects.BatteryTemperature = MemberOf(belko.Batteries, &TBelkoBatteries::BatteryTemperature);
          objects.BatteryCurrent = MemberOf(belko.Batteries, &TBelkoBatteries::BatteryCurrent);
          objects.BusVoltage = MemberOf(belko.Voltages, &TMiniVoltages::BusVoltage);
          objects.ControlVoltage = MemberOf(belko.Voltages, &TMiniVoltages::ControlVoltage);
          objects.TargetVoltage = MemberOf(belko.Voltages, &TMiniVoltages::TargetVoltage);
          objects.OperatingVoltage = MemberOf(belko.Voltages, &TMiniVoltages::OperatingVoltage);
          return objects;
      })
{
    BelkoCSPanel = FPanel.Panel;
    FloatVoltageValue = FPanel.FloatVoltageValue;
    MaxVoltageValue = FPanel.MaxVoltageValue;
    MinVoltageValue = FPanel.MinVoltageValue;
    BatteryTempValue = FPanel.BatteryTempValue;
    BatteryCurrentValue = FPanel.BatteryCurrentValue;
    BusVoltageValue = FPanel.BusVoltageValue;
    ControlVoltageValue = FPanel.ControlVoltageValue;
    TargetVoltageValue = FPanel.TargetVoltageValue;
    OperatingVoltageValue = FPanel.OperatingVoltageValue;
    ProcessButtons = FPanel.ProcessButtons;
    GoToSystemSummary = FPanel.GoToSystemSummary;
}

void TBelkoControlSummaryForm::Initialise()
{
    TBelkoForm::Initialise();
    FixDegreeSigns();
}

void TBelkoControlSummaryForm::FixDegreeSigns()
{
    FPanel.FixDegreeSigns();
}

void TBelkoControlSummaryForm::SetHelpContexts()
{
    FPanel.SetHelpContexts();
}

void TBelkoControlSummaryForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TBelkoControlSummaryForm::UpdateDisplay()
{
    FPanel.UpdateDisplay(Device->Registered);
}

void TBelkoControlSummaryForm::BeginEdit()
{
    if (TEditableMibObject* floatVoltage = FPanel.EditedObject())
        EditMibObject(*floatVoltage);
}

void TBelkoControlSummaryForm::StoreEdit()
{
    if (EditControl() == FloatVoltageValue)
        StoreEditText(FloatVoltageValue->text());
    TBelkoForm::StoreEdit();
}

}  // namespace ovd
