/*
 * Takes a callback server through its states one event at a time, with fake comms, registry,
 * timers and retry window. A test raises a session or a setup failure through Comms, answers the
 * request at the end of the queue with Complete or Fail, and checks the state name, the next
 * request and the trace. A normal call goes from the slave type to the serial number, then to the
 * registry, and ends with the line handed over or the session closed. As requests are answered
 * from the end of the queue, the order in which the server queues them matters.
 */
#include "comms/CallBackServer.h"
#include "comms/CallBackServerStates.h"
#include "comms/CallBackWorld.h"
#include "core/AppConfig.h"
#include "mib/MibObject.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CallBackServerTest : public CallBackWorld {
protected:
    // Settings points at the object the registry made for the newest server. The registry keeps a
    // reference to it, so the pointer stays good after the server is gone, and each further call
    // moves it on.
    std::unique_ptr<TCallBackServer> MakeServer()
    {
        auto server = std::make_unique<TCallBackServer>(QStringLiteral("Modem A"), -100);
        Settings = Registry.Made.back().get();
        return server;
    }
    // A call was answered in session 40: the slave-type read is queued.
    void Answer(TCallBackServer& server, std::uint32_t session = 40)
    {
        // The event goes through the handler stored in the fake, not through the argument, so it
        // reaches the server that started listening last.
        Comms.OnSessionOpened(session);
        (void)server;
    }
    // Names the first object of the last request, or gives an empty string when that request is
    // not a data request, so a comparison fails instead of crashing.
    QString LastItem()
    {
        auto* data = Comms.Last<TDataRequest>();
        return data ? data->Objects().GetMibObject(0)->GetSpec()->ComponentName : QString();
    }

    TTestSettings* Settings = nullptr;
};

TEST_F(CallBackServerTest, CreationListensWithItsOwnSettingsAndAListeningFailureFailsIt)
{
    auto server = MakeServer();
    EXPECT_EQ(Settings->RpsId, -100);
    EXPECT_EQ(Settings->Model, TMonitorType::Fyrna);
    EXPECT_EQ(Settings->Protocol, cpTarselP);
    EXPECT_EQ(Settings->Address, QStringLiteral("0"));
    EXPECT_EQ(Comms.Listens, 1);
    EXPECT_EQ(Comms.ListeningOn, Settings);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Creating callback server on Modem A.")));

    Comms.FailListening = true;
    // The failure must come out of the constructor, so that whoever creates the server learns that
    // this modem cannot be used.
    EXPECT_THROW(TCallBackServer(QStringLiteral("Modem B"), -101), ECommException);
}

TEST_F(CallBackServerTest, SlaveTypesChooseTheModelAndTheNextRead)
{
    struct Row {
        int SlaveType;
        TMonitorType Model;
        const char* NextState;
        const char* Item;
    };
    // Only Fyrna needs its configuration version before its serial can be read. The other models
    // here go straight to the serial number.
    const Row rows[] = {
        {2, TMonitorType::Fyrna, "TCbsGetFyrnaConfigVersion", "config-Current-Version"},
        {1, TMonitorType::Abrin, "TCbsGetMiniSerialNumber", "tarselp-Serial-Number"},
        {11, TMonitorType::Gelvo, "TCbsGetMiniSerialNumber", "tarselp-Serial-Number"},
        {12, TMonitorType::Dumar, "TCbsGetMiniSerialNumber", "tarselp-Serial-Number"},
        {25, TMonitorType::Eskel_100c, "TCbsGetMiniSerialNumber", "tarselp-Serial-Number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.SlaveType);
        // Each row needs a new server, as the one before has already changed its model and is
        // partway through its call.
        auto server = MakeServer();
        Answer(*server);
        EXPECT_EQ(server->StateName(), QStringLiteral("TCbsGetTarselPSlaveType"));
        EXPECT_EQ(LastItem(), QStringLiteral("tarselp-Slave-Type"));
        EXPECT_EQ(Comms.Last<TSessionDataRequest>()->SessionHandle, 40u);
        EXPECT_EQ(Comms.Last()->Priority, 1);
        Comms.Complete(QString::number(row.SlaveType));
        EXPECT_EQ(server->StateName(), QString::fromLatin1(row.NextState));
        EXPECT_EQ(Settings->Model, row.Model);
        EXPECT_EQ(LastItem(), QString::fromLatin1(row.Item));
    }
    // Every model with a slave type is found by it; the models without one never match.
    for (int model = 0; model < kMonitorTypeCount; ++model) {
        int found = -1;
        // A negative slave type means that the model has none, and searching for it must fail
        // rather than match another such model.
        EXPECT_EQ(FindModelOfSlaveType(SlaveTypeOf(model), found), SlaveTypeOf(model) >= 0);
        if (SlaveTypeOf(model) >= 0) {
            // Getting the same model back also shows that no two models share a slave type.
            EXPECT_EQ(found, model);
        }
    }
}

TEST_F(CallBackServerTest, AnUnknownSlaveTypeEndsTheSessionAtOnce)
{
    auto server = MakeServer();
    Answer(*server);
    Comms.Complete(QStringLiteral("4"));
    auto* end = Comms.Last<TSessionCommandRequest>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->LockAction, claEndWithoutUpdate);
    EXPECT_EQ(end->SessionHandle, 40u);
    // The end of a session is queued with priority 2, while the identifying reads use 1.
    EXPECT_EQ(end->Priority, 2);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    // Zero means that the server holds no session, so nothing later can be sent on the ended
    // session 40.
    EXPECT_EQ(server->SessionHandle, 0u);
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Slave Type 4 not found, closing session")));
    EXPECT_TRUE(Registry.Asked.isEmpty());
}

