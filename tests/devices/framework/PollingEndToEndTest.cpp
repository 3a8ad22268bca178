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
namespace {

// Data items of the test interface.
constexpr int kCrcId = 16387;
constexpr int kVersionId = 16393;
constexpr int kIdentityId = 16394;
constexpr int kSiteId = 16395;
constexpr int kFloatId = 16396;
constexpr int kDelayId = 16397;
constexpr int kAlarmId = 16404;
constexpr int kBusId = 16405;
constexpr int kLoadId = 16406;
constexpr int kTestId = 16407;
constexpr int kTestStateId = 16408;
// The hold's step.
constexpr int kHoldMs = 5000;

// Encodes a 16-bit value with the high byte first: 531 is 0x0213 and gives the bytes 02 13. Bits
// above the lower sixteen are dropped.
QByteArray Word(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value >> 8);
    bytes[1] = static_cast<char>(value & 0xFF);
    return bytes;
}

// Fills up to the field width with NULs, so two calls joined give a 32-byte item whose second text
// starts at byte 16. A longer text is kept whole and would move that start.
QByteArray Text(const char* text, int size = 16)
{
    return QByteArray(text).leftJustified(size, '\0');
}

// The model's polling manager: its lists from the test interface, its slots handing over to the
// coordinator, the CRC it last saw, registration after the first full poll.
class TTestFyrnaManager : public TStubPollingManager {
public:
    // The comms service is the default one, while the timers come from the caller. Objects is
    // filled first and then sorted into lists, because CreateMibObjects finds its entries by name.
    TTestFyrnaManager(TRps& rps, const TMibSpec& spec, TCommTimerFactory timers)
        : Rps(rps),
          Coordinator(rps, TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = std::move(timers)})
    {
        for (const char* name : {"cid-CPU-Serial-Number", "cid-Software-Version", "ccc-Configuration-CRC",
                                 "ral-Alarm-State", "csite-Site-Name", "csite-Site-Address", "clim-Float-Voltage",
                                 "clim-Alarm-Delay", "rrd-Bus-Voltage", "rctl-Battery-Test-State",
                                 "rrd-Load-Current", "rctl-Battery-Test"})
            Objects[QLatin1String(name)] = spec.CreateMibObject(QLatin1String(name));
        CreateMibObjects();
    }
    // The base lists are released in the destructor body, while Objects still owns what was added
    // to them.
    ~TTestFyrnaManager() override { FreeMibObjects(); }

    // An unknown name throws from at() and so ends the test with an exception instead of handing
    // out a null reference.
    TMibObject& Object(const char* name) { return *Objects.at(QLatin1String(name)); }

    // The order of the Add calls shows in the request log: the first test expects the item added
    // second to be read first, as with 16397 before 16396 in Config2List.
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
    // Without a value yet the result is 0; hasConfigCrcChanged therefore relies on its optional,
    // not on 0, to recognise the first poll.
    int GetConfigCrc() const override { return ConfigCrcObject->GetValueIsSet() ? ConfigCrcObject->GetIntegerValue() : 0; }
    // Gives the serial number kept by SerialNumberPolled, not the latest value read into the
    // object, which CheckIdentity may still reject.
    QString GetCpuSerialNumber() const override { return FSerial; }
    TMonitorType GetMonitorType() const override { return TMonitorType::Fyrna; }
    int GetInterfaceMajorVersion() const override { return 1; }

    void StartPolling() override { Coordinator.EnableComms(); }
    void StopPolling() override { Coordinator.DisableComms(); }
    void PollAlarmsNow() override { Coordinator.RequestAlarmPoll(); }
    void PollDataNow() override { Coordinator.RequestDataPoll(); }
    void RequestDataPoll() override { Coordinator.RequestBackgroundDataPoll(); }
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        return Coordinator.AddCommand(std::move(command));
    }
    void CancelCommand(TCommandHandle handle) override { Coordinator.CancelCommand(handle); }

    void EnablingComplete() override { Rps.EnablingComplete(); }
    void PollingStopped() override { Rps.PollingStopped(); }
    void SerialNumberPolled() override { FSerial = Object("cid-CPU-Serial-Number").GetStringValue(); }
    // Needs the serial number freshly read into the object and an earlier SerialNumberPolled to
    // compare it with.
    void CheckIdentity() override
    {
        if (Object("cid-CPU-Serial-Number").GetStringValue() != FSerial)
            throw EDontLikeThoseMibObjects(QStringLiteral("Another RPS answers."));
    }
    // Called again on later polls, so the flag is tested to register the device just once.
    void PollComplete() override
    {
        if (!Rps.Registered)
            Rps.MarkRegistered();
    }
    // With 0x1234 stored, a poll that reads 0x1234 skips the configuration and one that reads
    // 0x1235 fetches it again. Before the first resetConfigCrcValue the answer is true.
    bool hasConfigCrcChanged() override { return !FKnownCrc || *FKnownCrc != GetConfigCrc(); }
    void resetConfigCrcValue() override { FKnownCrc = GetConfigCrc(); }

    TRps& Rps;
    std::map<QString, std::unique_ptr<TMibObject>> Objects;
    // Its place after Objects matters: members are destroyed in reverse order, so the coordinator
    // goes first.
    TOvdPollingCoordinator Coordinator;

