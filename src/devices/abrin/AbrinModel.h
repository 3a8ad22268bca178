#pragma once

namespace ovd {

// Enters the Abrin's device class in the RPS list's class table.
void RegisterAbrinModel();

}  // namespace ovd
