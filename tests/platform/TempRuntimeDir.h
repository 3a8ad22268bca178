#pragma once
// Points the runtime directory (and so every lock and broadcast socket, in this process and in
// the processes it starts) at a temporary directory, and puts everything back afterwards.

#include "platform/BroadcastSocket.h"
#include "platform/EventWaits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {

class TempRuntimeDir {
public:
    TempRuntimeDir()
        : FOld(qgetenv("XDG_RUNTIME_DIR")), FHadOld(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        ResetBroadcastSocket();
        qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
    }
    ~TempRuntimeDir()
    {
        ResetBroadcastSocket();
        if (FHadOld)
            qputenv("XDG_RUNTIME_DIR", FOld);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
    bool FHadOld;
};

// Runs the event loop until the condition holds or the bound passes; the bounds are generous,
// a loaded machine only makes the wait longer.
inline bool WaitFor(const std::function<bool()>& condition, int boundMs = kEventBoundMs, const std::source_location& where = std::source_location::current())
{
    return RunEventsUntil(boundMs, condition, {}, where);
}

}  // namespace ovd::test
