/*
 * Checks how a command reports its end and how the queue numbers, hands out, fails and drops its
 * commands. A logging command writes its events, its cancelling and its destruction into a string
 * list, so a test can compare one ordered trail and notice an event that is missing, extra or out
 * of place. The command tests call the ending methods directly, with no session. In the queue
 * tests the queue owns the commands, and the raw pointers kept by a test are good only until their
 * command is removed or flushed.
 */
#include "devices/framework/OvdCommand.h"
#include "polling/OvdCommandQueue.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Writes its events and its end into a shared log.
class TLogCommand : public TOvdCommand {
public:
    // The handlers use this and the list by reference, so the list has to outlive the command. A
    // test may replace either handler with its own, and then the default line is not written.
    TLogCommand(QStringList& log, QString name, std::uint8_t kind = skAnySession) : Log(log), Name(std::move(name))
    {
        SessionKind = kind;
        SetOnSuccess([this](TCommandHandle h) { Log << QStringLiteral("%1 success %2").arg(Name).arg(h); });
        SetOnFailure([this](TCommandHandle h, const QString& text) {
            Log << QStringLiteral("%1 failure %2 '%3'").arg(Name).arg(h).arg(text);
        });
    }
    // This body runs before the base class destroys its members, so a command's own line comes
    // before those of the commands it holds.
    ~TLogCommand() override { Log << Name + " freed"; }
    // Does nothing, because the tests bring about the end of a command themselves.
    void Execute() override {}
    void Cancel() override { Log << Name + " cancel"; }

    QStringList& Log;
    QString Name;
};

TEST(OvdCommandTest, CompletionAndFailureFireTheirEventThenFinishedWithTheHandleReadBefore)
{
    QStringList log;
    // Both endings must keep the same order: the creator's event, then OnFinished, then
    // destruction.
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed);
        log.clear();
        auto owner = std::make_unique<TLogCommand>(log, "c");
        // The raw pointer makes the call below, since owner is emptied while that call is still
        // running.
        TLogCommand* command = owner.get();
        command->Handle = 7;
        // The creator's handler frees its own state; OnFinished then frees the command.
        auto creator = std::make_unique<int>(1);
        command->SetOnSuccess([&](TCommandHandle) { creator.reset(); log << "creator gone"; });
        command->SetOnFailure([&](TCommandHandle, const QString& text) { creator.reset(); log << "failed " + text; });
        // Destroys the command inside its own CommandComplete or CommandFailed. Nothing of the
        // command may be touched after this call, and the creator's handler before it may already
        // have destroyed what the creator held.
        command->OnFinished = [&](TCommandHandle h) {
            log << QStringLiteral("finished %1").arg(h);
            owner.reset();
        };
        if (succeed)
            command->CommandComplete();
        else
            command->CommandFailed("line lost");
        EXPECT_EQ(log, QStringList({succeed ? "creator gone" : "failed line lost", "finished 7", "c freed"}));
        EXPECT_EQ(creator, nullptr);
    }
}

TEST(OvdCommandTest, SessionErrorFiresFailureOnlyAndStartedFiresOnce)
{
    QStringList log;
    TLogCommand command(log, "c");
    command.Handle = 3;
    command.OnFinished = [&](TCommandHandle) { log << "finished"; };
    command.SetOnStarted([&](TCommandHandle h) { log << QStringLiteral("started %1").arg(h); });
    command.NotifyStarted();
    // The second call must leave no trace: the log holds a single "started 3".
    command.NotifyStarted();
    EXPECT_TRUE(command.Started);
    // An empty text still fires the failure. The missing "finished" line shows that a session
    // error leaves the command's removal to others.
    command.SessionError("");
    EXPECT_EQ(log, QStringList({"started 3", "c failure 3 ''"}));
}

TEST(OvdCommandTest, DestructionCancelsAndFreesTheLockCommandBeforeTheUpdateCommand)
{
    // Declared outside the inner block, because the destructors at its end still write into it.
    QStringList log;
    {
        TLogCommand command(log, "write");
        command.UsesConfigDatabase = true;
        // Set before the lock command and yet freed after it, so the order comes from the
        // destruction and not from the order of setting.
        command.UpdateCommand = std::make_unique<TLogCommand>(log, "update");
        command.LockCommand = std::make_unique<TLogCommand>(log, "lock");
    }
    EXPECT_EQ(log, QStringList({"write freed", "lock cancel", "lock freed", "update cancel", "update freed"}));
}

class OvdCommandQueueTest : public ::testing::Test {
protected:
    // Every command gets an OnFinished that writes "finished". That word appears in none of the
    // expected logs, which shows that removing, clearing and flushing do not fire it.
    TLogCommand* Add(const QString& name, std::uint8_t kind = skAnySession, bool keep = false)
    {
        auto command = std::make_unique<TLogCommand>(Log, name, kind);
        command->KeepQueued = keep;
        command->OnFinished = [this](TCommandHandle) { Log << "finished"; };
        TLogCommand* raw = command.get();
        Queue.Add(std::move(command));
        return raw;
    }
    // Empties the queue: the names of what waited, in order.
    QStringList PopAllNames()
    {
        QStringList names;
        // An empty queue gives null, which ends the loop. The cast holds because the fixture
        // queues nothing but TLogCommand.
        while (auto c = Queue.PopFirst())
            names << static_cast<TLogCommand&>(*c).Name;
        return names;
    }

    // Declared before the queue and so destroyed after it, because commands still waiting at the
    // end write their last line here.
    QStringList Log;
    TOvdCommandQueue Queue;
};

