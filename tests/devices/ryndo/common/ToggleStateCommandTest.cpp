// The toggle-state elements and their commands on the Mini test model, run in a session of the
// recording comm manager as the polling states run them: the done rule, the log-out that may
// fail, the errors, Cancel, and elements freed while their command is queued or running.

#include "ToggleWorld.h"

#include "comms/base/Request.h"
#include "devices/ryndo/common/HestaToggleStateCommand.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>
#include <optional>

namespace ovd::test {
namespace {

// Keeps the queued commands, for the test to run them as the polling machine would.
class TKeepingCoordinator : public TRecordingCoordinator {
public:
    using TRecordingCoordinator::TRecordingCoordinator;
    // Handles are counted from 1 and logged, so a test can name a command as "CancelCommand 1".
    // The map owns the command until it ends, is cancelled or is erased by the test.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        command->Handle = ++LastHandle;
        Log << QStringLiteral("AddCommand %1").arg(LastHandle);
        Queued[LastHandle] = std::move(command);
        return LastHandle;
    }
    // A queued command is cancelled before it is freed. A handle no longer in the map is only
    // logged.
    void CancelCommand(TCommandHandle handle) override
    {
        Log << QStringLiteral("CancelCommand %1").arg(handle);
        if (auto it = Queued.find(handle); it != Queued.end()) {
            it->second->Cancel();
            Queued.erase(it);
        }
    }

    std::map<TCommandHandle, std::unique_ptr<TOvdCommand>> Queued;
    TCommandHandle LastHandle = 0;
};

// Neither the coordinator nor the comms act by themselves, so each test drives a command by hand:
// the element's Execute queues it, Run starts it, and the test answers each request and fires each
// delay in turn.
class ToggleCommand : public MiniWorldOf<TToggleMini> {
protected:
    QByteArray ConfigBody() const override { return kStateDelayConfig; }
    void SetUp() override
    {
        MiniWorldOf::SetUp();
        auto keeping = std::make_unique<TKeepingCoordinator>(CoordinatorLog);
        // The pointer is taken before the move, after which the polling manager owns the
        // coordinator. It is in place before Enable so that whatever the enabling queues lands
        // here too.
        Coordinator = keeping.get();
        Rps->Manager().Coordinator = std::move(keeping);
        Enable(QStringLiteral("BK-0001"));
        State()->SetIntegerValue(5);
    }

    // Runs the queued command in a session, as the polling states do; it is freed when it ends.
    TOvdCommand& Run(TCommandHandle handle)
    {
        // OnFinished erases the map entry and with it the command, so the returned reference must
        // not be used once the command has ended.
        TOvdCommand& command = *Coordinator->Queued.at(handle);
        command.SessionSettings = Rps->CommsSettings.get();
        command.SessionHandle = kSession;
        command.Rps = Rps.get();
        command.Comms = &Comms;
        command.OnFinished = [this](TCommandHandle h) { Coordinator->Queued.erase(h); };
        Running = handle;
        command.Execute();
        return command;
    }
    // The running command's session is lost with its requests; the machine frees the command.
    void LoseSession(const QString& text)
    {
        // The session's requests go first, so none is left outstanding when the command is told.
        // The final erase goes by handle, so it does nothing if the command has already reported
        // its end.
        std::erase_if(Comms.Requests, [](const auto& entry) {
            const auto* data = dynamic_cast<const TSessionDataRequest*>(entry.second.get());
            return data && data->SessionHandle == kSession;
        });
        Coordinator->Queued.at(Running)->SessionError(text);
        Coordinator->Queued.erase(Running);
    }
    // The newest request outstanding, in words: "read rac-Access-Level".
    QString Request()
    {
        const auto* request = Comms.Last<TSessionDataRequest>();
        if (!request)
            return QStringLiteral("none");
        QStringList names;
        for (int i = 0; i < request->Objects().Count(); ++i)
            names << request->Objects().GetMibObject(i)->GetSpec()->ComponentName;
        return (request->IsGet ? QStringLiteral("read ") : QStringLiteral("write ")) + names.join(QLatin1Char(','));
    }
    // The access level already read/write, the toggle written, the log-out written.
    void ToggleAndLogOut()
    {
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_EQ(Request(), "read rac-Access-Level");
        // The level already allows writing, so the log-in sends no password and the toggle follows
        // directly. The rac-Login write after it is therefore the log-out.
        Comms.CompleteRead(TRyndoLoginCommand::kAccessReadWrite);
        ASSERT_EQ(Request(), "write rctl-Equalise-Toggle");
        Comms.Complete();
        ASSERT_EQ(Request(), "write rac-Login");
        Comms.Complete();
    }
    // The delay passes and the state reads the value.
    void ReadState(int value)
    {
        // Fire must find a running timer of that delay, which proves the command waited before
        // reading rather than reading straight after the log-out.
        ASSERT_TRUE(Timers.Fire(kStateDelayMs)) << Request().toStdString();
        ASSERT_EQ(Request(), "read rctl-Equalise-State");
        Comms.CompleteRead(value);
    }

