// A registered Mini test model called back: a callback server on a modem of the scripted AT modem
// finds the model through the RPS list by its slave type and serial number, read from the device
// simulator behind the modem, and the model polls over the answered call. The comm manager runs on
// live Qt timers; the polling engine's timers are fired by the test, and every wait is bounded.

#include "devices/mini/MiniWorld.h"
#include "SimulatorLine.h"

#include "comms/AtModemSim.h"
#include "comms/CallBackServer.h"
#include "comms/CallBackServerStates.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/framework/CallbackRegistry.h"
#include "devices/framework/RpsList.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kCallerSerialId = 3;

// A listed Mini whose call clears the alarm report it called about.
class TCalledMini : public TTestMini {
public:
    TCalledMini() : TTestMini(NextServices) {}
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override
    {
        std::unique_ptr<TMibObject> flag = TTestMini::CreateAlarmReportFlagObject();
        flag->SetIntegerValue(0);
        return flag;
    }
    static inline TPollingServices NextServices;
};

class CallBackMiniEndToEnd : public FrameworkFixture {
protected:
    // The modem's pauses after a call is answered pass at once.
    QByteArray ConfigBody() const override { return "[Comms]\nModem Pause(msec)=1\nModem Carrier Pause(msec)=1\n"; }
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        const TMibSpec& spec = Catalogue.LoadFile(QStringLiteral("MiniTest-MIB-4"));
        // The device as its own line reaches it, and the same device calling in.
        LineDevice = std::make_unique<TDeviceSimulator>(spec);
        Device = std::make_unique<TDeviceSimulator>(spec, 0);
        for (TDeviceSimulator* d : {LineDevice.get(), Device.get()}) {
            d->SetData(kMiniSlaveTypeId, QByteArray(1, static_cast<char>(SlaveDeviceTypeOf(TMonitorType::Belko))));
            d->SetData(kCallerSerialId, QByteArray("BK-0001").leftJustified(20, '\0'));
            d->SetData(kMiniProtocolVersionId, Word(kMiniVersion));
            d->SetData(kMiniSerialId, QByteArray("BK-0001").leftJustified(16, '\0'));
            d->SetData(kMiniCrcId, Word(0x1234));
            d->SetData(kMiniVoltagesId, Word(5310) + Word(5520));
            d->SetData(kMiniOutputId, Word(5320));
            d->SetData(kMiniLoadId, Word(16));
        }
        Modem.OnData = [this](const QByteArray& bytes) { Device->Receive(bytes); };
        Device->SetWriter([this](const QByteArray& bytes) { Modem.SendData(bytes); });
        QFile::copy(FixturesPath("interfaces/MiniTest-MIB-4.xml"), Dir() + "/Belko-MIB-4.xml");

        CreateCommManager(CommTimers.Factory());
        UseRpsListForCallbacks();
        GetCallBackServices().Timers = CommTimers.Factory();
        GetCallBackServices().Trace = [this](const QString& line) { TraceLines << line; };

        TCalledMini::NextServices = {.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TCalledMini>(); });
        Rps = static_cast<TCalledMini*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko)));
        Rps->CommsSettings->ExpectedSerialNumber = QStringLiteral("BK-0001");
        ASSERT_TRUE(ConnectOverTcp(*LineDevice, *Rps->CommsSettings));
    }
    void TearDown() override
    {
        Server.reset();
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        ResetCommManager();
        GetCallBackServices() = {};
        Device.reset();
        LineDevice.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }
    TOvdPollingMachine& Machine()
    {
        return *static_cast<TOvdMiniCoordinator&>(*Rps->Manager().Coordinator).Coordinator.Machine;
    }
    bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, kEventBoundMs, {&Pty}); }
    std::string Trail()
    {
        return (QStringList{Machine().StateName(), Machine().LastErrorText, Rps->StatusText} + LineDevice->Log
                + Device->Log + Rps->Log)
            .join(" | ")
            .toStdString();
    }

    TPseudoTerminal Pty;
    TAtModemSim Modem{Pty};
    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> LineDevice;
    std::unique_ptr<TDeviceSimulator> Device;
    TFakeSerialStore Store;
    TCalledMini* Rps = nullptr;
    std::unique_ptr<TCallBackServer> Server;
    QStringList TraceLines;
};

TEST_F(CallBackMiniEndToEnd, TheCallerIsFoundInTheListAndPolledOverTheAnsweredCall)
{
    // Enabled and registered over its own line, then idle.
    Rps->EnableComms();
    ASSERT_TRUE(RunUntil([&] {
        return Rps->Registered && QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle");
    })) << Trail();
    Rps->Log.clear();
    Device->SetData(kMiniOutputId, Word(5330));

    Server = std::make_unique<TCallBackServer>(Pty.SlaveName(), -100);
    ASSERT_TRUE(WaitFor([this] { return Modem.AutoAnswerRings() > 0; }));
    for (int i = 0; i < Modem.AutoAnswerRings(); ++i)
        Modem.Ring();
    ASSERT_TRUE(WaitFor([this] { return Rps->Log.contains("LogRealTimeValues"); })) << Trail();
    EXPECT_EQ(Rps->Element().Output->GetIntegerValue(), 5330);
    // Identified on the call, then polled on it: nothing was dialled.
    EXPECT_EQ(Device->Log.mid(0, 3), (QStringList{"Connect", "Read 0", "Read 3"})) << Trail();
    EXPECT_FALSE(Modem.Commands().join(' ').contains("ATD"));
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Found RPS, serial number : BK-0001 at %1\\%2").arg(Rps->Location, Rps->Name)))
        << TraceLines.join('\n').toStdString();
}

// The server finds callers by the slave types that the devices of each model report.
TEST(CallBackSlaveTypes, AgreeWithTheModelsOwnSlaveTypes)
{
    for (int model = 0; model < kMonitorTypeCount; ++model)
        EXPECT_EQ(SlaveTypeOf(model), SlaveDeviceTypeOf(static_cast<TMonitorType>(model))) << model;
}

}  // namespace
}  // namespace ovd::test
