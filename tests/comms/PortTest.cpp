/*
 * These tests drive a comms port through its states by hand. A test queues a request, pumps so
 * that the port takes it up, then plays the link, the application layer or the transaction with
 * calls such as Up, Done, Begun and Down. Take hands over the log gathered since the last Take, so
 * each expectation covers one step, and StateOf gives the port's state by name. The later tests
 * use a fixture for an RPS that is dialled, hangs up and calls back on the same modem line.
 */
#include "comms/PortWorld.h"
#include "comms/transactions/StateTransaction.h"
#include "core/AppConfig.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovd::test {
namespace {

// The wording for failures told by code alone: request 4 with code 118 gives "Error 4: " and the
// text of 118, without the number.
QString CodeError(std::uint32_t id, int code)
{
    return QStringLiteral("Error %1: %2").arg(id).arg(CommCodeText(code));
}

// Callback failures show the number too: request 4 with code 112 gives "Error 4: Callback Error
// 112 " and then the text of 112.
QString CallbackError(std::uint32_t id, int code)
{
    return QStringLiteral("Error %1: Callback Error %2 %3").arg(id).arg(code).arg(CommCodeText(code));
}

using PortTest = PortWorld;

TEST_F(PortTest, PlainReadsShareTheOpenLinkWhichClosesHardWhenIdle)
{
    const auto first = Read(Rps7);
    Pump();
    EXPECT_EQ(Take(), QStringList{"Open 7"});
    EXPECT_EQ(StateOf(Rps7), "TPSOpening");
    World.Link->Up();
    EXPECT_EQ(Take(), QStringList{"Get 1"});
    World.App->Done();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("Complete %1").arg(first)});
    EXPECT_EQ(StateOf(Rps7), "TPSOpen");

    // The log of this second read has no "Open 7", which is what shows that the link was reused.
    const auto second = Read(Rps7);
    Pump();
    World.App->Done();
    EXPECT_EQ(Take(), (QStringList{"Get 1", QStringLiteral("Complete %1").arg(second)}));

    TManualTimer* idle = Timers.LastActive();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->LastInterval, 10000);
    // The timer just asks for the close. The port reaches TPSClosed after the link has reported
    // itself down and the messages are pumped.
    idle->Fire();
    EXPECT_EQ(Take(), QStringList{"HardDisconnect"});
    World.Link->Down();
    Pump();
    EXPECT_EQ(StateOf(Rps7), "TPSClosed");
    EXPECT_EQ(World.LinksMade, 1);
}

// The idle time is read once for each connection: an edit to the configuration shows from the
// next connection on.
TEST_F(PortTest, AnEditedIdleTimeHoldsFromTheNextConnection)
{
    for (const int idleMs : {10000, 2500}) {
        SCOPED_TRACE(idleMs);
        // Edited while the line is closed, so each pass connects under its own value. The second
        // pass uses the same line as the first, so a port that kept the 10000 of its first
        // connection would fail here at 2500.
        GetAppConfig().SetCommsAutoDisconnectTimeout(idleMs);
        Read(Rps7);
        Pump();
        World.Link->Up();
        World.App->Done();
        Read(Rps7);
        Pump();
        World.App->Done();
        TManualTimer* idle = Timers.LastActive();
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(idle->LastInterval, idleMs);
        idle->Fire();
        // The link must be down before the next pass, or its first read would run on the old
        // connection and keep the old idle time.
        World.Link->Down();
        Pump();
        EXPECT_EQ(StateOf(Rps7), "TPSClosed");
        Take();
    }
}

TEST_F(PortTest, ARequestForAnotherRpsClosesTheLinkAndReconnects)
{
    Read(Rps7);
    Pump();
    World.Link->Up();
    World.App->Done();
    Take();
    // Both RPSs are on one line, so the new read has to wait: the log shows just "Disconnect"
    // until the old link is down, then "Open 8" and the Get.
    Read(Rps8);
    Pump();
    EXPECT_EQ(Take(), QStringList{"Disconnect"});
    EXPECT_EQ(StateOf(Rps8), "TPSClosingForNewRps");
    World.Link->Down();
    Pump();
    EXPECT_EQ(Take(), QStringList{"Open 8"});
    World.Link->Up();
    EXPECT_EQ(Take(), QStringList{"Get 1"});
}

