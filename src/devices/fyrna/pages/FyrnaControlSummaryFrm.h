#pragma once
// The "Control Processes" page of a Fyrna device: the voltage control loop as a block diagram,
// with the voltages that drive it, the editable float voltage, the state of active voltage
// control, and one LED button per control process leading to its page.

#include "devices/fyrna/pages/FyrnaFrm.h"

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TLedSpeedButtonState;
class TOurSpeedButton;

class TFyrnaControlSummaryForm : public TFyrnaForm {
    Q_OBJECT
public:
    TFyrnaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TFyrnaControlSummaryForm() override;

    void FixDegreeSigns() override;
    void EnableEdits();
    std::uint8_t AvcState() const { return FAvcState; }
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }

    QWidget* FyrnaCSPanel;
    QLabel* MaxVoltageValue;
    QLabel* MinVoltageValue;
    QLabel* BatteryCurrentValue;
    QLabel* BusVoltageValue;
    QLabel* OperatingVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* ControlVoltageValue;
    QLabel* BatteryTempValue;
    QLabel* BatteryTempLabel;
    QLineEdit* FloatVoltageValue;
    QLabel* AVCStateImage;
    // MEButton, PEButton, BTButton, DTButton, FCButton, TCButton, BCLButton.
    std::vector<TOurSpeedButton*> ProcessButtons;
    QPushButton* GoToSystemSummary;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;

private:
    void DrawAvcState();

    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
    std::uint8_t FAvcState = 0;
};

}  // namespace ovd
