#pragma once
// A Belko of the program's own class over the project's Belko interface files (installed in the
// test's data directory), enabled as the device reports it; its commands are kept by the test,
// which ends them, and its control-function events are recorded.

#include "devices/mini/MiniWorld.h"
#include "devices/mini/DeviceEventRecorder.h"

#include "alarms/AlarmList.h"
#include "devices/belko/BelkoRps.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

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

class TTestBelko : public TBelko {
public:
    explicit TTestBelko(const TPollingServices& services)
    {
        RpsId = 7;
        Identity = CreateRpsIdentity(TMonitorType::Belko);
        CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Belko, RpsId);
        CommsSettings->IpHost = QStringLiteral("device");
        Services = services;
    }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*PollingManager); }
};

class BelkoWorld : public PollingWorld {
protected:
    void SetUp() override
    {
        PollingWorld::SetUp();
        FreeGlobalAlarmList();
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            auto keeper = std::make_unique<TCommandKeeper>(CoordinatorLog);
            Keeper = keeper.get();
            return keeper;
        });
        for (const char* file : {"Belko-MIB-4.xml", "Belko-MIB-6.xml"})
            ASSERT_TRUE(QFile::copy(FixturesPath("interfaces/") + file, Dir() + QLatin1Char('/') + file));
    }
    void TearDown() override
    {
        FreeGlobalAlarmList();
        Rps.reset();
        SetMiniCoordinatorFactory(FPrevious);
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }

    // A new Belko, enabled at that interface version.
    TTestBelko& Make(int version = 6)
    {
        Rps = std::make_unique<TTestBelko>(Services());
        Rps->Initialise();
        Rps->AddObserver(&ControlStates);
        EnableMini(Rps->Manager(), QStringLiteral("BK-0042"), version);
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
    // The first data poll: group 1 read, then group 2, then registration.
    void Register() { PollAllGroups(Rps->Manager()); }
    void LaterPoll()
    {
        TMiniPollingManager& m = Rps->Manager();
        m.AlarmStatePolled();
        m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }

    QStringList CoordinatorLog;
    TCommandKeeper* Keeper = nullptr;
    TFakeSerialStore Store;
    TEventRecorder Events;
    TControlStateCounter ControlStates;
    std::unique_ptr<TTestBelko> Rps;

private:
    TMiniCoordinatorFactory FPrevious;
};

}  // namespace ovd::test
