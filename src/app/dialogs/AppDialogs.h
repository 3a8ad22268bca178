#pragma once
// The log-on, change-password, user administration and communication options dialogs, registered
// as the main window's openers and as the log-on of the start-up and of the close gates; and the
// database's backup and Data Logging dialogs with the purge manager's state.

namespace ovd {

void RegisterAppDialogs();

}  // namespace ovd
