#pragma once

namespace ovd {

// Enters the Belko's device class in the RPS list's class table.
void RegisterBelkoModel();

}  // namespace ovd
