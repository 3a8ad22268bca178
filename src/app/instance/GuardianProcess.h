#pragma once
// What the Guardian needs of the outside world, so that its state machine can be driven by a test:
// the program it starts (start, still running, kill, release), the probe of the main program's
// lock, and a monotonic clock. The real ones start a child process, probe the named lock and read
// the system's monotonic clock, which a change of the wall clock never moves.

#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <functional>

namespace ovd {

class IGuardianProcess {
public:
    virtual ~IGuardianProcess() = default;
    // Starts the program, releasing (and so reaping) the one started before.
    virtual bool Launch(const QString& program, const QStringList& arguments, QString& error) = 0;
    virtual bool IsActive() = 0;
    virtual bool Terminate(QString& error) = 0;
    // Asks the program to end as its own close does (SIGTERM).
    virtual bool AskToEnd(QString& error) = 0;
    virtual void Release() = 0;
};

class TSpawnedGuardianProcess : public IGuardianProcess {
public:
    bool Launch(const QString& program, const QStringList& arguments, QString& error) override
    {
        return FChild.Start(program, arguments, &error);
    }
    bool IsActive() override { return FChild.IsActive(); }
    bool Terminate(QString& error) override { return FChild.Kill(&error); }
    bool AskToEnd(QString& error) override { return FChild.Signal(SIGTERM, &error); }
    void Release() override { FChild.Release(); }
    const TChildProcess& Child() const { return FChild; }

private:
    TChildProcess FChild;
};

// Milliseconds of a monotonic clock.
using TMonotonicClock = std::function<std::int64_t()>;
TMonotonicClock SystemMonotonicClock();

}  // namespace ovd
