#pragma once

namespace ovd {

// Enters the Pontal's device class in the RPS list's class table.
void RegisterPontalModel();

}  // namespace ovd
