// The state machine base: a state replaced inside an event lives until the outermost event has
// returned, each state is destroyed once as the type it was made as, and a state that fails to
// construct leaves the current one in place.

#include "comms/base/StateMachine.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace ovd {
namespace {

struct TLog {
    QStringList Events;
    int Alive = 0;
};

class TTestState {
public:
    explicit TTestState(TLog& log, QString name) : FLog(log), FName(std::move(name))
    {
        ++FLog.Alive;
        FLog.Events << QStringLiteral("make ") + FName;
    }
    virtual ~TTestState()
    {
        --FLog.Alive;
        FLog.Events << QStringLiteral("free ") + FName;
    }
    const QString& Name() const { return FName; }

protected:
    TLog& FLog;

private:
    QString FName;
};

// Larger than its base, with a member of its own that must be destroyed too.
class TBigState : public TTestState {
public:
    TBigState(TLog& log, QString name) : TTestState(log, std::move(name)), FOwn(std::make_unique<int>(7)) {}
    ~TBigState() override { FLog.Events << QStringLiteral("free big ") + Name(); }

private:
    std::unique_ptr<int> FOwn;
    char FPadding[200] = {};
};

class TFailingState : public TTestState {
public:
    TFailingState(TLog& log, QString name) : TTestState(log, std::move(name))
    {
        throw std::runtime_error("refused");
    }
};

TEST(StateMachine, ReplacedStatesLiveUntilTheOutermostEventReturnsAndAreFreedOnceAsTheirOwnType)
{
    TLog log;
    {
        TStateMachine<TTestState> machine;
        machine.ChangeTo<TTestState>(log, QStringLiteral("a"));
        machine.ChangeTo<TBigState>(log, QStringLiteral("b"));  // outside an event: "a" goes at once
        EXPECT_EQ(log.Events, QStringList({"make a", "make b", "free a"}));
        log.Events.clear();

        machine.Dispatch([&](TTestState& outer) {
            machine.ChangeTo<TTestState>(log, QStringLiteral("c"));
            machine.Dispatch([&](TTestState& inner) {
                EXPECT_EQ(inner.Name(), "c");
                machine.ChangeTo<TBigState>(log, QStringLiteral("d"));
            });
            // Both replaced states are still there for the code that runs after the switch.
            EXPECT_EQ(outer.Name(), "b");
            EXPECT_EQ(log.Alive, 3);
        });
        EXPECT_EQ(log.Events,
                  QStringList({"make c", "make d", "free big b", "free b", "free c"}));
        EXPECT_EQ(machine.Current().Name(), "d");

        log.Events.clear();
        EXPECT_THROW(machine.ChangeTo<TFailingState>(log, QStringLiteral("e")), std::runtime_error);
        EXPECT_EQ(machine.Current().Name(), "d");
        EXPECT_EQ(log.Alive, 1);
    }
    EXPECT_EQ(log.Alive, 0);
    EXPECT_EQ(log.Events.last(), "free d");
}

// Freed states' memory is kept per thread: a thread's machines come and go with it, and a state
// made on one thread may be freed on another (the sanitizer build sees any block lost or reused).
TEST(StateMachine, MachinesOnThreadsOfTheirOwnFreeEverythingWithTheThread)
{
    TLog log;
    auto machine = std::make_unique<TStateMachine<TTestState>>();
    std::thread worker([&] {
        TStateMachine<TTestState> own;
        for (int i = 0; i < 100; ++i) {
            own.ChangeTo<TBigState>(log, QStringLiteral("big"));
            own.ChangeTo<TTestState>(log, QStringLiteral("small"));
        }
        machine->ChangeTo<TBigState>(log, QStringLiteral("made on the worker"));
    });
    worker.join();
    machine->ChangeTo<TTestState>(log, QStringLiteral("made here"));
    machine.reset();
    EXPECT_EQ(log.Alive, 0);
}

}  // namespace
}  // namespace ovd
