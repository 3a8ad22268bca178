#pragma once
// Belkos of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, with an
// embedded database. The comm manager runs on live Qt timers; the polling engine's timers belong
// to the test, and every wait is bounded.

#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "polling/PollingWorld.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "db/facade/FacadeEventLogs.h"
#include "comms/LiveTimers.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/framework/RpsClasses.h"
#include "devices/mini/MiniPollingManager.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/BelkoDevice.h"
#include "simulator/DeviceSimulator.h"

#include <gtest/gtest.h>

namespace ovd::test {

class BelkoEndToEnd : public EventLogTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        // The data-log file and local data logging on.
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\nLocal Datalogging=1\n");
        FreeMibSpecCatalogue();
        for (const char* file : {"Belko-MIB-4.xml", "Belko-MIB-6.xml"})
            QFile::copy(FixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        FPrevious = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        RegisterBelkoModel();
        CreateCommManager(CommTimers.Factory());
        TBelko::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        StopListedDevices();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TBelko::SetNextServices(std::nullopt);
        SetRegisteredSerialStore(FPrevious);
        SetDeviceEventLog(FPreviousEventLog);
        FreeMibSpecCatalogue();
        EventLogTest::TearDown();
    }

    // The simulated Belko of that interface version, and a listed device polling it.
    TBelko& AddBelko(int version)
    {
        Spec = &Catalogue.LoadInterface(TMonitorType::Belko, version, false);
        Device = std::make_unique<TDeviceSimulator>(*Spec);
        FillBelkoDevice(*Device, *Spec, version);
        auto& rps = dynamic_cast<TBelko&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko)));
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Belko')").arg(rps.RpsId)});
        EXPECT_TRUE(ConnectOverTcp(*Device, *rps.CommsSettings));
        return rps;
    }
    static TOvdPollingMachine& Machine(TBelko& rps)
    {
        auto& manager = static_cast<TMiniPollingManager&>(*rps.PollingManager);
        return *static_cast<TOvdMiniCoordinator&>(*manager.Coordinator).Coordinator.Machine;
    }
    static bool WaitForIdleAnd(TBelko& rps, const std::function<bool()>& condition)
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle"); });
    }
    std::string Trail(TBelko& rps)
    {
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    int DataLogRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM DataLog WHERE RpsID = %1").arg(rpsId)).value(0).toInt();
    }
    // One data poll, done when it completed.
    static bool PollData(TBelko& rps)
    {
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return WaitForIdleAnd(rps, [&] { return rps.LastPollTime != 0; });
    }
    int CellId(const char* column) const { return Spec->GetColumnSpec(QString::fromLatin1(column)).DataId; }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    const TMibSpec* Spec = nullptr;
    std::unique_ptr<TDeviceSimulator> Device;

private:
    IRegisteredSerialStore* FPrevious = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
