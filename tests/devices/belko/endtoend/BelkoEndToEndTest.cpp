// Belkos of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, with their
// registration, data-log rows and rectifier events in an embedded database. The comm manager runs
// on live Qt timers; the polling engine's timers belong to the test, and every wait is bounded.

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
namespace {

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

TEST_P(BelkoEndToEnd, EnablesPollsAndRegistersWithADataLogRowForEachPoll)
{
    TBelko& rps = AddBelko(GetParam());
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
    EXPECT_EQ(rps.Identity->Version, GetParam());
    EXPECT_EQ(rps.ChannelsSupported(), GetParam() > 4);
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kBelkoSerial);
    EXPECT_EQ(Rows(QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId)),
              QStringList{kBelkoSerial});
    // The row of the registration: no AC voltage, no capacity (stored as NaN).
    EXPECT_EQ(Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                  "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"nan|53.5|20|-2|25|nan|3|21"});

    // The controllers' values under their own names: the master's rectifier 4 and slave 1's
    // rectifier 2 are present, slave 2 is absent.
    EXPECT_EQ(rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4).OutputCurrent->GetRealValue(), 12.5f);
    EXPECT_EQ(rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(2).OutputCurrent->GetRealValue(), 7.5f);
    EXPECT_FALSE(rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(3).OutputCurrent->GetValueIsSet());
    EXPECT_EQ(rps.Monitors->GetMonitor(4).BusVoltage->GetRealValue(), 53.2f);
    EXPECT_EQ(rps.Monitors->GetMonitor(3).PresentObject->GetIntegerValue(), 0);

    SetBelkoItem(*Device, *Spec, QStringLiteral("rana-Bus-Voltage 52.5"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(DataLogRows(rps.RpsId), 2);
    EXPECT_EQ(rps.Voltages->BusVoltage->GetRealValue(), 52.5f);
}

INSTANTIATE_TEST_SUITE_P(Versions, BelkoEndToEnd, testing::Values(6, 4));

using BelkoRectifierEndToEnd = BelkoEndToEnd;

TEST_F(BelkoRectifierEndToEnd, AShutdownAndARestartChangeTheDeviceAndAreLogged)
{
    TBelko& rps = AddBelko(6);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
    TBelkoRectifier& rectifier = rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4);
    const int shutdownId = CellId("rrectct-Shutdown");

    ASSERT_TRUE(rectifier.Shutdown());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rectifier.CommandPending; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 4), QByteArray(1, '\xFF'));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    ASSERT_TRUE(rectifier.Restart());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rectifier.CommandPending; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 4), QByteArray(1, '\0'));
    EXPECT_EQ(rectifier.OutputCurrent->GetRealValue(), 12.5f);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                  "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(rps.RpsId)),
              (QStringList{"14|Rectifer 4 Shutdown", "13|Rectifer 4 Restart"}))
        << Trail(rps);
}

TEST_F(BelkoRectifierEndToEnd, TheRpsListKeepsTheFittedFlags)
{
    TBelko& rps = AddBelko(6);
    const int id = rps.RpsId;
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    ASSERT_TRUE(GetRpsList().SaveToFile());
    ResetRpsList();
    GetRpsList().LoadFromFile();
    TBelko* back = nullptr;
    for (int i = 0; i < GetRpsList().GetCount(); ++i) {
        if (GetRpsList().GetRps(i)->RpsId == id)
            back = dynamic_cast<TBelko*>(GetRpsList().GetRps(i));
    }
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Slave1Fitted);
    EXPECT_FALSE(back->Slave2Fitted);
    EXPECT_TRUE(back->Slave3Fitted);
}

}  // namespace
}  // namespace ovd::test
