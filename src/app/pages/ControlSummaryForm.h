#pragma once
// The "Control Processes" page of models whose device holds Voltages and Batteries elements by
// those names: the shared control summary (TControlSummaryPanel) on the model's page base, its
// values read from those elements. A model's page gives its panel's name and its process buttons,
// each with how to read its process's state from the device. Also the page drawn as the voltage
// control loop (TControlDiagramFormOf), on any model's page base.

#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/ElementParts.h"
#include "app/pages/SizedPage.h"
#include "mib/EditableMibObject.h"

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovd {

class TNode;

// A control process as these summaries show it: its button, caption, the page it leads to, the
// button's panel and help; the same on every model that has the process.
struct TSummaryProcess {
    const char* Name;
    const char* Caption;
    const char* Target;
    const char* PanelName;
    int Help;
};

namespace SummaryProcesses {
inline constexpr TSummaryProcess ManualEqualise{"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423};
inline constexpr TSummaryProcess PeriodicEqualise{"PEButton", "Periodic Equalise", "Periodic Equalise", "PEBtnPanel", 2437};
inline constexpr TSummaryProcess BatteryTest{"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 2438};
inline constexpr TSummaryProcess FastCharge{"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431};
inline constexpr TSummaryProcess TempComp{"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424};
inline constexpr TSummaryProcess BatteryCurrentLimit{"BCLButton", "Battery Current Limit", "Battery Current Limit",
                                                     "BCLBtnPanel", 2429};
inline constexpr TSummaryProcess ActiveVoltageControl{"AVCButton", "Active Voltage Control", "Active Voltage Control",
                                                      "AVCBtnPanel", 2426};
}  // namespace SummaryProcesses

template <class TModelForm>
class TControlSummaryFormOf : public TSizedPageOf<TModelForm>, public TSummaryControls {
public:
    using TDevice = std::remove_pointer_t<std::remove_const_t<decltype(TModelForm::Device)>>;

    using TProcessButton = TSummaryButtonOf<std::function<int(const TDevice&)>>;

    // The button of a process whose state the device gives by State.
    static TProcessButton Button(const TSummaryProcess& process, std::function<int(const TDevice&)> state)
    {
        return {process.Name, process.Caption, process.Target, process.PanelName, process.Help, std::move(state)};
    }

    TControlSummaryFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName,
                          std::vector<TProcessButton> buttons)
        : TSizedPageOf<TModelForm>(owner, node, parentControl),
          FPanel(*this, panelName, PanelButtons(std::move(buttons)), [this] { return Objects(); })
    {
        static_cast<TSummaryControls&>(*this) = FPanel;
    }

    void FixDegreeSigns() override { FPanel.FixDegreeSigns(); }
    const TLedSpeedButtonState& Led(int index) const { return FPanel.Led(index); }

    TControlSummaryPanel FPanel;

protected:
    void SetHelpContexts() override { FPanel.SetHelpContexts(); }
    void UpdateDisplay() override { FPanel.UpdateDisplay(this->Device->Registered); }

    void BeginEdit() override
    {
        if (TEditableMibObject* floatVoltage = FPanel.EditedObject())
            this->EditMibObject(*floatVoltage);
    }

    void StoreEdit() override
    {
        if (this->EditControl() == FloatVoltageValue)
            this->StoreEditText(FloatVoltageValue->text());
        TModelForm::StoreEdit();
    }

private:
    std::vector<TControlSummaryPanel::TProcessButton> PanelButtons(std::vector<TProcessButton> buttons)
    {
        std::vector<TControlSummaryPanel::TProcessButton> panelButtons;
        for (TProcessButton& b : buttons)
            panelButtons.push_back({b.Name, b.Caption, b.Target, b.PanelName, b.Help,
                                    [this, state = std::move(b.State)] { return state(*this->Device); }});
        return panelButtons;
    }

    TControlSummaryPanel::TObjects Objects() const
    {
        using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;
        using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;
        const TDevice& device = *this->Device;
        TControlSummaryPanel::TObjects objects;
        objects.FloatVoltage = ProcessPartOf(device.Voltages, &TVoltages::FloatVoltage);
        objects.MaxVoltage = ProcessPartOf(device.Voltages, &TVoltages::MaxSystemVoltage);
        objects.MinVoltage = ProcessPartOf(device.Voltages, &TVoltages::MinSystemVoltage);
        objects.BatteryTemperature = ProcessPartOf(device.Batteries, &TBatteries::BatteryTemperature);
        objects.BatteryCurrent = ProcessPartOf(device.Batteries, &TBatteries::BatteryCurrent);
        objects.BusVoltage = ProcessPartOf(device.Voltages, &TVoltages::BusVoltage);
        objects.ControlVoltage = ProcessPartOf(device.Voltages, &TVoltages::ControlVoltage);
        objects.TargetVoltage = ProcessPartOf(device.Voltages, &TVoltages::TargetVoltage);
        objects.OperatingVoltage = ProcessPartOf(device.Voltages, &TVoltages::OperatingVoltage);
        return objects;
    }
};

// A "Control Processes" page drawn as the voltage control loop (TControlDiagram) on a model's page
// base: the model gives the drawing and what it reads from the device. Both kinds name the controls
// of their panel or diagram (TSummaryControls) as their own.
template <class TBase>
class TControlDiagramFormOf : public TSizedPageOf<TBase>, public TSummaryControls {
public:
    TControlDiagramFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const TControlDiagramDesign& design,
                          TControlDiagramReads reads)
        : TSizedPageOf<TBase>(owner, node, parentControl),
          Diagram(*this, design, std::move(reads)),
          ContentPanel(Diagram.Panel),
          BatteryTempLabel(Diagram.BatteryTempLabel),
          AVCStateImage(Diagram.AVCStateImage)
    {
        static_cast<TSummaryControls&>(*this) = Diagram;
    }

    void FixDegreeSigns() override { Diagram.FixDegreeSigns(); }
    const TLedSpeedButtonState& Led(int index) const { return Diagram.Led(index); }
    std::uint8_t AvcState() const { return Diagram.AvcState(); }
    int AvcDrawCount() const { return Diagram.AvcDrawCount(); }

    TControlDiagram Diagram;
    QWidget* const ContentPanel;
    QLabel* const BatteryTempLabel;
    QLabel* const AVCStateImage;

protected:
    void SetHelpContexts() override { Diagram.SetHelpContexts(); }
    void UpdateDisplay() override { Diagram.UpdateDisplay(this->GetRps().Registered); }

    void BeginEdit() override
    {
        if (TEditableMibObject* floatVoltage = Diagram.EditedObject())
            this->EditMibObject(*floatVoltage);
    }

    void StoreEdit() override
    {
        if (this->EditControl() == FloatVoltageValue)
            this->StoreEditText3();
        TBase::StoreEdit();
    }
};

}  // namespace ovd
