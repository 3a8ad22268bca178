#pragma once
// The content of a "Control Processes" page: the system's voltages and battery values beside the
// editable float voltage, and one LED button per control process showing the process's state and
// leading to its page below the page's node, with "System Schematic" back to the device. A model's
// page gives the process buttons and how to find the objects on its device, or value rows of its
// own. The same page drawn as a diagram is TControlDiagram, below.

#include "app/pages/CaptionedRows.h"
#include "app/pages/PageWidgets.h"
#include "app/pages/UnknownValueTexts.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TEditableMibObject;
class TMibObject;
class TRPSForm;
enum class TLineDirection;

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

// The controls every "Control Processes" page names, whether its values stand in rows or in the
// blocks of a diagram: the system's value texts (the float voltage editable), the process buttons
// in the order the model gives them, and the way back to the schematic.
struct TSummaryControls {
    QLineEdit* FloatVoltageValue = nullptr;
    QLabel* MaxVoltageValue = nullptr;
    QLabel* MinVoltageValue = nullptr;
    QLabel* BatteryTempValue = nullptr;
    QLabel* BatteryCurrentValue = nullptr;
    QLabel* BusVoltageValue = nullptr;
    QLabel* ControlVoltageValue = nullptr;
    QLabel* TargetVoltageValue = nullptr;
    QLabel* OperatingVoltageValue = nullptr;
    std::vector<TOurSpeedButton*> ProcessButtons;
    QPushButton* GoToSystemSummary = nullptr;
};

class TControlSummaryPanel : public TSummaryControls {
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

    // What differs between the models' summaries of value rows.
    struct TDesign {
        const char* PanelName;
        // The box of the values; unnamed without one.
        const char* ValuesName = nullptr;
        // The clicks' names in a fault report.
        const char* ButtonClick = "TControlSummaryForm.ProcessButtonClick";
        const char* GoToClick = "TControlSummaryForm.GoToSystemSummaryClick";
    };

    // The system's voltages and battery values, the float voltage editable.
    TControlSummaryPanel(TRPSForm& form, const char* panelName, std::vector<TProcessButton> buttons,
                         std::function<TObjects()> objects);
    // Values of the model's own: addRows fills the values box before the buttons are made, so that
    // Tab reaches the values first.
    TControlSummaryPanel(TRPSForm& form, const TDesign& design, std::vector<TProcessButton> buttons,
                         const std::function<void(TCaptionedRows&)>& addRows);
    ~TControlSummaryPanel();

    void FixDegreeSigns();
    void SetHelpContexts();
    // Each button's panel its topic, the way back goToHelp.
    void SetButtonHelp(int goToHelp);
    // Values and LEDs of a registered device, otherwise "?" and dark LEDs.
    void UpdateDisplay(bool registered);
    // The LEDs alone: the states of a registered device, otherwise dark.
    void ShowStates(bool registered);
    TCaptionedRows& Rows() const { return *FRows; }
    // The float voltage when it is the edit control.
    TEditableMibObject* EditedObject() const;
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }

    QWidget* const Panel;

private:
    void AddVoltageRows(TCaptionedRows& rows);

    TRPSForm& FForm;
    std::vector<TProcessButton> FButtons;
    std::function<TObjects()> FObjects;
    std::unique_ptr<TCaptionedRows> FRows;
    TUnknownValueTexts FValues;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
};

// The control summary drawn as the voltage control loop: blocks of a caption over a value, arrows
// between them, the process buttons in the middle, the state of active voltage control and the way
// back to the schematic, each in a cell of one grid. The model places them (TControlDiagramDesign);
// the diagram builds, names and fills them.
enum class TSummaryValue {
    FloatVoltage,
    MaxVoltage,
    MinVoltage,
    BatteryTemperature,
    BatteryCurrent,
    BusVoltage,
    ControlVoltage,
    TargetVoltage,
    OperatingVoltage,
};

