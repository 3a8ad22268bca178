#pragma once
// How every model logs its control processes (equalise, fast charge, disconnects and the like):
// each condenses to a control state (1 disabled, 2 enabled, 3 active, 4 enabled and not active;
// any other, such as starting or stopping, is never logged), whose changes go to the event log as
// control-function events under the process's name.

#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

// The event-log state of a control state: 5 disabled, 4 enabled, 1 active, 2 inactive; 0 none.
std::uint8_t ControlEventState(std::uint8_t state);

// Logs state when it differs from logged, or when forced, and remembers it; a state that is not
// logged leaves logged as it was.
void LogControlProcessState(int rpsId, std::uint8_t state, std::uint8_t& logged, bool force, const QString& name);

// At registration: logged (by log) when [DataLog] "Log Control Processes on Registration" is set,
// else only remembered.
void RegisterControlProcessState(std::uint8_t state, std::uint8_t& logged, const std::function<void()>& log);

}  // namespace ovd
