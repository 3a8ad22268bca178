// Each model of the Gelvo, Hesta, Kemba and Jarol families polled against the device simulator over
// loopback TCP through the real comm manager and polling engine: it registers in a database of the
// program's own, a refused interface version fails the enabling, a changed configuration CRC brings
// the configuration back, and a Gelvo's empty product serial number is filled in as configured.

#include "RyndoWorld.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "mib/readers/MibSpecFileReader.h"
#include "models/DeviceDriving.h"
#include "polling/OvdPollingMachine.h"
#include "simulator/RyndoDevices.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

class RyndoEndToEnd : public RyndoWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        RyndoWorldOn::SetUp();
        FPreviousStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        Fixtures.SetFileReader(std::make_unique<TMibSpecFileReader>());
        CreateCommManager(CommTimers.Factory());
        TRyndoPontal::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Devices.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetRegisteredSerialStore(FPreviousStore);
        RyndoWorldOn::TearDown();
    }

    // A simulated controller of the model reporting that interface version (served from the file
    // of servedVersion), and a new device of the model with its row in the database, polling it.
    TMiniRps& Start(TMonitorType model, int version, const QByteArray& serial, int servedVersion = 0)
    {
        const TMibSpec& spec = Fixtures.LoadInterface(model, servedVersion ? servedVersion : version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(spec));
        Device = Devices.back().get();
        Spec = &spec;
        FillRyndoDevice(*Device, spec, SlaveDeviceTypeOf(model), version, serial);
        TMiniRps& rps = New(model);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'device')").arg(rps.RpsId)});
        EXPECT_TRUE(ConnectOverTcp(*Device, *rps.CommsSettings));
        return rps;
    }
    static TOvdPollingMachine& Machine(TMiniRps& rps)
    {
        return *static_cast<TOvdMiniCoordinator&>(*static_cast<TMiniPollingManager&>(*rps.PollingManager).Coordinator)
                    .Coordinator.Machine;
    }
    bool WaitForIdle(TMiniRps& rps, const std::function<bool()>& condition)
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle"); });
    }
    std::string Trail(TMiniRps& rps) const
    {
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    QString Read(const char* item) const { return QStringLiteral("Read %1").arg(RyndoDataId(*Spec, QString::fromLatin1(item))); }
    // A data poll, done when the device was asked for the real-time item.
    bool PollData(TMiniRps& rps, const char* realTimeItem)
    {
        Device->Log.clear();
        rps.PollDataNow();
        return WaitForIdle(rps, [&] { return Device->Log.contains(Read(realTimeItem)); });
    }
    QString RegisteredSerial(int rpsId) const
    {
        return Rows(QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE RpsID = %1").arg(rpsId)).value(0);
    }

    TMibSpecCatalogue Fixtures{FixturesPath("interfaces/")};
    TLiveTimers CommTimers;
    TTestTimers Timers;
    std::vector<std::unique_ptr<TDeviceSimulator>> Devices;
    TDeviceSimulator* Device = nullptr;
    const TMibSpec* Spec = nullptr;

private:
    IRegisteredSerialStore* FPreviousStore = nullptr;
};

TEST_F(RyndoEndToEnd, EachModelIsPolledAndRegistersItsSerialNumber)
{
    struct Case {
        TMonitorType model;
        int version;
        const char* serial;
    };
    const Case cases[] = {
        {Gelvo, 39, "GV-0001"}, {Dumar, 20, "DM-0002"}, {Eskel_00c, 44, "EC-0003"}, {Hesta, 135, "HS-0004"},
        {Eskel, 68, "ES-0005"}, {Kemba, 56, "KB-0006"}, {Jarol, 14, "JR-0007"},
    };
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString();
        TMiniRps& rps = Start(c.model, c.version, c.serial);
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << label << ": " << Trail(rps);
        EXPECT_EQ(rps.Identity->Version, c.version) << label;
        EXPECT_EQ(rps.LastSerialNumber, QLatin1String(c.serial)) << label;
        EXPECT_EQ(RegisteredSerial(rps.RpsId), QLatin1String(c.serial)) << label;
        rps.DisableComms();
    }
}

TEST_F(RyndoEndToEnd, ARejectedInterfaceVersionFailsTheEnabling)
{
    // The interface file is there: only the model's own refusal keeps the device out.
    InstallAs(Hesta, 13, 14);
    TMiniRps& rps = Start(Hesta, 14, "HS-0014", 13);
    rps.EnableComms();
    const QString refusal =
        QStringLiteral("OvidaneII does not support an Hesta of interface version 14, please contact Velmark.");
    ASSERT_TRUE(RunUntil([&] { return Machine(rps).LastErrorText.contains(refusal); })) << Trail(rps);
    EXPECT_FALSE(rps.Registered);
    EXPECT_EQ(RegisteredSerial(rps.RpsId), QStringLiteral("null"));
}

TEST_F(RyndoEndToEnd, AChangedConfigurationCrcBringsTheConfigurationBack)
{
    TMiniRps& rps = Start(Hesta, 111, "HS-0111");
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);

    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);

    Device->SetData(RyndoDataId(*Spec, QStringLiteral("r-Configuration-Hash")), QByteArray::fromHex("0BADF00D"));
    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_TRUE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);
}

TEST_F(RyndoEndToEnd, WithSetting10AGelvosEmptyProductSerialNumberIsWrittenFromItsSerialNumber)
{
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8()
                + "\nDataLog Enabled=1\n[Polling]\nDuplicate Serial Number Fix=10\n");
    auto& gelvo = dynamic_cast<TGelvo&>(Start(Gelvo, 29, "GV-0029"));
    const int product = RyndoDataId(*Spec, QStringLiteral("cid-Product-Serial-Number"));
    ASSERT_EQ(Device->Data(product), QByteArray(16, '\0'));
    gelvo.EnableComms();
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return gelvo.Registered; })) << Trail(gelvo);
    // The write waits for a session if the enabling's own did not take it.
    if (Device->Data(product) != RyndoText("GV-0029"))
        gelvo.PollDataNow();
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return Device->Data(product) == RyndoText("GV-0029"); })) << Trail(gelvo);
    EXPECT_TRUE(WrittenInsideLock(Device->Log, product));
}

}  // namespace
}  // namespace ovd::test
