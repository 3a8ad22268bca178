#pragma once
// A Mini test model in an RPS list, enabled and polled against the device simulator over loopback
// TCP through the real comm manager, coordinator and polling states. The comm manager runs on live
// Qt timers; the polling engine's timers are fired by the test, and every wait is bounded. TMini is
// the model's test class, made from its polling services.

#include "MiniSimulator.h"

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/framework/RpsList.h"
#include "TestPaths.h"

namespace ovd::test {

// The simulator, the comm manager and the listed Mini, for fixtures over different bases (the
// framework's configuration directory, the event log's database).
template <class TMini = TTestMini>
class TMiniAtSimulator {
public:
    using TListed = TListedMini<TMini>;

    // The device's interface installed in dataPath (which ends in a separator), the Mini added to
    // the list and connected to the simulator; not yet enabled.
    void StartSimulator(const QString& dataPath)
    {
        Device = NewMiniSimulator(Catalogue);
        CreateCommManager(CommTimers.Factory());
        ASSERT_TRUE(QFile::copy(FixturesPath("interfaces/MiniTest-MIB-4.xml"),
                                dataPath + QStringLiteral("Belko-MIB-4.xml")));
        TListed::NextServices = {.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TListed>(); });
        Rps = static_cast<TListed*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko)));
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
    }
    void StopSimulator()
    {
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        Rps = nullptr;
        ResetCommManager();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeMibSpecCatalogue();
    }

    TOvdPollingMachine& Machine()
    {
        return *static_cast<TOvdMiniCoordinator&>(*Rps->Manager().Coordinator).Coordinator.Machine;
    }
    bool WaitForIdleAnd(const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle"); }, {}, where);
    }
    std::string Trail()
    {
        return (QStringList{Machine().StateName(), Machine().LastErrorText, Rps->StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TFakeSerialStore Store;
    TListed* Rps = nullptr;
};

template <class TMini = TTestMini>
class MiniEndToEndWorld : public FrameworkFixture, public TMiniAtSimulator<TMini> {
protected:
    using TListed = TListedMini<TMini>;
    QByteArray ConfigBody() const override { return "[Polling]\nComms Lost Alarm Threshold=1\n"; }
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        this->StartSimulator(GetAppConfig().GetDataPath());
        this->Rps->CommsAlarm = std::make_unique<TRemoteCommsAlarm>(*this->Rps, Alarms);
    }
    void TearDown() override
    {
        this->StopSimulator();
        FrameworkFixture::TearDown();
    }

    TFakeAlarms Alarms;
};

}  // namespace ovd::test
