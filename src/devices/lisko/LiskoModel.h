#pragma once

namespace ovd {

// Enters the Lisko's device class in the RPS list's class table.
void RegisterLiskoModel();

}  // namespace ovd