// The open link of an RPS is kept for its next request only while its settings still name the
// same remote end: one pointed elsewhere meanwhile (another address on a serial line, another host
// on a TCP line, another number on a modem) is connected afresh, as another RPS would be.
TEST_F(PortTest, ARequestOfAnRpsPointedElsewhereClosesItsOpenLinkAndReconnects)
{
    struct TCase {
        const char* Name;
        TLinkType Link;
        // Null marks the control case, where nothing is changed and the open link must be reused.
        std::function<void(TTestSettings&)> Repoint;
    };
    const TCase cases[] = {
        {"unchanged", ltDirect, nullptr},
        {"serial address", ltDirect, [](TTestSettings& s) { s.Address = QStringLiteral("2"); }},
        {"TCP host", ltEthernet, [](TTestSettings& s) { s.IpHost = QStringLiteral("10.0.0.2"); }},
        {"TCP port", ltEthernet, [](TTestSettings& s) { s.IpPort = QStringLiteral("4002"); }},
        {"modem number", ltTapiModem, [](TTestSettings& s) { s.PhoneNumber = QStringLiteral("5552"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a line named after it, so it starts without a link left open by the case
        // before.
        TTestSettings rps(20, QStringLiteral("LINE-%1").arg(c.Name), c.Link);
        rps.IpHost = QStringLiteral("10.0.0.1");
        rps.IpPort = QStringLiteral("4001");
        rps.PhoneNumber = QStringLiteral("5551");
        Read(rps);
        Pump();
        World.Link->Up();
        World.App->Done();
        ASSERT_EQ(StateOf(rps), "TPSOpen");
        Take();
        // The same settings object is changed in place while its link is open. Its id stays 20 and
        // its line stays the same, so the remote end is the sole difference the port can react to.
        if (c.Repoint)
            c.Repoint(rps);
        Read(rps);
        Pump();
        if (!c.Repoint) {
            EXPECT_EQ(Take(), QStringList{"Get 1"});
            World.App->Done();
            continue;
        }
        EXPECT_EQ(Take(), QStringList{"Disconnect"});
        EXPECT_EQ(StateOf(rps), "TPSClosingForNewRps");
        World.Link->Down();
        Pump();
        // A TCP link also lets go of its socket, which outlives the session.
        const QStringList reopened = Take();
        // Fatal on an empty list, because last() below needs at least one entry.
        ASSERT_FALSE(reopened.isEmpty());
        EXPECT_EQ(reopened.last(), "Open 20");
        EXPECT_EQ(reopened.contains("Reset link"), c.Link == ltEthernet) << reopened.join(", ").toStdString();
        World.Link->Up();
        // For the serial case this is "Get 2", so the request after the reconnect must go to the
        // new address and not to the one the link was first opened for.
        EXPECT_EQ(Take(), QStringList{QStringLiteral("Get ") + rps.Address});
        World.App->Done();
    }
}

// Each failure of a plain read, and what the caller hears of it.
TEST_F(PortTest, FailuresOfAPlainReadReachTheCallerWrapped)
{
    // Connect tells whether the link comes up before Fault is played. Expected builds the caller's
    // event from the request id, and State is where the port must stand afterwards.
    struct TCase {
        const char* Name;
        bool Connect;
        std::function<void(TLayerWorld&)> Fault;
        std::function<QString(std::uint32_t)> Expected;
        const char* State;
    };
    // The cases differ in what happens to the link as well as in wording. A refusal by the device
    // leaves it open, silence makes the port close it, and a lost link or failed connect leaves it
    // closed. Code 10061 comes through as the bare text, where code 5 is given as "Connection
    // Error 5 boom".
    const TCase cases[] = {
        {"connect fails", false, [](TLayerWorld& w) { w.Link->Fail(5, "boom"); },
         [](std::uint32_t id) { return QStringLiteral("Error %1: Connection Error 5 boom").arg(id); }, "TPSClosed"},
        {"connection refused", false, [](TLayerWorld& w) { w.Link->Fail(10061, "refused"); },
         [](std::uint32_t id) { return QStringLiteral("Error %1: refused").arg(id); }, "TPSClosed"},
        {"device refuses", true, [](TLayerWorld& w) { w.App->Fail(7, "bad item"); },
         [](std::uint32_t id) { return QStringLiteral("Error %1: Protocol Error: bad item").arg(id); }, "TPSOpen"},
        {"device refuses, worded by the layer", true,
         [](TLayerWorld& w) { w.App->Fail(101, ProtocolErrorText(101, QStringLiteral("bad length"))); },
         [](std::uint32_t id) { return QStringLiteral("Error %1: Protocol Error: 101 bad length").arg(id); },
         "TPSOpen"},
        {"no response", true, [](TLayerWorld& w) { w.App->Silence(); },
         [](std::uint32_t id) { return CodeError(id, 118); }, "TPSClosing"},
        {"link lost", true, [](TLayerWorld& w) { w.Link->Down(); },
         [](std::uint32_t id) { return CodeError(id, 119); }, "TPSClosed"},
    };
    int line = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh line for each case, COM1 to COM6. The silent case ends in TPSClosing, and its
        // line could not serve the next case from the start.
        TTestSettings rps(7, QStringLiteral("COM%1").arg(++line));
        const auto id = Read(rps);
        Pump();
        if (c.Connect)
            World.Link->Up();
        Take();
        c.Fault(World);
        Pump();
        const QStringList log = Take();
        EXPECT_TRUE(log.contains(c.Expected(id))) << log.join(" | ").toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Complete %1").arg(id)));
        EXPECT_EQ(StateOf(rps), c.State);
        // A request still counted as active after its error would keep its place in the queue.
        EXPECT_EQ(PortOf(rps).Queue().ActiveCount(), 0);
    }
}

TEST_F(PortTest, ARequestTheLayerRefusesBeforeSendingFailsAndFreesTheLine)
{
    const auto refused = Write(Rps7);
    Pump();
    // Set before Up, since Up sends the waiting request at once and the refusal has to be in place
    // by then.
    World.App->RefuseNextWith = 130;
    World.Link->Up();
    EXPECT_EQ(Take(), (QStringList{"Open 7", QStringLiteral("Error %1: Protocol Error: %2").arg(refused).arg(CommCodeText(130))}));
    EXPECT_EQ(StateOf(Rps7), "TPSOpen");
    // A second request proves the line is free: it is sent on the same link, with no new "Open 7".
    Read(Rps7);
    Pump();
    EXPECT_EQ(Take(), QStringList{"Get 1"});
}

TEST_F(PortTest, ALockedReadAndWriteRunInsideTheTransaction)
{
    const auto read = Read(Rps7, txmLock);
    Pump();
    World.Link->Up();
    World.Tx->Begun();
    World.App->Done();
    // The read has succeeded by now, but its Complete comes after the unlock is confirmed, as the
    // order of the log below shows.
    World.Tx->Ended();
    EXPECT_EQ(Take(), (QStringList{"Open 7", "Begin 1", "Get 1", "End", QStringLiteral("Complete %1").arg(read)}));

    // The write on the same link takes the other pair of calls: it locks with a reset and unlocks
    // with an update, where the read used plain Begin and End.
    const auto write = Write(Rps7, txmLockWithReset);
    Pump();
    World.Tx->Begun();
    World.App->Done();
    World.Tx->Ended();
    EXPECT_EQ(Take(), (QStringList{"BeginWithReset 1", "Set 1", "EndWithUpdate", QStringLiteral("Complete %1").arg(write)}));
    EXPECT_EQ(StateOf(Rps7), "TPSOpen");
}

TEST_F(PortTest, ADatabaseThatRefusesTheOperationFailsWith122AfterUnlocking)
{
    World.AllowSet = false;
    const auto id = Write(Rps7, txmLock);
    Pump();
    World.Link->Up();
    World.Tx->Begun();
    // The refusal is found once the lock is held. No "Set 1" is logged and the lock is given back
    // first, so the error reaches the caller after Ended and not here.
    EXPECT_EQ(Take(), (QStringList{"Open 7", "Begin 1", "End"}));
    World.Tx->Ended();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("Error %1: The Database is not available for the attempted operation. "
                                                 "(locked elsewhere)")
                                      .arg(id)});
}