TEST_F(CallBackServerTest, FyrnaReadsItsSerialInALockedSessionAndTheRpsTakesTheLine)
{
    auto server = MakeServer();
    Answer(*server);
    Comms.Complete(QStringLiteral("2"));
    Comms.Complete(QStringLiteral("60"));
    ASSERT_EQ(server->StateName(), QStringLiteral("TCbsOpenTransactionalSession"));
    // The locked session first, then the end of the plain one of the call.
    ASSERT_GE(Comms.Queued.size(), 2u);
    // The queue ends with the start of the locked session followed by the end of the plain one, so
    // the start is the second from the back.
    auto* start = dynamic_cast<TSessionCommandRequest*>(Comms.Requests.at(Comms.Queued.end()[-2]).get());
    auto* end = Comms.Last<TSessionCommandRequest>();
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->LockAction, claStartLocked);
    EXPECT_EQ(start->Priority, 3);
    // The server goes on only when the locked session is open, so it needs to hear of success,
    // error and loss. Nothing waits for the end of the plain session, which therefore has no
    // completion or error handler.
    EXPECT_TRUE(start->OnComplete && start->OnError && start->OnSessionClosed);
    EXPECT_EQ(end->LockAction, claEndWithoutUpdate);
    EXPECT_EQ(end->SessionHandle, 40u);
    EXPECT_FALSE(end->OnComplete || end->OnError);
    const std::uint32_t locked = start->RequestId();
    // Complete answers the newest request, so the end is taken out of the fake first. The next
    // Complete then reaches the start.
    Comms.Requests.erase(end->RequestId());
    Comms.Queued.pop_back();
    Comms.Complete();

    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsGetFyrnaSerialNumber"));
    EXPECT_EQ(server->ConfigVersion, 60);
    EXPECT_EQ(LastItem(), QStringLiteral("cid-CPU-Serial-Number"));
    // The request id of the start serves as the handle of the session it opened, and the serial is
    // read under that handle and no longer under 40.
    EXPECT_EQ(Comms.Last<TSessionDataRequest>()->SessionHandle, locked);
    Comms.Complete(QStringLiteral("SN-1"));

    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Fyrna/SN-1")});
    ASSERT_EQ(Registry.Connected.size(), 1u);
    EXPECT_EQ(Registry.Connected[0].get(), Settings);
    // The session to be ended is now the locked one; the plain session was closed before.
    EXPECT_EQ(Comms.Last<TSessionCommandRequest>()->SessionHandle, locked);
    EXPECT_EQ(Comms.SettingsOf.at(Comms.Queued.back()), Settings);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Found RPS, serial number : SN-1 at Site\\Rps")));
}

TEST_F(CallBackServerTest, AFyrnaConfigurationVersionNotInstalledEndsTheSession)
{
    auto server = MakeServer();
    Answer(*server);
    Comms.Complete(QStringLiteral("2"));
    // Version 60 went on to the serial number in the test above. Version 59 has no interface here,
    // so the serial cannot be read and the call ends.
    Comms.Complete(QStringLiteral("59"));
    EXPECT_EQ(Comms.Last<TSessionCommandRequest>()->LockAction, claEndWithoutUpdate);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("(TAPI:Modem A) Config Version 59 not supported or not installed")));
}

