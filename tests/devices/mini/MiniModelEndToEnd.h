#pragma once
// Devices of one of the program's own Mini-family models (Belko, Caspe, Abrin) in an RPS list,
// enabled, polled and registered against the device simulator over loopback TCP through the real
// comm manager and polling engine, with an embedded database. The comm manager runs on live Qt
// timers; the polling engine's timers belong to the test, and every wait is bounded.

#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "polling/PollingWorld.h"

#include "alarms/AlarmList.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/framework/RpsClasses.h"
#include "devices/mini/MiniPollingManager.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace ovd::test {

template <class TModel>
class MiniModelEndToEnd : public EventLogTest {
protected:
    // Interfaces: the folder the catalogue reads the interface files from. With FreesAlarmList the
    // program's global alarm list is freed before and after each test.
    MiniModelEndToEnd(const QString& interfaces, bool freesAlarmList)
        : Catalogue(interfaces), FFreesAlarmList(freesAlarmList)
    {
    }

    void SetUp() override
    {
        EventLogTest::SetUp();
        // The data-log file and local data logging on.
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\nLocal Datalogging=1\n");
        FreeMibSpecCatalogue();
        if (FFreesAlarmList)
            FreeGlobalAlarmList();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        FPrevious = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        CreateCommManager(CommTimers.Factory());
        TModel::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        StopListedDevices();
        if (FFreesAlarmList)
            FreeGlobalAlarmList();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TModel::SetNextServices(std::nullopt);
        SetRegisteredSerialStore(FPrevious);
        SetDeviceEventLog(FPreviousEventLog);
        FreeMibSpecCatalogue();
        EventLogTest::TearDown();
    }

    // Copies the interface files from that folder into the program's data directory.
    static void Install(const QString& folder, std::initializer_list<const char*> files)
    {
        for (const char* file : files)
            QFile::copy(folder + file, GetAppConfig().GetDataPath() + file);
    }
    // The simulated device of that interface version, filled by Fill, and a listed device named
    // Name polling it.
    TModel& AddModel(TMonitorType type, int version, void (*fill)(TDeviceSimulator&, const TMibSpec&, int),
                     const char* name)
    {
        Spec = &Catalogue.LoadInterface(type, version, false);
        Device = std::make_unique<TDeviceSimulator>(*Spec);
        fill(*Device, *Spec, version);
        auto& rps = dynamic_cast<TModel&>(GetRpsList().AddNewRps(CreateRpsIdentity(type)));
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, '%2')")
                                  .arg(rps.RpsId)
                                  .arg(QLatin1String(name))});
        EXPECT_TRUE(ConnectOverTcp(*Device, *rps.CommsSettings));
        return rps;
    }
    static TOvdPollingMachine& Machine(TModel& rps)
    {
        auto& manager = static_cast<TMiniPollingManager&>(*rps.PollingManager);
        return *static_cast<TOvdMiniCoordinator&>(*manager.Coordinator).Coordinator.Machine;
    }
    static bool WaitForIdleAnd(TModel& rps, const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle"); }, {}, where);
    }
    std::string Trail(TModel& rps)
    {
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    // One data poll, done when it completed.
    static bool PollData(TModel& rps)
    {
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return WaitForIdleAnd(rps, [&] { return rps.LastPollTime != 0; });
    }
    int DataLogRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM DataLog WHERE RpsID = %1").arg(rpsId)).value(0).toInt();
    }
    // "<state>|<priority>|<alarm number>|<description>" of the device's rows of its own alarms.
    QStringList AlarmRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, s.Description FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 AND s.AlarmNumber > 0 "
                                   "ORDER BY e.EventID")
                        .arg(rpsId));
    }
    static bool GloballyListed(const TAlarm* alarm)
    {
        const TAlarmList& list = GetGlobalAlarmList();
        for (int i = 0; i < list.GetCount(); ++i) {
            if (list.GetAlarm(i) == alarm)
                return true;
        }
        return false;
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue;
    const TMibSpec* Spec = nullptr;
    std::unique_ptr<TDeviceSimulator> Device;

private:
    const bool FFreesAlarmList;
    IRegisteredSerialStore* FPrevious = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
