#pragma once
// The "Control Processes" page of a Belko: the system's voltages, battery values and the voltages
// of active voltage control beside the editable float voltage, and one LED button per control
// process showing the process's state and leading to its page below this node.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "devices/belko/pages/BelkoFrm.h"

#include <cstdint>
#include <memory>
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
    ~TBelkoControlSummaryForm() override;

    void FixDegreeSigns() override;
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }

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
    std::unique_ptr<TCaptionedRows> FRows;
    TUnknownValueTexts FValues;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
};

}  // namespace ovd