TEST_F(PortTest, ALostLinkAroundATransactionGivesTheCodeOfItsStage)
{
    // Performed picks the stage at which the link is lost: false leaves the lock request
    // unanswered, true has the read done and the unlock still out.
    struct TCase {
        const char* Name;
        TLinkType LinkType;
        bool Performed;
        int Code;
    };
    const TCase cases[] = {
        {"before the lock, serial", ltDirect, false, 120},
        {"before the lock, TCP", ltEthernet, false, 131},
        {"while unlocking after success", ltDirect, true, 121},
    };
    int line = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestSettings rps(7, QStringLiteral("LINE%1").arg(++line), c.LinkType);
        const auto id = Read(rps, txmLock);
        Pump();
        World.Link->Up();
        // With the lock granted and the read done, the port is waiting for the unlock. A link lost
        // here gives error 121 and not Complete, although the data had arrived.
        if (c.Performed) {
            World.Tx->Begun();
            World.App->Done();
        }
        Take();
        World.Link->Down();
        Pump();
        const QStringList log = Take();
        EXPECT_TRUE(log.contains("Abort"));
        EXPECT_EQ(log.last(), CodeError(id, c.Code));
        EXPECT_EQ(StateOf(rps), "TPSClosed");
    }
}

TEST_F(PortTest, CancellingWhileLockingUnlocksOnceGrantedAndClosesTheLink)
{
    const auto id = Read(Rps7, txmLock);
    Pump();
    World.Link->Up();
    Take();
    // The lock request is already out, so the cancel cannot just drop it. The port waits for the
    // grant, unlocks with End and then closes the link.
    EXPECT_TRUE(Manager->CancelRequest(Rps7, id));
    EXPECT_EQ(StateOf(Rps7), "TPSCancellingTransaction");
    World.Tx->Begun();
    World.Tx->Ended();
    World.Link->Down();
    Pump();
    // The whole log after the cancel: the cancelled request gets neither Complete nor Error.
    EXPECT_EQ(Take(), (QStringList{"End", "HardDisconnect"}));
    EXPECT_EQ(StateOf(Rps7), "TPSClosed");
    EXPECT_EQ(PortOf(Rps7).Queue().ActiveCount(), 0);
}

