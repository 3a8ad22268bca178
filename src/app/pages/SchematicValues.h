#pragma once
// The values a power-system schematic page shows beside its drawing: the currents' total and
// direction, temperatures that may be out of range, and the wires and battery arrow it is drawn
// with. Several models' system pages show the same values from their own objects.

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QWidget;

namespace ovd {

class TMibObject;
class TRps;

// An object's value once it has been polled; none before.
bool IsPolled(const TMibObject* obj);
std::optional<bool> PolledFlag(const TMibObject* obj);
std::optional<int> PolledInteger(const TMibObject* obj);
// Real and scaled items as reals, others as integers.
std::optional<double> PolledNumber(const TMibObject* obj);

// The device's object of that name when the device holds one (some element has bound it).
const TMibObject* HeldMibObject(const TRps& rps, const char* name);
// The value the device is to hold: a pending change's while one is pending, else the polled one.
std::optional<int> CurrentIntegerOf(const TMibObject* obj);
std::optional<double> CurrentNumberOf(const TMibObject* obj);
// Polled and a finite number.
bool IsFiniteObject(const TMibObject* obj);
// The display text, "?" without an object.
QString ValueTextOf(const TMibObject* obj);
// The rectifiers' current as the load and battery currents read on the page: their sum, never
// below 0, in the load current's format; "N/A" unless both are finite.
QString TotalRectifierCurrentText(const TMibObject* load, const TMibObject* battery);
// Whether the battery current shows a direction: both currents finite and the battery current at
// least half a unit of its last decimal shown.
bool BatteryCurrentHasDirection(const TMibObject* battery, const TMibObject* load);
// A temperature's text, or "O/R" with the hint "Out of range." when it is not a finite number.
void ShowTemperatureText(QLabel* text, const TMibObject* obj);

// A wire of the drawing: a filled strip under parent.
QFrame* NewWire(QWidget* parent, const char* name, const QColor& colour);
// The battery-current arrow: up towards the bus while the battery discharges, down while it charges.
QPixmap BatteryArrowPicture(bool up, int size);

}  // namespace ovd
