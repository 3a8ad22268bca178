/*
 * Plays the device against TAbrinTransaction and checks, in order, what the transaction sends and
 * reports. In the scripts Reply answers a state read and Done answers a write, while Refuse and
 * Silence are the failing answers, so their order has to follow the requests the transaction
 * makes. Take returns the log gathered since the previous Take, which lets a test check a session
 * phase by phase. Sessions start with a state read, and the locked state decides what may be read
 * or written afterwards.
 */
#include "comms/transactions/AbrinTransaction.h"
#include "comms/transactions/TransactionFixture.h"

namespace ovd::test {
namespace {

// The item that reports the state also takes the commands: the tests expect 0 to lock, 1 to unlock
// and 2 to update.
const QString kStateItem = QStringLiteral("Get 16403");

class AbrinTransactionTest : public TransactionFixture {
protected:
    // Locks a database that reports `reported` once locked.
    TAbrinTransaction& Locked(int reported = dbsLock)
    {
        TAbrinTransaction& tx = Make<TAbrinTransaction>();
        tx.Begin(QStringLiteral("12"));
        // This answers the read made before locking. Done then confirms the lock write, and the
        // second Reply answers the read that checks the lock, after which the session begins.
        App.Reply(dbsUnlock);
        App.Done();
        App.Reply(reported);
        EXPECT_EQ(Take(), (QStringList{kStateItem, "Set 16403=0", kStateItem, "StartWriteTracking", "Begun"}));
        return tx;
    }
};

TEST_F(AbrinTransactionTest, LocksTracksWritesAndUnlocks)
{
    TAbrinTransaction& tx = Locked();
    EXPECT_EQ(App.LastAddress, "12");
    EXPECT_TRUE(tx.CanGet());
    EXPECT_TRUE(tx.CanSet());

    tx.End();
    // Ended is held back until the unlock write is confirmed, so nothing but the write is in the
    // log yet.
    EXPECT_EQ(Take(), QStringList{"Set 16403=1"});
    App.Done();
    EXPECT_EQ(Take(), (QStringList{"StopWriteTracking", "Ended"}));
    EXPECT_FALSE(tx.CanSet());
}

TEST_F(AbrinTransactionTest, DatabaseLockedOrUpdatingElsewhereIsBusyWithoutAnyWrite)
{
    // Either state ends the session after one read, with no lock write sent. StopWriteTracking is
    // logged although tracking had not been started.
    for (int state : {dbsLock, dbsUpdate}) {
        TAbrinTransaction& tx = Make<TAbrinTransaction>();
        tx.Begin(QStringLiteral("1"));
        App.Reply(state);
        EXPECT_EQ(Take(), (QStringList{kStateItem, "StopWriteTracking",
                                       "Error 126: Database unavailable, The monitor is being accessed by the front panel"}))
            << state;
    }
}

// A lock this system left in an earlier run is taken over as it stands, and unlocked; a database
// being updated is still busy.
TEST_F(AbrinTransactionTest, OwnLockLeftFromAnEarlierRunIsTakenOverAndUnlocked)
{
    TAbrinTransaction& tx = Make<TAbrinTransaction>();
    tx.BeginOverOwnLock(QStringLiteral("1"));
    App.Reply(dbsLock);
    // Begun follows the first read directly: with the lock already in place there is no "Set
    // 16403=0" and no second read.
    EXPECT_EQ(Take(), (QStringList{kStateItem, "StartWriteTracking", "Begun"}));
    EXPECT_TRUE(tx.CanSet());
    tx.End();
    App.Done();
    EXPECT_EQ(Take(), (QStringList{"Set 16403=1", "StopWriteTracking", "Ended"}));

    // Only that session: the next one finds a lock busy again.
    tx.Begin(QStringLiteral("1"));
    App.Reply(dbsLock);
    EXPECT_EQ(Take().last(), "Error 126: Database unavailable, The monitor is being accessed by the front panel");
    tx.BeginOverOwnLock(QStringLiteral("1"));
    App.Reply(dbsUpdate);
    EXPECT_EQ(Take().last(), "Error 126: Database unavailable, The monitor is being accessed by the front panel");
}

TEST_F(AbrinTransactionTest, LockNotTakenNamesTheStateUntranslated)
{
    for (int state : {dbsUnlock, dbsUpdate}) {
        TAbrinTransaction& tx = Make<TAbrinTransaction>();
        tx.Begin(QStringLiteral("1"));
        // A faulty configuration before the lock does not stop the session. The lock write still
        // goes out, and Done answers it.
        App.Reply(dbsConfigInvalid);
        App.Done();
        App.Reply(state);
        EXPECT_EQ(Take().last(), "Error 124: Unexpected database state after lock : " + AbrinDBStateName(state));
        EXPECT_FALSE(tx.CanGet());
    }
}

TEST_F(AbrinTransactionTest, ReadsOnlyInTheLockAndWritesAlsoInAFaultyConfiguration)
{
    struct TCase {
        int Reported;
        bool CanGet;
        bool CanSet;
    };
    const TCase cases[] = {
        {.Reported = dbsLock, .CanGet = true, .CanSet = true},
        {.Reported = dbsCalCorrupt, .CanGet = false, .CanSet = false},
        {.Reported = dbsConfigCorrupt, .CanGet = false, .CanSet = true},
        {.Reported = dbsConfigInvalid, .CanGet = false, .CanSet = true},
        {.Reported = dbsConfigIncorrect, .CanGet = false, .CanSet = true},
        {.Reported = 200, .CanGet = false, .CanSet = false},
    };
    // Locked expects Begun for each of these states, so a session can open with neither reads nor
    // writes allowed, as with dbsCalCorrupt and 200.
    for (const TCase& c : cases) {
        TAbrinTransaction& tx = Locked(c.Reported);
        EXPECT_EQ(tx.CanGet(), c.CanGet) << c.Reported;
        EXPECT_EQ(tx.CanSet(), c.CanSet) << c.Reported;
    }
}

TEST_F(AbrinTransactionTest, UpdateEndsWhenTheDeviceReportsUnlocked)
{
    TAbrinTransaction& tx = Locked();
    tx.EndWithUpdate();
    App.Done();
    // One read after the update decides the outcome. Unlike the Fyrna and Hesta updates, no timer
    // is fired here.
    App.Reply(dbsUnlock);
    EXPECT_EQ(Take(), (QStringList{"Set 16403=2", kStateItem, "StopWriteTracking", "Ended"}));
}

TEST_F(AbrinTransactionTest, UpdateLeavingAnotherStateFailsWithItsTranslatedName)
{
    TAbrinTransaction& tx = Locked();
    tx.EndWithUpdate();
    App.Done();
    App.Reply(dbsLock);
    EXPECT_EQ(Take().last(), "Error 127: Database update failed. (dbsLock)");
    QString text;
    tx.GetStateText(text);
    EXPECT_EQ(text, "dbsLock");
}

TEST_F(AbrinTransactionTest, RefusedUpdateUnlocksBeforeReportingTheValidationFailure)
{
    TAbrinTransaction& tx = Locked();
    tx.EndWithUpdate();
    App.Refuse(803);
    // The refused update leaves the database locked, so an unlock goes out first and the error
    // waits for its answer.
    EXPECT_EQ(Take(), (QStringList{"Set 16403=2", "Set 16403=1"}));
    // Refusing the unlock too does not replace the outcome: error 128 from the update is still the
    // one reported.
    App.Refuse(803);
    EXPECT_EQ(Take(), (QStringList{"StopWriteTracking", "Error 128: Database validation failed"}));
    EXPECT_FALSE(tx.CanSet());
}

TEST_F(AbrinTransactionTest, StateUnreadableAfterUpdateIsAMediaFailure)
{
    TAbrinTransaction& tx = Locked();
    tx.EndWithUpdate();
    App.Done();
    App.Refuse(805);
    EXPECT_EQ(Take().last(), "Error 129: Database Media Failed");
}

TEST_F(AbrinTransactionTest, SilenceAfterUpdateIsSuccessOnlyAfterATrackedWrite)
{
    for (bool written : {true, false}) {
        TAbrinTransaction& tx = Locked();
        App.Written = written;
        tx.EndWithUpdate();
        App.Done();
        App.Silence();
        // Without an answer to the state read, the tracked write decides. Written gives Ended with
        // the link kept; not written gives Disconnect and no Ended.
        const QStringList expected = written ? QStringList{"Set 16403=2", kStateItem, "StopWriteTracking", "Ended"}
                                             : QStringList{"Set 16403=2", kStateItem, "StopWriteTracking", "Disconnect"};
        EXPECT_EQ(Take(), expected) << written;
    }
}

TEST_F(AbrinTransactionTest, RefusalOrSilenceWhileLockingEndsUnlocked)
{
    TAbrinTransaction& tx = Make<TAbrinTransaction>();
    tx.Begin(QStringLiteral("1"));
    App.Reply(dbsUnlock);
    App.Refuse(806, QStringLiteral("garbled"));
    EXPECT_EQ(Take().last(), "Error 806: garbled");

    tx.Begin(QStringLiteral("1"));
    App.Silence();
    // Silence while locking reports no error through the log; dropping the link is the visible
    // result. The same transaction had already accepted a new Begin after the refusal.
    EXPECT_EQ(Take(), (QStringList{kStateItem, "StopWriteTracking", "Disconnect"}));
}

TEST_F(AbrinTransactionTest, AbortCancelsTheRequestOutAndAllowsANewSession)
{
    TAbrinTransaction& tx = Make<TAbrinTransaction>();
    tx.Begin(QStringLiteral("1"));
    App.Reply(dbsUnlock);
    tx.Abort();
    // The lock write was still unanswered, hence Cancel. A second Abort has no request to cancel
    // and only stops the tracking again.
    EXPECT_EQ(Take(), (QStringList{kStateItem, "Set 16403=0", "Cancel", "StopWriteTracking"}));

    tx.Abort();
    EXPECT_EQ(Take(), QStringList{"StopWriteTracking"});
    tx.Begin(QStringLiteral("1"));
    EXPECT_EQ(Take(), QStringList{kStateItem});
}

TEST_F(AbrinTransactionTest, OutcomeHandlerMayStartTheNextSessionOrFreeTheTransaction)
{
    TAbrinTransaction& tx = Locked();
    // This handler takes the place of the one that logs "Ended", so that entry is absent below.
    // Begin runs inside the callback, so the old session must be completely finished before the
    // handler is called.
    tx.OnEnded = [&] { tx.Begin(QStringLiteral("2")); };
    tx.End();
    App.Done();
    EXPECT_EQ(Take(), (QStringList{"Set 16403=1", "StopWriteTracking", kStateItem}));
    EXPECT_EQ(App.LastAddress, "2");

    // Freeing the transaction from its own callback means that its code must not touch a member
    // after raising the outcome. The dbsLock reply makes the session started by OnEnded fail as
    // busy and so triggers this.
    tx.OnError = [this](int, const QString&) { Tx.reset(); };
    App.Reply(dbsLock);
    EXPECT_EQ(Tx, nullptr);
}

TEST_F(AbrinTransactionTest, StateTextIsUnknownBeforeTheFirstReply)
{
    TAbrinTransaction& tx = Make<TAbrinTransaction>();
    QString text;
    tx.GetStateText(text);
    EXPECT_EQ(text, "unknown");
}

}  // namespace
}  // namespace ovd::test