TEST_F(PortTest, APlainSessionRunsItsRequestsAndALostLinkClosesIt)
{
    const auto session = StartSession(Rps7, claStartNotLocked);
    Pump();
    World.Link->Up();
    // A session without a lock is complete as soon as the link is up, with no Begin in between.
    EXPECT_EQ(Take(), (QStringList{"Open 7", QStringLiteral("Complete %1").arg(session)}));
    EXPECT_EQ(StateOf(Rps7), "TPSSessionOpen");

    const auto read = SessionRead(Rps7, session);
    Pump();
    World.App->Done();
    Pump();
    EXPECT_EQ(Take(), (QStringList{"Get 1", QStringLiteral("Complete %1").arg(read)}));

    // A request queued behind the lost link goes with the session, without an event.
    World.Link->Down();
    SessionRead(Rps7, session);
    Pump();
    EXPECT_EQ(Take(), (QStringList{"Abort", "SessionClosed: Communication with the Target has been lost.  The Target "
                                            "state is unknown."}));
    // The late read left nothing in the log, so the queue is checked to show that it was dropped
    // and not left waiting.
    EXPECT_EQ(PortOf(Rps7).Queue().ActiveCount(), 0);
    EXPECT_EQ(StateOf(Rps7), "TPSClosed");
}

