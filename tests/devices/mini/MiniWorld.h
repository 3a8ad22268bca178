/*
 * Sets up a device model with its real polling manager but no line to a device: the coordinator
 * that would carry commands is replaced by one that writes them to lists. MiniWorldOf installs the
 * interface file and the coordinator factory, then makes and initialises the model, and takes
 * these down in reverse. Tests play the device's part through EnableMini and PollAllGroups, which
 * set item values and call the polling manager's steps in order. Enabling has to come first, since
 * the items polled later are made from the interface it selects. The results are read from the
 * logs of the coordinator, the serial store and the elements.
 */
#pragma once
// A Mini test model over its own interface file (installed into the test's data directory), with
// a coordinator, a database and an element that record what reaches them.

#include "devices/framework/FakeAlarms.h"
#include "polling/PollingWorld.h"

#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniPollingManager.h"
#include "devices/mini/MiniRps.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"
#include "mib/MibSpecCatalogue.h"
#include "TestPaths.h"

#include <QFile>
#include <map>

namespace ovd::test {

// The built-in slave-type and protocol-version items, and items of the Mini test interface.
inline constexpr int kMiniSlaveTypeId = 0;
inline constexpr int kMiniProtocolVersionId = 5;
inline constexpr int kMiniCrcId = 16394;
inline constexpr int kMiniSerialId = 16395;
inline constexpr int kMiniVoltagesId = 16397;
inline constexpr int kMiniOutputId = 16399;
inline constexpr int kMiniLoadId = 16400;

// Takes commands without running them: a command is noted and then destroyed when AddCommand
// returns, so no answer ever comes. Tests call the polling steps themselves instead.
class TRecordingCoordinator : public IMiniCoordinator {
public:
    // The second list is optional; without it the commands' kinds are not noted. Both lists belong
    // to the caller and must outlive the coordinator.
    TRecordingCoordinator(QStringList& log, QStringList* commands = nullptr) : Log(log), Commands(commands) {}
    void SetRps(TRps&) override { Log << "SetRps"; }
    void EnableComms() override { Log << "EnableComms"; }
    void DisableComms() override { Log << "DisableComms"; }
    void RequestAlarmPoll() override { Log << "RequestAlarmPoll"; }
    void RequestDataPoll() override { Log << "RequestDataPoll"; }
    void RequestBackgroundDataPoll() override { Log << "RequestBackgroundDataPoll"; }
    void IncomingConnection(const TCommsSettings& settings) override
    {
        Log << QStringLiteral("IncomingConnection %1").arg(settings.IpHost);
    }
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        Log << "AddCommand";
        // The session-shaping commands by kind and session kind.
        if (Commands && command) {
            // The kind is found from the command's dynamic type. A forced poll with session kind 1
            // gives "force 1", and a type that matches neither cast gives "other".
            const char* kind = dynamic_cast<TCTokenCommand*>(command.get())     ? "token"
                               : dynamic_cast<TCForceDataPoll*>(command.get()) ? "force"
                                                                               : "other";
            *Commands << QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(command->SessionKind);
        }
        // The same handle for each command, so a later "CancelCommand 77" tells that a command was
        // withdrawn but not which one.
        return 77;
    }
    void CancelCommand(TCommandHandle handle) override { Log << QStringLiteral("CancelCommand %1").arg(handle); }
    QStringList& Log;
    QStringList* Commands;
};

// Installs itself as the process-wide store when constructed and puts the former one back when
// destroyed. Stores that overlap must therefore be destroyed in reverse order.
class TFakeSerialStore : public IRegisteredSerialStore {
public:
    TFakeSerialStore() : FPrevious(SetRegisteredSerialStore(this)) {}
    ~TFakeSerialStore() override { SetRegisteredSerialStore(FPrevious); }
    // The count is checked first because indexing the map would insert an empty entry. A device
    // without a stored number gives "-1", while a missing app version below gives an empty string.
    QString GetLastRegisteredSerialNumber(int rpsId) override { return Stored.count(rpsId) ? Stored[rpsId] : "-1"; }
    void SetLastRegisteredSerialNumber(int rpsId, const QString& serial) override
    {
        Writes << QStringLiteral("%1 %2").arg(rpsId).arg(serial);
        Stored[rpsId] = serial;
    }
    QString GetLastRegisteredAppVersion(int rpsId) override { return Versions.count(rpsId) ? Versions[rpsId] : QString(); }
    void SetLastRegisteredAppVersion(int rpsId, const QString& version) override
    {
        Writes << QStringLiteral("%1 version %2").arg(rpsId).arg(version);
        Versions[rpsId] = version;
    }
    // Public, so that a test can plant an earlier serial number or look at the last one without
    // adding to Writes.
    std::map<int, QString> Stored;
    std::map<int, QString> Versions;
    // Keeps each write in order, repeats included, whereas the maps hold just the latest value:
    // serial "1234" for device 7 adds "7 1234".
    QStringList Writes;

private:
    IRegisteredSerialStore* FPrevious;
};

