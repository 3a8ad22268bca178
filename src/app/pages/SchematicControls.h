#pragma once
// The value panels and wires of a power-system schematic page: AC distribution, room, DC
// distribution and battery string, with the same named controls, units and help topics on every
// model's system page. A page derives from it beside its page base and places the panels itself.

class QFrame;
class QPixmap;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace ovd {

class TMibObject;

// The objects a registered device's schematic shows.
struct TSchematicSources {
    const TMibObject* BusVoltage;
    const TMibObject* LoadCurrent;
    const TMibObject* BatteryCurrent;
    const TMibObject* BatteryTemperature;
    const TMibObject* RoomTemp;
    const TMibObject* CellsPerString;
    const TMibObject* DischargeCondition;
    // The discharge condition is shown only while fast charge is enabled.
    bool FastChargeEnabled;
};

// The captions that differ between models' battery panels.
struct TSchematicBatteryCaptions {
    const char* CellsPerString;
    const char* Capacity;
    const char* DischargeCondition;
};

class TSchematicControls {
public:
    // The wires first, under the panels; all on content.
    void BuildSchematicControls(QWidget* content, const TSchematicBatteryCaptions& captions);
    void SetSchematicHelpContexts();
    // The DC, battery and room values "?" and the arrow hidden: the device is not registered.
    void ShowSchematicUnknown();
    // The values of a registered device, the battery-current arrow with negative or positive (set
    // only when the direction changes) or hidden.
    void ShowSchematicValues(const TSchematicSources& sources, const QPixmap& negative, const QPixmap& positive);
    // The arrow shows a negative battery current (the battery discharges).
    bool ArrowNegative() const { return FArrowNegative; }

    QFrame* XWireAC = nullptr;
    QFrame* XWireDCHorizontal = nullptr;
    QFrame* XWireDCVertical = nullptr;
    QFrame* XWireLoad = nullptr;
    QFrame* XWireBattery = nullptr;
    QGroupBox* ACPanel = nullptr;
    QLabel* ACVoltageValue = nullptr;
    QLabel* ACCurrentValue = nullptr;
    QLabel* XUnitACV = nullptr;
    QLabel* XUnitACA = nullptr;
    QGroupBox* RoomPanel = nullptr;
    QLabel* RoomTempValue = nullptr;
    QLabel* XUnitAuxTemp = nullptr;
    QLabel* XBatteryPanelUnitsTemp = nullptr;
    QGroupBox* DCPanel = nullptr;
    QLabel* BusVoltageValue = nullptr;
    QLabel* TotalRectifierCurrentValue = nullptr;
    QLabel* LoadCurrentValue = nullptr;
    QGroupBox* BatteryPanel = nullptr;
    QLabel* BatteryCurrentValue = nullptr;
    QLabel* BatteryCurrentArrowImage = nullptr;
    QLabel* BatteryTemperatureValue = nullptr;
    QLabel* BatteryCellsPerStringValue = nullptr;
    QLineEdit* BatteryCapacityValue = nullptr;
    QLabel* BatteryDischargeConditionValue = nullptr;
    // The page's content panel and its panel of control buttons, which the page makes.
    QWidget* SchematicPanel = nullptr;
    QWidget* ControlPanel = nullptr;

    static constexpr int kArrowSize = 22;
    // The spacing of a schematic page: its margin, the gap between panels, a wire's thickness.
    static constexpr int kSchematicMargin = 8;
    static constexpr int kSchematicGap = 16;
    static constexpr int kSchematicWireWidth = 3;

private:
    bool FArrowNegative = false;
};

}  // namespace ovd
