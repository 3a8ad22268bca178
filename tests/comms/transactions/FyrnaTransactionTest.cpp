/*
 * Scripts the device side of TFyrnaTransaction and compares the log of requests and outcomes with
 * the expected order. A session opens with a command and then reads the status. If the open is
 * refused, the transaction synchronises, using the status to choose whether to close before
 * opening again. An update first reads the reset-pending flag, sends its command, and then polls
 * on a timer until a status settles it. The fixture helpers bring a transaction to one of these
 * points and mostly empty the log, so a test checks what follows.
 */
#include "comms/transactions/FyrnaStates.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/StatePoll.h"
#include "comms/transactions/TransactionFixture.h"

namespace ovd::test {
namespace {

const QString kFyrnaStatus = QStringLiteral("Get 16384");
const QString kResetPending = QStringLiteral("Get 16386");
const QString kOpen = QStringLiteral("Set 16385=400");
const QString kClose = QStringLiteral("Set 16385=401");
const QString kFyrnaUpdate = QStringLiteral("Set 16385=402");

class FyrnaTransactionTest : public TransactionFixture {
protected:
    TFyrnaTransaction& Opened(int status = 412)
    {
        // The open command goes out before any status is read, so Done comes first and the status
        // reply second.
        TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
        tx.Begin(QStringLiteral("7"));
        App.Done();
        App.Reply(status);
        EXPECT_EQ(Take(), (QStringList{kOpen, kFyrnaStatus, "Begun"}));
        return tx;
    }

    // Opened, updated with the reset-pending flag given, and waiting for the first poll.
    TFyrnaTransaction& Updating(int resetPending = 420)
    {
        // The flag is read before the update command is sent, because a device that restarts could
        // no longer answer. The tests use 420 for no reset pending and 421 for one pending.
        TFyrnaTransaction& tx = Opened();
        tx.EndWithUpdate();
        App.Reply(resetPending);
        App.Done();
        EXPECT_EQ(Take(), (QStringList{kResetPending, kFyrnaUpdate}));
        return tx;
    }

    // The poll delay passes and the device answers the status read.
    void Poll(int status)
    {
        TManualTimer& timer = PollTimer();
        EXPECT_EQ(timer.LastInterval, kPollDelayMs);
        // No request may be outstanding while the delay runs; the status read is sent when the
        // timer fires, and only then can Reply answer it.
        EXPECT_FALSE(App.Pending());
        timer.Fire();
        App.Reply(status);
    }

