#pragma once
// The file dialog through which the map and hot-spot pages load a picture from the map directory.

#include <QString>

class QWidget;

namespace ovd {

// Filter is written "caption|patterns|caption|patterns..."; the captions are translated and shown.
// Current, when it names an existing file, is selected at first. Returns the chosen file, or an
// empty string when the dialog was cancelled.
QString ChoosePictureFile(QWidget* owner, const QString& filter, const QString& current);

}  // namespace ovd