TEST_F(PortTest, ALinkLostDuringASessionRequestEndsTheSessionWithoutARequestEvent)
{
    const auto session = StartSession(Rps7, claStartNotLocked);
    Pump();
    World.Link->Up();
    const auto read = SessionRead(Rps7, session);
    Pump();
    Take();
    // Here the read is out when the link goes, so the application layer is reset, where the idle
    // session above logged "Abort". The owner hears of the loss once, through SessionClosed.
    World.Link->Down();
    Pump();
    const QStringList log = Take();
    EXPECT_EQ(log, (QStringList{"Reset app", QStringLiteral("SessionClosed: %1").arg(CommCodeText(119))}));
    EXPECT_EQ(PortOf(Rps7).Queue().Find(read), nullptr);
}

TEST_F(PortTest, SessionRequestsOutsideASessionFailWith116And117)
{
    // No session was started, so 999 names none. The port still opens the line for the request and
    // refuses it with 116 when the link is up, and that link stays open for the next request.
    const auto data = SessionRead(Rps7, 999);
    Pump();
    World.Link->Up();
    EXPECT_EQ(Take(), (QStringList{"Open 7", CodeError(data, 116)}));
    const auto end = EndSession(Rps7, 999, claEndWithUpdate);
    Pump();
    EXPECT_EQ(Take(), QStringList{CodeError(end, 117)});
    EXPECT_EQ(StateOf(Rps7), "TPSOpen");
}

TEST_F(PortTest, ATransactionSessionRefusesWhatTheDatabaseDoesNotAllowAndUpdatesAtTheEnd)
{
    const auto session = StartSession(Rps7, claStartLocked);
    Pump();
    World.Link->Up();
    World.Tx->Begun();
    EXPECT_EQ(Take(), (QStringList{"Open 7", "Begin 1", QStringLiteral("Complete %1").arg(session)}));
    EXPECT_EQ(StateOf(Rps7), "TPSTransactionSessionOpen");

    World.Tx->AllowSet = false;
    // False as the last argument makes this a write, as the "Set 1" of the allowed one further
    // down shows.
    const auto refused = SessionRead(Rps7, session, false);
    Pump();
    EXPECT_EQ(Take(), QStringList{CodeError(refused, 123)});
    // A refused write fails alone with 123: the session and its lock stay, so the same write can
    // succeed below.
    EXPECT_EQ(StateOf(Rps7), "TPSTransactionSessionOpen");

    World.Tx->AllowSet = true;
    const auto write = SessionRead(Rps7, session, false);
    Pump();
    World.App->Done();
    // The port remembers that something was written: a completed write moves the session to a
    // state of its own.
    EXPECT_EQ(StateOf(Rps7), "TPSTransactionSessionWithSetOpen");
    const auto end = EndSession(Rps7, session, claEndWithUpdate);
    Pump();
    // The end request completes on this confirmation of the unlock, and the link then stays open
    // outside the session.
    World.Tx->Ended();
    EXPECT_EQ(Take(), (QStringList{"Set 1", QStringLiteral("Complete %1").arg(write), "EndWithUpdate",
                                   QStringLiteral("Complete %1").arg(end)}));
    EXPECT_EQ(StateOf(Rps7), "TPSOpen");
}

TEST_F(PortTest, ALostLinkInATransactionSessionReportsTheConnectionDown)
{
    StartSession(Rps7, claStartLocked);
    Pump();
    World.Link->Up();
    World.Tx->Begun();
    Take();
    World.Link->Down();
    Pump();
    // The text differs from that of a plain session, which speaks of the Target's state being
    // unknown.
    EXPECT_EQ(Take().last(), "SessionClosed: Connection is Down");
    EXPECT_EQ(StateOf(Rps7), "TPSClosed");
}

