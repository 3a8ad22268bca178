#pragma once
// Ending the process politely: SIGTERM (a log-out, a service stop, `kill`), SIGINT and SIGHUP reach
// the main thread's event loop as a call, so the program shuts down as if closed instead of being
// cut off with its database half written.

#include <functional>

class QObject;

namespace ovd {

// Installs the signal handlers once and runs `handler` on the thread of `context` whenever one of the
// signals arrives; the handler lives as long as `context`.
void OnTerminationSignal(QObject* context, std::function<void()> handler);

}  // namespace ovd
