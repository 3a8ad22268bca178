/*
 * Builds the value panels and wires of a power-system schematic, then fills them from a device's
 * objects or resets them to "?". BuildSchematicControls has to run before either Show method,
 * since both write straight to the controls it makes. The battery capacity and the AC values are
 * created here but left for the page to write. The arrow's direction is remembered between
 * updates, so its picture is replaced only when the current reverses.
 */
#include "app/pages/SchematicControls.h"

#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/Translations.h"
#include "mib/MibObject.h"
#include "i18n/forms/HelpContext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace ovd {
namespace {

QString Unknown()
{
    return QStringLiteral("?");
}

// A value row of a panel: caption, value, units (may be null).
void AddRow(QGridLayout& grid, const char* caption, QWidget* value, QLabel* units)
{
    // A new QGridLayout already reports one row, so the first row added lands at index 1 and row 0
    // stays empty; the next call then gets 2.
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
    grid.addWidget(value, row, 1);
    if (units)
        grid.addWidget(units, row, 2);
}

// A titled panel of value rows on the schematic.
QGridLayout& NewPanel(QGroupBox*& panel, QWidget* parent, const char* name, const char* title)
{
    panel = new QGroupBox(QString::fromLatin1(title), parent);
    panel->setObjectName(QString::fromLatin1(name));
    // The layout is installed on the panel, which owns it and becomes the parent of the widgets
    // added to it.
    return *new QGridLayout(panel);
}

QLabel* Value(const char* name)
{
    // Made without a parent: AddRow must put it in a panel's grid, which gives it one.
    return NewValueText(nullptr, name, Unknown(), 64, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

void TSchematicControls::BuildSchematicControls(QWidget* content, const TSchematicBatteryCaptions& captions)
{
    SchematicPanel = content;
    XWireAC = NewWire(content, "XWireAC", kACWireColour);
    XWireDCHorizontal = NewWire(content, "XWireDCHorizontal", kDCWireColour);
    XWireDCVertical = NewWire(content, "XWireDCVertical", kDCWireColour);
    XWireLoad = NewWire(content, "XWireLoad", kDCWireColour);
    XWireBattery = NewWire(content, "XWireBattery", kDCWireColour);

    QGridLayout* acGrid = &NewPanel(ACPanel, content, "ACPanel", "AC Distribution");
    ACVoltageValue = Value("ACVoltageValue");
    ACCurrentValue = Value("ACCurrentValue");
    XUnitACV = NewUnitLabel("XUnitACV", QStringLiteral("V"));
    XUnitACA = NewUnitLabel("XUnitACA", QStringLiteral("A"));
    AddRow(*acGrid, "Voltage", ACVoltageValue, XUnitACV);
    AddRow(*acGrid, "Current", ACCurrentValue, XUnitACA);

    QGridLayout* roomGrid = &NewPanel(RoomPanel, content, "RoomPanel", "Room");
    RoomTempValue = Value("RoomTempValue");
    // Kept in a member because the page later rewrites "dC" to the user's temperature unit.
    XUnitAuxTemp = NewUnitLabel("XUnitAuxTemp", QStringLiteral("dC"));
    AddRow(*roomGrid, "Temperature", RoomTempValue, XUnitAuxTemp);

    QGridLayout* dcGrid = &NewPanel(DCPanel, content, "DCPanel", "DC Distribution");
    BusVoltageValue = Value("BusVoltageValue");
    TotalRectifierCurrentValue = Value("TotalRectifierCurrentValue");
    LoadCurrentValue = Value("LoadCurrentValue");
    AddRow(*dcGrid, "Bus Voltage", BusVoltageValue, NewUnitLabel("XUnitBusV", QStringLiteral("V")));
    AddRow(*dcGrid, "Rectifier Current", TotalRectifierCurrentValue, NewUnitLabel("XUnitRectA", QStringLiteral("A")));
    AddRow(*dcGrid, "Load Current", LoadCurrentValue, NewUnitLabel("XUnitLoadA", QStringLiteral("A")));

    QGridLayout* batteryGrid = &NewPanel(BatteryPanel, content, "BatteryPanel", "Battery String");
    BatteryCurrentValue = Value("BatteryCurrentValue");
    BatteryTemperatureValue = Value("BatteryTemperatureValue");
    BatteryCellsPerStringValue = Value("BatteryCellsPerStringValue");
    // The one value that can be edited, hence a line edit; it starts empty, not with "?".
    BatteryCapacityValue = new QLineEdit;
    BatteryCapacityValue->setObjectName(QStringLiteral("BatteryCapacityValue"));
    BatteryCapacityValue->setAlignment(Qt::AlignRight);
    BatteryCapacityValue->setFixedWidth(64);
    BatteryDischargeConditionValue = Value("BatteryDischargeConditionValue");
    XBatteryPanelUnitsTemp = NewUnitLabel("XBatteryPanelUnitsTemp", QStringLiteral("dC"));
    AddRow(*batteryGrid, "Current", BatteryCurrentValue, NewUnitLabel("XUnitBatteryA", QStringLiteral("A")));
    BatteryCurrentArrowImage = new QLabel;
    BatteryCurrentArrowImage->setObjectName(QStringLiteral("BatteryCurrentArrowImage"));
    BatteryCurrentArrowImage->setFixedSize(kArrowSize, kArrowSize);
    // Row 1 is the Current row, the first one added to this grid, and column 3 follows caption,
    // value and units. A row added ahead of Current would leave the arrow beside the wrong value.
    batteryGrid->addWidget(BatteryCurrentArrowImage, 1, 3);
    AddRow(*batteryGrid, "Temperature", BatteryTemperatureValue, XBatteryPanelUnitsTemp);
    AddRow(*batteryGrid, captions.CellsPerString, BatteryCellsPerStringValue, nullptr);
    AddRow(*batteryGrid, captions.Capacity, BatteryCapacityValue, NewUnitLabel("XUnitCapacity", QStringLiteral("Ah")));
    AddRow(*batteryGrid, captions.DischargeCondition, BatteryDischargeConditionValue,
           NewUnitLabel("XUnitDischarged", QStringLiteral("Ah")));
}

void TSchematicControls::SetSchematicHelpContexts()
{
    const std::pair<QWidget*, int> contexts[] = {
        {SchematicPanel, 2130},           {ControlPanel, 2133},
        {BatteryCurrentValue, 2139},      {RoomTempValue, 2140},
        {BatteryTemperatureValue, 2145},  {BatteryCellsPerStringValue, 2146},
        {BatteryCapacityValue, 2147},     {BatteryDischargeConditionValue, 2148},
        {ACVoltageValue, 2153},           {ACCurrentValue, 2154},
        {BusVoltageValue, 2159},          {TotalRectifierCurrentValue, 2160},
        {LoadCurrentValue, 2161},
    };
    // A control that does not exist yet is skipped, so the page must set ControlPanel before this
    // call for its topic to take effect.
    for (const auto& [widget, context] : contexts)
        if (widget)
            SetHelpContext(widget, context);
}

void TSchematicControls::ShowSchematicUnknown()
{
    for (QLabel* text : {BusVoltageValue, TotalRectifierCurrentValue, LoadCurrentValue, BatteryCurrentValue,
                         RoomTempValue, BatteryTemperatureValue, BatteryCellsPerStringValue,
                         BatteryDischargeConditionValue})
        text->setText(Unknown());
    // Only hidden: the picture and FArrowNegative stay as they were and still agree when the arrow
    // is shown again.
    BatteryCurrentArrowImage->hide();
}

void TSchematicControls::ShowSchematicValues(const TSchematicSources& sources, const QPixmap& negative,
                                             const QPixmap& positive)
{
    // The rectifier total has no object of its own; it is worked out from the load and battery
    // currents.
    TotalRectifierCurrentValue->setText(TotalRectifierCurrentText(sources.LoadCurrent, sources.BatteryCurrent));
    BusVoltageValue->setText(ValueTextOf(sources.BusVoltage));
    LoadCurrentValue->setText(ValueTextOf(sources.LoadCurrent));
    BatteryCurrentValue->setText(ValueTextOf(sources.BatteryCurrent));
    const std::optional<bool> direction = BatteryCurrentDirection(sources.LoadCurrent, sources.BatteryCurrent);
    // FArrowNegative starts false, so a first direction of false sets no picture here; the page
    // must have put the positive one on the label beforehand. For the directions true, none, true
    // the picture is set once, at the first.
    if (direction && *direction != FArrowNegative) {
        FArrowNegative = *direction;
        BatteryCurrentArrowImage->setPixmap(FArrowNegative ? negative : positive);
    }
    // Without a direction the arrow disappears, while the current's text above is still updated.
    BatteryCurrentArrowImage->setVisible(direction.has_value());
    ShowTemperature(BatteryTemperatureValue, sources.BatteryTemperature);
    // With fast charge off the discharge condition object is not read at all.
    BatteryDischargeConditionValue->setText(sources.FastChargeEnabled ? ValueTextOf(sources.DischargeCondition)
                                                                      : TranslateText(QStringLiteral("N/A")));
    ShowTemperature(RoomTempValue, sources.RoomTemp);
    BatteryCellsPerStringValue->setText(ValueTextOf(sources.CellsPerString));
}

}  // namespace ovd
