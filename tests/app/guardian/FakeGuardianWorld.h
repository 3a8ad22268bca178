#pragma once
// The Guardian's outside world as the tests play it: a clock moved by hand, the main program's
// lock, and a started program that runs, ends, starts or refuses to as told. Every call on the
// program is recorded.

#include "app/instance/GuardianProcess.h"
#include "app/guardian/GuardianFrm.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>

namespace ovd::test {

struct TFakeGuardianWorld {
    std::int64_t Now = 5'000'000;
    bool LockHeld = false;
    bool Active = false;
    bool LaunchFails = false;
    bool TerminateFails = false;
    QList<QStringList> Launches;
    QStringList Calls;
    QStringList Questions;
    int Answer = 0;
    int Quits = 0;
    // Messages that have arrived and wait for the event loop.
    std::function<void()> Pending;
};

class TFakeGuardianProcess : public IGuardianProcess {
public:
    explicit TFakeGuardianProcess(TFakeGuardianWorld& world) : W(world) {}
    bool Launch(const QString& program, const QStringList& arguments, QString& error) override
    {
        W.Calls << QStringLiteral("launch");
        if (W.LaunchFails) {
            error = QStringLiteral("No such file or directory");
            return false;
        }
        W.Launches << (QStringList{program} + arguments);
        W.Active = true;
        return true;
    }
    bool IsActive() override { return W.Active; }
    bool Terminate(QString& error) override
    {
        W.Calls << QStringLiteral("terminate");
        if (W.TerminateFails) {
            error = QStringLiteral("Operation not permitted");
            return false;
        }
        W.Active = false;
        return true;
    }
    bool AskToEnd(QString&) override
    {
        W.Calls << QStringLiteral("ask to end");
        return true;
    }
    void Release() override { W.Calls << QStringLiteral("release"); }

private:
    TFakeGuardianWorld& W;
};

inline TGuardianEnvironment FakeEnvironment(TFakeGuardianWorld& world)
{
    TGuardianEnvironment env;
    env.Clock = [&world] { return world.Now; };
    env.Process = std::make_unique<TFakeGuardianProcess>(world);
    env.MainIsRunning = [&world] { return world.LockHeld; };
    env.Ask = [&world](const QString& msg, TMsgDlgType, TMsgDlgButtons) {
        world.Questions << msg;
        return world.Answer;
    };
    env.Quit = [&world] { ++world.Quits; };
    env.DeliverPendingMessages = [&world] {
        if (auto pending = std::exchange(world.Pending, nullptr))
            pending();
    };
    env.RunWatchTimer = false;
    return env;
}

}  // namespace ovd::test
