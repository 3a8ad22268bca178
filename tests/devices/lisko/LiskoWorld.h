#pragma once
// A Lisko of the program's own class over the project's Lisko interface file (installed in the
// test's data directory), its polling manager driven step by step by the test; its requests go to
// a recording comm manager and its device events to a recorder.

#include "polling/PollingWorld.h"
#include "TestPaths.h"

#include "alarms/AlarmList.h"
#include "devices/framework/CommsSettings.h"
#include "devices/lisko/LiskoPollingManager.h"
#include "devices/lisko/LiskoRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

#include <QFile>

namespace ovd::test {

class TTestLisko : public TLisko {
public:
    explicit TTestLisko(int rpsId)
    {
        RpsId = rpsId;
        Identity = CreateRpsIdentity(TMonitorType::Lisko);
        CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Lisko, rpsId);
    }
    TLiskoPollingManager& Manager() { return static_cast<TLiskoPollingManager&>(*PollingManager); }
};

class LiskoWorld : public PollingWorld {
protected:
    void SetUp() override
    {
        PollingWorld::SetUp();
        FreeGlobalAlarmList();
        FreeMibSpecCatalogue();
        ASSERT_TRUE(QFile::copy(BuiltFixturesPath("interfaces/Lisko-MIB-2.bin"), Dir() + QStringLiteral("/Lisko-MIB-2.bin")));
        TLisko::SetNextServices(Services());
        Rps = std::make_unique<TTestLisko>(7);
        Rps->Initialise();
    }
    void TearDown() override
    {
        Rps.reset();
        TLisko::SetNextServices(std::nullopt);
        FreeGlobalAlarmList();
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }

    TLiskoPollingManager& Manager() { return Rps->Manager(); }
    TMibObject& IdentityObject(TLiskoPollingManager::TIdentityItem item)
    {
        return *Manager().IdentityObjects.at(static_cast<size_t>(item));
    }
    // The enabling steps as the device reports that identity.
    void Enable(const QString& serial, const QString& model = QStringLiteral("Lisko 27"), int siteId = 4660,
                int version = 2)
    {
        Manager().VersionObject->SetIntegerValue(version);
        Manager().MibVersionsPolled();
        Report(serial, model, siteId);
        Manager().SerialNumberPolled();
        Manager().EnablingComplete();
    }
    // What the identity objects read at the next session.
    void Report(const QString& serial, const QString& model, int siteId)
    {
        IdentityObject(TLiskoPollingManager::iiSerialNumber).SetStringValue(serial);
        IdentityObject(TLiskoPollingManager::iiModel).SetStringValue(model);
        IdentityObject(TLiskoPollingManager::iiSiteId).SetIntegerValue(siteId);
    }
    // One complete data poll.
    void DataPoll()
    {
        TLiskoPollingManager& m = Manager();
        m.AlarmStatePolled();
        m.Config1Polled();
        m.Config2Polled();
        m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }
    bool Polled(std::uint8_t pollKind, const TMibObject* obj) const
    {
        int index = -1;
        return obj && Rps->PollingManager->PollList(pollKind)->FindMibObject(*obj, index);
    }

    std::unique_ptr<TTestLisko> Rps;
};

}  // namespace ovd::test
