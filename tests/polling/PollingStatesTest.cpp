// The polling sessions of an enabled machine against a recording comm manager and timers the test
// fires: the steps of each poll type, the manager's slots and the cache, commands, holds and the
// end of a session.

#include "PollingWorld.h"

#include "polling/OvdCommands.h"
#include "polling/OvdPollingMachine.h"
#include "polling/PSIdle.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

#include <gtest/gtest.h>
#include <set>

namespace ovd::test {
namespace {

// Logs every polling slot; a cache of the objects in Cached; Refuse makes the named slot refuse
// the device.
class TStatesManager : public TStubPollingManager {
public:
    // The log is held by reference and belongs to the TStatesRps that also owns this manager, so
    // the slots, the commands and the machine's callbacks write into one list, in the order they
    // happen.
    explicit TStatesManager(QStringList& log) : Log(log) {}
    // Each slot hands its own name to Call, and those exact strings are what the tests compare and
    // what Refuse has to match.
    void CheckIdentity() override { Call("CheckIdentity"); }
    void AlarmStatePolled() override { Call("AlarmStatePolled"); }
    void ConfigCrcPolled() override { Call("ConfigCrcPolled"); }
    void Config1Polled() override { Call("Config1Polled"); }
    void Config2Polled() override { Call("Config2Polled"); }
    void RealTime1Polled() override { Call("RealTime1Polled"); }
    void RealTime2Polled() override { Call("RealTime2Polled"); }
    void PollComplete() override { Call("PollComplete"); }
    // Decides whether a data poll goes on to the second configuration group: with false the
    // session passes from TPSGetConfig1 straight to TPSGetRealTime1.
    bool hasConfigCrcChanged() override { return CrcChanged; }
    void resetConfigCrcValue() override { Call("resetConfigCrcValue"); }
    // Only the group's cache index is logged, so saving the first configuration group shows as
    // "Save 1" and the second as "Save 2".
    void SavePolledValues(const TMibObjectList&, int cacheIndex) override { Call(QStringLiteral("Save %1").arg(cacheIndex)); }
    // Puts into toFetch the objects that Cached does not hold, compared by pointer and not by
    // value. With Cached = {Config}, group 1 {Config} leaves nothing to fetch and group 2 {Serial,
    // Config} leaves Serial. It logs nothing, so cache lookups never show in the expected logs.
    void LoadPolledValues(TMibObjectList& objects, int, TMibObjectList& toFetch) override
    {
        for (int i = 0; i < objects.Count(); ++i) {
            if (!Cached.contains(objects.GetMibObject(i)))
                toFetch.Add(objects.GetMibObject(i));
        }
    }

    bool CrcChanged = false;
    std::set<const TMibObject*> Cached;
    QString Refuse;
    bool VersionChanged = false;

private:
    // Logs before it throws, so a refusing slot still appears in the log. The version check comes
    // first and therefore wins over a refusal of CheckIdentity.
    void Call(const QString& slot)
    {
        Log << slot;
        if (slot == "CheckIdentity" && VersionChanged)
            throw ERPSInterfaceVersionsHaveChanged(QStringLiteral("new version"));
        // The message goes on after a NUL character. The tests expect LastErrorText to hold only
        // the part in front of it, so the machine must cut the text there before it reaches
        // commands and log.
        if (slot == Refuse)
            throw EDontLikeThoseMibObjects(QStringLiteral("Serial number 77 belongs to another RPS.") + QChar(0) + "stack");
    }
    QStringList& Log;
};

// Finishes when the test says so, or at once when Sync.
class TTestCommand : public TOvdCommand {
public:
    // The failure handler turns a failure into "<name> failed <text>", for example "waiting failed
    // no answer". It captures this, so it may only be called while the command is alive.
    TTestCommand(QStringList& log, QString name, std::uint8_t kind, bool sync = true)
        : Log(log), Name(std::move(name)), Sync(sync)
    {
        SessionKind = kind;
        OnFailure = [this](TCommandHandle, const QString& text) { Log << Name + " failed " + text; };
    }
    // A Sync command completes inside its own Execute, so the machine is called back before
    // Execute returns. Nothing here touches the command after CommandComplete. Without Sync the
    // command stays active until the test completes it, which lets a test look at the machine in
    // between.
    void Execute() override
    {
        Log << "run " + Name;
        if (Sync)
            CommandComplete();
    }
    // Leaves only a log entry, which is how the tests tell a cancelled command from a failed one.
    void Cancel() override { Log << "cancel " + Name; }

