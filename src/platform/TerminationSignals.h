#pragma once
// Ending the process politely: SIGTERM (a log-out, a service stop, `kill`), SIGINT and SIGHUP reach
// the main thread's event loop as a call, so the program shuts down as if closed instead of being
// cut off with its database half written.

#include <functional>

class QObject;

namespace ovd {

// Called first in main, before any thread starts: the signals are held back in every thread, so
// that none lands in a thread of a library (the database engine's own handlers would shut its
// attachments down under the program's shutdown); OnTerminationSignal then takes them in a thread
// of its own.
void HoldTerminationSignals();
// A process that does not handle them (the watchdog) ends on them again.
void ReleaseTerminationSignals();

// Installs the signal handling once and runs `handler` on the thread of `context` whenever one of
// the signals arrives; the handler lives as long as `context`.
void OnTerminationSignal(QObject* context, std::function<void()> handler);

}  // namespace ovd