TEST_F(CallBackServerTest, DuplicateSerialNumberFixChoosesTheProductSerialForGelvoAndDumar)
{
    struct Row {
        int SlaveType;
        bool Fix;
        const char* Item;
    };
    // The setting changes the item for types 11 and 12 only. Type 11 without it, and type 16 with
    // it, still read the usual serial number.
    const Row rows[] = {
        {11, true, "cid-Product-Serial-Number"}, {12, true, "cid-Product-Serial-Number"},
        {11, false, "tarselp-Serial-Number"},            {16, true, "tarselp-Serial-Number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.SlaveType);
        WriteConfig(row.Fix ? "[Polling]\nDuplicate Serial Number Fix=1\n" : "[Polling]\nDuplicate Serial Number Fix=0\n");
        // The configuration is read anew, since each row has just written a different file.
        ResetAppConfig();
        auto server = MakeServer();
        Answer(*server);
        Comms.Complete(QString::number(row.SlaveType));
        EXPECT_EQ(LastItem(), QString::fromLatin1(row.Item));
    }
}

TEST_F(CallBackServerTest, LiskoCallersAreKnownByTheirIdentity)
{
    // The Lisko's interface file is built from its source.
    TMibSpecCatalogue built(BuiltFixturesPath("interfaces/"));
    built.SetFileReader(std::make_unique<TMibSpecFileReader>());
    // Has to be set before the server is created and starts looking up interfaces.
    GetCallBackServices().Catalogue = &built;
    auto server = MakeServer();
    // Changing the model also changes the protocol and the address, from "0" to "1", on the same
    // settings object.
    server->SetMonitorType(TMonitorType::Lisko);
    EXPECT_EQ(Settings->Protocol, cpLisko);
    EXPECT_EQ(Settings->Address, QStringLiteral("1"));
    Answer(*server);
    ASSERT_EQ(server->StateName(), QStringLiteral("TCbsGetLiskoIdentity"));
    auto* read = Comms.Last<TSessionDataRequest>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Objects().Count(), 5);
    int index = -1;
    // The identity is one request for five objects, so the serial is found by name and filled in
    // directly. The request then completes without a value of its own.
    ASSERT_TRUE(read->Objects().FindComponent(QStringLiteral("cp-Serial-Number"), index));
    read->Objects().GetMibObject(index)->SetValueAsString(QStringLiteral("SN-1"));
    Comms.Complete();
    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Lisko/SN-1")});
    EXPECT_EQ(Registry.Connected.size(), 1u);
}

TEST_F(CallBackServerTest, TheRpsWaitingForItsCallbackGetsTheLineThroughItsOwnRequest)
{
    auto server = MakeServer();
    // Makes the fake report that an RPS is already waiting for this call. That RPS gets the line
    // through its own pending request, so ConnectUsing must not be called as well.
    Comms.Waiting = true;
    Answer(*server);
    Comms.Complete(QStringLiteral("1"));
    Comms.Complete(QStringLiteral("SN-1"));
    EXPECT_TRUE(Registry.Connected.empty());
    // The call's session is ended on the waiting RPS's line.
    EXPECT_EQ(Comms.SettingsOf.at(Comms.Queued.back()), &Registry.RpsSettings);
    EXPECT_EQ(&server->CurrentSettings(), &Registry.RpsSettings);
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Using Alternative Comms Settings")));
    // The next call starts over on the server's own settings.
    Answer(*server, 41);
    // The switch to the RPS's settings lasts for one call. If it stayed, the next caller would be
    // identified on the wrong line.
    EXPECT_EQ(&server->CurrentSettings(), Settings);
}

TEST_F(CallBackServerTest, AnUnknownCallerIsNotServed)
{
    auto server = MakeServer();
    Answer(*server);
    Comms.Complete(QStringLiteral("17"));
    Comms.Complete(QStringLiteral("SN-9"));
    // The model comes from slave type 17 and is part of the question, so a serial is looked up
    // together with its model.
    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Hesta/SN-9")});
    EXPECT_TRUE(Registry.Connected.empty());
    EXPECT_EQ(Comms.Last<TSessionCommandRequest>()->LockAction, claEndWithoutUpdate);
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("RPS NOT found serial number : SN-9")));
}

TEST_F(CallBackServerTest, AFailedReadOrALostSessionClosesTheConnection)
{
    for (bool sessionLost : {false, true}) {
        auto server = MakeServer();
        Answer(*server);
        Comms.Complete(QStringLiteral("1"));
        if (sessionLost) {
            // With the session lost, its read is gone too, so the fake forgets it before reporting
            // the loss.
            Comms.Requests.clear();
            Comms.OnSessionClosed(QStringLiteral("Line dropped"));
        } else {
            Comms.Fail(QStringLiteral("No reply"));
        }
        // Both failures close the connection itself, not just the session, because the line can no
        // longer be relied on.
        auto* close = Comms.Last<TCloseConnectionRequest>();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Priority, 1);
        EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    }
}

