#pragma once
// The values a device's schematic page shows beside its drawing: held objects looked up by name,
// texts that read "?" while unknown, temperatures that read "O/R" out of range, the total
// rectifier current as the page's own load and battery currents add up, and the battery-current
// arrow's direction.

#include <QPixmap>
#include <QString>

#include <optional>

class QColor;
class QFrame;
class QLabel;
class QWidget;

namespace ovd {

class TMibObject;
class TRps;

// The device's object of that name when an element holds it, else null.
const TMibObject* HeldObject(const TRps& rps, const char* name);
// Polled and a finite number.
bool IsFiniteValue(const TMibObject* obj);
// The display text; "?" without an object.
QString ValueTextOf(const TMibObject* obj);
// max(0, load + battery) as their texts read, in the load current's precision; "N/A" unless both
// are finite.
QString TotalRectifierCurrentText(const TMibObject* load, const TMibObject* battery);
// The display text when finite, else "O/R" with the hint "Out of range.".
void ShowTemperature(QLabel* text, const TMibObject* obj);
// A temperature that an item holds in degrees Celsius without saying so in its units (a channel
// value of any kind): in the user's scale with the item's format. Needs a finite value.
QString CelsiusValueText(const TMibObject& obj);
// As ShowTemperature, for such an item.
void ShowCelsiusTemperature(QLabel* text, const TMibObject* obj);
// Whether the battery current has a direction to show: both currents finite and the battery's at
// least half a unit of its last decimal shown (any current but 0 without decimals). The value is
// whether it is negative.
std::optional<bool> BatteryCurrentDirection(const TMibObject* load, const TMibObject* battery);
// The wires of a schematic: AC dark red, DC navy.
extern const QColor kACWireColour;
extern const QColor kDCWireColour;
QFrame* NewWire(QWidget* parent, const char* name, const QColor& colour);
// A unit caption beside a value, named for the page's tests and help.
QLabel* NewUnitLabel(const char* name, const QString& text);
// The battery-current arrow: up towards the bus while the battery discharges, down while it charges.
QPixmap BatteryArrowPicture(bool up, int size);

}  // namespace ovd
