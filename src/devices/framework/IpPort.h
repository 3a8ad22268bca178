#pragma once
// The check of a device's TCP port as the comms settings and the page that edits them apply it.

#include <QString>

namespace ovd {

// A TCP port number, 1 to 65535, as typed.
bool IsValidIpPort(const QString& text);

}  // namespace ovd