TEST_F(OvdCommandQueueTest, HandlesRunFromOneToTheTopAndNeverZero)
{
    EXPECT_EQ(Queue.Add(std::make_unique<TLogCommand>(Log, "a")), 1u);
    EXPECT_EQ(Queue.Add(std::make_unique<TLogCommand>(Log, "b")), 2u);
    // One below the highest 32-bit value: the next handle is 4294967295, and the one after that
    // skips 0 and starts again at 1.
    Queue.LastHandle = 4294967294u;
    TLogCommand* top = Add("top");
    EXPECT_EQ(top->Handle, 4294967295u);
    EXPECT_EQ(Add("wrapped")->Handle, 1u);
    EXPECT_EQ(Queue.GetCount(), 4);
}

TEST_F(OvdCommandQueueTest, PopsByKindInArrivalOrder)
{
    Add("a1", skAlarmCommand);
    Add("b1", skBackground);
    Add("c1", skConnectNow);
    Add("b2", skBackground);
    EXPECT_TRUE(Queue.HasKind(skBackground));
    // skAnySession is compared like any other kind. It is no wildcard, so it finds nothing among
    // commands of other kinds.
    EXPECT_FALSE(Queue.HasKind(skAnySession));
    EXPECT_EQ(Queue.PopFirstOfKind(skAnySession), nullptr);
    EXPECT_EQ(static_cast<TLogCommand&>(*Queue.PopFirstOfKind(skBackground)).Name, "b1");
    // With b1 gone the queue holds a1, c1, b2. The first that is not an alarm command is c1, and
    // then the first that is not background is a1, which leaves b2.
    EXPECT_EQ(static_cast<TLogCommand&>(*Queue.PopFirstNotOfKind(skAlarmCommand)).Name, "c1");
    EXPECT_EQ(static_cast<TLogCommand&>(*Queue.PopFirstNotOfKind(skBackground)).Name, "a1");
    // Only background commands left: none of another kind, and they stay.
    EXPECT_EQ(Queue.PopFirstNotOfKind(skBackground), nullptr);
    EXPECT_EQ(Queue.GetCount(), 1);
    EXPECT_EQ(static_cast<TLogCommand&>(*Queue.PopFirst()).Name, "b2");
    EXPECT_EQ(Queue.PopFirst(), nullptr);
    EXPECT_FALSE(Queue.HasKind(skBackground));
}

TEST_F(OvdCommandQueueTest, RemoveAndClearFreeWithoutEvents)
{
    Add("a");
    TLogCommand* b = Add("b");
    Add("c");
    // An unknown handle returns false and frees nothing, as the log after the next call shows.
    EXPECT_FALSE(Queue.Remove(99));
    // b is dangling after this call, so its handle is read for the argument and the pointer is not
    // used again.
    EXPECT_TRUE(Queue.Remove(b->Handle));
    EXPECT_EQ(Log, QStringList({"b freed"}));
    Queue.Clear();
    EXPECT_EQ(Log, QStringList({"b freed", "a freed", "c freed"}));
    EXPECT_EQ(Queue.GetCount(), 0);
}

TEST_F(OvdCommandQueueTest, FlushFailsWaitingCommandsBackwardsAndKeepsTheKeptInOrder)
{
    Add("a");
    Add("k1", skBackground, true);
    Add("b");
    Add("k2", skAnySession, true);
    Add("c");
    // Handles run from 1 for a to 5 for c. The walk goes from 5 down to 1, passes over 4 and 2,
    // which are kept, and frees each failed command before going on to the next.
    Queue.Flush("Timeout");
    EXPECT_EQ(Log, QStringList({"c failure 5 'Timeout'", "c freed", "b failure 3 'Timeout'", "b freed",
                                "a failure 1 'Timeout'", "a freed"}));
    EXPECT_EQ(PopAllNames(), QStringList({"k1", "k2"}));

    Log.clear();
    Add("d");
    // Handles go on counting after a flush, so d is 6, e is 7 and f is 8. An empty reason still
    // reports the failure.
    Queue.Flush("");
    EXPECT_EQ(Log, QStringList({"d failure 6 ''", "d freed"}));

    // No callbacks at all when comms are disabled, but the commands go.
    Log.clear();
    Add("e");
    Queue.Flush("CommsDisabled");
    EXPECT_EQ(Log, QStringList({"e freed"}));
    // The comparison is exact.
    Log.clear();
    Add("f");
    Queue.Flush("commsdisabled");
    EXPECT_EQ(Log, QStringList({"f failure 8 'commsdisabled'", "f freed"}));
    EXPECT_EQ(Queue.GetCount(), 0);
}

TEST_F(OvdCommandQueueTest, FlushStaysSoundWhenAFailureHandlerChangesTheQueue)
{
    TLogCommand* a = Add("a");
    Add("b");
    TLogCommand* c = Add("c");
    // Read now, because the handler runs after c's turn has come and a is destroyed by the handler
    // itself.
    const TCommandHandle aHandle = a->Handle;
    // c's handler cancels a, which the walk has not reached, and queues a new command.
    c->SetOnFailure([&](TCommandHandle, const QString&) {
        Log << "c failure";
        EXPECT_TRUE(Queue.Remove(aHandle));
        Add("new");
    });
    Queue.Flush("Timeout");
    // The handler frees a in the middle of the walk, and c is freed only once its handler has
    // returned. The walk then still finds b, and does not fail a again.
    EXPECT_EQ(Log, QStringList({"c failure", "a freed", "c freed", "b failure 2 'Timeout'", "b freed"}));
    // The command queued by the handler was not there when the flush began, so it stays waiting
    // and is not failed.
    EXPECT_EQ(PopAllNames(), QStringList({"new"}));
}

}  // namespace
}  // namespace ovd
