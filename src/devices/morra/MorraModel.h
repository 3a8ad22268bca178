#pragma once

namespace ovd {

// Enters the Morra's device class in the RPS list's class table.
void RegisterMorraModel();

}  // namespace ovd
