#pragma once
// The content of a "Control Processes" page: the system's voltages and battery values beside the
// editable float voltage, and one LED button per control process showing the process's state and
// leading to its page below the page's node, with "System Schematic" back to the device. A model's
// page gives the process buttons and how to find the objects on its device.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ovd {

class TEditableMibObject;
class TLedSpeedButtonState;
class TMibObject;
class TOurSpeedButton;
class TRPSForm;

// A process button of the summary; TStateQuery gives the process's state code on the registered
// device.
template <class TStateQuery>
struct TSummaryButtonOf {
    const char* Name;
    const char* Caption;
    // The caption of the page node it leads to.
    const char* Target;
    const char* PanelName;
    int Help;
    TStateQuery State;
};

// How a summary's process button looks: its least size, and whether its caption wraps.
struct TProcessButtonLook {
    int MinimumWidth;
    int MinimumHeight;
    bool WordWrap = false;
};

// A process LED button of a summary page that leads to the page node target below the page's node
// (click names the click in a fault report). The caller places it.
TOurSpeedButton* NewProcessButton(TRPSForm& form, QWidget* parent, const char* name, const char* caption,
                                  const char* target, const TProcessButtonLook& look, const char* click);

class TControlSummaryPanel {
public:
    using TProcessButton = TSummaryButtonOf<std::function<int()>>;
    // The device's objects the values show; any may be missing.
    struct TObjects {
        TMibObject* FloatVoltage = nullptr;
        TMibObject* MaxVoltage = nullptr;
        TMibObject* MinVoltage = nullptr;
        TMibObject* BatteryTemperature = nullptr;
        TMibObject* BatteryCurrent = nullptr;
        TMibObject* BusVoltage = nullptr;
        TMibObject* ControlVoltage = nullptr;
        TMibObject* TargetVoltage = nullptr;
        TMibObject* OperatingVoltage = nullptr;
    };

    TControlSummaryPanel(TRPSForm& form, const char* panelName, std::vector<TProcessButton> buttons,
                         std::function<TObjects()> objects);
    ~TControlSummaryPanel();

    void FixDegreeSigns();
    void SetHelpContexts();
    // Values and LEDs of a registered device, otherwise "?" and dark LEDs.
    void UpdateDisplay(bool registered);
    // The float voltage when it is the edit control.
    TEditableMibObject* EditedObject() const;
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }

    QWidget* const Panel;
    QLineEdit* FloatVoltageValue;
    QLabel* MaxVoltageValue;
    QLabel* MinVoltageValue;
    QLabel* BatteryTempValue;
    QLabel* BatteryCurrentValue;
    QLabel* BusVoltageValue;
    QLabel* ControlVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* OperatingVoltageValue;
    std::vector<TOurSpeedButton*> ProcessButtons;
    QPushButton* GoToSystemSummary;

private:
    TRPSForm& FForm;
    std::vector<TProcessButton> FButtons;
    std::function<TObjects()> FObjects;
    std::unique_ptr<TCaptionedRows> FRows;
    TUnknownValueTexts FValues;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
};

}  // namespace ovd