// Logs every hook as "<tag>.<hook>"; holds a configuration, an editable and a real-time object
// (group 2), and one object read with the alarm state and in real-time group 1, while the
// interface is known. Throw makes every hook raise.
class TTestMiniElement : public TMiniElement {
public:
    // The tag tells elements apart when several share one log.
    TTestMiniElement(TMiniRps& rps, QStringList& log, QString tag = QStringLiteral("e"))
        : TMiniElement(rps), Log(log), Tag(std::move(tag))
    {
    }
    ~TTestMiniElement() override { TTestMiniElement::DestroyMibObjects(); }

    void MibSpecAvailable() override
    {
        // Runs before the objects are made, so with Throw set the exception leaves the pointers as
        // they were.
        Hook("MibSpecAvailable");
        Config = CreateConfigObject(QStringLiteral("cid-Float-Voltage"));
        Editable = CreateEditableObject(QStringLiteral("cid-Boost-Voltage"));
        Output = CreateRealTimeObject(QStringLiteral("rid-Output-Voltage"));
        RegisterRealTime2Object(Output);
        AlarmState = CreateRealTimeObject(QStringLiteral("rid-Load-Current"));
        // One object in two groups: it is read with the alarm state and again in real-time group
        // 1, and DestroyMibObjects has to undo both registrations.
        Rps.RegisterPolledObject(kPollAlarmState, AlarmState);
        RegisterRealTime1Object(AlarmState);
    }
    void DestroyMibObjects() override
    {
        // Objects leave their poll groups before they are released, or a group would keep a
        // pointer to a freed object. The checks cover an element that never saw an interface.
        if (Output)
            UnregisterRealTime2Object(Output);
        if (AlarmState) {
            Rps.UnregisterPolledObject(kPollAlarmState, AlarmState);
            UnregisterRealTime1Object(AlarmState);
        }
        ReleaseMibObject(AlarmState);
        ReleaseMibObject(Config);
        ReleaseMibObject(Editable);
        ReleaseMibObject(Output);
    }
    void Config1Available() override { Hook("Config1Available"); }
    void Config2Available() override { Hook("Config2Available"); }
    void RealTime1Available() override { Hook("RealTime1Available"); }
    void RealTime2Available() override { Hook("RealTime2Available"); }
    void AlarmStateAvailable() override { Hook("AlarmStateAvailable"); }
    void Config1Changed() override { Hook("Config1Changed"); }
    void Config2Changed() override { Hook("Config2Changed"); }
    void RealTime1Changed() override { Hook("RealTime1Changed"); }
    void RealTime2Changed() override { Hook("RealTime2Changed"); }
    void LogDatabaseChanged() override { Hook("LogDatabaseChanged"); }
    void RpsRegistered() override { Hook("RpsRegistered"); }
    void PollComplete() override { Hook("PollComplete"); }
    void ConfigCrcReset() override { Hook("ConfigCrcReset"); }

    TMibObject* Config = nullptr;
    TMibObject* Editable = nullptr;
    TMibObject* Output = nullptr;
    TMibObject* AlarmState = nullptr;
    bool Throw = false;

private:
    void Hook(const char* name)
    {
        // The line is written before the exception is raised, so the log shows that the hook was
        // reached even when it fails.
        Log << Tag + QLatin1Char('.') + QLatin1String(name);
        if (Throw)
            throw Exception(QStringLiteral("boom"));
    }
    QStringList& Log;
    QString Tag;
};

// A device model with one recording element and switches a test can set: rejected versions, comms
// enable item, Gelvo class and comms alarm. It owns its elements through Own.
class TTestMini : public TMiniRps {
public:
    explicit TTestMini(const TPollingServices& services, TMonitorType model = TMonitorType::Belko)
    {
        // The id comes first because the comms settings are made with it. Services must be set
        // before Initialise runs.
        RpsId = 7;
        Identity = CreateRpsIdentity(model);
        CommsSettings = std::make_unique<TCommsSettings>(model, RpsId);
        CommsSettings->IpHost = QStringLiteral("device");
        Services = services;
    }
    ~TTestMini() override
    {
        // The rules over the objects go before the elements release them.
        if (PendingChangeElement)
            PendingChangeElement->DestroyMibObjects();
        // The base class holds plain pointers to the elements, so they are taken out of its list
        // before Own frees them.
        for (auto& element : Own)
            RemoveElement(element.get());
    }
    void Initialise() override
    {
        TMiniRps::Initialise();
        // Each call adds one element, and Element() returns the first, so it may be used only
        // after Initialise.
        Own.push_back(std::make_unique<TTestMiniElement>(*this, Log));
        AddElement(Own.back().get());
    }
    TTestMiniElement& Element() { return *Own.front(); }
    TMiniPollingManager& Manager() { return static_cast<TMiniPollingManager&>(*PollingManager); }

    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    void CommsFailed(const QString& reason) override
    {
        // Without an alarm set by the test, failures and restorations are dropped.
        if (CommsAlarm)
            CommsAlarm->CommsFailed(reason);
    }
    void CommsRestored() override
    {
        if (CommsAlarm)
            CommsAlarm->CommsRestored();
    }
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override { versions.set(4); }
    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override { versions = Rejected; }
    std::unique_ptr<TMibObject> GetConfigCrcObject() override { return Make("cid-Config-Crc"); }
    std::unique_ptr<TMibObject> GetSerialNumberObject() override { return Make("cid-Serial-Number"); }
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override { return Make("rid-Alarm-Report"); }
    std::unique_ptr<TMibObject> GetCommsEnableObject() override
    {
        // Null stands for a device without such an item; a test that wants the item has to set the
        // flag before enabling.
        return HasCommsEnable ? Make("cid-Serial-Access") : nullptr;
    }
    bool IsGelvoClass() const override { return Gelvo; }
    void LogRealTimeValues() override { Log << "LogRealTimeValues"; }

