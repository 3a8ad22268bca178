#pragma once
// A device of one of the program's own Mini-family models (Belko, Caspe, Abrin) over the project's
// interface files (installed in the test's data directory), enabled as the device reports it; its
// commands are kept by the test, which ends them, or only recorded, and its control-state notices
// are counted.

#include "devices/mini/MiniWorld.h"
#include "devices/mini/DeviceEventRecorder.h"

#include "alarms/AlarmList.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

#include <initializer_list>

namespace ovd::test {

class TCommandKeeper : public TRecordingCoordinator {
public:
    using TRecordingCoordinator::TRecordingCoordinator;
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        Kept.push_back(std::move(command));
        return static_cast<TCommandHandle>(Kept.size());
    }
    std::vector<std::unique_ptr<TOvdCommand>> Kept;
};

// Counts the device's "control state changed" notices (message 1424, kind 3).
class TControlStateCounter : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_CHANGED && message.WParam_ == kChangedControlState)
            ++Count;
    }
    int Count = 0;
};

template <class TModel>
class TTestMiniModel : public TModel {
public:
    TTestMiniModel(const TPollingServices& services, int rpsId, TMonitorType type)
    {
        this->RpsId = rpsId;
        this->Identity = CreateRpsIdentity(type);
        this->CommsSettings = std::make_unique<TCommsSettings>(type, rpsId);
        this->CommsSettings->IpHost = QStringLiteral("device");
        this->Services = services;
    }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*this->PollingManager); }
};

template <class TTestModel, class TRecorder = TEventRecorder>
class MiniModelWorld : public PollingWorld {
protected:
    // Commands are kept by the test, or with KeepCommands false only recorded.
    explicit MiniModelWorld(bool keepCommands = true) : FKeepCommands(keepCommands) {}

    void SetUp() override
    {
        PollingWorld::SetUp();
        FreeGlobalAlarmList();
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) -> std::unique_ptr<IMiniCoordinator> {
            if (!FKeepCommands)
                return std::make_unique<TRecordingCoordinator>(CoordinatorLog);
            auto keeper = std::make_unique<TCommandKeeper>(CoordinatorLog);
            Keeper = keeper.get();
            return keeper;
        });
    }
    void TearDown() override
    {
        FreeGlobalAlarmList();
        Rps.reset();
        SetMiniCoordinatorFactory(FPrevious);
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }

    // Copies the interface files from that fixtures folder into the data directory.
    void Install(const QString& folder, std::initializer_list<const char*> files)
    {
        for (const char* file : files)
            ASSERT_TRUE(QFile::copy(folder + file, Dir() + QLatin1Char('/') + file));
    }
    // A new device, enabled with that serial number at that interface version.
    TTestModel& MakeModel(const QString& serial, int version, bool countControlStates)
    {
        Rps = std::make_unique<TTestModel>(Services());
        Rps->Initialise();
        if (countControlStates)
            Rps->AddObserver(&ControlStates);
        EnableMini(Rps->Manager(), serial, version);
        return *Rps;
    }
    // The device's object of an item (or cell), which some element holds.
    TMibObject& Object(const QString& name, int index = 0)
    {
        TMibObject* obj = index > 0 ? Rps->GetTableMibObject(MibObjectClassOf<TMibObject>(), name, {index}, 1)
                                    : Rps->GetMibObject(MibObjectClassOf<TMibObject>(), name);
        TMibObject* held = obj;
        Rps->ReleaseMibObject(obj);
        return *held;
    }
    bool Polled(std::uint8_t pollKind, const TMibObject& obj) const
    {
        int index = -1;
        return Rps->PollingManager->PollList(pollKind)->FindMibObject(obj, index);
    }
    // The first data poll: every group read, then registration.
    void Register() { PollAllGroups(Rps->Manager()); }
    // A later poll: the real-time groups, with configuration group 2 when asked.
    void LaterPoll(bool config2 = false, bool realTime1 = true)
    {
        TMiniPollingManager& m = Rps->Manager();
        m.AlarmStatePolled();
        if (config2)
            m.Config2Polled();
        if (realTime1)
            m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }

    QStringList CoordinatorLog;
    TCommandKeeper* Keeper = nullptr;
    TFakeSerialStore Store;
    TRecorder Events;
    TControlStateCounter ControlStates;
    std::unique_ptr<TTestModel> Rps;

private:
    const bool FKeepCommands;
    TMiniCoordinatorFactory FPrevious;
};

}  // namespace ovd::test
