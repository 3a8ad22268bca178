#pragma once
// The value panels and wires of a power-system schematic page: AC distribution, room, DC
// distribution and battery string, with the same named controls, units and help topics on every
// model's system page. A page derives from it beside its page base and places the panels itself.

#include <QColor>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace ovd {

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

    static inline const QColor kDCWireColour{0x00, 0x00, 0x80};
    static inline const QColor kACWireColour{0x80, 0x00, 0x00};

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
};

}  // namespace ovd
