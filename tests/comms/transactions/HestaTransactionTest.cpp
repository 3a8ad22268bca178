/*
 * Checks THestaTransaction, and briefly TLiskoTransaction, against scripted device answers and an
 * ordered log. A Hesta session reads the status, locks, and reads the status again before it
 * reports Begun; an unlock is checked by a read in the same way. Updates are polled on a timer,
 * and an update that fails is unlocked before its reason is reported. Lisko sessions go straight
 * from Begin to Begun and from End to Ended without a device answer.
 */
#include "comms/transactions/HestaTransaction.h"
#include "comms/transactions/LiskoTransaction.h"
#include "comms/transactions/StatePoll.h"
#include "comms/transactions/TransactionFixture.h"

namespace ovd::test {
namespace {

const QString kHestaStatus = QStringLiteral("Get 16384");
const QString kLock = QStringLiteral("Set 16385=400");
const QString kUnlock = QStringLiteral("Set 16385=401");
const QString kHestaUpdate = QStringLiteral("Set 16385=402");
const QString kResetConfig = QStringLiteral("Set 32765");

class HestaTransactionTest : public TransactionFixture {
protected:
    // Begins a session on the transaction made last; the device locks.
    void Lock(bool withReset = false)
    {
        // The cast is unchecked, so Make<THestaTransaction>() must have run before Lock is called.
        auto& tx = static_cast<THestaTransaction&>(*Tx);
        if (withReset)
            tx.BeginWithReset(QStringLiteral("3"));
        else
            tx.Begin(QStringLiteral("3"));
        // 411 is the state from which locking goes ahead. Done confirms the lock command, and 412
        // confirms the lock itself.
        App.Reply(411);
        App.Done();
        App.Reply(412);
    }

    THestaTransaction& Locked()
    {
        THestaTransaction& tx = Make<THestaTransaction>();
        Lock();
        EXPECT_EQ(Take(), (QStringList{kHestaStatus, kLock, kHestaStatus, "Begun"}));
        return tx;
    }

    THestaTransaction& Updating()
    {
        THestaTransaction& tx = Locked();
        tx.EndWithUpdate();
        // After the update command is confirmed no request is sent until the timer fires, so
        // callers go on with Poll.
        App.Done();
        EXPECT_EQ(Take(), QStringList{kHestaUpdate});
        return tx;
    }

    void Poll(int status)
    {
        TManualTimer& timer = PollTimer();
        EXPECT_EQ(timer.LastInterval, kPollDelayMs);
        EXPECT_FALSE(App.Pending());
        timer.Fire();
        App.Reply(status);
    }
};

TEST_F(HestaTransactionTest, LocksAndUnlocksWithCommandsCheckedInTheStatus)
{
    THestaTransaction& tx = Make<THestaTransaction>();
    // Reads are allowed even before a session begins; writes need the lock.
    EXPECT_TRUE(tx.CanGet());
    EXPECT_FALSE(tx.CanSet());
    Locked();
    EXPECT_EQ(App.LastAddress, "3");
    EXPECT_TRUE(Tx->CanGet());
    EXPECT_TRUE(Tx->CanSet());
    Tx->End();
    App.Done();
    // A confirmed unlock command is not enough: Ended waits for a status read that returns 411.
    App.Reply(411);
    EXPECT_EQ(Take(), (QStringList{kUnlock, kHestaStatus, "Ended"}));
}

TEST_F(HestaTransactionTest, ResetsTheConfigurationOnlyWhenAskedAfterTheLockBeforeBegun)
{
    Make<THestaTransaction>();
    Lock(true);
    // The reset is sent only once the second status read has confirmed the lock, and Begun is held
    // until the reset is done.
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, kLock, kHestaStatus, kResetConfig}));
    App.Done();
    EXPECT_EQ(Take(), QStringList{"Begun"});
    Tx->End();
    App.Done();
    App.Reply(411);
    Take();

    // The same transaction is used again without asking for a reset, so this shows that the
    // request lasts for one session.
    Lock();
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, kLock, kHestaStatus, "Begun"}));
}

TEST_F(HestaTransactionTest, ResetAskedForBySessionThatFailedIsNotCarriedIntoTheNext)
{
    THestaTransaction& tx = Make<THestaTransaction>();
    tx.BeginWithReset(QStringLiteral("3"));
    // 410 ends the session before the lock, so the reset was never sent. The request must be
    // cleared on this path as well, or the next plain Begin would reset the configuration.
    App.Reply(410);
    Take();
    Lock();
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, kLock, kHestaStatus, "Begun"}));
}

// A lock this system left in an earlier run (status 412, locked by the system) is taken over as it
// stands, and unlocked; held elsewhere stays busy.
TEST_F(HestaTransactionTest, OwnLockLeftFromAnEarlierRunIsTakenOverAndUnlocked)
{
    THestaTransaction& tx = Make<THestaTransaction>();
    tx.BeginOverOwnLock(QStringLiteral("3"));
    App.Reply(412);
    // The status is read once and no lock command is sent, since 412 already shows the lock in
    // place.
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, "Begun"}));
    EXPECT_TRUE(tx.CanSet());
    tx.End();
    App.Done();
    App.Reply(411);
    EXPECT_EQ(Take(), (QStringList{kUnlock, kHestaStatus, "Ended"}));

    tx.Begin(QStringLiteral("3"));
    App.Reply(412);
    // Without the takeover, 412 counts as an unexpected state, error 124, and not as busy, which
    // is error 126.
    EXPECT_EQ(Take().last(), "Error 124: Unexpected database state before lock :412");
    tx.BeginOverOwnLock(QStringLiteral("3"));
    App.Reply(410);
    EXPECT_EQ(Take().last(),
              "Error 126: Target database unavailable (It is being accessed via the front panel or by other management software)");
}