    QStringList& Log;
    const QString Name;
    const bool Sync;
};

class TStatesRps : public TPollRps {
public:
    using TPollRps::TPollRps;
    // Logs the call and then runs the test's hook, so a test can act on the machine from inside
    // the callback, while the machine is still handling the answer that led to it.
    void RestartPolling() override
    {
        Log << "RestartPolling";
        // Calling an empty std::function throws, and most tests set no hook.
        if (OnRestart)
            OnRestart();
    }
    std::function<void()> OnRestart;
};

// Shared ground of the tests. Connect opens a session on the machine, each Comms.Complete answers
// the outstanding request and so drives the machine one step on, and Rps->Log collects what the
// manager, the commands and the callbacks saw. Comms and Timers come from the base fixture and
// outlive a call of MakeMachine.
class PollingStates : public PollingWorld {
public:
    // The objects must exist before MakeMachine, which stores plain pointers to them in the
    // manager's lists.
    void SetUp() override
    {
        PollingWorld::SetUp();
        // The objects only need to be distinct; the roles are given by the lists they are put
        // into. The protocol version object, for one, plays the CRC.
        Serial = GetMibSpecCatalogue().CreateSerialNumberObject();
        Crc = GetMibSpecCatalogue().CreateProtocolVersionObject();
        AlarmState = GetMibSpecCatalogue().CreateStatusObject();
        Config = GetMibSpecCatalogue().CreateResetPendingObject();
        RealTime = GetMibSpecCatalogue().CreateSlaveTypeObject();
        MakeMachine(TMonitorType::Abrin);
    }
    // Takes things down against the order of their dependence: the machine works on the Rps, and
    // the manager inside the Rps has lists pointing at the objects.
    void TearDown() override
    {
        Machine.reset();
        Rps.reset();
        // An object reads its spec as it goes: every one before the catalogue that holds them.
        for (auto* object : {&Serial, &Crc, &AlarmState, &Config, &RealTime})
            object->reset();
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }
    // Gives a fresh Rps, manager, queue and log. Table tests call it for each row, but requests
    // left in Comms and flags set on it would carry over to the next row.
    void MakeMachine(TMonitorType model)
    {
        // The old machine refers to the old Rps, which the next assignment destroys, so it has to
        // go first.
        Machine.reset();
        Rps = std::make_unique<TStatesRps>(model);
        Rps->PollingManager = std::make_unique<TStatesManager>(Rps->Log);
        TPollingManager& m = *Rps->PollingManager;
        m.ConfigCrcObject = Crc.get();
        // The lists get plain pointers while the fixture's unique_ptrs keep ownership, so the same
        // object may stand in several lists.
        m.SerialNumberList->Add(Serial.get());
        m.AlarmStateList->Add(AlarmState.get());
        m.Config1List->Add(Config.get());
        m.Config2List->Add(Serial.get());
        // Two objects in this group, one of them shared with group 1, make a partly cached group
        // possible: caching Config leaves Serial to be read.
        m.Config2List->Add(Config.get());
        m.RealTime1List->Add(RealTime.get());
        m.RealTime2List->Add(AlarmState.get());
        Machine = std::make_unique<TOvdPollingMachine>(*Rps, Services());
        // The callbacks look up Rps through the fixture when they fire, and log next to the
        // manager's slots so that their order against the slots can be checked.
        Machine->OnIdle = [this] { Rps->Log << "OnIdle"; };
        Machine->OnAlarmPollFinished = [this] { Rps->Log << "OnAlarmPollFinished"; };
        Machine->OnDataPollFinished = [this] { Rps->Log << "OnDataPollFinished"; };
        Machine->OnSessionClosed = [this](std::uint32_t h, TCommsSettings*) { Rps->Log << QStringLiteral("closed %1").arg(h); };
        Machine->OnSessionFailed = [this](std::uint32_t h, TCommsSettings*) { Rps->Log << QStringLiteral("failed %1").arg(h); };
        Machine->OnCloseConnection = [this] { Rps->Log << "OnCloseConnection"; };
        Machine->ChangeState<TPSIdle>();
        // Entering the idle state is logged too; clearing here makes each test's log begin with
        // its own session.
        Rps->Log.clear();
    }
    // Dereferences without a check, so it may be used only while a session command, such as the
    // close, is the outstanding request.
    TSessionCommandRequest& Command() { return *Comms.Last<TSessionCommandRequest>(); }
    // The cast holds because MakeMachine installs no other type of manager.
    TStatesManager& Manager() { return static_cast<TStatesManager&>(*Rps->PollingManager); }

    // An alarm poll has an entry of its own; the other poll types share one and are passed along.
    // The type asked for need not be the one the machine settles on, as the last test shows.
    void Connect(TOvdMetaState pollType)
    {
        if (pollType == msAlarmPoll)
            Machine->AlarmSessionConnected(kSession, *Rps->CommsSettings);
        else
            Machine->DataSessionConnected(kSession, *Rps->CommsSettings, pollType);
    }
    // The machine owns the command once it is added; the returned reference is good only while the
    // machine keeps it. Callers set further fields after this returns, which works only if the
    // command has not run yet. During a held session it runs inside AddCommand, so such a command
    // has to be built by hand.
    TTestCommand& Add(const QString& name, std::uint8_t kind, bool sync = true)
    {
        auto command = std::make_unique<TTestCommand>(Rps->Log, name, kind, sync);
        TTestCommand& result = *command;
        Machine->AddCommand(std::move(command));
        return result;
    }
    // Answers the requests until none is outstanding; the states passed on the way, with the
    // status shown while each request was out.
    QStringList Run()
    {
        QStringList steps;
        while (TRequest* r = Comms.Last()) {
            // The state name and status have to be read before Complete, which moves the machine
            // on to the next state.
            QString step = QLatin1String(Machine->StateName());
            // Only data requests get the get/set word and the status; the request that closes the
            // session leaves the bare name "TPSCloseSession". States that send no request do not
            // show up in the result at all.
            if (auto* data = dynamic_cast<TSessionDataRequest*>(r)) {
                EXPECT_EQ(data->SessionHandle, Machine->SessionHandle);
                step += (data->IsGet ? " get " : " set ") + Rps->StatusText;
            }
            steps << step;
            Comms.Complete();
        }
        return steps;
    }
    // The states entered since the trace began.
    static QStringList States(const TRecordingTrace& trace)
    {
        QStringList states;
        for (const QString& line : trace.Lines) {
            const qsizetype arrow = line.indexOf("  -> ");
            // The marker is five characters long, so the name starts at arrow + 5 and ends at the
            // first semicolon: "  -> TPSIdle; metaState: ..." gives "TPSIdle".
            if (arrow >= 0)
                states << line.mid(arrow + 5).section(';', 0, 0);
        }
        return states;
    }

