#pragma once
// States of the application shell that the device framework reads. The shell sets them: starting
// up from its initialisation until the start-up routine has loaded the data files, and the map
// layout edit mode of the main window.

namespace ovd {

bool IsStartingUp();
void SetStartingUp(bool value);
bool IsMapLayoutEditMode();
void SetMapLayoutEditMode(bool value);

}  // namespace ovd