// Cancelling the command that ends a transaction session leaves the session to end with the unlock:
// a link lost meanwhile must still reach the session's owner, however the link reports it.
TEST_F(PortTest, ALinkLostWhileACancelledSessionEndUnlocksClosesTheSession)
{
    // Failed chooses how the link reports its end: Down gives the owner a fixed text, while Fail
    // passes on the link's own, here "gone".
    struct TCase {
        const char* Name;
        bool Failed;
        const char* Expected;
    };
    const TCase cases[] = {
        {"link closed", false, "SessionClosed: Communications link failed."},
        {"link failed", true, "SessionClosed: gone"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto session = StartSession(Rps7, claStartLocked);
        Pump();
        World.Link->Up();
        World.Tx->Begun();
        const auto end = EndSession(Rps7, session, claEndWithoutUpdate);
        Pump();
        EXPECT_EQ(StateOf(Rps7), "TPSClosingTransactionSession");
        // The cancel is accepted, yet the unlock already asked for is still unanswered, so the
        // session has not ended when the link goes.
        EXPECT_TRUE(Manager->CancelRequest(Rps7, end));
        Take();
        if (c.Failed) {
            World.Link->Fail(5, "gone");
        } else {
            World.Link->Down();
        }
        Pump();
        const QStringList log = Take();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.Expected))) << log.join(", ").toStdString();
        // Both cases use the same line, so the first must leave it closed for the second to open
        // it anew.
        EXPECT_EQ(StateOf(Rps7), "TPSClosed");
    }
}

TEST_F(PortTest, ACloseConnectionRequestCompletesAtOnceWithoutALinkElseWhenTheLinkHasClosed)
{
    // With no link to close the request completes at once, and no open is logged for it.
    const auto early = Queue<TCloseConnectionRequest>(Rps7);
    Pump();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("Complete %1").arg(early)});

    Read(Rps7);
    Pump();
    World.Link->Up();
    World.App->Done();
    Take();
    const auto close = Queue<TCloseConnectionRequest>(Rps7);
    Pump();
    // Complete is held back here: the request ends when the link has reported itself down, not
    // when the close is asked for.
    EXPECT_EQ(Take(), QStringList{"HardDisconnect"});
    World.Link->Down();
    Pump();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("Complete %1").arg(close)});
}

// ---- polling by callback ----

class PortCallbackTest : public PortWorld {
protected:
    void SetUp() override
    {
        PortWorld::SetUp();
        // From here on a dial to this RPS is a mere prompt: it should hang up and call back, and
        // its read waits for that call.
        Dialled.PollByCallback = true;
        Listener.Model = TMonitorType::Gelvo;
    }

    // Dials the RPS, which hangs up: its request now waits for the callback.
    std::uint32_t Prompt()
    {
        const auto id = Read(Dialled);
        Pump();
        // Down without an earlier Up is the RPS hanging up on the dial, which counts as a prompt
        // received and not as a failed connect.
        World.Link->Down();
        Pump();
        Take();
        return id;
    }

    void Answer()
    {
        // The two steps go straight to the port, in the order of a real call. CallAccepted puts it
        // in TPSAnsweringCallback, and CallAnswered then starts connecting with the listener's
        // settings.
        PortOf(Dialled).CallAccepted();
        PortOf(Dialled).CallAnswered(Listener, kHandle, [this](std::uint32_t h) { World.Log << QStringLiteral("SessionOpened %1").arg(h); },
                                     [this](const QString& text) { World.Log << QStringLiteral("SessionClosed: %1").arg(text); });
    }

    static constexpr std::uint32_t kHandle = 900;
    // All three settings name one modem line and so meet in one port. Other is a different RPS on
    // that line, and Listener is the answering side, used before the caller is known.
    TTestSettings Dialled{7, QStringLiteral("MODEM1"), ltTapiModem};
    TTestSettings Other{8, QStringLiteral("MODEM1"), ltTapiModem};
    TTestSettings Listener{0, QStringLiteral("MODEM1"), ltTapiModem};
};

