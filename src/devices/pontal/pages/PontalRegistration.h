#pragma once
// The Pontal in the program, in one call: its device class, its node and pages, its data-log view,
// and what the browser asks of the Pontals.

namespace ovd {

void RegisterPontal();

}  // namespace ovd