private:
    QString FSerial;
    std::optional<int> FKnownCrc;
};

class TTestFyrna : public TTestRps {
public:
    // The manager refers back to this device, so it is destroyed before the base class parts are.
    ~TTestFyrna() override { PollingManager.reset(); }
    void Initialise() override
    {
        PollingManager = std::make_unique<TTestFyrnaManager>(*this, *Spec, Timers);
        TTestRps::Initialise();
    }
    // Valid only after Initialise; before that there is no manager to refer to.
    TTestFyrnaManager& Manager() { return static_cast<TTestFyrnaManager&>(*PollingManager); }

    // The registered lambda captures nothing, so the fixture hands over the spec and the timers
    // through these statics and clears them in TearDown.
    static inline const TMibSpec* Spec = nullptr;
    static inline TCommTimerFactory Timers;
};

class PollingEndToEnd : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        const TMibSpec& spec = Catalogue.LoadFile(QStringLiteral("Fyrna-TEST-MIB-1"));
        Device = std::make_unique<TDeviceSimulator>(spec);
        Device->SetData(kVersionId, Word(1));
        Device->SetData(kIdentityId, Text("FY-0001"));
        // Length 4 is given because the leading NUL would otherwise end the data at once. The
        // object reads these bytes as 0x1234.
        Device->SetData(kCrcId, QByteArray("\x00\x00\x12\x34", 4));
        Device->SetData(kSiteId, Text("North") + Text("Hill Road"));
        Device->SetData(kFloatId, Word(531));
        Device->SetData(kDelayId, Word(30));
        Device->SetData(kAlarmId, Word(2));
        Device->SetData(kBusId, Word(532));
        Device->SetData(kLoadId, Word(16));
        Device->SetData(kTestId, QByteArray(1, 0));
        Device->SetData(kTestStateId, QByteArray(1, 0));
        CreateCommManager(CommTimers.Factory());

        // The spec belongs to Catalogue, so this pointer is good while the fixture lives; a new
        // device dereferences it when it is initialised.
        TTestFyrna::Spec = &spec;
        TTestFyrna::Timers = Timers.Factory();
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TTestFyrna>(); });
        // The cast holds because the loop above registered TTestFyrna for this monitor type.
        Rps = static_cast<TTestFyrna*>(&GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Fyrna)));
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
    }
    void TearDown() override
    {
        // Communication is stopped first, then the list, the comm manager and the simulator go, so
        // the polling side is taken down before the device it talks to. Rps is null if SetUp ended
        // early.
        if (Rps)
            Rps->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Device.reset();
        // Objects waiting in deleteLater are deleted here, before the fixture's own members are
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared so that no later test finds a pointer into this fixture's catalogue.
        TTestFyrna::Spec = nullptr;
        TTestFyrna::Timers = nullptr;
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    TOvdPollingMachine& Machine() { return *Rps->Manager().Coordinator.Machine; }
    TMibObject& Object(const char* name) { return Rps->Manager().Object(name); }
    static bool WaitFor(const std::function<bool()>& condition) { return RunUntil(condition); }
    bool WaitForState(const char* state)
    {
        // Compares the names as text, so the caller's literal need not be the same pointer as the
        // machine's.
        return WaitFor([&] { return QLatin1String(Machine().StateName()) == QLatin1String(state); });
    }
    // Enabled, the device is polled at once and registered.
    bool EnableAndPoll()
    {
        Rps->EnableComms();
        // Idle alone proves nothing, as the machine also passes through TPSIdle between enabling
        // and the first full poll. Registration is the sign that the full poll took place.
        return WaitFor([&] { return Rps->Registered && QLatin1String(Machine().StateName()) == QLatin1String("TPSIdle"); });
    }
    // A data poll the user asked for, run to its end.
    bool PollData()
    {
        // An old log entry would satisfy the wait at once, and the machine would then still be in
        // the idle state from before the request.
        Device->Log.clear();
        Rps->PollDataNow();
        return WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kIdentityId)); })
               && WaitForState("TPSIdle");
    }
    QStringList Reads() const { return Device->Log.filter(QStringLiteral("Read ")); }
    // Gathers the last error, the status text and the request log for a failure message.
    std::string Trail()
    {
        return (QStringList{Machine().LastErrorText, Rps->StatusText} + Device->Log).join(" | ").toStdString();
    }
    // A token command with a hold action; its handle.
    TCommandHandle Token(std::uint8_t holdAction, TCommandHandle holdHandle = 0)
    {
        // A release names the hold it ends through HoldHandle; a new hold leaves it at 0.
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

TEST_F(PollingEndToEnd, AnEnabledDeviceIsPolledHeldClosedAndRegisteredAndReadsConfigurationOnlyWhenItsCrcChanged)
{
    // Recording starts before communication is enabled, so the enabling states are in the trace as
    // well.
    TRecordingTrace trace;
    // Enabled, a device never read is polled at once; a hold keeps that session open.
    const TCommandHandle hold = Token(haHold);
    // The hold is already queued when the session opens, so the command step of the first full
    // poll finds it.
    Rps->EnableComms();
    ASSERT_TRUE(WaitForState("TPSHoldConnection")) << Machine().StateName() << ": " << Trail();
    // One full poll in order: serial number, CRC, alarm state, three configuration items and three
    // real-time items. Site name and address share item 16395, so nine reads cover ten objects.
    // With the three reads of enabling the log holds twelve, and 16394 and 16404 appear twice.
    const QStringList allReads = {"Read 16394", "Read 16387", "Read 16404", "Read 16395", "Read 16397",
                                  "Read 16396", "Read 16408", "Read 16405", "Read 16406"};
    // Enabling read the interface version, the serial number and the alarm state.
    EXPECT_EQ(Reads(), QStringList({"Read 16393", "Read 16394", "Read 16404"}) + allReads);
    // The polling work is done by now, so a client still connected shows that the hold keeps the
    // line open.
    EXPECT_TRUE(Device->HasClient());
    Token(haRelease, hold);
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    QStringList states;
    // Cuts each transition line down to the state name: the part after the arrow, up to the first
    // semicolon.
    for (const QString& line : trace.Lines.filter("  -> "))
        states << line.section("  -> ", 1).section(';', 0, 0);
    // The states up to the first TPSIdle belong to enabling and are skipped. TPSProcessCommands
    // appears on both sides of the hold, because the release is itself a command that has to be
    // processed before the session closes.
    EXPECT_EQ(states.mid(states.indexOf("TPSIdle") + 1),
              (QStringList{"TPSCheckIdentity", "TPSGetCRC", "TPSGetAlarmState", "TPSClearAlarmReportFlag",
                           "TPSProcessAlarmCommands", "TPSAlarmPollComplete", "TPSGetConfig1", "TPSGetConfig2",
                           "TPSGetRealTime1", "TPSGetRealTime2", "TPSProcessCommands", "TPSHoldConnection",
                           "TPSProcessCommands", "TPSCloseSession", "TPSSessionClosed", "TPSIdle"}));
    EXPECT_TRUE(Rps->Registered);
    // Both texts come from the one 32-byte item and are expected without their NUL padding.
    EXPECT_EQ(Object("csite-Site-Name").GetStringValue(), "North");
    EXPECT_EQ(Object("csite-Site-Address").GetStringValue(), "Hill Road");
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 531);
    EXPECT_EQ(Object("clim-Alarm-Delay").GetIntegerValue(), 30);
    EXPECT_EQ(Object("ral-Alarm-State").GetIntegerValue(), 2);
    EXPECT_EQ(Object("rrd-Bus-Voltage").GetIntegerValue(), 532);
    EXPECT_EQ(Object("rrd-Load-Current").GetIntegerValue(), 16);
    EXPECT_EQ(Object("ccc-Configuration-CRC").GetIntegerValue(), 0x1234);
    // The poll is expected to leave two files in the data directory, one of them with c1- and the
    // serial number in its name.
    const QStringList caches = QDir(GetAppConfig().GetRpsDataDirectory()).entryList(QDir::Files);
    EXPECT_EQ(caches.size(), 2) << caches.join(", ").toStdString();
    EXPECT_EQ(caches.filter("c1-FY-0001").size(), 1) << caches.join(", ").toStdString();

    // The same CRC: no configuration item is read; a hold that nothing releases times out.
    Token(haHold);
    Device->Log.clear();
    // The stored CRC is still 0x1234, so the nine reads shrink to six: 16395, 16397 and 16396 drop
    // out.
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForState("TPSHoldConnection")) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Reads(), (QStringList{"Read 16394", "Read 16387", "Read 16404", "Read 16408", "Read 16405", "Read 16406"}));
    // Fires the hold's timer by hand, which ends the hold without a real wait of five seconds.
    ASSERT_TRUE(Timers.Fire(kHoldMs));
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();

    // A changed CRC: both groups are read again.
    Device->SetData(kCrcId, QByteArray("\x00\x00\x12\x35", 4));
    // The new voltage can reach the object only because the CRC changes too; with the old CRC the
    // configuration groups would be skipped and 531 would remain.
    Device->SetData(kFloatId, Word(540));
    ASSERT_TRUE(PollData()) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Reads(), allReads);
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 540);
}

