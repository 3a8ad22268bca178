// The polling machine's enabling sequence against a recording comm manager and timers the test
// fires: requests, manager slots, status texts, retries and disabling at every stage.

#include "PollingWorld.h"

#include "polling/OvdPollingMachine.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The Abrin's slave type.
constexpr int kSlaveType = 1;

// A command that does nothing when run or cancelled; the tests look only at its handle, its place
// in the queue and its failure callback.
class TCountedCommand : public TOvdCommand {
public:
    void Execute() override {}
    void Cancel() override {}
};

// Logs its entry and its end; its entry goes on to the next until the third.
template <int N>
class TChainedState : public TOvdPollingState {
public:
    TChainedState(TOvdPollingMachine& machine, QStringList& log) : TOvdPollingState(machine), Log(log) {}
    ~TChainedState() override { Log << QStringLiteral("free %1").arg(N); }
    const char* Name() const override { return "TChainedState"; }
    void Initiate() override
    {
        Log << QStringLiteral("enter %1").arg(N);
        // The constexpr test ends the template chain at 3; a plain if would make the compiler
        // instantiate TChainedState<4>, <5> and so on without end. The call comes from inside this
        // state's own entry, so the machine must not free the state before that entry returns.
        if constexpr (N < 3)
            Machine.ChangeState<TChainedState<N + 1>>(Log);
    }
    QStringList& Log;
};

// Drives a real polling machine while the test plays the line: the machine puts requests to Comms,
// and the test answers with Complete, CompleteRead, Fail or EndSession. The machine's callbacks
// write to Rps->Log, so the order of calls can be compared as one list.
class PollingMachine : public PollingWorld {
public:
    void SetUp() override
    {
        PollingWorld::SetUp();
        Version = GetMibSpecCatalogue().CreateProtocolVersionObject();
        Serial = GetMibSpecCatalogue().CreateSerialNumberObject();
        AlarmState = GetMibSpecCatalogue().CreateStatusObject();
        MakeMachine();
    }
    void TearDown() override
    {
        // Freed from user to used: the machine refers to Rps, the lists in its manager hold bare
        // pointers to the three objects, and the objects come from the catalogue freed after them.
        Machine.reset();
        Rps.reset();
        Version.reset();
        Serial.reset();
        AlarmState.reset();
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }
    // Binds the machine to the Rps of the moment, so a test that swaps Rps must drop the old
    // machine first and call this afterwards. The manager's lists receive pointers only; the
    // fixture keeps ownership.
    void MakeMachine()
    {
        Machine = std::make_unique<TOvdPollingMachine>(*Rps, Services());
        Machine->OnEnabled = [this] { Rps->Log << "OnEnabled"; };
        Machine->OnIdle = [this] { Rps->Log << "OnIdle"; };
        Machine->OnCloseConnection = [this] { Rps->Log << "OnCloseConnection"; };
        Rps->Manager().InterfaceVersionsList->Add(Version.get());
        Rps->Manager().SerialNumberList->Add(Serial.get());
        Rps->Manager().AlarmStateList->Add(AlarmState.get());
    }

    // Dereferences without a check, so call it only while a start or close request is the latest
    // one; Read() gives null in that case.
    TSessionCommandRequest& Command() { return *Comms.Last<TSessionCommandRequest>(); }
    TSessionDataRequest* Read() { return Comms.Last<TSessionDataRequest>(); }
    QString Reads(const TSessionDataRequest& r) { return r.Objects().GetMibObject(0)->GetSpec()->ComponentName; }

    // Connects and answers every read up to the close request.
    std::uint32_t EnableToClose(int slaveType = kSlaveType)
    {
        Machine->EnableComms(*Rps->CommsSettings);
        // The start request's id becomes the session handle; it is taken before completing, which
        // puts a newer request in its place.
        const std::uint32_t session = Comms.LastId();
        Comms.Complete();
        Comms.CompleteRead(slaveType);
        // A wrong slave type makes the machine close at once, and then the loop has nothing to
        // answer. Otherwise it answers versions, serial number and alarm state with 1 until the
        // latest request is the close, which stays outstanding for the caller.
        while (Read())
            Comms.CompleteRead(1);
        return session;
    }

