#pragma once
// The log-on, change-password, user administration and communication options dialogs, registered
// as the main window's openers and as the log-on of the start-up and of the close gates.

namespace ovd {

void RegisterAppDialogs();

}  // namespace ovd
