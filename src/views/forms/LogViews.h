#pragma once
// The alarm, event-log, data-log, RPS-list and pending-change pages of the browser windows: their
// factories and saved-state readers, and the main window's alarms view (the alarm page of the active
// browser window).

namespace ovd {

// The program calls it once at start-up.
void RegisterLogViews();

}  // namespace ovd