    std::unique_ptr<TPollRps> Rps = std::make_unique<TPollRps>();
    std::unique_ptr<TOvdPollingMachine> Machine;
    std::unique_ptr<TMibObject> Version;
    std::unique_ptr<TMibObject> Serial;
    std::unique_ptr<TMibObject> AlarmState;
};

TEST_F(PollingMachine, EnablingReadsTypeVersionsSerialNumberAndAlarmStateThenClosesAndIdles)
{
    TRecordingTrace trace;
    Machine->EnableComms(*Rps->CommsSettings);
    EXPECT_EQ(Machine->MetaState, msEnabling);
    EXPECT_EQ(Rps->StatusText, "Waiting to Connect...");
    EXPECT_EQ(Command().Priority, 1);
    EXPECT_EQ(Command().LockAction, claStartNotLocked);
    Comms.Progress(rqsConnecting);
    EXPECT_EQ(Rps->StatusText, "Connecting...");
    const std::uint32_t session = Comms.LastId();
    Comms.Complete();
    EXPECT_EQ(Machine->SessionHandle, session);
    EXPECT_EQ(Rps->StatusText, "Identifying RPS...");

    QStringList reads;
    // Each completed read makes the machine issue the next one, so the name is noted before the
    // answer is given. The first value matches the expected slave type; the others just need to be
    // accepted.
    for (int value : {kSlaveType, 1, 1, 1}) {
        ASSERT_NE(Read(), nullptr) << reads.join(", ").toStdString();
        EXPECT_EQ(Read()->SessionHandle, session);
        EXPECT_EQ(Read()->Priority, 1);
        EXPECT_TRUE(Read()->IsPlainRead());
        reads << Reads(*Read());
        Comms.CompleteRead(value);
    }
    EXPECT_EQ(reads, (QStringList{"tarselp-Slave-Type", "tarselp-Current-Version", "tarselp-Serial-Number", "ccc-Status"}));
    EXPECT_EQ(Command().LockAction, claEndWithoutUpdate);
    EXPECT_EQ(Command().SessionHandle, session);
    EXPECT_EQ(Command().Priority, 2);
    Comms.Complete();

    EXPECT_EQ(Rps->Log, (QStringList{"MibVersionsPolled", "SerialNumberPolled", "AlarmStatePolled", "CommsRestored",
                                     "OnEnabled", "EnablingComplete", "OnIdle"}));
    EXPECT_STREQ(Machine->StateName(), "TPSIdle");
    EXPECT_EQ(Machine->MetaState, msIdle);
    EXPECT_EQ(Machine->SessionHandle, 0u);
    EXPECT_EQ(Machine->SessionSettings, nullptr);
    EXPECT_TRUE(trace.Lines.contains("PollingMachine: (RpsId 5) EnableComms"));
    EXPECT_TRUE(trace.Lines.contains("PollingMachine: (RpsId 5) TESDisabled  -> TESConnecting; metaState: msEnabling Handle: 0  "));
    // The change to idle is traced with msEnabling, since the meta state turns to msIdle only
    // after it.
    EXPECT_TRUE(trace.Lines.contains(
        QStringLiteral("PollingMachine: (RpsId 5) TESEnabled  -> TPSIdle; metaState: msEnabling Handle: 0  ")));
}