TEST_F(PollingEndToEnd, ADroppedLineFailsTheSessionAndItsCommandsAndTheRetryReconnects)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();

    // The callback captures this list by reference, so it is declared before the command and must
    // outlive it.
    QStringList failures;
    auto waiting = std::make_unique<TCGetObjectList>(*Rps->PollingManager->RealTime1List);
    waiting->SetOnFailure([&failures](TCommandHandle, const QString& text) { failures << text; });
    Rps->AddCommand(std::move(waiting));
    // Armed while the machine is idle, so the request that gets dropped belongs to the poll
    // started below.
    Device->DropNextRequest();
    // Started after the successful first poll, so the count of SessionError lines covers the
    // failing session alone.
    TRecordingTrace trace;
    Rps->PollDataNow();
    ASSERT_TRUE(WaitFor([&] { return !failures.isEmpty(); })) << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(trace.Lines.filter("SessionError(").size(), 1) << trace.Lines.join("\n").toStdString();
    // Comparing with a one-element list checks two things: the waiting command failed exactly
    // once, and it received the same text as the machine's last error.
    EXPECT_EQ(failures, QStringList{Machine().LastErrorText});
    EXPECT_FALSE(failures.first().isEmpty());
    EXPECT_EQ(Rps->Manager().Coordinator.DataStatusState, csError);

    // The retry interval has passed (and with it the alarm poll's, of the same length).
    Device->Log.clear();
    // Both timers have the same length, so the interval cannot tell them apart, and the loop below
    // fires until no timer of that length is left.
    EXPECT_EQ(Timers.Running(), (std::vector<int>{kRetryMs, kRetryMs}));
    while (Timers.Fire(kRetryMs)) {
    }
    // The load current is the last item of a data poll. Waiting for its read first keeps the idle
    // check below from matching the idle state that preceded the retry.
    ASSERT_TRUE(WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kLoadId)); }))
        << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    // The successful retry has to clear the csError left by the dropped session.
    EXPECT_EQ(Rps->Manager().Coordinator.DataStatusState, csNone);
}

