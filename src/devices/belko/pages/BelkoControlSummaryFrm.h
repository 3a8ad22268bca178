#pragma once
// The "Control Processes" page of a Belko: the system's voltages, battery values and the voltages
// of active voltage control beside the editable float voltage, and one LED button per control
// process showing the process's state and leading to its page below this node.

#include "app/pages/ControlSummaryPanel.h"
#include "devices/belko/pages/BelkoFrm.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TLedSpeedButtonState;
class TOurSpeedButton;

class TBelkoControlSummaryForm : public TBelkoForm {
    Q_OBJECT
public:
    TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;
    const TLedSpeedButtonState& Led(int index) const { return FPanel.Led(index); }

    QWidget* BelkoCSPanel;
    QLineEdit* FloatVoltageValue;
    QLabel* MaxVoltageValue;
    QLabel* MinVoltageValue;
    QLabel* BatteryTempValue;
    QLabel* BatteryCurrentValue;
    QLabel* BusVoltageValue;
    QLabel* ControlVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* OperatingVoltageValue;
    // MEButton, PEButton, BTButton, FCButton, TCButton, BCLButton, AVCButton.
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
    TControlSummaryPanel FPanel;
};

}  // namespace ovd
