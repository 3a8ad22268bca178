#pragma once
// Fyrna devices of the program's own classes (registered as at start-up) in an RPS list, with
// the project's Fyrna interface files installed in the data directory, and a device simulator
// that serves a controller's two interfaces over loopback TCP. The comm manager runs on live Qt
// timers; the polling engine's timers belong to the test, and every wait is bounded. The drives that
// every model's tests share (tests/fixtures/models) are bound here to the Fyrna.

#include "polling/PollingWorld.h"
#include "devices/framework/SimulatorLine.h"

#include "alarms/AlarmList.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/framework/PolledValueWriter.h"
#include "devices/framework/RackLayout.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsList.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaPollingManager.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "db/facade/DBQueuer.h"
#include "polling/GlobalPendingChangeList.h"
#include "models/DeviceDriving.h"
#include "simulator/DeviceSimulator.h"
#include "simulator/FyrnaDevice.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <map>

namespace ovd::test {

// The rack-layout column of configuration interface 130.
inline constexpr int kFyrnaLayoutId = 16428;

// The registered serial numbers and software versions, as the database would keep them.
class TFyrnaSerialStore : public IRegisteredSerialStore {
public:
    TFyrnaSerialStore() : FPrevious(SetRegisteredSerialStore(this)) {}
    ~TFyrnaSerialStore() override { SetRegisteredSerialStore(FPrevious); }
    QString GetLastRegisteredSerialNumber(int rpsId) override { return Serials.count(rpsId) ? Serials[rpsId] : "-1"; }
    void SetLastRegisteredSerialNumber(int rpsId, const QString& serial) override
    {
        Writes << QStringLiteral("serial %1").arg(serial);
        Serials[rpsId] = serial;
    }
    QString GetLastRegisteredAppVersion(int rpsId) override { return Versions.count(rpsId) ? Versions[rpsId] : QString(); }
    void SetLastRegisteredAppVersion(int rpsId, const QString& version) override
    {
        Writes << QStringLiteral("version %1").arg(version);
        Versions[rpsId] = version;
    }
    std::map<int, QString> Serials;
    std::map<int, QString> Versions;
    QStringList Writes;

private:
    IRegisteredSerialStore* FPrevious;
};

// TBase gives the configuration directory: the framework's, or the event log's with its database.
template <class TBase = FrameworkFixture>
class FyrnaWorldOn : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        // A catalogue left by an earlier test reads another test's (removed) data directory.
        FreeMibSpecCatalogue();
        // The interface files are installed in the data directory.
        for (const QString& file : QDir(FixturesPath("interfaces")).entryList({"Fyrna-*-MIB-*.xml"}))
            QFile::copy(FixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        for (const QString& file : QDir(BuiltFixturesPath("interfaces")).entryList({"Fyrna-*-MIB-*.bin"}))
            QFile::copy(BuiltFixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        BuiltCatalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        ResetRpsClasses();
        RegisterFyrnaModel();
        CreateCommManager(CommTimers.Factory());
        TFyrna::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        StopListedDevices();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFyrna::SetNextServices(std::nullopt);
        FreeMibSpecCatalogue();
        TBase::TearDown();
        // A facade the pages asked for without a database keeps this test's configuration (logging
        // off) for the next; an edit left pending would refuse the next test's map editing and
        // point at freed objects.
        FreeDBQueuer();
        FreeGlobalPendingChangeList();
    }

    // A new Fyrna device in the list, of the class its (unknown) identity selects.
    TFyrna& AddFyrna()
    {
        return dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Fyrna)));
    }
    static std::unique_ptr<TFyrnaIdentity> Identity(int configVersion, int realTimeVersion)
    {
        auto identity = std::make_unique<TFyrnaIdentity>();
        identity->RealTimeVersion = realTimeVersion;
        identity->SetConfigVersion(configVersion);
        return identity;
    }
    // A listed device whose manager was told those versions and serial number, as by enabling,
    // and (when counted) whose counts read as many as the interface's tables allow, as by a first
    // configuration poll (with the events of an unregistered device); the object in the list.
    TFyrna& Bound(int configVersion, int realTimeVersion, bool counted = true)
    {
        const int id = AddFyrna().RpsId;
        TFyrnaPollingManager& manager = Manager(Listed(id));
        manager.ConfigVersionObject->SetIntegerValue(configVersion);
        manager.RealTimeVersionObject->SetIntegerValue(realTimeVersion);
        manager.MibVersionsPolled();
        manager.SerialNumberObject->SetStringValue(QStringLiteral("FY-0001"));
        manager.SerialNumberPolled();
        if (counted)
            ReadFullCounts(Listed(id));
        return Listed(id);
    }
    // Every count of rows a controller reports reads the most its table can hold; the elements
    // bind their rows at the configuration events.
    static void ReadFullCounts(TFyrna& rps)
    {
        for (int kind : {kPollConfig2, kPollRealTime2}) {
            const TMibObjectList& list = *rps.PollingManager->PollList(static_cast<std::uint8_t>(kind));
            for (int i = 0; i < list.Count(); ++i) {
                TMibObject* obj = list.GetMibObject(i);
                if (obj->GetSpec()->ComponentName.contains(QStringLiteral("-Num-Of-")) && !obj->GetValueIsSet())
                    obj->SetIntegerValue(255);
            }
        }
        rps.Config2Available();
    }
    static TFyrnaPollingManager& Manager(TFyrna& rps) { return static_cast<TFyrnaPollingManager&>(*rps.PollingManager); }
    // A simulated controller of those interface versions with a few values of every group.
    void CreateDevice(int configVersion, int realTimeVersion)
    {
        Device = std::make_unique<TDeviceSimulator>(
            FixtureCatalogue(configVersion, false).LoadInterface(TMonitorType::Fyrna, configVersion, false));
        Device->AddInterface(FixtureCatalogue(realTimeVersion, true).LoadInterface(TMonitorType::Fyrna, realTimeVersion, true));
        FillFyrnaDevice(*Device, configVersion, realTimeVersion);
    }
    // A new device of the simulated controller, enabled, polled and registered; its id.
    int EnableRegisteredDevice()
    {
        TFyrna& rps = AddFyrna();
        const int id = rps.RpsId;
        EXPECT_TRUE(Connect(rps));
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdle(id, [](TFyrna& r) { return r.Registered; })) << Trail(id);
        return id;
    }
    // The rack-layout record the simulated controller holds now, as the device would read it.
    bool ControllerLayout(TFyrna& rps, TRackLayout& layout) const
    {
        TMibObject object(rps.ConfigSpec->GetColumnSpec(QStringLiteral("ceds-Value")), QList<int>{1});
        const QByteArray bytes = Device->Cell(kFyrnaLayoutId, 1);
        object.SetRawValue(bytes.constData(), static_cast<int>(bytes.size()));
        return DecodeRackLayout(object, layout);
    }
    // The catalogue of the fixtures that holds that interface: written by hand, or made by the build.
    TMibSpecCatalogue& FixtureCatalogue(int version, bool rtdb)
    {
        return Catalogue.InterfaceFileExists(TMonitorType::Fyrna, version, rtdb) ? Catalogue : BuiltCatalogue;
    }
    // The device polls the simulator over loopback TCP.
    bool Connect(TFyrna& rps) { return ConnectOverTcp(*Device, *rps.CommsSettings); }
    static TOvdPollingMachine& Machine(TRps& rps)
    {
        return *static_cast<TFyrnaPollingManager&>(*rps.PollingManager).Coordinator->Machine;
    }
    // The list's device of that id (the object may have been replaced).
    static TFyrna& Listed(int rpsId)
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i) {
            if (GetRpsList().GetRps(i)->RpsId == rpsId)
                return dynamic_cast<TFyrna&>(*GetRpsList().GetRps(i));
        }
        throw Exception(QStringLiteral("No such device"));
    }
    bool WaitForIdle(int rpsId, const std::function<bool(TFyrna&)>& condition, const std::source_location& where = std::source_location::current())
    {
        return RunUntil(
            [&] {
                TFyrna& rps = Listed(rpsId);
                return condition(rps) && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle");
            },
            {}, where);
    }
    // Alarm polls of the device until the condition holds.
    bool PollAlarmsUntil(int rpsId, const std::function<bool()>& condition)
    {
        return test::PollAlarmsUntil(
            Device->Log, [rpsId] { Listed(rpsId).PollAlarmsNow(); },
            [&](const std::function<bool()>& done) { return WaitForIdle(rpsId, [&](TFyrna&) { return done(); }); },
            condition);
    }
    // Runs until done, firing the controller's database-state polls at once instead of after their delay.
    bool WaitForDevice(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] { CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay()); });
    }
    // The write of that data item went to the controller inside its database lock.
    ::testing::AssertionResult WrittenInsideLock(int dataId) const { return test::WrittenInsideLock(Device->Log, dataId); }
    std::string Trail(int rpsId)
    {
        TFyrna& rps = Listed(rpsId);
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    // The caches are written on the writer's thread: wait for it before looking at the disk.
    QStringList CacheFiles() const
    {
        GetPolledValueWriter().Flush();
        return QDir(GetAppConfig().GetRpsDataDirectory()).entryList(QDir::Files);
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    TMibSpecCatalogue BuiltCatalogue{BuiltFixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TFyrnaSerialStore Store;
};
using FyrnaWorld = FyrnaWorldOn<>;

// The same, with the program's alarm list, which the devices' alarms join.
class FyrnaAlarmWorld : public FyrnaWorld {
protected:
    void SetUp() override
    {
        FyrnaWorld::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        FyrnaWorld::TearDown();
        FreeGlobalAlarmList();
    }
};

}  // namespace ovd::test
