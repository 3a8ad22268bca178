#pragma once
// What the coordinator and command tests share: a polling state that plays the machine's command
// step (it runs each queued command in the open session, moves it to a new session when a
// database command opens one, and hands it the session's error), a polling manager that records
// the cache and CRC calls, and a device that may ask for a log-in.

#include "PollingWorld.h"

#include "polling/OvdPollingCoordinator.h"
#include "polling/OvdPollingMachine.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "TestPaths.h"

#include <QStringList>
#include <memory>

namespace ovd::test {

class TCommandHostState : public TOvdPollingState {
public:
    TCommandHostState(TOvdPollingMachine& machine, QStringList& log, bool runCommands)
        : TOvdPollingState(machine), Log(log), RunCommands(runCommands)
    {
    }
    const char* Name() const override { return "TCommandHost"; }

    void AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings) override
    {
        Log << QStringLiteral("alarm session %1").arg(handle);
        Open(handle, settings);
    }
    void DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType) override
    {
        Log << QStringLiteral("data session %1 %2").arg(handle).arg(QLatin1String(MetaStateName(pollType)));
        Open(handle, settings);
    }
    void SessionHandleChanged(std::uint32_t handle) override
    {
        Log << QStringLiteral("handle %1").arg(handle);
        Machine.SessionHandle = handle;
        if (Machine.FActiveCommand)
            Machine.FActiveCommand->SessionHandle = handle;
    }
    void CommandQueued() override { RunNext(); }
    void CommandFinished(TCommandHandle handle) override
    {
        Log << QStringLiteral("finished %1").arg(handle);
        Machine.FActiveCommand.reset();
    }
    void CancelCommand(TCommandHandle handle) override
    {
        Log << QStringLiteral("cancel %1").arg(handle);
        Machine.FActiveCommand->Cancel();
        Machine.FActiveCommand.reset();
    }
    void SessionError(const QString& text) override
    {
        Log << QStringLiteral("session error %1").arg(text);
        if (Machine.FActiveCommand)
            Machine.FActiveCommand->SessionError(text);
        Machine.FActiveCommand.reset();
    }

private:
    void Open(std::uint32_t handle, TCommsSettings& settings)
    {
        Machine.SessionHandle = handle;
        Machine.SessionSettings = &settings;
        RunNext();
    }
    // As the machine starts a command.
    void RunNext()
    {
        if (!RunCommands || Machine.FActiveCommand || !Machine.SessionSettings || Machine.Queue.GetCount() == 0)
            return;
        std::unique_ptr<TOvdCommand> command = Machine.Queue.PopFirst();
        command->SessionSettings = Machine.SessionSettings;
        command->SessionHandle = Machine.SessionHandle;
        command->Rps = Machine.Rps;
        command->OnFinished = [machine = &Machine](TCommandHandle handle) { machine->CommandFinished(handle); };
        Machine.FActiveCommand = std::move(command);
        Machine.FActiveCommand->Execute();
    }

    QStringList& Log;
    const bool RunCommands;
};

// Records the calls of the writing and reading commands; the cache holds the objects named in
// Cached, with the value 7.
class TCommandManager : public TEnablingManager {
public:
    explicit TCommandManager(QStringList& log) : TEnablingManager(log), FLog(log) {}
    void resetConfigCrcValue() override { FLog << QStringLiteral("resetConfigCrcValue %1").arg(ConfigCrcObject->GetIntegerValue()); }
    void SavePolledValues(const TMibObjectList& objects, int cacheIndex) override
    {
        FLog << QStringLiteral("SavePolledValues %1 %2").arg(cacheIndex).arg(objects.Count());
    }
    void AppendPolledValues(const TMibObjectList& objects, int cacheIndex) override
    {
        FLog << QStringLiteral("AppendPolledValues %1 %2").arg(cacheIndex).arg(Names(objects));
    }
    void LoadPolledValues(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch) override
    {
        FLog << QStringLiteral("LoadPolledValues %1").arg(cacheIndex);
        for (int i = 0; i < objects.Count(); ++i) {
            TMibObject* obj = objects.GetMibObject(i);
            if (Cached.contains(obj))
                obj->SetIntegerValue(7);
            else
                toFetch.Add(obj);
        }
    }
    static QString Names(const TMibObjectList& objects)
    {
        QStringList names;
        for (int i = 0; i < objects.Count(); ++i)
            names << objects.GetMibObject(i)->GetSpec()->ComponentName;
        return names.join(QLatin1Char(','));
    }

    QList<const TMibObject*> Cached;

private:
    QStringList& FLog;
};

// A device that gives log-in details when it has a login object.
class TCommandRps : public TPollRps {
public:
    explicit TCommandRps(TMonitorType model = TMonitorType::Abrin, int version = 0) : TPollRps(model)
    {
        Identity->Version = version;
        PollingManager = std::make_unique<TCommandManager>(Log);
    }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override
    {
        loginObject = LoginObject;
        levelObject = LevelObject;
        password = Password;
        return LoginObject != nullptr;
    }
    TCommandManager& Manager() { return static_cast<TCommandManager&>(*PollingManager); }

    TMibObject* LoginObject = nullptr;
    TMibObject* LevelObject = nullptr;
};

