/*
 * Builds a simulated device, an RPS model and a fixture that tests derive from or use directly.
 * SetUp loads the interface spec, fills the simulator, publishes the spec and timer factory
 * through statics, then adds the device to the RPS list. Requests pass from the RPS through its
 * polling manager to the coordinator. Manager callbacks keep the serial number and CRC, reject a
 * different identity and mark the device registered. Waits run on the machine's state name and on
 * the simulator's request log, so tests clear the log before starting a poll they want to observe.
 */
#pragma once
// A device of a small Fyrna test model, in an RPS list, polled against the device simulator over
// loopback TCP through the real comm manager, coordinator, connectors, machine and polling states.
// The comm manager runs on live Qt timers; the polling engine's timers are fired by the test, and
// every wait is bounded.

#include "PollingWorld.h"
#include "SimulatorLine.h"

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "core/AppConfig.h"
#include "devices/framework/MiniCommands.h"
#include "devices/framework/OvdCommands.h"
#include "devices/framework/OvdPollingCoordinator.h"
#include "devices/framework/RpsList.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace ovd::test {

// Data items of the test interface.
inline constexpr int kCrcId = 16387;
inline constexpr int kVersionId = 16393;
inline constexpr int kIdentityId = 16394;
inline constexpr int kSiteId = 16395;
inline constexpr int kFloatId = 16396;
inline constexpr int kDelayId = 16397;
inline constexpr int kAlarmId = 16404;
inline constexpr int kBusId = 16405;
inline constexpr int kLoadId = 16406;
inline constexpr int kTestId = 16407;
inline constexpr int kTestStateId = 16408;
// The hold's step.
inline constexpr int kHoldMs = 5000;

// Pads with NUL bytes to a fixed field width: "North" becomes 5 characters and 11 NULs. Text
// longer than size is not cut, so it would shift whatever field is appended after it.
inline QByteArray Text(const char* text, int size = 16)
{
    return QByteArray(text).leftJustified(size, '\0');
}

// The model's polling manager: its lists from the test interface, its slots handing over to the
// coordinator, the CRC it last saw, registration after the first full poll.
class TTestFyrnaManager : public TStubPollingManager {
public:
    // Keeps the default comms service but replaces the timers, which lets a test fire the polling
    // intervals itself.
    TTestFyrnaManager(TRps& rps, const TMibSpec& spec, TCommTimerFactory timers)
        : Rps(rps),
          Coordinator(rps, TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = std::move(timers)})
    {
        // EditableNames is consulted here and not later, so a test has to fill it before the
        // manager is built. A listed name gets an editable object made from its item spec; the
        // others take the type the spec chooses.
        for (const char* name : {"cid-CPU-Serial-Number", "cid-Software-Version", "ccc-Configuration-CRC",
                                 "ral-Alarm-State", "csite-Site-Name", "csite-Site-Address", "clim-Float-Voltage",
                                 "clim-Alarm-Delay", "rrd-Bus-Voltage", "rctl-Battery-Test-State",
                                 "rrd-Load-Current", "rctl-Battery-Test"})
            Objects[QLatin1String(name)] = EditableNames.contains(QLatin1String(name))
                                               ? std::make_unique<TEditableMibObject>(spec.GetItemSpec(QLatin1String(name)))
                                               : spec.CreateMibObject(QLatin1String(name));
        // Runs after the loop because it looks the objects up by name and would throw on an empty
        // map.
        CreateMibObjects();
    }
    ~TTestFyrnaManager() override { FreeMibObjects(); }

    // at() throws std::out_of_range for a name the constructor did not create, where operator[]
    // would insert a null pointer. The object stays owned by Objects.
    TMibObject& Object(const char* name) { return *Objects.at(QLatin1String(name)); }

    // Sorts the objects into the lists that the polling states read. rctl-Battery-Test is left out
    // on purpose of polling: it exists in Objects for commands, but no list here holds it.
    void CreateMibObjects() override
    {
        SerialNumberList->Add(&Object("cid-CPU-Serial-Number"));
        InterfaceVersionsList->Add(&Object("cid-Software-Version"));
        ConfigCrcObject = &Object("ccc-Configuration-CRC");
        AlarmStateList->Add(&Object("ral-Alarm-State"));
        Config1List->Add(&Object("csite-Site-Name"));
        Config1List->Add(&Object("csite-Site-Address"));
        Config2List->Add(&Object("clim-Float-Voltage"));
        Config2List->Add(&Object("clim-Alarm-Delay"));
        RealTime1List->Add(&Object("rrd-Bus-Voltage"));
        RealTime1List->Add(&Object("rctl-Battery-Test-State"));
        RealTime2List->Add(&Object("rrd-Load-Current"));
    }
    // Returns 0 while the CRC has not been read, so 0 does not tell an unread CRC from one that
    // really is 0.
    int GetConfigCrc() const override { return ConfigCrcObject->GetValueIsSet() ? ConfigCrcObject->GetIntegerValue() : 0; }
    QString GetCpuSerialNumber() const override { return FSerial; }
    TMonitorType GetMonitorType() const override { return TMonitorType::Fyrna; }
    int GetInterfaceMajorVersion() const override { return 1; }

    void StartPolling() override { Coordinator.EnableComms(); }
    void StopPolling() override { Coordinator.DisableComms(); }
    void PollAlarmsNow() override { Coordinator.RequestAlarmPoll(); }
    // The two data requests differ: this one becomes the coordinator's RequestDataPoll, while the
    // manager's own RequestDataPoll becomes the background variant.
    void PollDataNow() override { Coordinator.RequestDataPoll(); }
    void RequestDataPoll() override { Coordinator.RequestBackgroundDataPoll(); }
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        return Coordinator.AddCommand(std::move(command));
    }
    void CancelCommand(TCommandHandle handle) override { Coordinator.CancelCommand(handle); }

    void EnablingComplete() override { Rps.EnablingComplete(); }
    void PollingStopped() override { Rps.PollingStopped(); }
    // Stores the serial number as the reference for CheckIdentity. It has to run before the first
    // check, or the comparison is made against an empty string.
    void SerialNumberPolled() override { FSerial = Object("cid-CPU-Serial-Number").GetStringValue(); }
    // Compares the object's present value with the stored one and throws on a difference, so the
    // poll does not go on with another unit's data.
    void CheckIdentity() override
    {
        if (Object("cid-CPU-Serial-Number").GetStringValue() != FSerial)
            throw EDontLikeThoseMibObjects(QStringLiteral("Another RPS answers."));
    }
    void PollComplete() override
    {
        if (!Rps.Registered)
            Rps.MarkRegistered();
    }
    // The empty optional counts as changed, so the first poll reads the configuration even if the
    // CRC is 0. Later polls read it when the value differs from the one stored by
    // resetConfigCrcValue.
    bool hasConfigCrcChanged() override { return !FKnownCrc || *FKnownCrc != GetConfigCrc(); }
    void resetConfigCrcValue() override { FKnownCrc = GetConfigCrc(); }

    TRps& Rps;
    std::map<QString, std::unique_ptr<TMibObject>> Objects;
    // Objects the test edits.
    static inline QStringList EditableNames;
    // Declared after Objects and therefore destroyed before them, so the coordinator is gone by
    // the time the MIB objects are freed.
    TOvdPollingCoordinator Coordinator;

