#pragma once

namespace ovd {

// Enters the Caspe's device class in the RPS list's class table.
void RegisterCaspeModel();

}  // namespace ovd