TEST_F(PollingMachine, ACommsEnableListIsReadAndCheckedWhenItHoldsObjects)
{
    auto enable = GetMibSpecCatalogue().CreateResetPendingObject();
    // The list is empty in the fixture; one object in it adds a fifth read, fourth in order,
    // between serial number and alarm state.
    Rps->Manager().CommsEnableList->Add(enable.get());
    Rps->Transactions = true;
    Machine->EnableComms(*Rps->CommsSettings);
    EXPECT_EQ(Command().LockAction, claStartLocked);
    Comms.Complete();
    QStringList reads;
    for (int value : {kSlaveType, 1, 1, 1, 1}) {
        ASSERT_NE(Read(), nullptr);
        reads << Reads(*Read());
        Comms.CompleteRead(value);
    }
    EXPECT_EQ(reads[3], "ccc-Reset-Pending");
    Comms.Complete();
    EXPECT_TRUE(Rps->Log.contains("CheckCommsEnabled"));
    EXPECT_STREQ(Machine->StateName(), "TPSIdle");
}

TEST_F(PollingMachine, TheSlaveTypeIsCheckedExceptOnALiskoLineAndForAFyrna)
{
    struct TCase {
        TMonitorType Model;
        TCommProtocol Protocol;
        bool Checked;
    };
    const TCase cases[] = {
        {TMonitorType::Abrin, cpTarselP, true},
        {TMonitorType::Abrin, cpLisko, false},
        {TMonitorType::Fyrna, cpTarselP, false},
    };
    for (const TCase& c : cases) {
        Machine.reset();
        Rps = std::make_unique<TPollRps>(c.Model);
        Rps->CommsSettings->Protocol = c.Protocol;
        MakeMachine();
        Machine->EnableComms(*Rps->CommsSettings);
        Comms.Complete();
        // Both outcomes in one comparison: where the type is not checked, the first read must be
        // some other item.
        EXPECT_EQ(Reads(*Read()) == "tarselp-Slave-Type", c.Checked) << Reads(*Read()).toStdString();
    }
}

// A refused device: the session closes, the device shows why, and enabling starts again after
// the retry interval.
TEST_F(PollingMachine, ARefusedDeviceClosesTheSessionShowsWhyAndRetries)
{
    struct TCase {
        const char* Refuse;
        int SlaveType;
        QString Text;
    };
    // The first case refuses nothing in the manager and answers 5 where the Abrin's type is 1; the
    // other two let the type pass and refuse in the named callback.
    const TCase cases[] = {
        {"", 5, "Slave device = 5. Incorrect Slave Device"},
        {"SerialNumberPolled", kSlaveType, "Serial number 77 belongs to another RPS."},
        {"AlarmStatePolled", kSlaveType, "Serial number 77 belongs to another RPS."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Refuse);
        Rps->Log.clear();
        Rps->Manager().Refuse = QLatin1String(c.Refuse);
        // The shown text must end at the null character: what follows it, here "stack", may not
        // reach the status or the last error.
        Rps->Manager().RefusalText = QStringLiteral("Serial number 77 belongs to another RPS.") + QChar(0) + "stack";
        const std::uint32_t session = EnableToClose(c.SlaveType);
        EXPECT_EQ(Command().LockAction, claEndWithoutUpdate);
        EXPECT_EQ(Command().SessionHandle, session);
        EXPECT_EQ(Machine->LastErrorCode, 0);
        EXPECT_EQ(Machine->LastErrorText.toStdString(), c.Text.toStdString());
        Comms.Complete();
        EXPECT_STREQ(Machine->StateName(), "TESCommsLost");
        EXPECT_EQ(Machine->MetaState, msEnabling);
        EXPECT_EQ(Rps->StatusText, c.Text);
        EXPECT_TRUE(Rps->Log.contains("CommsFailed " + c.Text));
        EXPECT_FALSE(Machine->DataErrorFlag);
        EXPECT_EQ(Timers.Running(), std::vector<int>{kRetryMs});

        ASSERT_TRUE(Timers.Fire());
        EXPECT_STREQ(Machine->StateName(), "TESConnecting");
        EXPECT_TRUE(Command().StartsSession());
        // The same machine serves the next case. It is only connecting, so disabling needs no
        // close and leaves it ready to be enabled again.
        Machine->DisableComms();
    }
}

