#pragma once
// The read-only value of a device page: a sunken panel holding the value's text, named so that the
// page's tests and help find it.

#include <QLabel>

namespace ovd {

class TMibObject;

// A new value text under parent (none: the layout that takes it gives it one).
QLabel* NewValueText(QWidget* parent, const char* name, const QString& text, int minimumWidth,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The caption with its degree unit "dC" as the unit obj's value shows in: the user's, or "°C" for
// a slope the device keeps as a whole number per degree Celsius. The user's while obj is unknown.
QString DegreeCaption(const QString& caption, const TMibObject* obj);

}  // namespace ovd
