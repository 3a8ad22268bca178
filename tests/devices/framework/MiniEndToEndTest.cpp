// A Mini test model in an RPS list, enabled and polled against the device simulator over loopback
// TCP through the real comm manager, coordinator and polling states. The comm manager runs on live
// Qt timers; the polling engine's timers are fired by the test, and every wait is bounded.

#include "MiniDevice.h"

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/framework/RpsList.h"
#include "mib/EditableMibObject.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {


class TListedMini : public TTestMini {
public:
    TListedMini() : TTestMini(NextServices) {}
    static inline TPollingServices NextServices;
};

class MiniEndToEnd : public FrameworkFixture {
protected:
    QByteArray ConfigBody() const override { return "[Polling]\nComms Lost Alarm Threshold=1\n"; }
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Device = std::make_unique<TDeviceSimulator>(Catalogue.LoadFile(QStringLiteral("Belko-MIB-4")));
        ServeMiniDevice(*Device, "BK-0001");
        CreateCommManager(CommTimers.Factory());
        // The device's interface is installed in the data directory.
        QFile::copy(QStringLiteral(OVD_FIXTURES_DIR "/interfaces/Belko-MIB-4.xml"), Dir() + "/Belko-MIB-4.xml");

        TListedMini::NextServices = {.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TListedMini>(); });
        Rps = static_cast<TListedMini*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko)));
        Rps->CommsAlarm = std::make_unique<TRemoteCommsAlarm>(*Rps, Alarms);
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
    }
    void TearDown() override
    {
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    TOvdPollingMachine& Machine()
    {
        return *static_cast<TOvdMiniCoordinator&>(*Rps->Manager().Coordinator).Coordinator.Machine;
    }
    bool WaitForIdleAnd(const std::function<bool()>& condition)
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle"); });
    }
    std::string Trail()
    {
        return (QStringList{Machine().StateName(), Machine().LastErrorText, Rps->StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TFakeSerialStore Store;
    TFakeAlarms Alarms;
    TListedMini* Rps = nullptr;
};

TEST_F(MiniEndToEnd, EnablingLoadsTheInterfaceAndTheFirstDataPollRegistersTheDevice)
{
    EXPECT_EQ(Rps->GetRealTimeDataAge(), -1);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    ASSERT_NE(Rps->MibSpec, nullptr);
    EXPECT_EQ(Rps->Identity->Version, kMiniVersion);
    EXPECT_EQ(Rps->LastSerialNumber, "BK-0001");
    EXPECT_EQ(Store.Writes, QStringList{QStringLiteral("%1 BK-0001").arg(Rps->RpsId)});
    // The enabling's alarm state, then the first data poll.
    EXPECT_EQ(Rps->Log, (QStringList{"e.MibSpecAvailable", "e.AlarmStateAvailable", "e.AlarmStateAvailable",
                                     "e.Config1Available", "e.Config2Available", "e.ConfigCrcReset",
                                     "e.RealTime1Available", "e.RealTime2Available", "e.RpsRegistered",
                                     "LogRealTimeValues"}))
        << Trail();
    TTestMiniElement& e = Rps->Element();
    EXPECT_EQ(e.Config->GetIntegerValue(), 5310);
    EXPECT_EQ(e.Editable->GetIntegerValue(), 5520);
    EXPECT_EQ(e.Output->GetIntegerValue(), 5320);
    EXPECT_GE(Rps->GetRealTimeDataAge(), 0);

    // The next poll: the identity is checked with the serial number and the protocol version in
    // one request, the elements hear "Changed", and the configuration is not read again.
    Rps->Log.clear();
    Device->Log.clear();
    Device->SetData(kMiniOutputId, Word(5330));
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Log.contains("e.RealTime2Changed"); })) << Trail();
    EXPECT_EQ(Rps->Log, (QStringList{"e.AlarmStateAvailable", "e.RealTime1Changed", "e.RealTime2Changed",
                                     "LogRealTimeValues", "e.PollComplete"}));
    EXPECT_EQ(e.Output->GetIntegerValue(), 5330);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Read %1").arg(kMiniVoltagesId))) << Trail();
}

TEST_F(MiniEndToEnd, ADroppedLineRaisesTheCommsLostAlarmAndTheNextGoodSessionClearsIt)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    ASSERT_EQ(Alarms.Alarm(0), nullptr);

    Device->DropNextRequest();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms.Alarm(0) != nullptr; })) << Trail();
    EXPECT_TRUE(Alarms.Alarm(0)->Active);
    EXPECT_TRUE(Alarms.Alarm(0)->Description.startsWith("Remote Communications Lost - ")) << Trail();

    // The retry interval has passed for both connectors (and a minute of the data age's timer): the
    // next session clears the alarm.
    EXPECT_EQ(Timers.FireEach(kRetryMs), 3);
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms.Alarm(0)->Active; })) << Trail();
    EXPECT_EQ(Alarms.Log.filter("deactivate").size(), 1);
}

// A pending change downloaded under the database-state item's lock: read, lock, write, update and
// unlock, CRC read, then a data poll.
TEST_F(MiniEndToEnd, APendingChangeIsDownloadedUnderTheDatabaseLock)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    auto& boost = static_cast<TEditableMibObject&>(*Rps->Element().Editable);
    boost.BeginEdit();
    boost.SetNewIntegerValue(5530);
    Device->Log.clear();
    Rps->SendPendingChanges();
    // Done when the data poll after the download has read the load.
    ASSERT_TRUE(WaitForIdleAnd([&] {
        return !Rps->IsSendingPendingChanges()
               && Device->Log.mid(Device->Log.indexOf("Update")).contains(QStringLiteral("Read %1").arg(kMiniLoadId));
    })) << Trail();
    EXPECT_EQ(boost.GetState(), TEditableItemState::pcsNormal) << Trail();
    EXPECT_EQ(Device->Data(kMiniVoltagesId), Word(5310) + Word(5530));
    const QStringList steps = Device->Log.filter(QRegularExpression(QStringLiteral("^(Read 16397|Open|Write 16397|Update|Close|Read 16394)$")));
    // The item layer reads the data item again inside the lock before writing a part of it.
    EXPECT_EQ(steps.mid(steps.indexOf("Read 16397"), 7),
              (QStringList{"Read 16397", "Open", "Read 16397", "Write 16397", "Update", "Close", "Read 16394"}))
        << Trail();
}

}  // namespace
}  // namespace ovd::test