TEST_F(PortCallbackTest, WithoutACallbackTheRequestFailsWith112AfterTheWait)
{
    const auto id = Prompt();
    EXPECT_EQ(StateOf(Dialled), "TPSIdleAfterCallbackPrompt");
    TManualTimer* wait = Timers.LastActive();
    ASSERT_NE(wait, nullptr);
    // The wait for the callback is 120000 ms, two minutes, and the test ends it by firing the
    // timer.
    EXPECT_EQ(wait->LastInterval, 120000);
    wait->Fire();
    Pump();
    EXPECT_EQ(Take(), QStringList{CallbackError(id, 112)});
    EXPECT_EQ(StateOf(Dialled), "TPSClosed");
    EXPECT_EQ(PortOf(Dialled).Queue().ActiveCount(), 0);
}

TEST_F(PortCallbackTest, AnRpsThatKeepsTheLineFailsWith108)
{
    const auto id = Read(Dialled);
    Pump();
    // A link that comes up means the RPS stayed on the line instead of hanging up. The caller gets
    // 108 at once, while the link is still closing.
    World.Link->Up();
    EXPECT_EQ(Take(), (QStringList{"Open 7", "Disconnect", CallbackError(id, 108)}));
    EXPECT_EQ(StateOf(Dialled), "TPSClosing");
}

TEST_F(PortCallbackTest, ACallbackFromAnotherRpsOrBeforeTheSessionFailsWith113)
{
    const auto first = Prompt();
    // A callback from the wrong RPS does not just return false: it also ends the wait and fails
    // the request that was waiting.
    EXPECT_FALSE(Manager->CallbackArrived(Other));
    EXPECT_EQ(Take(), QStringList{CallbackError(first, 113)});
    // The wait is over: the line serves its queue again instead of idling for good.
    EXPECT_EQ(StateOf(Dialled), "TPSClosed");

    // The right RPS, but the answered link has not connected yet.
    const auto second = Prompt();
    Answer();
    EXPECT_EQ(StateOf(Dialled), "TPSOpeningForCallback");
    EXPECT_FALSE(Manager->CallbackArrived(Dialled));
    EXPECT_TRUE(Take().contains(CallbackError(second, 113)));
}

TEST_F(PortCallbackTest, TheRightCallbackRunsTheWaitingRequestOnTheAnsweredLink)
{
    const auto id = Prompt();
    Answer();
    World.Link->Up();
    // An answered call connects over the device that is already open, hence "ConnectOpenDevice"
    // and no "Open". The session is reported when the link is up.
    EXPECT_EQ(Take(), (QStringList{"ConnectOpenDevice 1", QStringLiteral("SessionOpened %1").arg(kHandle)}));
    EXPECT_TRUE(Manager->CallbackArrived(Dialled));
    // The two-minute wait has to stop once the callback is matched, or it could still fail the
    // request. Another timer may be running, so the interval is compared too.
    EXPECT_FALSE(Timers.LastActive() && Timers.LastActive()->LastInterval == 120000);

    // A plain read of the identified RPS is served inside the callback server's session, on the
    // answered link, without a new dial.
    const auto end = EndSession(Listener, kHandle, claEndWithoutUpdate);
    Pump();
    World.App->Done();
    Pump();
    EXPECT_EQ(Take(), (QStringList{"Get 1", QStringLiteral("Complete %1").arg(id), QStringLiteral("Complete %1").arg(end)}));
    // Ending the listener's session does not drop the link, which stays open for further requests.
    EXPECT_EQ(StateOf(Dialled), "TPSOpen");
}

TEST_F(PortCallbackTest, ACallLostBeforeItsCarrierGoesBackToWaiting)
{
    Prompt();
    PortOf(Dialled).CallAccepted();
    EXPECT_EQ(StateOf(Dialled), "TPSAnsweringCallback");
    // The call goes before CallAnswered, so nothing was connected. The port returns to waiting and
    // the RPS can still call again.
    PortOf(Dialled).CallLost();
    EXPECT_EQ(StateOf(Dialled), "TPSIdleAfterCallbackPrompt");
}