private:
    QString FSerial;
    std::optional<int> FKnownCrc;
};

class TTestFyrna : public TTestRps {
public:
    // Drops the manager while this object is still whole, since the manager and its coordinator
    // were given a reference to it.
    ~TTestFyrna() override { PollingManager.reset(); }
    // Spec is dereferenced here, so both statics must be set before a device is initialised.
    void Initialise() override
    {
        PollingManager = std::make_unique<TTestFyrnaManager>(*this, *Spec, Timers);
        TTestRps::Initialise();
    }
    TTestFyrnaManager& Manager() { return static_cast<TTestFyrnaManager&>(*PollingManager); }

    // Static because the registered factory takes no arguments and has no other way to pass these
    // to a new device.
    static inline const TMibSpec* Spec = nullptr;
    static inline TCommTimerFactory Timers;
};

// The test interface's values in the simulated device.
inline void SetTestFyrnaData(TDeviceSimulator& device)
{
    device.SetData(kVersionId, Word(1));
    device.SetData(kIdentityId, Text("FY-0001"));
    // The explicit length is needed: the data starts with NUL, and without it the array would end
    // up empty.
    device.SetData(kCrcId, QByteArray("\x00\x00\x12\x34", 4));
    // One item carries two 16-byte fields, the name at offset 0 and the address at offset 16, so a
    // single read serves both objects.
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

        // Set before the device is added, as its Initialise builds the manager from them.
        TTestFyrna::Spec = &spec;
        TTestFyrna::Timers = Timers.Factory();
        RegisterModel();
        // The cast is unchecked, so an override of RegisterModel must register a class derived
        // from TTestFyrna.
        Rps = static_cast<TTestFyrna*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Fyrna)));
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when the device may not have been
        // added yet.
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Device.reset();
        // Carries out pending deleteLater calls now, as no event loop runs after the test to do
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TTestFyrna::Spec = nullptr;
        TTestFyrna::Timers = nullptr;
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // The device class of the model.
    virtual void RegisterModel()
    {
        // Registers the same class for variants 0 to 3.
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TTestFyrna>(); });
    }

    TOvdPollingMachine& Machine() { return *Rps->Manager().Coordinator.Machine; }
    TMibObject& Object(const char* name) { return Rps->Manager().Object(name); }
    static bool WaitFor(const std::function<bool()>& condition) { return RunUntil(condition); }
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
        // Clearing the log makes the wait below depend on this poll's identity read. That read
        // also shows the machine has left idle, so the idle state awaited next is the one after
        // the poll.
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
        // To release a hold, pass haRelease with the handle that the hold's own Token call
        // returned.
        auto token = std::make_unique<TCTokenCommand>();
        token->HoldAction = holdAction;
        token->HoldHandle = holdHandle;
        return Rps->AddCommand(std::move(token));
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    TTestFyrna* Rps = nullptr;
};

}  // namespace ovd::test