    // A refused open, then the status read while synchronising.
    TFyrnaTransaction& Synchronising(int status)
    {
        // Unlike Opened, this leaves the log untouched, so the first open and status read show up
        // in the caller's Take.
        TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
        tx.Begin(QStringLiteral("7"));
        App.Refuse(805);
        App.Reply(status);
        return tx;
    }
};

TEST_F(FyrnaTransactionTest, OpensAndClosesAllowingReadsOnlyInState2)
{
    TFyrnaTransaction& tx = Opened(412);
    EXPECT_EQ(App.LastAddress, "7");
    EXPECT_TRUE(tx.CanGet());
    EXPECT_TRUE(tx.CanSet());
    tx.End();
    App.Done();
    EXPECT_EQ(Take(), (QStringList{kClose, "Ended"}));

    TFyrnaTransaction& noReads = Opened(414);
    EXPECT_FALSE(noReads.CanGet());
    EXPECT_TRUE(noReads.CanSet());
}

TEST_F(FyrnaTransactionTest, OnlyTheLowByteOfTheStateCounts)
{
    // The sum is 668, which is 412 plus 256. Both have the low byte 156, so the session must
    // behave as it does for 412 and allow reads.
    EXPECT_TRUE(Opened(410 + 256 + 2).CanGet());
}

TEST_F(FyrnaTransactionTest, StatusAfterOpenThatIsNotOpenFails)
{
    struct TCase {
        int Status;
        QString Outcome;
    };
    const TCase cases[] = {
        {411, "Error 126: Target database unavailable (It is being accessed via the front panel or by other management software)"},
        {413, "Error 124: Access Failure, Target database state cannot be determined."},
        {409, "Error 124: Access Failure, Target database state cannot be determined."},
    };
    for (const TCase& c : cases) {
        TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
        tx.Begin(QStringLiteral("7"));
        App.Done();
        App.Reply(c.Status);
        // The log ends with the error straight after the status read: no close command is sent for
        // a session that did not open.
        EXPECT_EQ(Take(), (QStringList{kOpen, kFyrnaStatus, c.Outcome})) << c.Status;
        EXPECT_FALSE(tx.CanSet());
    }
}

TEST_F(FyrnaTransactionTest, RefusedOpenSynchronisesByTheDatabaseState)
{
    struct TCase {
        int Status;
        QStringList Then;
    };
    // Status 411 leads straight to another open, while the other three need a close first. For 412
    // the full log is open, status, close, open, status, Begun.
    const TCase cases[] = {
        {411, {kOpen}},
        {412, {kClose, kOpen}},
        {414, {kClose, kOpen}},
        {415, {kClose, kOpen}},
    };
    for (const TCase& c : cases) {
        TFyrnaTransaction& tx = Synchronising(c.Status);
        // One Done per command in Then: a single one for 411, two for the others. The 412 reply
        // below answers the status read that follows the second open.
        for (int i = 0; i < c.Then.size(); ++i)
            App.Done();
        App.Reply(412);
        EXPECT_EQ(Take(), (QStringList{kOpen, kFyrnaStatus} + c.Then + QStringList{kFyrnaStatus, "Begun"})) << c.Status;
        EXPECT_TRUE(tx.CanGet());
    }
}

TEST_F(FyrnaTransactionTest, BusyWhileSynchronisingIsReadAgainButNotForever)
{
    Synchronising(413);
    // The next read is already waiting for an answer, so synchronising repeats it at once, without
    // the poll timer.
    App.Reply(411);
    EXPECT_EQ(Take(), (QStringList{kOpen, kFyrnaStatus, kFyrnaStatus, kOpen}));

    Synchronising(413);
    // The limit of 100 keeps the test finite if the transaction never gives up. Synchronising has
    // answered the first read with 413, so 49 more replies here make the 50 reads counted below.
    for (int i = 0; i < 100 && App.Pending(); ++i)
        App.Reply(413);
    const QStringList log = Take();
    EXPECT_EQ(log.count(kFyrnaStatus), 50);
    EXPECT_EQ(log.last(), "Error 124: Access Failure, Target database state cannot be determined.");
    EXPECT_FALSE(App.Pending());
}

TEST_F(FyrnaTransactionTest, UnknownStateWhileSynchronisingFailsInsteadOfWaiting)
{
    Synchronising(420);
    EXPECT_EQ(Take().last(), "Error 124: Access Failure, Target database state cannot be determined.");
}

TEST_F(FyrnaTransactionTest, RefusalWhileSynchronisingNamesTheOtherSoftwareFor802)
{
    TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
    tx.Begin(QStringLiteral("7"));
    App.Refuse(805);
    // This refuses the status read, not an open. Further down, 805 refuses the second open, and
    // its text is carried into the error.
    App.Refuse(802);
    EXPECT_EQ(Take().last(), "Error 125: Target database unavailable (It is being accessed by other management software)");

    tx.Begin(QStringLiteral("7"));
    App.Refuse(805);
    App.Reply(411);
    App.Refuse(805, QStringLiteral("SNMP General Error"));
    EXPECT_EQ(Take().last(), "Error 124: Fyrna Access Error (SNMP General Error)");
}

TEST_F(FyrnaTransactionTest, UpdatePollsTheStateAtTheConfiguredDelayUntilDone)
{
    TFyrnaTransaction& tx = Updating();
    Poll(413);
    Poll(413);
    Poll(412);
    // The reply 412 ends the polling but not the session; a close is sent, and Ended waits until
    // it is confirmed.
    EXPECT_EQ(Take(), (QStringList{kFyrnaStatus, kFyrnaStatus, kFyrnaStatus, kClose}));
    App.Done();
    EXPECT_EQ(Take(), QStringList{"Ended"});
    EXPECT_FALSE(tx.CanSet());
}

TEST_F(FyrnaTransactionTest, FailedUpdateClosesThenReportsWhy)
{
    struct TCase {
        int Status;
        QString Outcome;
    };
    const TCase cases[] = {
        {411, "Error 127: The final state of the Fyrna database could not be determined"},
        {414, "Error 128: Fyrna Database Update Failed Due to Validation Errors"},
        {415, "Error 129: Fyrna Database Update Failed Due to a Failure in the Data Storage Media"},
        {416, "Error 124: Access Failure, Target database state cannot be determined."},
    };
    for (const TCase& c : cases) {
        Updating();
        Poll(c.Status);
        // The reason has to be kept while the close is in progress: it is reported only after
        // Done, whichever status failed the update.
        EXPECT_EQ(Take(), (QStringList{kFyrnaStatus, kClose})) << c.Status;
        App.Done();
        EXPECT_EQ(Take(), QStringList{c.Outcome});
    }

    Updating();
    PollTimer().Fire();
    // A refused poll also leads to a close first, and the refusal's text is still part of the
    // error afterwards.
    App.Refuse(805, QStringLiteral("SNMP General Error"));
    App.Done();
    EXPECT_EQ(Take().last(), "Error 124: Access Failure (SNMP General Error) - Fyrna State Unknown");
}

TEST_F(FyrnaTransactionTest, UpdateThatStaysBusyIsGivenUp)
{
    Updating();
    // Every poll is answered busy, and the answer to the 120th makes the transaction close instead
    // of starting another wait.
    for (int i = 0; i < 120; ++i)
        Poll(413);
    const QStringList log = Take();
    EXPECT_EQ(log.count(kFyrnaStatus), 120);
    EXPECT_EQ(log.last(), kClose);
    App.Done();
    EXPECT_EQ(Take(), QStringList{"Error 124: Access Failure, Target database state cannot be determined."});
}

TEST_F(FyrnaTransactionTest, SilenceDuringUpdateIsSuccessOnlyWithAResetPending)
{
    // With a reset pending, a device that falls silent is taken to be restarting, so dropping the
    // link is followed by Ended.
    Updating(421);
    PollTimer().Fire();
    App.Silence();
    EXPECT_EQ(Take(), (QStringList{kFyrnaStatus, "Disconnect", "Ended"}));

    Updating(420);
    // With no reset pending and the link marked as down, the same silence is error 124, and
    // neither a close nor a Disconnect is logged.
    Link.Connected = false;
    PollTimer().Fire();
    App.Silence();
    EXPECT_EQ(Take(), (QStringList{kFyrnaStatus, "Error 124: Access Failure, Target database state cannot be determined."}));
}

TEST_F(FyrnaTransactionTest, SilenceWhileOpeningDropsTheLink)
{
    TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
    tx.Begin(QStringLiteral("7"));
    App.Done();
    App.Silence();
    EXPECT_EQ(Take(), (QStringList{kOpen, kFyrnaStatus, "Disconnect"}));
    // A session that ended in silence must not block the next one, so Begin sends the open command
    // again.
    tx.Begin(QStringLiteral("7"));
    EXPECT_EQ(Take(), QStringList{kOpen});
}

TEST_F(FyrnaTransactionTest, AbortCancelsWhileOpeningAndResetsWhileUpdating)
{
    TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
    tx.Begin(QStringLiteral("7"));
    tx.Abort();
    EXPECT_EQ(Take(), (QStringList{kOpen, "Cancel"}));

    TFyrnaTransaction& updating = Updating();
    updating.Abort();
    // While the update waits for its poll, Abort logs Reset rather than Cancel and leaves no timer
    // active. A second Abort does nothing.
    EXPECT_EQ(Take(), QStringList{"Reset"});
    EXPECT_EQ(Timers.LastActive(), nullptr);
    updating.Abort();
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(FyrnaTransactionTest, StateTextIsTheStatusOnceRead)
{
    TFyrnaTransaction& tx = Make<TFyrnaTransaction>();
    QString text;
    tx.GetStateText(text);
    EXPECT_EQ(text, "unknown");
    tx.Begin(QStringLiteral("7"));
    App.Done();
    App.Reply(414);
    tx.GetStateText(text);
    EXPECT_EQ(text, "414");
}

}  // namespace
}  // namespace ovd::test