// Records every request as it is queued, in words: "open 3 claStartLocked", "close 3
// claEndWithUpdate of 7", "read 1 in 7 [names]", "write 1 in 7 txmLock [names]", "close line 1".
class TDescribingComms : public TRecordingComms {
public:
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        Trail << Describe(*request);
        TrailIds.push_back(request->RequestId());
        return TRecordingComms::QueueRequest(settings, std::move(request));
    }
    static QString Describe(const TRequest& r)
    {
        static const char* const actions[] = {"claStartNotLocked", "claStartLocked", "claEndWithUpdate",
                                              "claEndWithoutUpdate"};
        static const char* const modes[] = {"", " txmLock", " txmLockWithReset"};
        if (const auto* c = dynamic_cast<const TSessionCommandRequest*>(&r)) {
            if (c->StartsSession())
                return QStringLiteral("open %1 %2").arg(r.Priority).arg(QLatin1String(actions[c->LockAction]));
            return QStringLiteral("close %1 %2 of %3")
                .arg(r.Priority)
                .arg(QLatin1String(actions[c->LockAction]))
                .arg(c->SessionHandle);
        }
        if (const auto* d = dynamic_cast<const TSessionDataRequest*>(&r)) {
            return QStringLiteral("%1 %2 in %3%4 [%5]")
                .arg(d->IsGet ? "read" : "write")
                .arg(r.Priority)
                .arg(d->SessionHandle)
                .arg(QLatin1String(modes[d->TransactionMode]))
                .arg(TCommandManager::Names(d->Objects()));
        }
        if (dynamic_cast<const TCloseConnectionRequest*>(&r))
            return QStringLiteral("close line %1").arg(r.Priority);
        return QStringLiteral("other");
    }
    // Ends a request other than the newest.
    void CompleteId(std::uint32_t id)
    {
        std::unique_ptr<TRequest> request = std::move(Requests.at(id));
        Requests.erase(id);
        if (request->OnComplete)
            request->OnComplete();
    }
    void FailId(std::uint32_t id, const QString& text)
    {
        std::unique_ptr<TRequest> request = std::move(Requests.at(id));
        Requests.erase(id);
        request->DoError(0, text);
    }

    void ClearTrail()
    {
        Trail.clear();
        TrailIds.clear();
    }

    QStringList Trail;
    std::vector<std::uint32_t> TrailIds;
};

// A coordinator whose machine runs commands as the polling states do, over the recording comm
// manager, and objects of the Fyrna configuration interface and of a small Gelvo fixture.
class CommandFixture : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Interfaces.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Fixtures.SetFileReader(std::make_unique<TMibSpecFileReader>());
        TMibSpec& fyrna = Interfaces.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60"));
        TMibSpec& gelvo = Fixtures.LoadFile(QStringLiteral("Gelvo-MIB-15-test"));
        Site = fyrna.CreateMibObject(QStringLiteral("cid-System-Site-Name"));
        Crc = fyrna.CreateMibObject(QStringLiteral("ccc-Configuration-CRC"));
        Login = gelvo.CreateMibObject(QStringLiteral("rac-Login"));
        Level = gelvo.CreateMibObject(QStringLiteral("rac-Serial-Access-Level"));
        Time = gelvo.CreateMibObject(QStringLiteral("rclk-Time"));
        Date = gelvo.CreateMibObject(QStringLiteral("rclk-Date"));
        Reset = gelvo.CreateMibObject(QStringLiteral("rctl-Alarm-Reset"));
        Rps.PollingManager->ConfigCrcObject = Crc.get();
        // Data read just now: enabling the data connector asks for no session.
        Rps.Registered = true;
        Rps.RealTimeAge = 0;
        MakeCoordinator();
    }
    void TearDown() override
    {
        Coordinator.reset();
        Rps.PollingManager->ConfigCrcObject = nullptr;
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // A fresh coordinator; its machine runs the commands queued while a session is open, or
    // keeps them queued.
    void MakeCoordinator(bool runCommands = true)
    {
        Coordinator.reset();
        Comms.ClearTrail();
        HostLog.clear();
        Coordinator = std::make_unique<TOvdPollingCoordinator>(Rps, TPollingServices{.Comms = &Comms, .Timers = Timers.Factory()});
        Coordinator->Machine->ChangeState<TCommandHostState>(HostLog, runCommands);
    }
    // A command session the data connector opened.
    void OpenSession(std::uint32_t handle = kSession)
    {
        Coordinator->DataSessionOpened(handle, *Rps.CommsSettings, kPriorityUser, msCommandPoll);
    }
    // Queued through the coordinator, its events logged in Events.
    TCommandHandle Add(std::unique_ptr<TOvdCommand> command)
    {
        command->SetOnSuccess([this](TCommandHandle h) { Events << QStringLiteral("success %1").arg(h); });
        command->SetOnFailure([this](TCommandHandle h, const QString& text) {
            Events << QStringLiteral("failure %1 %2").arg(h).arg(text).trimmed();
        });
        return Coordinator->AddCommand(std::move(command));
    }
    // The id of the newest request whose description starts so.
    std::uint32_t IdOf(const QString& start) const
    {
        for (int i = static_cast<int>(Comms.Trail.size()) - 1; i >= 0; --i) {
            if (Comms.Trail[i].startsWith(start))
                return Comms.TrailIds[i];
        }
        return 0;
    }
    std::string Trail() const { return (Comms.Trail + HostLog + Events).join(" | ").toStdString(); }

    static constexpr std::uint32_t kSession = 7;
    TCommandRps Rps;
    TDescribingComms Comms;
    TTestTimers Timers;
    std::unique_ptr<TOvdPollingCoordinator> Coordinator;
    QStringList HostLog;
    QStringList Events;
    TMibSpecCatalogue Interfaces{FixturesPath("link-interfaces/")};
    TMibSpecCatalogue Fixtures{FixturesPath("interfaces/")};
    std::unique_ptr<TMibObject> Site;
    std::unique_ptr<TMibObject> Crc;
    std::unique_ptr<TMibObject> Login;
    std::unique_ptr<TMibObject> Level;
    std::unique_ptr<TMibObject> Time;
    std::unique_ptr<TMibObject> Date;
    std::unique_ptr<TMibObject> Reset;
};

}  // namespace ovd::test
