#pragma once
// An Abrin of the program's own class over the project's Abrin interface files (built from their
// sources, installed in the test's data directory), enabled as the device reports it; its commands are kept by the test,
// which ends them, and its control-function and monitor-reset events are recorded.

#include "../belko/BelkoWorld.h"

#include "alarms/Alarm.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd::test {

class TAbrinEventRecorder : public TEventRecorder {
public:
    int LogMonitorReset(int rpsId, TSystemAlarm*, std::uint8_t, int recordNumber, TDateTime time) override
    {
        Resets << QStringLiteral("%1 %2").arg(rpsId).arg(recordNumber);
        ResetTimes << time;
        return 1;
    }
    QStringList Resets;
    QList<TDateTime> ResetTimes;
};

class TTestAbrin : public TAbrin {
public:
    explicit TTestAbrin(const TPollingServices& services)
    {
        RpsId = 9;
        Identity = CreateRpsIdentity(TMonitorType::Abrin);
        CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Abrin, RpsId);
        CommsSettings->IpHost = QStringLiteral("device");
        Services = services;
    }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*PollingManager); }
};

class AbrinWorld : public PollingWorld {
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
        for (const char* file : {"Abrin-MIB-6.bin", "Abrin-MIB-7.bin"})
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

    // A new Abrin, enabled at that interface version.
    TTestAbrin& Make(int version = 7)
    {
        Rps = std::make_unique<TTestAbrin>(Services());
        Rps->Initialise();
        Rps->AddObserver(&ControlStates);
        EnableMini(Rps->Manager(), QStringLiteral("AB-0042"), version);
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
    // A later poll; with the configuration too when asked.
    void LaterPoll(bool config = false, bool realTime1 = true)
    {
        TMiniPollingManager& m = Rps->Manager();
        m.AlarmStatePolled();
        if (config)
            m.Config2Polled();
        if (realTime1)
            m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }
    TSystemAlarm* Alarm(int id) const { return Rps->AlarmElement->OwnAlarms->FindSystemAlarm(id); }

    QStringList CoordinatorLog;
    TCommandKeeper* Keeper = nullptr;
    TFakeSerialStore Store;
    TAbrinEventRecorder Events;
    TControlStateCounter ControlStates;
    std::unique_ptr<TTestAbrin> Rps;

private:
    TMiniCoordinatorFactory FPrevious;
};

}  // namespace ovd::test