    // Differs from 0, the handle the machine shows when it has no session.
    static constexpr std::uint32_t kSession = 900;
    // Declared ahead of Rps and Machine: members are destroyed in reverse order, so the users of
    // these objects would go first here as well.
    std::unique_ptr<TMibObject> Serial, Crc, AlarmState, Config, RealTime;
    std::unique_ptr<TStatesRps> Rps;
    std::unique_ptr<TOvdPollingMachine> Machine;
};

// Walks each poll type through a whole session and compares the states entered. The table shows
// the rules: the alarm command steps are entered when an alarm command waits or in a plain data
// poll, a changed CRC matters only once configuration is read, and a forced data poll turns a
// shorter session into one that reads data.
TEST_F(PollingStates, EachPollTypeRunsItsSteps)
{
    const QStringList identity = {"TPSCheckIdentity", "TPSGetCRC", "TPSGetAlarmState"};
    const QStringList alarmCommands = {"TPSClearAlarmReportFlag", "TPSProcessAlarmCommands"};
    const QStringList data = {"TPSGetRealTime1", "TPSGetRealTime2"};
    const QStringList end = {"TPSProcessCommands", "TPSCloseSession", "TPSSessionClosed", "TPSIdle"};
    enum TAlarmCommand { None, Plain, ForceDataPoll };
    struct TCase {
        const char* Name;
        TOvdMetaState PollType;
        TMonitorType Model;
        TAlarmCommand AlarmCommand;
        bool CrcChanged;
        QStringList States;
        // The poll type once the session reads data or runs its commands.
        TOvdMetaState Becomes;
    };
    // A forced data poll ends in a different type depending on where it started: from an alarm
    // poll it becomes msDataPollWithoutBckgndCmds, from a command poll it becomes msDataPoll.
    const TCase cases[] = {
        {"alarm poll", msAlarmPoll, TMonitorType::Abrin, None, true,
         identity + QStringList{"TPSAlarmPollComplete"} + end, msAlarmPoll},
        {"alarm poll of a Lisko", msAlarmPoll, TMonitorType::Lisko, None, true,
         identity + QStringList{"TPSAlarmPollComplete"} + end, msAlarmPoll},
        {"alarm poll, alarm command waits", msAlarmPoll, TMonitorType::Abrin, Plain, true,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete"} + end, msAlarmPoll},
        {"alarm poll, forced data poll", msAlarmPoll, TMonitorType::Abrin, ForceDataPoll, true,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1", "TPSGetConfig2"} + data + end,
         msDataPollWithoutBckgndCmds},
        {"command poll", msCommandPoll, TMonitorType::Abrin, None, true,
         identity + QStringList{"TPSAlarmPollComplete"} + end, msCommandPoll},
        {"command poll, alarm command waits", msCommandPoll, TMonitorType::Abrin, Plain, false,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete"} + end, msCommandPoll},
        {"command poll, forced data poll", msCommandPoll, TMonitorType::Abrin, ForceDataPoll, false,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1"} + data + end, msDataPoll},
        {"data poll, same CRC", msDataPoll, TMonitorType::Abrin, None, false,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1"} + data + end, msDataPoll},
        {"data poll, CRC changed", msDataPoll, TMonitorType::Abrin, None, true,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1", "TPSGetConfig2"} + data + end,
         msDataPoll},
        {"data poll without background commands", msDataPollWithoutBckgndCmds, TMonitorType::Abrin, None, false,
         identity + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1"} + data + end, msDataPollWithoutBckgndCmds},
        {"data poll without background commands, alarm command waits", msDataPollWithoutBckgndCmds,
         TMonitorType::Abrin, Plain, true,
         identity + alarmCommands + QStringList{"TPSAlarmPollComplete", "TPSGetConfig1", "TPSGetConfig2"} + data + end,
         msDataPollWithoutBckgndCmds},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeMachine(c.Model);
        Manager().CrcChanged = c.CrcChanged;
        if (c.AlarmCommand == Plain) {
            Add("alarm", skAlarmCommand);
        } else if (c.AlarmCommand == ForceDataPoll) {
            auto force = std::make_unique<TCForceDataPoll>();
            // Makes it run in the alarm command step, ahead of TPSAlarmPollComplete, after which
            // the session either reads configuration or goes to its commands.
            force->SessionKind = skAlarmCommand;
            Machine->AddCommand(std::move(force));
        }
        // Started after MakeMachine, so the idle state entered there is not counted among the
        // session's states.
        TRecordingTrace trace;
        Connect(c.PollType);
        Run();
        EXPECT_EQ(States(trace), c.States);
        EXPECT_EQ(Rps->Log.contains("run alarm"), c.AlarmCommand == Plain);
        // A Lisko has no CRC to read.
        EXPECT_EQ(Rps->Log.contains("ConfigCrcPolled"), c.Model != TMonitorType::Lisko);
        // The space after the name matters: without it the name of a type would also match a
        // longer one that begins the same way, as msDataPoll does with
        // msDataPollWithoutBckgndCmds.
        EXPECT_EQ(trace.Lines.filter(QStringLiteral("-> TPSProcessCommands; metaState: %1 ")
                                         .arg(QLatin1String(MetaStateName(c.Becomes))))
                      .size(),
                  1);
        // Comms is shared by all rows, so a request left over here would be answered in the next
        // row's session.
        EXPECT_TRUE(Comms.Requests.empty());
    }
}

// With both configuration groups read, this covers the full path: first the request and status of
// each step, then the order in which the manager and the callbacks hear of it.
TEST_F(PollingStates, ADataPollShowsItsStepsAndHandsEachGroupToTheManager)
{
    Manager().CrcChanged = true;
    Connect(msDataPoll);
    EXPECT_EQ(Run(), (QStringList{
                         "TPSCheckIdentity get Checking RPS...",
                         "TPSGetCRC get Checking RPS...",
                         "TPSGetAlarmState get Checking Alarms...",
                         "TPSGetConfig1 get Uploading config data...",
                         "TPSGetConfig2 get Uploading config data......",
                         "TPSGetRealTime1 get Uploading realtime data...",
                         "TPSGetRealTime2 get Uploading realtime data......",
                         "TPSCloseSession",
                     }));
    // Each configuration group is saved before its Polled slot is called, and the CRC value is
    // reset only after both groups are through. The real-time groups are never saved.
    EXPECT_EQ(Rps->Log, (QStringList{"CheckIdentity", "ConfigCrcPolled", "AlarmStatePolled", "OnAlarmPollFinished",
                                     "Save 1", "Config1Polled", "Save 2", "Config2Polled", "resetConfigCrcValue",
                                     "RealTime1Polled", "RealTime2Polled", "PollComplete", "OnDataPollFinished",
                                     "CommsRestored", QStringLiteral("closed %1").arg(kSession), "OnIdle"}));
    // Once idle, the machine must hold nothing of the finished session, neither its handle nor its
    // settings.
    EXPECT_EQ(Machine->MetaState, msIdle);
    EXPECT_EQ(Machine->SessionHandle, 0u);
    EXPECT_EQ(Machine->SessionSettings, nullptr);
}

// A group with nothing to fetch sends no request, yet its Polled slot is still called, so the
// manager hears of each group wherever its values came from.
TEST_F(PollingStates, TheCacheSuppliesWhatItHoldsAndOnlyTheRestIsReadAndSaved)
{
    Manager().CrcChanged = true;
    // Group 1 wholly cached, group 2 in part; empty real-time groups are not read (a device refuses a
    // request without objects).
    Manager().Cached = {Config.get()};
    Manager().RealTime1List->Clear();
    Manager().RealTime2List->Clear();
    Connect(msDataPoll);
    std::vector<int> configReads;
    int realTimeReads = 0;
    while (TRequest* r = Comms.Last()) {
        if (QLatin1String(Machine->StateName()).startsWith(QLatin1String("TPSGetConfig")))
            configReads.push_back(static_cast<TDataRequest*>(r)->Objects().Count());
        if (QLatin1String(Machine->StateName()).startsWith(QLatin1String("TPSGetRealTime")))
            ++realTimeReads;
        Comms.Complete();
    }
    // One read in all: group 1 {Config} is wholly cached and skipped, and of group 2 {Serial,
    // Config} only Serial is requested.
    EXPECT_EQ(configReads, std::vector<int>{1});
    EXPECT_EQ(realTimeReads, 0);
    // Skips CheckIdentity, ConfigCrcPolled and AlarmStatePolled. "Save 1" is absent because
    // nothing of group 1 was fetched.
    EXPECT_EQ(Rps->Log.mid(3, 6), (QStringList{"OnAlarmPollFinished", "Config1Polled", "Save 2", "Config2Polled",
                                               "resetConfigCrcValue", "RealTime1Polled"}));
    EXPECT_TRUE(Rps->Log.contains("PollComplete"));
}

// Whether the manager refuses an answer or a read fails, the session goes through the same end:
// commands still waiting fail with the reason, the Rps is told, and the session is reported as
// failed and not as closed.
TEST_F(PollingStates, ARefusalOrAFailedReadClosesTheSessionAsFailed)
{
    struct TCase {
        const char* Name;
        std::function<void(PollingStates&)> Fail;
        QString Text;
    };
    const QString refusal = "Serial number 77 belongs to another RPS.";
    const TCase cases[] = {
        {"identity refused",
         [](PollingStates& t) {
             // Set after Connect but in time, since the slot is called only when the first request
             // is answered.
             t.Manager().Refuse = "CheckIdentity";
             t.Comms.Complete();
         },
         refusal},
        {"refused after a configuration group",
         [](PollingStates& t) {
             t.Manager().Refuse = "Config1Polled";
             // A second configuration group is due, so the refusal has to break off a sequence
             // that would otherwise go on.
             t.Manager().CrcChanged = true;
             while (QLatin1String(t.Machine->StateName()) != QLatin1String("TPSCloseSession"))
                 t.Comms.Complete();
         },
         refusal},
        {"identity read fails, then the close fails too",
         [](PollingStates& t) {
             // The first failure hits the identity read and sends the machine to close; the second
             // hits the close request itself.
             t.Comms.Fail(119, "no answer");
             t.Comms.Fail(119, "no answer");
         },
         "no answer"},
        {"real-time read fails, then the close fails too",
         [](PollingStates& t) {
             while (QLatin1String(t.Machine->StateName()) != QLatin1String("TPSGetRealTime1"))
                 t.Comms.Complete();
             t.Comms.Fail(119, "no answer");
             t.Comms.Fail(119, "no answer");
         },
         "no answer"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeMachine(TMonitorType::Abrin);
        // Every row fails before the session gets to its commands, so this one must never run and
        // must be told why.
        Add("waiting", skAnySession);
        Connect(msDataPoll);
        c.Fail(*this);
        // Answers the close in the rows that stop at it; where the close has already failed there
        // is nothing left to answer.
        Run();
        EXPECT_EQ(Machine->LastErrorText, c.Text);
        EXPECT_TRUE(Rps->Log.contains("waiting failed " + c.Text)) << Rps->Log.join(", ").toStdString();
        EXPECT_TRUE(Rps->Log.contains("CommsFailed " + c.Text));
        EXPECT_TRUE(Rps->Log.contains(QStringLiteral("failed %1").arg(kSession)));
        EXPECT_FALSE(Rps->Log.contains("run waiting"));
        EXPECT_STREQ(Machine->StateName(), "TPSIdle");
        // A flag left set would make the next session look failed from its start.
        EXPECT_FALSE(Machine->DataErrorFlag || Machine->SessionErrorFlag);
    }
}

TEST_F(PollingStates, AnErrorOfTheCloseAloneDoesNotFailTheSessionAndLeftoversFailWithoutAnOldText)
{
    // Planted to show that a new session drops the old text: otherwise the leftover command below
    // would fail with it.
    Machine->LastErrorText = "an error of an earlier session";
    Add("background", skBackground);
    Connect(msAlarmPoll);
    while (QLatin1String(Machine->StateName()) != QLatin1String("TPSCloseSession"))
        Comms.Complete();
    // All steps of the poll have succeeded by now, so this failure concerns the close only.
    Comms.Fail(119, "no answer");
    EXPECT_TRUE(Rps->Log.contains(QStringLiteral("closed %1").arg(kSession))) << Rps->Log.join(", ").toStdString();
    // The alarm session ran no background command; it fails with no text.
    EXPECT_TRUE(Rps->Log.contains("background failed "));
    EXPECT_FALSE(Rps->Log.contains("run background"));
    EXPECT_STREQ(Machine->StateName(), "TPSIdle");
}

// A command that arrives while a session closes was never tried: it waits for the next session
// (the idle state asks for one) instead of failing with the leftovers. After a failed session it
// fails with that session's reason, as the leftovers do.
TEST_F(PollingStates, ACommandQueuedWhileTheSessionClosesWaitsForTheNextUnlessTheSessionFailed)
{
    for (bool sessionFails : {false, true}) {
        SCOPED_TRACE(sessionFails ? "session failed" : "session ended");
        MakeMachine(TMonitorType::Abrin);
        Add("leftover", skBackground);
        Connect(msAlarmPoll);
        while (QLatin1String(Machine->StateName()) != QLatin1String("TPSCloseSession"))
            Comms.Complete();
        // Marks the session as failed while its close is still out, without any error text of its
        // own.
        if (sessionFails)
            Machine->SessionErrorFlag = true;
        // Added when the session is already in TPSCloseSession, unlike "leftover", which was
        // queued before it and passed over.
        Add("late", skConnectNow);
        Comms.Complete();
        EXPECT_STREQ(Machine->StateName(), "TPSIdle");
        EXPECT_TRUE(Rps->Log.contains("leftover failed ")) << Rps->Log.join(", ").toStdString();
        if (sessionFails) {
            // Exactly one entry: the command must not fail once with the leftovers and again as a
            // late arrival.
            EXPECT_TRUE(Rps->Log.filter("late failed").size() == 1) << Rps->Log.join(", ").toStdString();
            EXPECT_EQ(Machine->Queue.GetCount(), 0);
            continue;
        }
        // Neither run nor failed: no entry may mention it yet.
        EXPECT_TRUE(Rps->Log.filter("late").isEmpty()) << Rps->Log.join(", ").toStdString();
        ASSERT_EQ(Machine->Queue.GetCount(), 1);
        // The late command has been moved to the regular queue, where the next session finds it.
        EXPECT_TRUE(Machine->QueuedWhileClosing.empty());
        Connect(msAlarmPoll);
        Run();
        EXPECT_TRUE(Rps->Log.contains("run late")) << Rps->Log.join(", ").toStdString();
        EXPECT_EQ(Machine->Queue.GetCount(), 0);
    }
}

// The version exception is no refusal: the machine calls RestartPolling instead of recording a
// failure. The hook disables the machine from within that call, so the session must still close in
// order and end in TESDisabled instead of idle.
TEST_F(PollingStates, AChangedInterfaceVersionRestartsPollingInsteadOfFailing)
{
    Manager().VersionChanged = true;
    Rps->OnRestart = [this] { Machine->DisableComms(); };
    Connect(msDataPoll);
    Comms.Complete();
    EXPECT_STREQ(Machine->StateName(), "TPSCloseSession");
    EXPECT_EQ(Machine->MetaState, msStopping);
    Comms.Complete();
    EXPECT_STREQ(Machine->StateName(), "TESDisabled");
    EXPECT_TRUE(Rps->Log.contains("RestartPolling"));
    EXPECT_FALSE(Rps->Log.contains("CommsFailed new version"));
}

// Follows one flag object through three sessions. The delicate point is the end of the write: only
// the object that was written may be dropped, not whatever the manager holds by then.
TEST_F(PollingStates, TheReportFlagIsWrittenWhenHeldAndANewerOneSurvivesTheWrite)
{
    auto flag = GetMibSpecCatalogue().CreateResetPendingObject();
    flag->SetIntegerValue(7);
    Manager().SetAlarmReportFlagObject(std::move(flag));
    Connect(msDataPoll);
    while (QLatin1String(Machine->StateName()) != QLatin1String("TPSClearAlarmReportFlag"))
        Comms.Complete();
    auto* write = Comms.Last<TSessionDataRequest>();
    ASSERT_FALSE(write->IsGet);
    EXPECT_EQ(write->Objects().GetMibObject(0)->GetIntegerValue(), 7);
    // A trap's acknowledgement arrives while the write is out.
    auto newer = GetMibSpecCatalogue().CreateResetPendingObject();
    newer->SetIntegerValue(8);
    Manager().SetAlarmReportFlagObject(std::move(newer));
    // Finishes the write of 7 while the manager already holds 8; dropping the held object blindly
    // here would lose the newer flag.
    Comms.Complete();
    ASSERT_NE(Manager().GetAlarmReportFlagObject(), nullptr);
    EXPECT_EQ(Manager().GetAlarmReportFlagObject()->GetIntegerValue(), 8);
    Run();

    // The next session writes the newer one and clears it.
    Connect(msDataPoll);
    QStringList steps = Run();
    EXPECT_TRUE(steps.contains("TPSClearAlarmReportFlag set Checking Alarms..."));
    EXPECT_EQ(Manager().GetAlarmReportFlagObject(), nullptr);
    // With nothing held the step writes nothing.
    Connect(msDataPoll);
    steps = Run();
    // The steps are joined because contains on the list would look for a whole entry, while this
    // has to find the state name inside one.
    EXPECT_FALSE(steps.join(",").contains("TPSClearAlarmReportFlag"));
}

TEST_F(PollingStates, CommandsRunOneAtATimeWithTheSessionAndTheirStatusText)
{
    // Does not complete by itself, so the session stands still in TPSProcessCommands while the
    // machine and the command are looked at.
    TTestCommand& slow = Add("slow", skAnySession, false);
    slow.StatusText = "Setting the clock...";
    Add("next", skConnectNow);
    Connect(msAlarmPoll);
    while (QLatin1String(Machine->StateName()) != QLatin1String("TPSProcessCommands"))
        Comms.Complete();
    // Comparing addresses shows that the machine runs this very command, and that the reference is
    // still good.
    ASSERT_EQ(Machine->FActiveCommand.get(), &slow);
    EXPECT_EQ(slow.SessionHandle, kSession);
    EXPECT_EQ(slow.SessionSettings, Rps->CommsSettings.get());
    EXPECT_EQ(slow.Rps, Rps.get());
    EXPECT_EQ(Rps->StatusText, "Setting the clock...");
    EXPECT_FALSE(Rps->Log.contains("run next"));
    // A handle that changes in mid-session must reach the running command as well as the machine;
    // the close request further down has to carry the new one too.
    Machine->SessionHandleChanged(kSession + 1);
    EXPECT_EQ(slow.SessionHandle, kSession + 1);
    EXPECT_EQ(Machine->SessionHandle, kSession + 1);
    // Runs "next" to its end within this call and brings the session to its close, so Command()
    // now finds the close request. The reference to slow is not used after this.
    slow.CommandComplete();
    EXPECT_TRUE(Rps->Log.contains("run next"));
    EXPECT_EQ(Command().SessionHandle, kSession + 1);
    EXPECT_EQ(Command().LockAction, claEndWithoutUpdate);
    EXPECT_EQ(Command().Priority, 2);
}

// Three background commands and one ordinary one wait in each row; Run is how many background
// commands get their turn. Those that do not are failed at the end of the session, so the run and
// the failed ones add up to three.
TEST_F(PollingStates, BackgroundCommandsRunOnlyInDataSessionsAndGiveWayToOtherConnections)
{
    struct TCase {
        const char* Name;
        TOvdMetaState PollType;
        bool BackgroundWaiting;
        bool OtherSessionWaitsAfterFirst;
        int Run;
    };
    const TCase cases[] = {
        {"alarm poll", msAlarmPoll, false, false, 0},
        {"command poll", msCommandPoll, false, false, 3},
        {"command poll, another session waits after the first", msCommandPoll, false, true, 1},
        {"data poll, a background request waits", msDataPoll, true, false, 3},
        {"data poll without background commands, a background request waits", msDataPollWithoutBckgndCmds, true,
         false, 0},
        {"data poll without background commands", msDataPollWithoutBckgndCmds, false, false, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeMachine(TMonitorType::Abrin);
        Rps->Registered = true;
        // Reset for each row, because the row with a waiting session leaves it set on the shared
        // Comms.
        Comms.Waiting = false;
        Comms.BackgroundWaiting = c.BackgroundWaiting;
        // Not synchronous, so that another session can begin to wait after b1 has started and
        // before b2 is considered.
        TTestCommand& first = Add("b1", skBackground, false);
        Add("b2", skBackground);
        Add("b3", skBackground);
        Add("plain", skAnySession);
        TRecordingTrace trace;
        Connect(c.PollType);
        // Stops when no read is outstanding: either b1 is running, or in rows with Run = 0 the
        // session has got to its close.
        while (Comms.Last<TSessionDataRequest>())
            Comms.Complete();
        Comms.Waiting = c.OtherSessionWaitsAfterFirst;
        // In rows with Run = 0 the machine never started b1, so there is nothing to complete.
        if (c.Run > 0)
            first.CommandComplete();
        Run();
        // One more than Run for "plain", which runs in every row.
        EXPECT_EQ(Rps->Log.filter("run ").size(), c.Run + 1) << Rps->Log.join(", ").toStdString();
        EXPECT_EQ(Rps->Log.filter("failed ").size(), 3 - c.Run) << Rps->Log.join(", ").toStdString();
        // The ordinary command was queued last but goes ahead of the background ones.
        EXPECT_EQ(Rps->Log.filter("run ").first(), "run plain");
        EXPECT_EQ(trace.Lines.filter("Skipping Background Commands").size(), c.OtherSessionWaitsAfterFirst ? 1 : 0);
        if (c.OtherSessionWaitsAfterFirst) {
            // b1 has run, so b2 and b3 are the two still in the queue.
            EXPECT_TRUE(trace.Lines.contains("PollingMachine: (RpsId 5) Skipping Background Commands due to another "
                                             "connection request, 2 commands still in queue"));
        }
    }
}

TEST_F(PollingStates, AHeldSessionStaysOpenInStepsUntilReleasedOrTimedOut)
{
    TTestCommand& hold = Add("hold", skAnySession);
    hold.HoldAction = haHold;
    // The handle is copied now, because the command completes during the session while its hold
    // lives on under this handle.
    const TCommandHandle held = hold.Handle;
    Connect(msAlarmPoll);
    while (Comms.Last<TSessionDataRequest>())
        Comms.Complete();
    EXPECT_STREQ(Machine->StateName(), "TPSHoldConnection");
    EXPECT_EQ(Machine->HoldList, std::vector<TCommandHandle>{held});
    // A single timer of 5000 msec limits the hold step.
    EXPECT_EQ(Timers.Running(), std::vector<int>{5000});

    // A queued command is run at once, the hold goes on in a new step.
    Add("work", skAnySession);
    EXPECT_TRUE(Rps->Log.contains("run work"));
    EXPECT_STREQ(Machine->StateName(), "TPSHoldConnection");
    // Still only one timer: the old step's timer must be stopped when the new step begins, or it
    // would cut the hold short.
    EXPECT_EQ(Timers.Running(), std::vector<int>{5000});
    // A release by handle lets the session close.
    auto releasing = std::make_unique<TTestCommand>(Rps->Log, "releasing", skAnySession);
    releasing->HoldAction = haRelease;
    releasing->HoldHandle = held;
    Machine->AddCommand(std::move(releasing));
    EXPECT_STREQ(Machine->StateName(), "TPSCloseSession");
    // A timer surviving the release could fire into a later state.
    EXPECT_TRUE(Timers.Running().empty());
    Run();

    // Timed out: every hold goes and the session closes.
    TTestCommand& again = Add("again", skAnySession);
    again.HoldAction = haHold;
    Connect(msAlarmPoll);
    while (Comms.Last<TSessionDataRequest>())
        Comms.Complete();
    TRecordingTrace trace;
    // The timeout takes the same way out as a release, but drops all holds instead of the one
    // named by a handle.
    ASSERT_TRUE(Timers.Fire());
    EXPECT_TRUE(trace.Lines.contains("PollingMachine: TPSHoldConnection.TimerFired, HoldConnection timed out after 5000 msec"));
    EXPECT_TRUE(Machine->HoldList.empty());
    EXPECT_STREQ(Machine->StateName(), "TPSCloseSession");
}

// The count of two matters: the request has to be used up by the repeat, or the session would poll
// the alarms without end.
TEST_F(PollingStates, ACommandThatAsksForItRepeatsTheAlarmPollOnce)
{
    Add("asks", skAnySession).RequestsAlarmPoll = true;
    TRecordingTrace trace;
    Connect(msCommandPoll);
    Run();
    EXPECT_EQ(States(trace).filter("TPSGetAlarmState").size(), 2);
    EXPECT_EQ(Rps->Log.filter("AlarmStatePolled").size(), 2);
    EXPECT_TRUE(trace.Lines.contains(
        "PollingMachine: (RpsId 5) Repeating alarm poll because we processed a command that requested it"));
    EXPECT_STREQ(Machine->StateName(), "TPSIdle");
}

// From every state of a session: DisableComms closes the session and disables silently; a session
// error ends it at once as failed, the running command hearing of it first.
TEST_F(PollingStates, DisableCommsOrASessionErrorEndTheSessionFromEveryState)
{
    struct TReach {
        const char* State;
        std::function<void(PollingStates&)> Go;
    };
    // Builds a step function that drives the session to the named state by answering the
    // outstanding request or, when there is none, completing the active command. If neither is
    // there it gives up, and the caller's check of the state reports the miss instead of the loop
    // hanging.
    const auto until = [](const char* state) {
        return [state](PollingStates& t) {
            while (QLatin1String(t.Machine->StateName()) != QLatin1String(state)) {
                if (t.Comms.Last())
                    t.Comms.Complete();
                else if (t.Machine->FActiveCommand)
                    t.Machine->FActiveCommand->CommandComplete();
                else
                    break;
            }
        };
    };
    const TReach reaches[] = {
        {"TPSCheckIdentity", until("TPSCheckIdentity")},
        {"TPSGetConfig2", until("TPSGetConfig2")},
        {"TPSProcessAlarmCommands", until("TPSProcessAlarmCommands")},
        {"TPSProcessCommands", until("TPSProcessCommands")},
        {"TPSHoldConnection",
         [until](PollingStates& t) {
             // No command of this test releases this handle, so the session stops in
             // TPSHoldConnection once its commands are done.
             t.Machine->HoldList.push_back(99);
             until("TPSHoldConnection")(t);
         }},
    };
    for (bool disable : {true, false}) {
        for (const TReach& r : reaches) {
            SCOPED_TRACE(std::string(r.State) + (disable ? " disabled" : " session error"));
            MakeMachine(TMonitorType::Abrin);
            Manager().CrcChanged = true;
            // Neither this nor "plain" completes by itself, so the session can be caught with a
            // command running in either command step.
            Add("alarm", skAlarmCommand, false);
            Add("plain", skAnySession, false);
            // Background work is left for later: another connection waits.
            Add("kept", skBackground).KeepQueued = true;
            Comms.Waiting = true;
            Connect(msDataPollWithoutBckgndCmds);
            r.Go(*this);
            ASSERT_STREQ(Machine->StateName(), r.State);
            // The name is copied because the command is gone from the machine once the session has
            // ended. All commands queued here are TTestCommand, which makes the cast valid.
            const QString active = Machine->FActiveCommand
                                       ? static_cast<TTestCommand*>(Machine->FActiveCommand.get())->Name
                                       : QString();
            // Drops what was logged on the way to the state, so the checks below see only the
            // effects of the ending.
            Rps->Log.clear();
            if (disable) {
                Machine->DisableComms();
                EXPECT_STREQ(Machine->StateName(), "TPSCloseSession");
                EXPECT_EQ(Machine->MetaState, msStopping);
                // Disabling takes effect only when the close has been answered; until then the
                // machine stays in TPSCloseSession.
                Comms.Complete();
                EXPECT_STREQ(Machine->StateName(), "TESDisabled");
                if (!active.isEmpty()) {
                    EXPECT_TRUE(Rps->Log.contains("cancel " + active));
                }
                EXPECT_TRUE(Rps->Log.filter("failed").isEmpty()) << Rps->Log.join(", ").toStdString();
            } else {
                // The coordinator hears of the dropped line and tells the machine.
                Comms.SessionEnds[kSession] = [this](const QString& text) { Machine->SessionError(text); };
                Comms.EndSession(kSession, "line dropped");
                // The line is already gone, so the machine goes idle without sending a close
                // request.
                EXPECT_STREQ(Machine->StateName(), "TPSIdle");
                if (!active.isEmpty()) {
                    EXPECT_TRUE(Rps->Log.contains(active + " failed line dropped"));
                }
                EXPECT_TRUE(Rps->Log.contains(QStringLiteral("failed %1").arg(kSession)));
                EXPECT_TRUE(Rps->Log.contains("CommsFailed line dropped"));
                // With spaces on both sides the filter picks the commands' entries, such as "alarm
                // failed line dropped", and leaves out "failed 900" and "CommsFailed line
                // dropped".
                for (const QString& failure : Rps->Log.filter(" failed "))
                    EXPECT_TRUE(failure.endsWith(" failed line dropped")) << failure.toStdString();
                // As the active command, "plain" has been checked above, and in the hold state it
                // has already run; in the other states it is still queued and must fail.
                if (active != "plain" && r.State != std::string("TPSHoldConnection")) {
                    EXPECT_TRUE(Rps->Log.contains("plain failed line dropped")) << Rps->Log.join(", ").toStdString();
                }
                EXPECT_EQ(Machine->Queue.GetCount(), 1);
            }
            // However the session ended, no command, hold, timer or request may remain that could
            // act on a later session.
            EXPECT_EQ(Machine->FActiveCommand, nullptr);
            EXPECT_TRUE(Machine->HoldList.empty());
            EXPECT_TRUE(Timers.Running().empty());
            EXPECT_TRUE(Comms.Requests.empty());
        }
    }
}

TEST_F(PollingStates, EnableCommsWhileClosingReenablesAndIdleSessionsChooseTheirPollType)
{
    Connect(msAlarmPoll);
    while (QLatin1String(Machine->StateName()) != QLatin1String("TPSCloseSession"))
        Comms.Complete();
    TCommsSettings other(TMonitorType::Abrin, 5);
    Machine->DisableComms();
    // Comes while the close is still out and overrides the disabling before it, so the machine
    // goes on to connect with the new settings instead of ending in TESDisabled.
    Machine->EnableComms(other);
    Comms.Complete();
    EXPECT_STREQ(Machine->StateName(), "TESConnecting");
    // The machine keeps a pointer to the caller's settings, so "other" has to outlive it;
    // MakeMachine below replaces this machine while "other" is still in scope.
    EXPECT_EQ(Machine->SessionSettings, &other);
    EXPECT_EQ(Machine->MetaState, msEnabling);

    struct TCase {
        bool Registered;
        bool Waiting;
        TOvdMetaState Type;
    };
    // All three rows ask for msDataPoll. Only an unregistered RPS with a background request
    // waiting is turned to msDataPollWithoutBckgndCmds; being registered, or having no one
    // waiting, keeps the full poll.
    for (const TCase& c : {TCase{false, true, msDataPollWithoutBckgndCmds}, TCase{true, true, msDataPoll},
                           TCase{false, false, msDataPoll}}) {
        MakeMachine(TMonitorType::Abrin);
        Rps->Registered = c.Registered;
        Comms.BackgroundWaiting = c.Waiting;
        Connect(msDataPoll);
        EXPECT_EQ(Machine->MetaState, c.Type);
        EXPECT_EQ(Machine->SessionHandle, kSession);
    }
}

}  // namespace
}  // namespace ovd::test
