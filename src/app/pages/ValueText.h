#pragma once
// The read-only value of a device page: a sunken panel holding the value's text, named so that the
// page's tests and help find it.

#include <QLabel>

namespace ovd {

// A new value text under parent (none: the layout that takes it gives it one).
QLabel* NewValueText(QWidget* parent, const char* name, const QString& text, int minimumWidth,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace ovd
