#include "devices/abrin/pages/AbrinControlSummaryFrm.h"

#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "mib/EditableMibObject.h"

#include <QLineEdit>

namespace ovd {
namespace {

template <class TElement, class TOwner>
TMibObject* AbrinMemberOf(const std::unique_ptr<TElement>& element, TMibObject* TOwner::*member)
{
    return element ? element.get()->*member : nullptr;
}

std::vector<TControlSummaryPanel::TProcessButton> AbrinProcessButtons(const TAbrin& abrin)
{
    const auto state = [&abrin](int (TAbrin::*get)() const) { return [&abrin, get] { return (abrin.*get)(); }; };
    return {
        {"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423, state(&TAbrin::GetManualEqualiseState)},
        {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424, state(&TAbrin::GetTempCompState)},
        {"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431, state(&TAbrin::GetFastChargeState)},
        {"BCLButton", "Battery Current Limit", "Battery Current Limit", "BCLBtnPanel", 2429,
         state(&TAbrin::GetBatteryCurrentLimitState)},
        {"AVCButton", "Active Voltage Control", "Active Voltage Control", "AVCBtnPanel", 2426,
         state(&TAbrin::GetActiveVoltageControlState)},
    };
}

}  // namespace

TAbrinControlSummaryForm::TAbrinControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinForm(owner, node, parentControl),
      FPanel(*this, "AbrinCSPanel", AbrinProcessButtons(*Device), [this] {
          const TAbrin& abrin = *Device;
          TControlSummaryPanel::TObjects objects;
          objects.FloatVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::FloatVoltage);
          objects.MaxVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::MaxSystemVoltage);
          objects.MinVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::MinSystemVoltage);
          objects.BatteryTemperature = AbrinMemberOf(abrin.Batteries, &TAbrinBatteries::BatteryTemperature);
          objects.BatteryCurrent = AbrinMemberOf(abrin.Batteries, &TAbrinBatteries::BatteryCurrent);
          objects.BusVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::BusVoltage);
          objects.ControlVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::ControlVoltage);
          objects.TargetVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::TargetVoltage);
          objects.OperatingVoltage = AbrinMemberOf(abrin.Voltages, &TMiniVoltages::OperatingVoltage);
          return objects;
      })
{
}

void TAbrinControlSummaryForm::Initialise()
{
    TAbrinForm::Initialise();
    FixDegreeSigns();
}

void TAbrinControlSummaryForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TAbrinControlSummaryForm::UpdateDisplay()
{
    FPanel.UpdateDisplay(Device->Registered);
}

void TAbrinControlSummaryForm::BeginEdit()
{
    if (TEditableMibObject* floatVoltage = FPanel.EditedObject())
        EditMibObject(*floatVoltage);
}

void TAbrinControlSummaryForm::StoreEdit()
{
    if (EditControl() == FPanel.FloatVoltageValue)
        StoreEditText(FPanel.FloatVoltageValue->text());
    TAbrinForm::StoreEdit();
}

}  // namespace ovd
