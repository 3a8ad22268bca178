#pragma once
// A Caspe of the program's own class over the project's Caspe interface file (installed in the
// test's data directory), enabled as the device reports it; its control-function events are
// recorded.

#include "devices/mini/MiniWorld.h"
#include "devices/mini/DeviceEventRecorder.h"

#include "alarms/AlarmList.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

namespace ovd::test {

class TTestCaspe : public TCaspe {
public:
    explicit TTestCaspe(const TPollingServices& services)
    {
        RpsId = 9;
        Identity = CreateRpsIdentity(TMonitorType::Caspe);
        CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Caspe, RpsId);
        CommsSettings->IpHost = QStringLiteral("device");
        Services = services;
    }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*PollingManager); }
};

class CaspeWorld : public PollingWorld {
protected:
    void SetUp() override
    {
        PollingWorld::SetUp();
        FreeGlobalAlarmList();
        FPrevious = SetMiniCoordinatorFactory(
            [this](TRps&, const TPollingServices&) { return std::make_unique<TRecordingCoordinator>(CoordinatorLog); });
        const QString file = QStringLiteral("Caspe-MIB-6.bin");
        ASSERT_TRUE(QFile::copy(BuiltFixturesPath("interfaces/") + file, Dir() + QLatin1Char('/') + file));
    }
    void TearDown() override
    {
        FreeGlobalAlarmList();
        Rps.reset();
        SetMiniCoordinatorFactory(FPrevious);
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }

    // A new Caspe, enabled at interface version 6.
    TTestCaspe& Make()
    {
        Rps = std::make_unique<TTestCaspe>(Services());
        Rps->Initialise();
        EnableMini(Rps->Manager(), QStringLiteral("CS-0007"), 6);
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
    // A poll after registration that reads the real-time groups, and configuration group 2 when asked.
    void LaterPoll(bool config2 = false)
    {
        TMiniPollingManager& m = Rps->Manager();
        m.AlarmStatePolled();
        if (config2)
            m.Config2Polled();
        m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }

    QStringList CoordinatorLog;
    TFakeSerialStore Store;
    TEventRecorder Events;
    std::unique_ptr<TTestCaspe> Rps;

private:
    TMiniCoordinatorFactory FPrevious;
};

}  // namespace ovd::test
