// The polling coordinator between its connectors and machine, and the device-database lock and
// update commands, over the recording comm manager.

#include "CommandWorld.h"

#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class PollingCoordinator : public CommandFixture {
protected:
    // Makes a command that differs from case to case in its session kind alone, the property by
    // which the coordinator decides whether to ask for a session and at which priority.
    static std::unique_ptr<TOvdCommand> Token(std::uint8_t kind)
    {
        auto token = std::make_unique<TCTokenCommand>();
        token->SessionKind = kind;
        return token;
    }
};

// The kind is read before the machine takes the command: here the machine runs and frees it at
// once.
TEST_F(PollingCoordinator, ACommandAddedWithNoSessionOpenAsksAtOnceForTheSessionItsKindNeeds)
{
    // The number after "open" is the priority asked for: 2 for a connect-now command, 0 for a
    // background one. The other two kinds ask for nothing.
    const struct {
        std::uint8_t Kind;
        QStringList Trail;
    } cases[] = {
        {skAlarmCommand, {}},
        {skAnySession, {}},
        {skConnectNow, {"open 2 claStartNotLocked"}},
        {skBackground, {"open 0 claStartNotLocked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        MakeCoordinator();
        Coordinator->MachineEnabled();
        Coordinator->Machine->SessionSettings = Rps.CommsSettings.get();
        // Enabling by itself must ask for nothing here, or an open in the trail could not be put
        // down to the command added next.
        ASSERT_TRUE(Comms.Trail.isEmpty()) << Trail();
        Add(Token(c.Kind));
        EXPECT_EQ(Events, QStringList{"success 1"});
        EXPECT_EQ(Comms.Trail, c.Trail);
        // Events belongs to the fixture and outlives the coordinator made for each case. Handles
        // start again at 1 with each coordinator, so the next case expects the same text.
        Events.clear();
    }
}

TEST_F(PollingCoordinator, OnlyACommandThatUsesTheConfigDatabaseGetsOneLockAndOneUpdateCommand)
{
    // Nothing takes the commands off the queue in this set-up, so both can be popped afterwards
    // and the commands attached to them inspected.
    MakeCoordinator(false);
    Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
    Add(Token(skAnySession));
    const std::unique_ptr<TOvdCommand> config = Coordinator->Machine->Queue.PopFirst();
    const std::unique_ptr<TOvdCommand> token = Coordinator->Machine->Queue.PopFirst();
    // The cast gives null for a missing command as well as for one of another type, so this checks
    // both at once.
    EXPECT_NE(dynamic_cast<TOvdLockDatabaseCommand*>(config->LockCommand.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOvdDatabaseAndCRCUpdateCommand*>(config->UpdateCommand.get()), nullptr);
    EXPECT_EQ(token->LockCommand, nullptr);
    EXPECT_EQ(token->UpdateCommand, nullptr);
    EXPECT_EQ(config->Comms, &Comms);
}

TEST_F(PollingCoordinator, CommandsAddedDuringASessionWaitUntilTheMachineIsIdle)
{
    MakeCoordinator(false);
    Coordinator->MachineEnabled();
    OpenSession();
    Add(Token(skConnectNow));
    Add(Token(skBackground));
    EXPECT_TRUE(Comms.Trail.isEmpty()) << Trail();

    // The two waiting commands lead to one open each, at priorities 2 and 0, once the session has
    // closed and the queue is checked.
    Coordinator->SessionClosed(kSession, Rps.CommsSettings.get());
    Coordinator->CheckQueuedCommands();
    EXPECT_EQ(Comms.Trail, (QStringList{"open 2 claStartNotLocked", "open 0 claStartNotLocked"}));
    // The opens are still unanswered requests, so the coordinator has no session handle and counts
    // as idle.
    EXPECT_EQ(Coordinator->SessionHandle, 0u);
    EXPECT_EQ(Coordinator->SessionType, msIdle);
}

TEST_F(PollingCoordinator, EnablingWithAnAlarmCommandQueuedAsksForAnAlarmSessionAtPriorityOne)
{
    MakeCoordinator(false);
    // Queued before enabling, so it is enabling that has to find the command and ask for the
    // session, at priority 1.
    Add(Token(skAlarmCommand));
    Coordinator->MachineEnabled();
    EXPECT_EQ(Comms.Trail, QStringList{"open 1 claStartNotLocked"});
    EXPECT_STREQ(Coordinator->AlarmConnector->StateName(), "TACConnecting");
    // The data side waits on its timer meanwhile, which is why the trail holds a single open.
    EXPECT_STREQ(Coordinator->DataConnector->StateName(), "TDCTimerTicking");
}

TEST_F(PollingCoordinator, PollRequestsAskTheirConnectorAtTheirPriority)
{
    // An alarm poll and a data poll leave the same trail, so these rows check the priority and not
    // which connector asked.
    const struct {
        const char* Name;
        std::function<void(TOvdPollingCoordinator&)> Ask;
        QStringList Trail;
    } cases[] = {
        {"alarm poll", [](TOvdPollingCoordinator& c) { c.RequestAlarmPoll(); }, {"open 2 claStartNotLocked"}},
        {"data poll", [](TOvdPollingCoordinator& c) { c.RequestDataPoll(); }, {"open 2 claStartNotLocked"}},
        {"background data poll", [](TOvdPollingCoordinator& c) { c.RequestBackgroundDataPoll(); },
         {"open 0 claStartNotLocked"}},
        {"background data poll without a poll interval",
         [](TOvdPollingCoordinator& c) {
             // This changes the application's configuration and not the coordinator, so a row that
             // relies on a poll interval belongs before this one.
             GetAppConfig().SetPollInterval(0);
             c.RequestBackgroundDataPoll();
         },
         {}},
        {"comms disabled", [](TOvdPollingCoordinator& c) { c.CloseConnection(); }, {"close line 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeCoordinator();
        Coordinator->MachineEnabled();
        c.Ask(*Coordinator);
        EXPECT_EQ(Comms.Trail, c.Trail);
    }
}

// The first alarm poll after enabling on a dial-up line reads all data.
TEST_F(PollingCoordinator, AnAlarmSessionOpenedAtPriorityOneOnADialUpLinkRunsAsADataPoll)
{
    // Both conditions are needed: the enabling priority on Ethernet, or a modem at the user's
    // priority, still gives an alarm session.
    const struct {
        TLinkType Link;
        std::uint8_t Priority;
        const char* Expected;
    } cases[] = {
        {ltTapiModem, kPriorityEnabling, "data session 7 msDataPoll"},
        {ltModemPool, kPriorityEnabling, "data session 7 msDataPoll"},
        {ltEthernet, kPriorityEnabling, "alarm session 7"},
        {ltTapiModem, kPriorityUser, "alarm session 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        MakeCoordinator(false);
        Rps.CommsSettings->LinkType = c.Link;
        Coordinator->AlarmSessionOpened(kSession, *Rps.CommsSettings, c.Priority, msAlarmPoll);
        EXPECT_EQ(HostLog, QStringList{c.Expected});
        // Although the host is told to run a data poll, the coordinator goes on recording the
        // session as an alarm poll, the kind it was opened for.
        EXPECT_EQ(Coordinator->SessionType, msAlarmPoll);
        EXPECT_EQ(Coordinator->SessionPriority, c.Priority);
    }
}

TEST_F(PollingCoordinator, AConnectionTheDeviceMadeIsUsedWhenIdleAndClosedWhenASessionIsOpen)
{
    // The coordinator keeps a pointer to such settings, so both objects have to outlive its use of
    // them, and the checks compare addresses.
    TCommsSettings incoming(TMonitorType::Abrin, Rps.RpsId);
    TCommsSettings late(TMonitorType::Abrin, Rps.RpsId);
    Coordinator->MachineEnabled();
    Coordinator->IncomingConnection(incoming);
    EXPECT_EQ(Coordinator->IncomingSettings, &incoming);
    ASSERT_EQ(Comms.Trail, QStringList{"open 3 claStartNotLocked"});
    EXPECT_EQ(Comms.SettingsOf[Comms.LastId()], &incoming);
    // Answers the open request. The id of that request then serves as the handle of the session,
    // as the expected host entry shows.
    Comms.Complete();
    EXPECT_EQ(HostLog, QStringList{QStringLiteral("data session %1 msDataPoll").arg(Comms.Queued.back())});
    EXPECT_EQ(Coordinator->SessionPriority, kPriorityDevice);

    Coordinator->IncomingConnection(late);
    EXPECT_EQ(Comms.Trail.last(), "close line 1");
    // The trail text does not say which line is closed; the settings show that it is the late one,
    // while the open session keeps its own.
    EXPECT_EQ(Comms.SettingsOf[Comms.Queued.back()], &late);

    // The session ends: the device's connection is closed.
    Coordinator->SessionClosed(Coordinator->SessionHandle, &incoming);
    EXPECT_EQ(Comms.Trail.last(), "close line 1");
    // The trail ends in the same text as after the late connection, so it is the settings that
    // prove the first line was closed this time.
    EXPECT_EQ(Comms.SettingsOf[Comms.Queued.back()], &incoming);
    EXPECT_EQ(Coordinator->IncomingSettings, nullptr);
}

// A failed session of a connection the device made is retried at the user's priority.
TEST_F(PollingCoordinator, AFailedSessionMarksItsSideInErrorAndItsConnectorWaitsToRetry)
{
    TCommsSettings incoming(TMonitorType::Abrin, Rps.RpsId);
    Coordinator->MachineEnabled();
    // Set directly, together with the call below, to put the coordinator into a session on a
    // device-made connection without going through the open request.
    Coordinator->IncomingSettings = &incoming;
    Coordinator->DataSessionOpened(kSession, incoming, kPriorityDevice, msDataPoll);
    // The status text comes from the machine's last error, so it must be in place before
    // SessionFailed is called.
    Coordinator->Machine->LastErrorText = QStringLiteral("Line dropped");
    Coordinator->SessionFailed(kSession, &incoming);
    EXPECT_EQ(Coordinator->DataStatusState, csError);
    EXPECT_EQ(Coordinator->DataStatusText, "Line dropped");
    EXPECT_EQ(Coordinator->SessionPriority, kPriorityUser);
    // The connector must get the lowered priority too, because it is the one that asks again.
    EXPECT_EQ(Coordinator->DataConnector->Priority, kPriorityUser);
    EXPECT_STREQ(Coordinator->DataConnector->StateName(), "TDCCommsLost");
    EXPECT_EQ(Coordinator->SessionHandle, 0u);
    EXPECT_EQ(Coordinator->SessionType, msIdle);
    // A failure gives up the device's connection just as a normal end does: the line is closed and
    // the pointer to its settings dropped.
    EXPECT_EQ(Comms.Trail.last(), "close line 1");
    EXPECT_EQ(Coordinator->IncomingSettings, nullptr);

    // An alarm session opened later clears the data side's error.
    Coordinator->AlarmSessionOpened(8, *Rps.CommsSettings, kPriorityUser, msAlarmPoll);
    EXPECT_EQ(Coordinator->DataStatusState, csNone);
    Coordinator->Machine->LastErrorText = QStringLiteral("No reply");
    Coordinator->SessionFailed(8, Rps.CommsSettings.get());
    EXPECT_EQ(Coordinator->AlarmStatusState, csError);
    EXPECT_EQ(Coordinator->AlarmStatusText, "No reply");
    EXPECT_STREQ(Coordinator->AlarmConnector->StateName(), "TACCommsLost");
}

TEST_F(PollingCoordinator, TheIdleStatusShowsTheConnectorSideThatMattersMost)
{
    using TStep = std::function<void(TOvdPollingCoordinator&)>;
    // The returned step runs long after this call has ended, so it captures the status and text by
    // value. The text pointer stays valid because the rows pass string literals.
    const auto alarm = [](TConnectorStatus s, const char* text) -> TStep {
        return [=](TOvdPollingCoordinator& c) { c.SetAlarmStatus(s, QString::fromLatin1(text)); };
    };
    const auto data = [](TConnectorStatus s, const char* text) -> TStep {
        return [=](TOvdPollingCoordinator& c) { c.SetDataStatus(s, QString::fromLatin1(text)); };
    };
    // Raises the alarm connector's priority, which decides between two waiting sides. Without it,
    // the side that began to wait first stays shown.
    const TStep alarmFirst = [](TOvdPollingCoordinator& c) { c.AlarmConnector->Priority = kPriorityUser; };
    const TStep sessionOpen = [](TOvdPollingCoordinator& c) { c.SessionHandle = kSession; };
    // The rows rank connecting above waiting, waiting above error, and error above none. The order
    // of the steps is part of each case, since ties depend on it: the later of two errors is
    // shown, but the earlier of two waits.
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        const char* Shown;
    } cases[] = {
        {"both none", {alarm(csNone, ""), data(csNone, "")}, "Idle"},
        {"waiting beats error", {alarm(csError, "alarm error"), data(csWaiting, "data waits")}, "data waits"},
        {"connecting beats waiting", {data(csConnecting, "data connects"), alarm(csWaiting, "alarm waits")},
         "data connects"},
        {"two errors: the later", {alarm(csError, "alarm error"), data(csError, "data error")}, "data error"},
        {"two errors: the later again", {data(csError, "data error"), alarm(csError, "alarm error")}, "alarm error"},
        {"two waiting, same priority: the earlier", {alarm(csWaiting, "alarm waits"), data(csWaiting, "data waits")},
         "alarm waits"},
        {"two waiting: the higher priority", {alarmFirst, data(csWaiting, "data waits"), alarm(csWaiting, "alarm waits")},
         "alarm waits"},
        {"a session open: untouched", {sessionOpen, alarm(csError, "alarm error")}, "Polling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeCoordinator();
        // A known text to start from: the row with an open session must leave it, and each of the
        // others must replace it.
        Rps.StatusText = QStringLiteral("Polling");
        for (const TStep& step : c.Steps)
            step(*Coordinator);
        EXPECT_EQ(Rps.StatusText, c.Shown);
    }
}

// ---- the database commands, run by a configuration write ----

class DatabaseCommands : public CommandFixture {
protected:
    // Leaves each test at the point where the write has been added to session 7 and its lock
    // command has queued an open and a close, neither answered yet.
    void SetUp() override
    {
        CommandFixture::SetUp();
        OpenSession();
        Site->SetStringValue(QStringLiteral("North Ridge"));
        Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
        // The id of the lock's open request, which becomes the handle of the locked session once
        // it is answered.
        LockOpen = IdOf(QStringLiteral("open 3"));
    }
    // The port ends the current session first, then opens the new one.
    void CloseThenOpen(std::uint32_t open)
    {
        // The open was queued before the close, so the close is answered first and the open then
        // has to be picked by its id.
        Comms.Complete();
        Comms.CompleteId(open);
    }

    std::uint32_t LockOpen = 0;
};

TEST_F(DatabaseCommands, TheLockEndsTheSessionAndOpensALockedOneAndTheUpdateCommitsAndReadsTheCrc)
{
    // The new session is requested before the old one is closed. The close says "without update",
    // as nothing has been written yet.
    EXPECT_EQ(Comms.Trail, (QStringList{"open 3 claStartLocked", "close 3 claEndWithoutUpdate of 7"}));
    CloseThenOpen(LockOpen);
    EXPECT_EQ(Coordinator->SessionHandle, LockOpen);
    EXPECT_EQ(HostLog.last(), QStringLiteral("handle %1").arg(LockOpen));
    // The write waits for the locked session and goes out under its handle, not under 7.
    EXPECT_EQ(Comms.Trail.last(), QStringLiteral("write 1 in %1 txmLock [cid-System-Site-Name]").arg(LockOpen));

    Comms.Complete();
    EXPECT_EQ(Rps.StatusText, "Updating Rps database...");
    // Looked up after the write is answered, because the lock's own open begins with the same
    // text.
    const std::uint32_t updateOpen = IdOf(QStringLiteral("open 3"));
    EXPECT_EQ(Comms.Trail.mid(3), (QStringList{"open 3 claStartNotLocked",
                                               QStringLiteral("close 3 claEndWithUpdate of %1").arg(LockOpen)}));
    CloseThenOpen(updateOpen);
    EXPECT_EQ(Coordinator->SessionHandle, updateOpen);
    EXPECT_EQ(Comms.Trail.last(), QStringLiteral("read 1 in %1 [ccc-Configuration-CRC]").arg(updateOpen));

    // 0x1234 is 4660 in decimal, the value that the device log must show below.
    Comms.CompleteRead(0x1234);
    EXPECT_EQ(Comms.Trail.last(), QStringLiteral("read 1 in %1 [cid-System-Site-Name]").arg(updateOpen));
    Comms.Complete();
    EXPECT_EQ(Rps.Log, (QStringList{"resetConfigCrcValue 4660", "SavePolledValues 1 0", "SavePolledValues 2 0"}));
    EXPECT_EQ(Events, QStringList{"success 1"});
    EXPECT_EQ(HostLog.last(), "finished 1");
    // The seven are the lock's open and close, the write, the update's open and close, the CRC
    // read and the read-back of the site name.
    EXPECT_EQ(Comms.Trail.size(), 7) << Trail();
}

// The polling session is opened locked already: the write runs in it, and the update opens the
// next session locked too.
TEST_F(DatabaseCommands, ADeviceWhoseSessionsAreLockedIsNotLockedAgain)
{
    // Set before the coordinator is made anew; the one from SetUp has already started a lock for
    // its write.
    Rps.Transactions = true;
    MakeCoordinator();
    OpenSession();
    Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
    EXPECT_EQ(Comms.Trail, QStringList{"write 1 in 7 txmLock [cid-System-Site-Name]"});
    Comms.Complete();
    // Skips the write. Compared with the ordinary case, the update asks for claStartLocked, so the
    // following session needs no separate lock either.
    EXPECT_EQ(Comms.Trail.mid(1), (QStringList{"open 3 claStartLocked", "close 3 claEndWithUpdate of 7"}));
}

// Any failure of the database commands' requests fails the whole session with its text.
TEST_F(DatabaseCommands, AFailedRequestFailsTheSessionAndAFailedCloseCancelsTheOpen)
{
    // The open has to be cancelled in the first two cases because it is still unanswered. In the
    // third it has itself failed, and in the fourth it was answered long before.
    const struct {
        const char* Name;
        std::function<void()> Fail;
        bool OpenCancelled;
    } cases[] = {
        {"close refused", [this] { Comms.Fail(0, QStringLiteral("boom")); }, true},
        {"line lost while closing", [this] { Comms.SessionEnds.at(kSession)(QStringLiteral("boom")); },
         true},
        {"open refused",
         [this] {
             Comms.Complete();
             Comms.FailId(LockOpen, QStringLiteral("boom"));
         },
         false},
        {"CRC read refused",
         [this] {
             // Goes through the whole sequence: the locked session opens, the write succeeds, the
             // update's session opens, and then the CRC read fails.
             CloseThenOpen(LockOpen);
             Comms.Complete();
             CloseThenOpen(IdOf(QStringLiteral("open 3")));
             Comms.Fail(0, QStringLiteral("boom"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // This compares pointers, not text, which works because c refers to the array element
        // itself. The first case uses the state SetUp left; the others rebuild it.
        if (c.Name != cases[0].Name) {
            Events.clear();
            Comms.Cancelled.clear();
            MakeCoordinator();
            OpenSession();
            Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
            // The failure steps read this member when they run, so it must hold the open of the
            // new coordinator before Fail is called.
            LockOpen = IdOf(QStringLiteral("open 3"));
        }
        c.Fail();
        EXPECT_EQ(HostLog.last(), "session error boom") << Trail();
        EXPECT_EQ(Coordinator->Machine->LastErrorText, "boom");
        EXPECT_EQ(Events, QStringList{"failure 1 boom"});
        // The size is tested first so that an empty list is not indexed; an expected cancellation
        // must be the single one.
        EXPECT_EQ(Comms.Cancelled.size() == 1 && Comms.Cancelled[0] == LockOpen, c.OpenCancelled);
    }
}

// A session the lock opened that later drops fails the polling session, as long as it is the
// coordinator's session.
TEST_F(DatabaseCommands, TheEndOfTheSessionTheLockOpenedFailsThePollingSessionOnlyWhileItIsCurrent)
{
    CloseThenOpen(LockOpen);
    Comms.SessionEnds.at(LockOpen)(QStringLiteral("Line dropped"));
    EXPECT_EQ(HostLog.last(), "session error Line dropped");

    // Ends the session as far as the coordinator is concerned, while the recorded callback for its
    // handle can still be called.
    Coordinator->SessionClosed(LockOpen, Rps.CommsSettings.get());
    HostLog.clear();
    Comms.SessionEnds.at(LockOpen)(QStringLiteral("late"));
    EXPECT_TRUE(HostLog.isEmpty());
}

TEST_F(DatabaseCommands, CancellingTheCommandCancelsTheRequestsOfTheStepThatRuns)
{
    // In the lock: both its requests.
    Coordinator->CancelCommand(1);
    // Expected in the order in which the lock queued them, the open before the close.
    EXPECT_EQ(Comms.Cancelled, (std::vector<std::uint32_t>{LockOpen, IdOf(QStringLiteral("close 3"))}));

    // In the update: its open and close, then its CRC read.
    for (bool inCrcRead : {false, true}) {
        SCOPED_TRACE(inCrcRead);
        MakeCoordinator();
        OpenSession();
        Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
        // Answers the lock's requests, and the next line answers the write, which brings the
        // command to its update step.
        CloseThenOpen(IdOf(QStringLiteral("open 3")));
        Comms.Complete();
        const std::uint32_t open = IdOf(QStringLiteral("open 3"));
        const std::uint32_t close = IdOf(QStringLiteral("close 3"));
        std::vector<std::uint32_t> expected{open, close};
        if (inCrcRead) {
            // Both requests are now answered and the update has moved on to its CRC read, so that
            // read alone is left to cancel.
            CloseThenOpen(open);
            expected = {IdOf(QStringLiteral("read 1"))};
        }
        // Drops what earlier cancellations recorded, so the comparison covers this one call.
        Comms.Cancelled.clear();
        Coordinator->CancelCommand(1);
        EXPECT_EQ(Comms.Cancelled, expected) << Trail();
        EXPECT_EQ(HostLog.last(), "cancel 1");
    }
}

}  // namespace
}  // namespace ovd::test