TEST_F(PollingMachine, FailuresOfTheConnectionTheLineOrTheCloseAllEndInCommsLost)
{
    struct TCase {
        const char* Name;
        std::function<void(PollingMachine&)> Fail;
        QString Status;
        int Code;
        bool CloseAsked;
    };
    // A connection error with code 10061 gets its own fixed text, code 119 passes its text
    // through, and a session that ends from outside leaves code 0.
    const TCase cases[] = {
        {"connection refused",
         [](PollingMachine& t) {
             t.Machine->EnableComms(*t.Rps->CommsSettings);
             t.Comms.Fail(10061, "refused");
         },
         "Port unavailable. The port may be in use by another user, or configured incorrectly.", 10061, false},
        {"line dropped while reading",
         [](PollingMachine& t) {
             t.Machine->EnableComms(*t.Rps->CommsSettings);
             const std::uint32_t session = t.Comms.LastId();
             t.Comms.Complete();
             t.Comms.EndSession(session, "Communication lost");
         },
         "Communication lost", 0, false},
        {"data error on the close",
         [](PollingMachine& t) {
             t.EnableToClose();
             t.Comms.Fail(119, "no answer");
         },
         "no answer", 119, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Machine.reset();
        Comms.Requests.clear();
        MakeMachine();
        c.Fail(*this);
        EXPECT_STREQ(Machine->StateName(), "TESCommsLost");
        EXPECT_EQ(Rps->StatusText, c.Status);
        EXPECT_EQ(Machine->LastErrorCode, c.Code);
        // After the first two failures no request may remain; the third happens on a close, so
        // that case is exempt.
        EXPECT_TRUE(Comms.Requests.empty() || c.CloseAsked) << "no request outstanding";
        EXPECT_EQ(Timers.Running(), std::vector<int>{kRetryMs});
    }
}

TEST_F(PollingMachine, DisableCommsAnywhereEndsDisabledWithTheQueueFlushedSilentlyAndTheLineClosed)
{
    struct TCase {
        const char* Name;
        std::function<void(PollingMachine&)> Reach;
        bool ClosesFirst;
    };
    // ClosesFirst is true just where a session is open, while reading or closing; the other stages
    // reach TESDisabled within the call itself.
    const TCase cases[] = {
        {"connecting", [](PollingMachine& t) { t.Machine->EnableComms(*t.Rps->CommsSettings); }, false},
        {"reading",
         [](PollingMachine& t) {
             t.Machine->EnableComms(*t.Rps->CommsSettings);
             t.Comms.Complete();
         },
         true},
        {"closing", [](PollingMachine& t) { t.EnableToClose(); }, true},
        {"comms lost",
         [](PollingMachine& t) {
             t.Machine->EnableComms(*t.Rps->CommsSettings);
             t.Comms.Fail(119, "x");
         },
         false},
        {"idle",
         [](PollingMachine& t) {
             t.EnableToClose();
             t.Comms.Complete();
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Machine.reset();
        Comms.Requests.clear();
        MakeMachine();
        c.Reach(*this);
        int failures = 0;
        auto command = std::make_unique<TCountedCommand>();
        // Disabling drops queued commands without calling this, so the count must stay 0.
        command->OnFailure = [&failures](TCommandHandle, const QString&) { ++failures; };
        Machine->AddCommand(std::move(command));
        Rps->Log.clear();
        Machine->DisableComms();
        if (c.ClosesFirst) {
            EXPECT_STREQ(Machine->StateName(), "TESCloseSession");
            EXPECT_EQ(Machine->MetaState, msStopping);
            EXPECT_EQ(Command().LockAction, claEndWithoutUpdate);
            Comms.Complete();
        }
        EXPECT_STREQ(Machine->StateName(), "TESDisabled");
        EXPECT_EQ(Machine->MetaState, msDisabled);
        EXPECT_EQ(Rps->Log, (QStringList{"CommsRestored", "OnCloseConnection", "PollingStopped"}));
        EXPECT_EQ(Machine->Queue.GetCount(), 0);
        EXPECT_EQ(failures, 0);
        EXPECT_TRUE(Comms.Requests.empty());
        EXPECT_TRUE(Timers.Running().empty());
    }
}

TEST_F(PollingMachine, EnableCommsWhileTheSessionClosesIsRememberedAndEnablingStartsAgain)
{
    EnableToClose();
    TCommsSettings other(TMonitorType::Abrin, 5);
    Machine->DisableComms();
    // The old session's close is still outstanding, so the new settings have to wait, and the
    // start follows once the close completes.
    Machine->EnableComms(other);
    EXPECT_EQ(Machine->MetaState, msReenabling);
    Comms.Complete();
    EXPECT_STREQ(Machine->StateName(), "TESConnecting");
    EXPECT_EQ(Machine->MetaState, msEnabling);
    // Addresses are compared: the machine works with the caller's object and no copy, so that
    // object must live as long as it is in use.
    EXPECT_EQ(Machine->SessionSettings, &other);
    EXPECT_EQ(Comms.SettingsOf[Comms.LastId()], &other);
    EXPECT_EQ(Machine->PendingSettings, nullptr);
}

TEST_F(PollingMachine, ASessionErrorWhileClosingIsNotAFailure)
{
    const std::uint32_t session = EnableToClose();
    // The line was to be closed anyway, so its loss ends the close and enabling finishes. A data
    // error on the same close, as in the failure cases above, leads to TESCommsLost instead.
    Comms.EndSession(session, "gone");
    EXPECT_STREQ(Machine->StateName(), "TPSIdle");
}

TEST_F(PollingMachine, ErrorsKeepTheirFlagsCodeAndText)
{
    Machine->DataError(10061, "refused");
    EXPECT_TRUE(Machine->DataErrorFlag);
    EXPECT_EQ(Machine->LastErrorCode, 10061);
    EXPECT_EQ(Machine->LastErrorText,
              "Port unavailable. The port may be in use by another user, or configured incorrectly.");
    Machine->SessionError("dropped");
    EXPECT_TRUE(Machine->SessionErrorFlag);
    EXPECT_EQ(Machine->LastErrorCode, 0);
    EXPECT_EQ(Machine->LastErrorText, "dropped");
}

TEST_F(PollingMachine, AChangeOfStateRunsTheNewEntryBeforeTheOldStateIsFreedAlsoWhenEntriesChain)
{
    QStringList log;
    Machine->ChangeState<TChainedState<1>>(log);
    // Entry 2 runs inside entry 1 and entry 3 inside entry 2. Freeing each state on return from
    // the next entry would log "free 2" first, while entry 2 still runs; "free 1" first shows that
    // the machine waits for the whole chain.
    EXPECT_EQ(log, (QStringList{"enter 1", "enter 2", "enter 3", "free 1", "free 2"}));
    // State 3 goes with the machine, which must happen before the local log it writes to leaves
    // scope.
    Machine.reset();
    EXPECT_EQ(log.last(), "free 3");
}

TEST_F(PollingMachine, CommandsAreQueuedWithHandlesAndCancelledByThem)
{
    const TCommandHandle first = Machine->AddCommand(std::make_unique<TCountedCommand>());
    const TCommandHandle second = Machine->AddCommand(std::make_unique<TCountedCommand>());
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // No command has handle 7, so nothing is removed; cancelling the first a second time fails the
    // same way because it has left the queue.
    EXPECT_FALSE(Machine->CancelCommand(7));
    EXPECT_TRUE(Machine->CancelCommand(first));
    EXPECT_FALSE(Machine->CancelCommand(first));
    EXPECT_EQ(Machine->Queue.GetCount(), 1);
}

}  // namespace
}  // namespace ovd::test