    QStringList Log;
    TInterfaceVersions Rejected;
    bool HasCommsEnable = false;
    bool Gelvo = false;
    // Declared after Log and so destroyed before it, because the elements write to that list.
    std::vector<std::unique_ptr<TTestMiniElement>> Own;
    std::unique_ptr<TRemoteCommsAlarm> CommsAlarm;

private:
    // Needs the interface, so it can't be used before the version step of enabling has set
    // MibSpec.
    std::unique_ptr<TMibObject> Make(const char* name) { return MibSpec->CreateMibObject(QString::fromLatin1(name)); }
};

constexpr int kMiniVersion = 4;

// The enabling's interface and serial-number steps, as the device reports them.
inline void EnableMini(TMiniPollingManager& m, const QString& serial, int version = kMiniVersion)
{
    // The version goes first because it selects the interface, and the serial-number item is made
    // from that interface. EnablingComplete closes the sequence after the comms check.
    m.ProtocolVersionObject->SetIntegerValue(version);
    m.MibVersionsPolled();
    m.SerialNumberObject->SetStringValue(serial);
    m.SerialNumberPolled();
    m.CheckCommsEnabled();
    m.EnablingComplete();
}

// One complete data poll with both configuration groups.
inline void PollAllGroups(TMiniPollingManager& m)
{
    // A checksum that the test set itself is kept; 0x1234 only fills in for a missing one.
    if (!m.ConfigCrcObject->GetValueIsSet())
        m.ConfigCrcObject->SetIntegerValue(0x1234);
    // Alarm state, configuration and real-time values follow in this order, and PollComplete comes
    // last, when the groups have been reported.
    m.AlarmStatePolled();
    m.Config1Polled();
    m.Config2Polled();
    m.resetConfigCrcValue();
    m.RealTime1Polled();
    m.RealTime2Polled();
    m.PollComplete();
}

// TMini is the model's test class, made from its polling services.
template <class TMini = TTestMini>
class MiniWorldOf : public PollingWorld {
protected:
    void SetUp() override
    {
        PollingWorld::SetUp();
        // The recording factory must be in place before the model is made, so that no other
        // coordinator is created. It captures this fixture, which is why TearDown has to put the
        // former one back.
        FPrevious = SetMiniCoordinatorFactory(
            [this](TRps&, const TPollingServices&) { return std::make_unique<TRecordingCoordinator>(CoordinatorLog, &Commands); });
        InstallInterface(kMiniVersion);
        Rps = std::make_unique<TMini>(Services());
        Rps->Initialise();
    }
    void TearDown() override
    {
        // The model goes first, while the factory, the catalogue and the lists it may still write
        // to exist.
        Rps.reset();
        SetMiniCoordinatorFactory(FPrevious);
        FreeMibSpecCatalogue();
        PollingWorld::TearDown();
    }

    // The fixture's interface as version N (its major version rewritten), in the data directory.
    void InstallInterface(int version, int majorVersion = -1)
    {
        QFile fixture(FixturesPath("interfaces/MiniTest-MIB-4.xml"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray xml = fixture.readAll();
        // Version 5 alone gives Belko-MIB-5.xml with major version 5 inside; version 5 with major
        // version 4 gives the same file name with 4 inside, so that name and content disagree.
        xml.replace("version=\"4.", "version=\"" + QByteArray::number(majorVersion < 0 ? version : majorVersion) + ".");
        WriteFile(Dir() + QStringLiteral("/Belko-MIB-%1.xml").arg(version), xml);
    }
    // The enabling's interface and serial-number steps, as the device reports them.
    void Enable(const QString& serial, int version = kMiniVersion) { EnableMini(Rps->Manager(), serial, version); }
    // One complete data poll with both configuration groups.
    void DataPoll() { PollAllGroups(Rps->Manager()); }

    QStringList CoordinatorLog;
    // The token and data-poll commands queued, "token 1", "force 1".
    QStringList Commands;
    // Constructed with the fixture, so it is already the registered store when SetUp makes the
    // model.
    TFakeSerialStore Store;
    // Declared after the logs and the store, so it is destroyed before them even if TearDown did
    // not run.
    std::unique_ptr<TMini> Rps;

private:
    TMiniCoordinatorFactory FPrevious;
};
using MiniWorld = MiniWorldOf<>;

}  // namespace ovd::test
