#pragma once
// A device of a small Fyrna test model, in an RPS list, polled against the device simulator over
// loopback TCP through the real comm manager, coordinator, connectors, machine and polling states.
// The comm manager runs on live Qt timers; the polling engine's timers are fired by the test, and
// every wait is bounded.

#include "PollingWorld.h"
#include "devices/framework/SimulatorLine.h"
#include "TestFyrnaManager.h"

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "core/AppConfig.h"
#include "devices/mini/MiniCommands.h"
#include "polling/OvdCommands.h"
#include "polling/OvdPollingCoordinator.h"
#include "devices/framework/RpsList.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "TestPaths.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace ovd::test {

class TTestFyrna : public TTestRps {
public:
    ~TTestFyrna() override { PollingManager.reset(); }
    void Initialise() override
    {
        PollingManager = std::make_unique<TTestFyrnaManager>(*this, *Spec, Timers);
        TTestRps::Initialise();
    }
    TTestFyrnaManager& Manager() { return static_cast<TTestFyrnaManager&>(*PollingManager); }

    static inline const TMibSpec* Spec = nullptr;
    static inline TCommTimerFactory Timers;
};

// The test interface's values in the simulated device.
inline void SetTestFyrnaData(TDeviceSimulator& device)
{
    device.SetData(kVersionId, Word(1));
    device.SetData(kIdentityId, Text("FY-0001"));
    device.SetData(kCrcId, QByteArray("\x00\x00\x12\x34", 4));
    device.SetData(kSiteId, Text("North") + Text("Hill Road"));
    device.SetData(kFloatId, Word(531));
    device.SetData(kDelayId, Word(30));
    device.SetData(kAlarmId, Word(2));
    device.SetData(kBusId, Word(532));
    device.SetData(kLoadId, Word(16));
    device.SetData(kTestId, QByteArray(1, 0));
    device.SetData(kTestStateId, QByteArray(1, 0));
}

class PollingEndToEnd : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        const TMibSpec& spec = Catalogue.LoadFile(QStringLiteral("Fyrna-TEST-MIB-1"));
        Device = std::make_unique<TDeviceSimulator>(spec);
        SetTestFyrnaData(*Device);
        CreateCommManager(CommTimers.Factory());

        TTestFyrna::Spec = &spec;
        TTestFyrna::Timers = Timers.Factory();
        RegisterModel();
        Rps = static_cast<TTestFyrna*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Fyrna)));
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
        TTestFyrna::Spec = nullptr;
        TTestFyrna::Timers = nullptr;
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // The device class of the model.
    virtual void RegisterModel()
    {
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TTestFyrna>(); });
    }

    TOvdPollingMachine& Machine() { return *Rps->Manager().Coordinator.Machine; }
    TMibObject& Object(const char* name) { return Rps->Manager().Object(name); }
    static bool WaitFor(const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
    {
        return RunUntil(condition, {}, where);
    }
    bool WaitForState(const char* state)
    {
        return WaitFor([&] { return QLatin1String(Machine().StateName()) == QLatin1String(state); });
    }
    // Enabled, the device is polled at once and registered.
    bool EnableAndPoll()
    {
        Rps->EnableComms();
        return WaitFor([&] { return Rps->Registered && QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle"); });
    }
    // A data poll the user asked for, run to its end.
    bool PollData()
    {
        Device->Log.clear();
        Rps->PollDataNow();
        return WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kIdentityId)); })
               && WaitForState("TPSIdle");
    }
    QStringList Reads() const { return Device->Log.filter(QStringLiteral("Read ")); }
    std::string Trail()
    {
        return (QStringList{Machine().LastErrorText, Rps->StatusText} + Device->Log).join(" | ").toStdString();
    }
    // A token command with a hold action; its handle.
    TCommandHandle Token(std::uint8_t holdAction, TCommandHandle holdHandle = 0)
    {
        auto token = std::make_unique<TCTokenCommand>();
        token->HoldAction = holdAction;
        token->HoldHandle = holdHandle;
        return Rps->AddCommand(std::move(token));
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TTestFyrna* Rps = nullptr;
};

}  // namespace ovd::test