TEST_F(PortCallbackTest, AFailedConnectOnAnAnsweredCallTriesTheOtherProtocolOnce)
{
    Read(Listener);  // builds the line's layers
    Pump();
    World.Link->Fail(5, "x");
    Take();
    Answer();
    // The first failure rewrites Listener in place to the other protocol, with address "1", and
    // connects again through a new link, which World.Link now points to.
    World.Link->Fail(5, "not Tarsel");
    EXPECT_EQ(Listener.Protocol, cpLisko);
    EXPECT_EQ(Listener.Model, TMonitorType::Lisko);
    EXPECT_EQ(Listener.Address, "1");
    EXPECT_EQ(StateOf(Listener), "TPSOpeningForCallback");
    EXPECT_NE(dynamic_cast<TOtherLink*>(World.Link), nullptr);
    World.Link->Fail(5, "not Lisko either");
    EXPECT_EQ(StateOf(Listener), "TPSClosed");
    // Two connects and nothing else: there is no third try, and no session event for a session
    // that never opened.
    EXPECT_EQ(Take(), (QStringList{"ConnectOpenDevice 1", "ConnectOpenDevice 1"}));
}

TEST_F(PortCallbackTest, ALineWithoutAModemCannotListen)
{
    TTestSettings direct(3, QStringLiteral("COM7"));
    // Caught by hand, not with a throw macro, because the code carried by the exception is checked
    // as well.
    try {
        Manager->StartCallbackListening(direct, nullptr, nullptr, [](std::uint32_t) {});
        FAIL() << "listened without a modem";
    } catch (const ECommCodedException& e) {
        EXPECT_EQ(e.ErrorCode(), 133);
    }
    // The server object exists even after the refusal, but it must not count as listening.
    EXPECT_FALSE(Manager->FindServer(QStringLiteral("COM7"))->Listening());
}

TEST_F(PortCallbackTest, ADroppedAnsweredCallIsNotRetried)
{
    Manager->StopCallbackListening(Listener);  // makes the line, which listens for nothing
    Answer();
    // Code 111 ends the attempt at once. The 5 of the test above led to a second try, so the code
    // decides whether the other protocol is tried.
    World.Link->Fail(111, "dropped");
    EXPECT_EQ(Listener.Protocol, cpTarselP);
    EXPECT_EQ(StateOf(Listener), "TPSClosed");
}

// A line that goes back to TPSClosed with no request of its own must still serve what was queued
// while it was busy; nothing else would post the run-queue message for those requests.
TEST_F(PortCallbackTest, ALineThatFallsIdleWithoutARequestServesWhatWasQueuedMeanwhile)
{
    struct TCase {
        const char* Name;
        // Waiting is the RPS whose read is queued while the line is taken. Busy occupies the line
        // without leaving a live request on it, and Drop ends that.
        const TTestSettings& Waiting;
        std::function<void()> Busy;
        std::function<void()> Drop;
    };
    const TCase cases[] = {
        {"link lost while unlocking for a cancelled request", Rps8,
         [this] {
             const auto id = Read(Rps7, txmLock);
             Pump();
             World.Link->Up();
             Manager->CancelRequest(Rps7, id);
             // The lock is granted after the cancel, so the port unlocks again. Ended is never
             // played, which holds the line in that state until Drop.
             World.Tx->Begun();
         },
         [this] { World.Link->Down(); }},
        {"answered call that fails to connect", Other,
         [this] {
             Manager->StopCallbackListening(Listener);
             Answer();
         },
         [this] { World.Link->Fail(111, "dropped"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Busy();
        // Compared again after the read is queued, to show that the new request waits and does not
        // disturb what the line is doing.
        const QString busyState = StateOf(c.Waiting);
        Read(c.Waiting);
        Pump();
        EXPECT_EQ(StateOf(c.Waiting), busyState);
        Take();
        c.Drop();
        Pump();
        const QStringList log = Take();
        // In both cases the waiting RPS has id 8, so "Open 8" must follow from the drop alone,
        // with no further request to set the queue going.
        EXPECT_TRUE(log.contains(QStringLiteral("Open %1").arg(c.Waiting.RpsId))) << log.join(", ").toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
