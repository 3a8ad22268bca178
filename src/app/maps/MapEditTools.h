#pragma once
// The main window's map-edit tool buttons as the map page reads them: the cursor first, then one
// button for each item the map editor places, captioned "Map hotspot", "Text Label", "Pontal" or a
// device model's name. The browser that holds the buttons answers the page through these.

#include "app/maps/MapPageBrowser.h"

#include <QList>

class QAction;

namespace ovd {

// The tool of the button that is down; the cursor tool when none places anything.
TMapTool MapToolOf(const QList<QAction*>& buttons);
// Presses the cursor tool (the first button) again.
void PressCursorTool(const QList<QAction*>& buttons);

}  // namespace ovd
