#pragma once
// States of the application shell that the device framework reads. The shell sets them: starting
// up from its initialisation until the start-up routine has loaded the data files, and the map
// layout edit mode of the main window, and the application closing from the start of its shutdown.

namespace ovd {

bool IsStartingUp();
void SetStartingUp(bool value);
bool IsMapLayoutEditMode();
void SetMapLayoutEditMode(bool value);
bool IsApplicationClosing();
void SetApplicationClosing(bool value);

}  // namespace ovd