TEST_F(PollingEndToEnd, ASetProcessStateCommandCompletesOnceTheDeviceShowsTheNewState)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    // A reference to the manager's own polled object, so the value the command reads back is
    // visible here.
    TMibObject& state = Object("rctl-Battery-Test-State");
    ASSERT_EQ(state.GetIntegerValue(), 0);

    // The test starts on the device.
    Device->SetData(kTestStateId, QByteArray(1, 1));
    // Changed after the first poll, so the objects still hold 0 and 532. The new values 1 and 520
    // can only arrive through reads made from here on.
    Device->SetData(kBusId, Word(520));
    // The value to write goes into a clone, which leaves the manager's own control object
    // unchanged.
    auto control = TMibObject::CreateClone(Object("rctl-Battery-Test"));
    control->SetIntegerValue(1);
    TMibObjectList followUps;
    followUps.Add(&Object("rrd-Bus-Voltage"));
    auto command = std::make_unique<TCMiniSetProcessState>(*control, &followUps, state);
    // No poll is requested in this test; the command itself has to bring about the session.
    command->SessionKind = skConnectNow;
    // Stays empty until one of the callbacks runs. Recording failures here too ends the wait early
    // and puts the reason into the comparison with "success".
    QString outcome;
    command->SetOnSuccess([&outcome](TCommandHandle) { outcome = "success"; });
    command->SetOnFailure([&outcome](TCommandHandle, const QString& text) { outcome = "failure " + text; });
    Device->Log.clear();
    Rps->AddCommand(std::move(command));
    ASSERT_TRUE(WaitFor([&] { return !outcome.isEmpty(); })) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(outcome, "success");
    // The simulator now holds the written byte, 1 in place of the 0 from SetUp, so the command did
    // reach the device.
    EXPECT_EQ(Device->Data(kTestId), QByteArray(1, 1));
    EXPECT_EQ(state.GetIntegerValue(), 1);
    EXPECT_EQ(Object("rrd-Bus-Voltage").GetIntegerValue(), 520);
    // Keeps reads and writes of 16405, 16407 and 16408: bus voltage, test control and test state.
    const QStringList steps = Device->Log.filter(QRegularExpression("^(Read|Write) 1640[578]$"));
    // Reads before the write belong to the poll and are cut off. What remains shows the order:
    // write the control, read the state until it matches, here at the first read, then read the
    // follow-up object.
    EXPECT_EQ(steps.mid(steps.indexOf("Write 16407")), (QStringList{"Write 16407", "Read 16408", "Read 16405"}));
    // Lets the session close before TearDown starts to take the objects apart.
    ASSERT_TRUE(WaitForState("TPSIdle"));
}

}  // namespace
}  // namespace ovd::test
