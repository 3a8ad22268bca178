#pragma once

namespace ovd {

// Enters the Pontal's device class in the RPS list's class table and its channel check in the
// database's start-up check.
void RegisterPontalModel();

}  // namespace ovd
