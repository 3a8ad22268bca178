#pragma once
// The Fyrna model's start-up: its device class of each release goes into the RPS list's class table.

namespace ovd {

void RegisterFyrnaModel();

}  // namespace ovd