TEST_F(HestaTransactionTest, UnexpectedStatusesFailWithNoSpaceAfterTheColon)
{
    const QString busy =
        "Error 126: Target database unavailable (It is being accessed via the front panel or by other management software)";
    struct TCase {
        QStringList Replies;  // empty: the command is done
        QString Outcome;
    };
    // In the last case 411 allows the lock, the empty entry confirms the command, and the second
    // 411 shows that the lock did not take effect.
    const TCase cases[] = {
        {{"410"}, busy},
        {{"413"}, busy},
        {{"999"}, "Error 124: Unexpected database state before lock :999"},
        {{"411", "", "411"}, "Error 124: Unexpected database state after lock :411"},
    };
    for (const TCase& c : cases) {
        THestaTransaction& tx = Make<THestaTransaction>();
        tx.Begin(QStringLiteral("3"));
        for (const QString& reply : c.Replies) {
            if (reply.isEmpty())
                App.Done();
            else
                App.Reply(reply.toInt());
        }
        EXPECT_EQ(Take().last(), c.Outcome);
        EXPECT_FALSE(tx.CanSet());
    }

    THestaTransaction& tx = Locked();
    tx.End();
    App.Done();
    App.Reply(412);
    EXPECT_EQ(Take().last(), "Error 124: Unexpected database state after unlock :412");
}

TEST_F(HestaTransactionTest, UpdatePollsTheStatusAtTheConfiguredDelayUntilDone)
{
    // Both states count as a finished update. The database is no longer locked by this session, so
    // no unlock command is expected before Ended.
    for (int done : {411, 410}) {
        THestaTransaction& tx = Updating();
        Poll(413);
        Poll(413);
        Poll(done);
        EXPECT_EQ(Take(), (QStringList{kHestaStatus, kHestaStatus, kHestaStatus, "Ended"})) << done;
        EXPECT_FALSE(tx.CanSet());
    }
}

TEST_F(HestaTransactionTest, FailedUpdateUnlocksThenReportsWhy)
{
    struct TCase {
        int Status;
        QString Outcome;
    };
    const TCase cases[] = {
        {412, "Error 128: Database validation failed"},
        {420, "Error 124: Access Failure, Target database state cannot be determined."},
    };
    for (const TCase& c : cases) {
        Updating();
        Poll(c.Status);
        App.Done();
        // The unlock and its checking read come before the error, so the reason for the failure
        // has to be kept until 411 arrives.
        EXPECT_EQ(Take(), (QStringList{kHestaStatus, kUnlock, kHestaStatus})) << c.Status;
        App.Reply(411);
        EXPECT_EQ(Take(), QStringList{c.Outcome});
    }

    Updating();
    Poll(412);
    // Even a refused unlock does not hide the first failure; error 128 is reported, not 805.
    App.Refuse(805);
    EXPECT_EQ(Take().last(), "Error 128: Database validation failed");
}

TEST_F(HestaTransactionTest, UpdateThatStaysBusyIsGivenUp)
{
    Updating();
    // These 119 busy answers must not end the polling. The 120th does, which fixes the limit
    // exactly.
    for (int i = 0; i < 119; ++i)
        Poll(413);
    EXPECT_NE(Take().last(), kUnlock);
    Poll(413);
    EXPECT_EQ(Take().last(), kUnlock);
    App.Done();
    App.Reply(411);
    EXPECT_EQ(Take().last(), "Error 124: Access Failure, Target database state cannot be determined.");
}

TEST_F(HestaTransactionTest, RefusalEndsWithItsCodeAndSilenceDropsTheLink)
{
    THestaTransaction& tx = Make<THestaTransaction>();
    tx.Begin(QStringLiteral("3"));
    App.Refuse(806, QStringLiteral("garbled"));
    EXPECT_EQ(Take().last(), "Error 806: garbled");

    Updating();
    PollTimer().Fire();
    App.Silence();
    // Silence during polling drops the link with neither Ended nor an error in the log, and the
    // session no longer allows writes.
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, "Disconnect"}));
    EXPECT_FALSE(Tx->CanSet());
}

TEST_F(HestaTransactionTest, AbortCancelsTheRequestOutAndStopsThePolling)
{
    THestaTransaction& tx = Make<THestaTransaction>();
    tx.Begin(QStringLiteral("3"));
    tx.Abort();
    EXPECT_EQ(Take(), (QStringList{kHestaStatus, "Cancel"}));

    THestaTransaction& updating = Updating();
    updating.Abort();
    // Between polls there is no request to cancel, so Abort logs nothing and just stops the timer.
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_EQ(Timers.LastActive(), nullptr);
}

TEST_F(HestaTransactionTest, LiskoOpensAndClosesWithoutTalkingToTheDevice)
{
    TLiskoTransaction& tx = Make<TLiskoTransaction>();
    EXPECT_TRUE(tx.CanGet());
    EXPECT_TRUE(tx.CanSet());
    tx.Begin(QStringLiteral("1"));
    EXPECT_TRUE(tx.IsOpen());
    tx.End();
    tx.BeginWithReset(QStringLiteral("1"));
    tx.EndWithUpdate();
    // Both ways to begin and both ways to end give the same log here: a reset or an update adds no
    // request.
    EXPECT_EQ(Take(), (QStringList{"Begun", "Ended", "Begun", "Ended"}));
    tx.Begin(QStringLiteral("1"));
    tx.Abort();
    EXPECT_FALSE(tx.IsOpen());
    // Abort closes the session silently: Begun is logged, but no Ended follows.
    EXPECT_EQ(Take(), QStringList{"Begun"});
    QString text;
    tx.GetStateText(text);
    EXPECT_EQ(text, "unknown");
}

}  // namespace
}  // namespace ovd::test