struct TDiagramCell {
    int Row;
    int Column;
    int RowSpan = 1;
    int ColumnSpan = 1;
    Qt::Alignment Alignment = {};
};

struct TDiagramBlock {
    TSummaryValue Value;
    const char* Caption;
    TDiagramCell Cell;
    // The value's help topic; 0 leaves the page's.
    int Help = 0;
};

struct TDiagramArrow {
    TLineDirection Direction;
    TDiagramCell Cell;
};

struct TDiagramButton {
    const char* Name;
    const char* Caption;
    // The caption of the page node it leads to.
    const char* Target;
    TDiagramCell Cell;
    // A panel of its own around the button, holding its help topic; none without a name.
    const char* PanelName = nullptr;
    int Help = 0;
};

// A named frame of the diagram (the active voltage control, the way back); the go-to button stands
// in the cell itself when its frame has no name.
struct TDiagramFrame {
    const char* Name;
    TDiagramCell Cell;
    int Help = 0;
};

// Spaced: the blocks apart with wrapped captions, arrows as glyphs, the active voltage control
// framed. Compact: the blocks touching with narrow margins, arrows drawn as lines, the float
// voltage centred, the state image at its LED size.
enum class TDiagramLook { Spaced, Compact };

struct TControlDiagramDesign {
    const char* PanelName;
    int Help;
    TDiagramLook Look;
    int ValueWidth;
    TProcessButtonLook ButtonLook;
    // The clicks' names in a fault report.
    const char* ButtonClick;
    const char* GoToClick;
    std::vector<TDiagramBlock> Blocks;
    std::vector<TDiagramArrow> Arrows;
    // In the order of their LEDs.
    std::vector<TDiagramButton> Buttons;
    TDiagramFrame ActiveVoltageControl;
    TDiagramFrame GoTo;
    // The least height of the go-to button's row; 0 leaves the layout's.
    int GoToRowHeight = 0;
};

// What the diagram reads from the registered device.
struct TControlDiagramReads {
    std::function<TControlSummaryPanel::TObjects()> Objects;
    std::function<QString(const TMibObject*)> Text;
    std::function<int(size_t button)> ButtonState;
    std::function<int()> ActiveVoltageControlState;
};

class TControlDiagram : public TSummaryControls {
public:
    TControlDiagram(TRPSForm& form, const TControlDiagramDesign& design, TControlDiagramReads reads);
    ~TControlDiagram();

    void FixDegreeSigns();
    void SetHelpContexts();
    // Values and LEDs of a registered device, otherwise "?" and dark LEDs.
    void UpdateDisplay(bool registered);
    // The float voltage when it is the edit control.
    TEditableMibObject* EditedObject() const;
    const TLedSpeedButtonState& Led(int index) const { return *FLeds[static_cast<size_t>(index)]; }
    std::uint8_t AvcState() const { return FAvcState; }
    // How often the active-voltage-control image was drawn.
    int AvcDrawCount() const { return FAvcDrawCount; }

    QWidget* const Panel;
    // The battery temperature's caption, which names the user's scale.
    QLabel* BatteryTempLabel = nullptr;
    QLabel* AVCStateImage = nullptr;

private:
    QWidget* NewBlockValue(const TDiagramBlock& block);
    void AddBlock(QGridLayout& grid, const TDiagramBlock& block);
    void AddButtons(QGridLayout& grid);
    void AddActiveVoltageControl(QGridLayout& grid);
    void AddGoTo(QGridLayout& grid);
    void DrawAvcState();

    TRPSForm& FForm;
    const TControlDiagramDesign FDesign;
    TControlDiagramReads FReads;
    // The shown values but the float voltage, with the object each shows.
    std::vector<std::pair<QLabel*, TSummaryValue>> FValues;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
    std::uint8_t FAvcState = 0;
    int FAvcDrawCount = 0;
};

}  // namespace ovd