    TMibObject* State() { return Rps->Owner->State; }
    TMibObject* Toggle() { return Rps->Owner->Toggle; }
    THestaToggleStateElement& Hesta() { return Rps->Hesta(); }

    static constexpr std::uint32_t kSession = 9;
    TKeepingCoordinator* Coordinator = nullptr;
    TCommandHandle Running = 0;
    TUserMessageRecorder Messages;
};

TEST_F(ToggleCommand, ExecuteQueuesAControlSessionCommandShowingTheProgressAndPollingDisabledMakesTheElementIdle)
{
    Hesta().Execute();
    ASSERT_EQ(Coordinator->Queued.size(), 1u);
    const TOvdCommand& command = *Coordinator->Queued.at(1);
    EXPECT_EQ(command.SessionKind, skConnectNow);
    EXPECT_EQ(command.StatusText, "Starting equalise");
    EXPECT_TRUE(command.RequestsAlarmPoll);
    EXPECT_TRUE(Hesta().IsBusy());
    // The pages learn of the busy element at the next notification.
    EXPECT_TRUE(Rps->Notified.isEmpty());

    // The machine fails or keeps the queued command itself.
    Rps->StopPolling();
    EXPECT_FALSE(Hesta().IsBusy());
}

TEST_F(ToggleCommand, TheActionIsDoneByTheStateReadAgainstTheExpectedStateTheChangeFromStateOrTheStateWhenQueued)
{
    struct TCase {
        const char* Name;
        std::optional<int> Expected;
        std::optional<int> ChangeFrom;
        int WhenQueued;
        // The state a data poll reads between queueing and running.
        int WhenRun;
        // The last value must end the command and every earlier one must leave it busy.
        std::vector<int> Reads;
    };
    // In the last case 1 fails both conditions, 3 has left state 1 but is not the expected 2, and
    // 2 meets both. In the case before it, the command queued at 5 is done at the first read of 7,
    // although the state was already 7 when it ran.
    const TCase cases[] = {
        {"change-from 98: the first read of another state", {}, 98, 98, 98, {98, 98, 3}},
        {"change-from: the state when queued does not count", {}, 98, 5, 5, {5}},
        {"expected 0: read while 1", 0, {}, 1, 1, {1, 1, 0}},
        {"expected 0: there at the first read", 0, {}, 0, 0, {0}},
        {"neither: the first read off the state when queued", {}, {}, 5, 5, {5, 5, 2}},
        {"neither: the state when queued, not when run", {}, {}, 5, 7, {7}},
        {"both: expected reached and left the change-from state", 2, 1, 1, 1, {1, 3, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new element for each case keeps an expected or change-from state from carrying over.
        THestaToggleStateElement element(*Rps, State(), Toggle());
        element.ActionText = QStringLiteral("clear fail");
        if (c.Expected)
            element.SetExpectedState(*c.Expected);
        if (c.ChangeFrom)
            element.SetChangeFromState(*c.ChangeFrom);
        // The state is set once before Execute and again before Run, so a command that took its
        // reference state at the wrong moment would fail the case with 5 and 7.
        State()->SetIntegerValue(c.WhenQueued);
        element.Execute();
        State()->SetIntegerValue(c.WhenRun);
        Run(element.CommandHandle);
        ToggleAndLogOut();
        for (int value : c.Reads) {
            ASSERT_TRUE(element.IsBusy());
            ReadState(value);
        }
        EXPECT_FALSE(element.IsBusy());
        EXPECT_TRUE(Coordinator->Queued.empty());
        EXPECT_TRUE(Timers.Running().empty());
    }
    EXPECT_TRUE(Messages.Entries.empty());
}

TEST_F(ToggleCommand, AFailedLogOutStillLeadsToTheStateReads)
{
    Hesta().Execute();
    Run(Hesta().CommandHandle);
    Comms.CompleteRead(TRyndoLoginCommand::kAccessReadWrite);
    Comms.Complete();
    ASSERT_EQ(Request(), "write rac-Login");
    // The toggle has already reached the device by now, so the refused log-out neither ends the
    // command nor shows a message; the state delay starts as usual.
    Comms.Fail(0, QStringLiteral("Refused"));
    EXPECT_EQ(Timers.Running(), std::vector<int>{kStateDelayMs});
    ReadState(8);
    EXPECT_FALSE(Hesta().IsBusy());
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_EQ(Rps->Notified.size(), 1);
}

TEST_F(ToggleCommand, FailuresReachTheElementsMessageWithTheLogInsOrTheSessionsTextAndRequestErrorsTheStatusText)
{
    struct TCase {
        const char* Name;
        std::function<void()> Fail;
        QString Message;
        QString Status;
    };
    const QString failed = QStringLiteral("Information: Failed to start equalise.\n\r");
    const TCase cases[] = {
        {"the log-in refused",
         [this] {
             // A level of 80 makes the log-in write the password and read the level again; a
             // second 80 means the password was not accepted.
             Comms.CompleteRead(80);
             ASSERT_EQ(Request(), "write rac-Login");
             Comms.Complete();
             Comms.CompleteRead(80);
         },
         failed + "The Belko password is incorrect.", ""},
        {"the write refused",
         [this] {
             Comms.CompleteRead(TRyndoLoginCommand::kAccessReadWrite);
             // The text of a refused request goes to the status text, and the message keeps
             // nothing after its line break.
             Comms.Fail(0, QStringLiteral("Command failed"));
         },
         failed, "Command failed"},
        {"the state read refused",
         [this] {
             ToggleAndLogOut();
             ASSERT_TRUE(Timers.Fire(kStateDelayMs));
             Comms.Fail(0, QStringLiteral("No reply"));
         },
         failed, "No reply"},
        {"the session lost in the log-in", [this] { LoseSession(QStringLiteral("Line dropped")); },
         failed + "Line dropped", ""},
        {"the session lost while the state check waits",
         [this] {
             // No request is outstanding while the delay runs, so the command learns of the loss
             // through SessionError alone, and must stop its timer.
             ToggleAndLogOut();
             LoseSession(QStringLiteral("Line dropped"));
         },
         failed + "Line dropped", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Entries.clear();
        Rps->StatusText.clear();
        Rps->Notified.clear();
        // The same element serves all cases, so each failure must leave it idle and able to queue
        // again.
        Hesta().Execute();
        Run(Hesta().CommandHandle);
        c.Fail();
        EXPECT_EQ(Shown(Messages), QStringList{c.Message});
        EXPECT_EQ(Rps->StatusText, c.Status);
        EXPECT_FALSE(Hesta().IsBusy());
        EXPECT_EQ(Rps->Notified.size(), 1);
        EXPECT_TRUE(Coordinator->Queued.empty());
        EXPECT_TRUE(Comms.Requests.empty());
        EXPECT_TRUE(Timers.Running().empty());
    }
    // Without an action text the failure is not shown.
    Messages.Entries.clear();
    Hesta().ActionText.clear();
    Hesta().Execute();
    Run(Hesta().CommandHandle);
    LoseSession(QStringLiteral("Line dropped"));
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_FALSE(Hesta().IsBusy());
}

TEST_F(ToggleCommand, CancelWithdrawsTheOutstandingRequestAndStopsAWaitingStateCheck)
{
    struct TCase {
        const char* Name;
        std::function<void()> Reach;
        // While the delay runs there is only a timer to stop, so no request is withdrawn.
        bool RequestOutstanding;
    };
    const TCase cases[] = {
        {"in the log-in", [] {}, true},
        {"in the write", [this] { Comms.CompleteRead(TRyndoLoginCommand::kAccessReadWrite); }, true},
        {"while the state check waits", [this] { ToggleAndLogOut(); }, false},
        {"in the state read",
         [this] {
             ToggleAndLogOut();
             ASSERT_TRUE(Timers.Fire(kStateDelayMs));
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Comms.Cancelled.clear();
        Hesta().Execute();
        TOvdCommand& command = Run(Hesta().CommandHandle);
        c.Reach();
        // The queue frees the command afterwards; until then no tick may queue a read.
        command.Cancel();
        EXPECT_EQ(Comms.Cancelled.size(), c.RequestOutstanding ? 1u : 0u);
        EXPECT_TRUE(Comms.Requests.empty());
        EXPECT_TRUE(Timers.Running().empty());
        EXPECT_FALSE(Timers.Fire(kStateDelayMs));
        // The test frees the command in place of the queue, and PollingDisabled makes the element
        // forget it before the next case queues another.
        Coordinator->Queued.clear();
        Hesta().PollingDisabled();
    }
    EXPECT_TRUE(Messages.Entries.empty());
}

TEST_F(ToggleCommand, AnElementFreedWithItsOwnersObjectsCancelsItsCommandAndHearsNothingOfOneItLostTrackOf)
{
    Hesta().Execute();
    Rps->Owner->Gelvo->Execute();
    // Freeing the owner's elements cancels each command they still track, 1 for the Hesta and 2
    // for the Gelvo.
    Rps->Owner->DestroyMibObjects();
    EXPECT_TRUE(CoordinatorLog.contains("CancelCommand 1"));
    EXPECT_TRUE(CoordinatorLog.contains("CancelCommand 2"));
    EXPECT_TRUE(Coordinator->Queued.empty());

    // Polling was disabled while the commands ran and the machine kept them: they end after their
    // elements went.
    Rps->Owner->MibSpecAvailable();
    Hesta().Execute();
    Run(Hesta().CommandHandle);
    // The next Run overwrites Running, so this handle is kept to end the Hesta command second.
    const TCommandHandle hesta = Running;
    Rps->Owner->Gelvo->Execute();
    Run(Rps->Owner->Gelvo->CommandHandle);
    // PollingDisabled makes the elements drop their handles, so destroying them cancels nothing
    // and both commands stay in the map with no element behind them.
    Rps->Owner->PollingDisabled();
    Rps->Owner->DestroyMibObjects();
    EXPECT_EQ(Coordinator->Queued.size(), 2u);
    LoseSession(QStringLiteral("Line dropped"));
    Running = hesta;
    LoseSession(QStringLiteral("Line dropped"));
    // The failures would normally be shown by the elements, so silence means the commands no
    // longer report to them.
    EXPECT_TRUE(Messages.Entries.empty());
}

TEST_F(ToggleCommand, AKembaElementWithoutAStateObjectIsDoneOnceLoggedOut)
{
    // No state object, or a state not read yet.
    const std::unique_ptr<TMibObject> unread = Rps->MibSpec->CreateMibObject(QStringLiteral("rctl-Equalise-State"));
    // The cast gives the list a single element type, which nullptr alone would prevent. A result
    // of -1 stands for no known state.
    for (TMibObject* state : {static_cast<TMibObject*>(nullptr), unread.get()})
        EXPECT_EQ(TKembaToggleStateCommand(Toggle(), state).GetStateValue(), -1);
    TKembaToggleStateElement& kemba = *Rps->Owner->Kemba;
    kemba.Execute();
    Run(kemba.CommandHandle);
    ToggleAndLogOut();
    EXPECT_FALSE(kemba.IsBusy());
    EXPECT_TRUE(Timers.Running().empty());
    EXPECT_EQ(Rps->Notified.size(), 1);
}

TEST_F(ToggleCommand, AOneWriteToggleTellsTheDeviceAtOncePollsDataAfterItAndShowsEveryFailure)
{
    TGelvoToggleStateCommand& gelvo = *Rps->Owner->Gelvo;
    struct TCase {
        const char* Name;
        bool CommsActive;
        QStringList Log;
        int Notified;
    };
    // Both cases include the notification sent by Execute. With comms active the data poll takes
    // the place of a second one; without comms no poll follows, so the end of the command sends
    // it.
    const TCase cases[] = {
        {"comms active: a data poll shows the new state", true, {"PollDataNow"}, 1},
        {"comms inactive: the pages are told", false, {}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Rps->Log.clear();
        Rps->Notified.clear();
        Rps->CommsEnabled = Rps->Enabled = c.CommsActive;
        gelvo.Execute();
        EXPECT_TRUE(gelvo.IsBusy());
        EXPECT_EQ(Rps->Notified.size(), 1);
        const TOvdCommand& command = Run(gelvo.CommandHandle);
        // The session kind is checked before ToggleAndLogOut, because the command is freed when
        // the log-out completes.
        EXPECT_EQ(command.SessionKind, skConnectNow);
        ToggleAndLogOut();
        EXPECT_FALSE(gelvo.IsBusy());
        EXPECT_EQ(Rps->Log.filter("PollDataNow"), c.Log);
        EXPECT_EQ(Rps->Notified.size(), c.Notified);
    }
    EXPECT_TRUE(Messages.Entries.empty());

    // A failure is shown whatever the caption holds.
    for (const QString& caption : {QStringLiteral("reset alarms"), QString()}) {
        TGelvoToggleStateCommand toggle(*Rps, caption, Toggle());
        toggle.Execute();
        Run(toggle.CommandHandle);
        Comms.CompleteRead(TRyndoLoginCommand::kAccessReadWrite);
        Comms.Fail(0, QStringLiteral("Command failed"));
        EXPECT_FALSE(toggle.IsBusy());
    }
    // An empty caption leaves a gap in the text but still shows the failure, unlike the Hesta
    // element, which stays silent without its action text.
    EXPECT_EQ(Shown(Messages), (QStringList{"Information: Failed to reset alarms.\n\rCommand failed",
                                            "Information: Failed to .\n\rCommand failed"}));
}

}  // namespace
}  // namespace ovd::test