TEST_F(CallBackServerTest, StoppingDuringIdentificationCancelsTheReadEndsTheSessionAndClosesTheLine)
{
    auto server = MakeServer();
    server->Stop();
    // With no call in progress, stopping only ends the listening, and the server stays idle.
    EXPECT_EQ(Comms.Stops, 1);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));

    Answer(*server);
    Comms.Complete(QStringLiteral("1"));
    // Remembered before the stop, to show that exactly this pending read is cancelled.
    const std::uint32_t read = Comms.Queued.back();
    server->Stop();
    EXPECT_EQ(Comms.Stops, 2);
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{read});
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsStopPolling"));
    auto* end = Comms.Last<TSessionCommandRequest>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->SessionHandle, 40u);
    // Here the end of the session does have handlers: the server waits in TCbsStopPolling for any
    // outcome and closes the line only then.
    EXPECT_TRUE(end->OnComplete && end->OnError && end->OnSessionClosed);
    Comms.Complete();
    EXPECT_NE(Comms.Last<TCloseConnectionRequest>(), nullptr);
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
}

TEST_F(CallBackServerTest, AHandlerArrivingAfterTheServerIsFreedDoesNothing)
{
    auto server = MakeServer();
    Answer(*server);
    const std::uint32_t read = Comms.Queued.back();
    server.reset();
    // The read is cancelled with the state that holds its objects.
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{read});
    // The fake still holds the handlers of the destroyed server. They must notice that it is gone
    // instead of using it, and the queue stays at the one cancelled read.
    Comms.OnSessionOpened(41);
    Comms.OnSetupFailed();
    EXPECT_EQ(Comms.Queued.size(), 1u);
}

TEST_F(CallBackServerTest, AModemThatCannotListenShowsTheWindowOnceAndRetriesEveryMinute)
{
    auto server = MakeServer();
    Comms.OnSetupFailed();
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsCallbackFailed"));
    // The window opens from the message loop, not inside the failing event.
    EXPECT_TRUE(Window.Events.isEmpty());
    // Lets the posted call run that shows the window.
    QCoreApplication::processEvents();
    EXPECT_EQ(Window.Events, QStringList{QStringLiteral("Show Modem A")});
    ASSERT_NE(Timers.LastActive(), nullptr);
    EXPECT_EQ(Timers.LastActive()->LastInterval, 60000);

    // A retry that raises leaves the server waiting for the next one.
    Comms.FailListening = true;
    // The exception must not leave the timer's event, and a new one-minute timer has to be running
    // afterwards, or the retries would stop for good.
    Timers.LastActive()->Fire();
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsCallbackFailed"));
    ASSERT_NE(Timers.LastActive(), nullptr);
    EXPECT_EQ(Timers.LastActive()->LastInterval, 60000);

    // A refusal again: the window stays, once.
    Comms.FailListening = false;
    Timers.LastActive()->Fire();
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsIdle"));
    Comms.OnSetupFailed();
    QCoreApplication::processEvents();
    // The window was never closed between the two failures, so the second one must not add another
    // "Show".
    EXPECT_EQ(Window.Events.size(), 1);
    Timers.LastActive()->Fire();
    // The four are the creation, the retry that raised, the retry that was refused later, and this
    // one.
    EXPECT_EQ(Comms.Listens, 4);

    // Listening now: the window closes 30 s later.
    ASSERT_NE(Timers.LastActive(), nullptr);
    EXPECT_EQ(Timers.LastActive()->LastInterval, 30000);
    Timers.LastActive()->Fire();
    EXPECT_EQ(Window.Events, (QStringList{QStringLiteral("Show Modem A"), QStringLiteral("Close")}));
    EXPECT_FALSE(server->RetryFormShown());
}

TEST_F(CallBackServerTest, ACallClosesTheRetryWindow)
{
    auto server = MakeServer();
    Comms.OnSetupFailed();
    QCoreApplication::processEvents();
    // The retry succeeds and the server listens again, but the window is still open and would wait
    // for its 30 s timer.
    Timers.LastActive()->Fire();
    Answer(*server);
    // An answered call proves that the modem works, so the window closes at once while the
    // identification starts as usual.
    EXPECT_EQ(Window.Events.last(), QStringLiteral("Close"));
    EXPECT_EQ(server->StateName(), QStringLiteral("TCbsGetTarselPSlaveType"));
}

}  // namespace
}  // namespace ovd::test
