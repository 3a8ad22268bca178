#pragma once
// The program's own pictures behind the fifteen default hot-spot bitmap names.

#include <QPixmap>
#include <QString>

namespace ovd {

// Null for a name that is not a default bitmap name.
QPixmap LoadDefaultHotSpotBitmap(const QString& name);

}  // namespace ovd
