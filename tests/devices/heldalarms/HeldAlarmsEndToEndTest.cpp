// Every family's devices show the alarms their controller holds, as an operator meets them: a device
// and its node as placed on a map, its comms set as the properties dialog sets them, polled against
// simulated controllers over loopback TCP with the installation's interface files, on an upgraded
// copy of the installed database. An alarm already active when polling starts, an alarm of the
// controller a device is pointed at after its first one's serial number was taken by another
// device, and an alarm of the controller that replaced its first one, are each in the device's alarm
// list and the global one, light the node's lamp and have their event row after one alarm poll; so
// does an alarm raised later.

#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "polling/PollingWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "app/model/NodeClassTable.h"
#include "app/model/RpsRootNode.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/caspe/pages/CaspeNode.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/FyrnaPollingManager.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/LiskoPollingManager.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/pages/LiskoNode.h"
#include "devices/mini/MiniPollingManager.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/pages/MorraNode.h"
#include "devices/ryndo/RyndoModels.h"
#include "devices/ryndo/common/RyndoPontal.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/AbrinDevice.h"
#include "simulator/BelkoDevice.h"
#include "simulator/CaspeDevice.h"
#include "simulator/FyrnaDevice.h"
#include "simulator/HandServed.h"
#include "simulator/ItemText.h"
#include "simulator/LiskoDevice.h"
#include "simulator/MorraDevice.h"
#include "simulator/RyndoChannels.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"
#include "TestPaths.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <QDir>
#include <array>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// A family's controller as the simulator serves it, and two of its alarms: each as the line that
// raises it at the simulator and by the description the program gives it.
struct TFamily {
    const char* Name;
    TMonitorType Model;
    // A Fyrna's configuration interface and its real-time interface; the others' interface.
    int Version;
    int RealTime = 0;
    TCommProtocol Protocol = cpTarselP;
    // Items typed before the controller is first polled ("ITEM INDEX VALUE"): the alarms below
    // mapped to raise an alarm.
    std::array<const char*, 2> Setup{};
    const char* First;
    const char* FirstShown;
    const char* Later;
    const char* LaterShown;
};

void PrintTo(const TFamily& family, std::ostream* out)
{
    *out << family.Name;
}

const TFamily kFamilies[] = {
    {.Name = "FyrnaOlderInterface", .Model = Fyrna, .Version = 150, .RealTime = 39,
     .First = "alarm Mains-Fail on", .FirstShown = "Mains-Fail", .Later = "alarm Door on", .LaterShown = "Door"},
    {.Name = "FyrnaPackedInterface", .Model = Fyrna, .Version = 150, .RealTime = 106,
     .First = "alarm Mains-Fail on", .FirstShown = "Mains-Fail", .Later = "alarm Door on", .LaterShown = "Door"},
    {.Name = "Hesta", .Model = Hesta, .Version = 68,
     .First = "alarm Rectifier-Fail on", .FirstShown = "Rectifier Fail", .Later = "alarm Battery-Low on", .LaterShown = "Battery Low"},
    {.Name = "Kemba", .Model = Kemba, .Version = 56,
     .First = "alarm Mains-Failure on", .FirstShown = "Mains Failure", .Later = "alarm Battery-Low on", .LaterShown = "Battery Low"},
    {.Name = "Jarol", .Model = Jarol, .Version = 14,
     .First = "alarm Mains-Failure on", .FirstShown = "Mains Failure", .Later = "alarm Battery-Low on", .LaterShown = "Battery Low"},
    {.Name = "Gelvo", .Model = Gelvo, .Version = 20,
     .First = "alarm mains-fail on", .FirstShown = "Mains Fail", .Later = "alarm battery-low on", .LaterShown = "Battery Low"},
    {.Name = "Belko", .Model = Belko, .Version = 6, .Setup = {"cat-LED-Mapping 22 51"},
     .First = "alarm mains-fail on", .FirstShown = "System, Mains Fail", .Later = "alarm door-open on",
     .LaterShown = "System, Door Open"},
    {.Name = "Abrin", .Model = Abrin, .Version = 7,
     .First = "alarm Mains-Fail on", .FirstShown = "Mains Fail", .Later = "alarm Fan-Fail on", .LaterShown = "Fan Fail"},
    {.Name = "Caspe", .Model = Caspe, .Version = 6, .Setup = {"cat-LED-Mapping 1 53", "cat-LED-Mapping 30 53"},
     .First = "alarm mains-fail on", .FirstShown = "Mains Fail", .Later = "alarm door-open on", .LaterShown = "Door Open"},
    {.Name = "Lisko", .Model = Lisko, .Version = 2, .Protocol = cpLisko,
     .First = "alarm mains-fail on", .FirstShown = "Mains Fail", .Later = "alarm rectifier-fail on", .LaterShown = "Rectifier Fail"},
    {.Name = "Morra", .Model = Morra, .Version = 5,
     .First = "alarm Battery-High-Voltage on", .FirstShown = "Battery High Voltage", .Later = "alarm Battery-Discharge on",
     .LaterShown = "Battery Discharge"},
};

// How many of the controller's last requests a failure shows.
constexpr qsizetype kTrailRequests = 40;

// The devices' own poll intervals, apart from the retry after a failed session.
constexpr int kAlarmIntervalSeconds = 3000;
constexpr int kDataIntervalSeconds = 6000;

// The Fyrna's four system alarms, each enabled and labelled; the first urgent.
const char* const kFyrnaLabels[] = {"Mains-Fail", "Door", "Fuse-Fail", "Fan-Fail"};

// One simulated controller on a port of its own.
struct TController {
    std::unique_ptr<TDeviceSimulator> Device;
    TServedSpecs Specs;
    quint16 Port = 0;
};

// A Fyrna controller's system alarms as the interfaces give them: each state and label cell, and the
// configuration bits of the packed interface (bit i-1 urgent, bit N+i-1 non-urgent).
void ConfigureFyrnaAlarms(TDeviceSimulator& device)
{
    constexpr int kAlarms = static_cast<int>(std::size(kFyrnaLabels));
    quint16 bits = 0;
    for (int n = 1; n <= kAlarms; ++n) {
        const bool urgent = n == 1;
        device.SetCell(kFyrnaSystemAlarmStatusId, n, QByteArray(1, 20));
        device.SetCell(kFyrnaSystemAlarmLabelId, n, FyrnaText(kFyrnaLabels[n - 1]));
        device.SetCell(kFyrnaSystemAlarmUrgencyId, n, QByteArray(1, static_cast<char>(urgent ? 210 : 211)));
        device.SetCell(kFyrnaSystemAlarmStateId, n, QByteArray(1, 1));
        bits |= static_cast<quint16>(1u << (urgent ? n - 1 : kAlarms + n - 1));
    }
    QByteArray packed(2, '\0');
    packed[0] = static_cast<char>(bits >> 8);
    packed[1] = static_cast<char>(bits & 0xFF);
    device.SetData(kFyrnaAlarmConfigurationBitsId, packed);
}

class HeldAlarmsEndToEnd : public EventLogTest, public ::testing::WithParamInterface<TFamily> {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        FreeMibSpecCatalogue();
        // What scripts/run puts in a new data directory, the interface files built from their
        // sources, and the Fyrna files of the project's fixtures.
        const QString data = GetAppConfig().GetDataPath();
        for (const QString& file : QDir(SourcePath("data/interfaces")).entryList(QDir::Files))
            QFile::copy(SourcePath("data/interfaces/") + file, data + file);
        const QString built = QDir::cleanPath(BuiltFixturesPath("../interfaces")) + QLatin1Char('/');
        for (const QString& file : QDir(built).entryList({"*.bin"}))
            QFile::copy(built + file, data + file);
        for (const QString& file : QDir(FixturesPath("interfaces")).entryList({"Fyrna-*-MIB-*.xml"})) {
            QFile::remove(data + file);
            QFile::copy(FixturesPath("interfaces/") + file, data + file);
        }
        Served = std::make_unique<TMibSpecCatalogue>(data);
        Served->SetFileReader(std::make_unique<TMibSpecFileReader>());
        RegisterFyrnaModel();
        RegisterRyndoModels();
        RegisterBelkoModel();
        RegisterAbrinModel();
        RegisterCaspeModel();
        RegisterLiskoModel();
        RegisterMorraModel();
        ResetNodeClassTable();
        RegisterFyrnaNode();
        RegisterRyndoNodes();
        RegisterBelkoNode();
        RegisterAbrinNode();
        RegisterCaspeNode();
        RegisterLiskoNode();
        RegisterMorraNode();
        FreeGlobalAlarmList();
        UseAlarmList();
        FPreviousStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        CreateCommManager(CommTimers.Factory());
        // The polling engine's timers are the test's: only the polls it asks for run.
        const TPollingServices services{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        TFyrna::SetNextServices(services);
        TRyndoPontal::SetNextServices(services);
        TBelko::SetNextServices(services);
        TAbrin::SetNextServices(services);
        TCaspe::SetNextServices(services);
        TLisko::SetNextServices(services);
        TMorra::SetNextServices(services);
    }
    void TearDown() override
    {
        Nodes.clear();
        StopListedDevices();
        Controllers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFyrna::SetNextServices(std::nullopt);
        TRyndoPontal::SetNextServices(std::nullopt);
        TBelko::SetNextServices(std::nullopt);
        TAbrin::SetNextServices(std::nullopt);
        TCaspe::SetNextServices(std::nullopt);
        TLisko::SetNextServices(std::nullopt);
        TMorra::SetNextServices(std::nullopt);
        SetRegisteredSerialStore(FPreviousStore);
        FreeGlobalAlarmList();
        ResetNodeClassTable();
        Served.reset();
        FreeMibSpecCatalogue();
        EventLogTest::TearDown();
    }

    const TFamily& Family() const { return GetParam(); }

    // A controller of the family with the serial number of that number, on that port or a free one.
    TController& Serve(int number, quint16 port = 0)
    {
        const TFamily& f = Family();
        auto controller = std::make_unique<TController>();
        if (f.Model == Fyrna) {
            const TMibSpec& config = Served->LoadInterface(Fyrna, f.Version, false);
            const TMibSpec& realTime = Served->LoadInterface(Fyrna, f.RealTime, true);
            controller->Device = std::make_unique<TDeviceSimulator>(config);
            controller->Device->AddInterface(realTime);
            controller->Specs = {&config, &realTime};
            FillFyrnaDevice(*controller->Device, f.Version, f.RealTime);
            ConfigureFyrnaAlarms(*controller->Device);
            controller->Device->SetData(kFyrnaSerialId, FyrnaText(QStringLiteral("FY-%1").arg(number, 4, 10, QLatin1Char('0')).toLatin1()));
        } else {
            const TMibSpec& spec = Served->LoadInterface(f.Model, f.Version, false);
            controller->Specs = {&spec};
            const QByteArray serial = NumberedSerial(MonitorTypeName(f.Model), number);
            if (f.Protocol == cpLisko) {
                controller->Device = std::make_unique<TDeviceSimulator>(spec, 1, TDeviceSimulator::TProtocol::Lisko);
                TDeviceSimulator& device = *controller->Device;
                FillLiskoDevice(device, spec, f.Version);
                device.OnWritten = [&device, &spec](int dataId) { LiskoDeviceWritten(device, spec, dataId); };
                device.OnRead = [&device, &spec](int dataId) { LiskoDeviceRead(device, spec, dataId); };
                QString error;
                EXPECT_TRUE(SetItemFromText(device, spec, QStringLiteral("cp-Serial-Number ") + QString::fromLatin1(serial), error))
                    << error.toStdString();
            } else {
                controller->Device = std::make_unique<TDeviceSimulator>(spec);
                TDeviceSimulator& device = *controller->Device;
                switch (f.Model) {
                case Belko:
                    FillBelkoDevice(device, spec, f.Version);
                    break;
                case Abrin:
                    FillAbrinDevice(device, spec, f.Version);
                    break;
                case Caspe:
                    FillCaspeDevice(device, spec, f.Version);
                    break;
                case Morra:
                    FillMorraDevice(device, spec, f.Version);
                    break;
                default:
                    FillRyndoDevice(device, spec, SlaveDeviceTypeOf(f.Model), f.Version, serial);
                    FillRyndoMeasurements(device, spec);
                    FillRyndoGelvoChannels(device, spec);
                    break;
                }
                NameEmptyAlarmSlots(device, controller->Specs);
                EXPECT_TRUE(SetServedSerial(device, controller->Specs, serial));
            }
        }
        for (const char* line : f.Setup)
            if (line)
                Type(*controller, line);
        controller->Port = controller->Device->ListenTcp(port);
        EXPECT_NE(controller->Port, 0);
        Controllers.push_back(std::move(controller));
        return *Controllers.back();
    }
    // A line typed to the simulator: an alarm by its name, or an item's value.
    static void Type(TController& controller, const QString& line)
    {
        QString message;
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 3 && words[0] == QLatin1String("alarm")) {
            ASSERT_TRUE(SetNamedAlarm(*controller.Device, controller.Specs, words[1], words[2] == QLatin1String("on"), message))
                << message.toStdString();
            return;
        }
        for (const TMibSpec* spec : controller.Specs)
            if (SetItemFromText(*controller.Device, *spec, line, message))
                return;
        FAIL() << line.toStdString() << ": " << message.toStdString();
    }
    static void Type(TController& controller, const char* line) { Type(controller, QString::fromLatin1(line)); }
    // The line that clears the alarm the line raises.
    static QString ClearingLine(const char* line)
    {
        return QString::fromLatin1(line).replace(QLatin1String(" on"), QLatin1String(" off"));
    }

    // A device of the family with its node, as placed on a map, and its row; its id.
    int Place()
    {
        const TDeviceNodeClass* nodeClass = FindDeviceNodeClass(Family().Model);
        if (!nodeClass) {
            ADD_FAILURE() << "no node class";
            return 0;
        }
        TRps& rps = GetRpsList().AddNewRps(nodeClass->DefaultIdentity ? nodeClass->DefaultIdentity()
                                                                      : CreateRpsIdentity(Family().Model));
        rps.Name = QStringLiteral("%1 %2").arg(QLatin1String(Family().Name)).arg(rps.RpsId);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, '%2')").arg(rps.RpsId).arg(rps.Name)});
        Nodes[rps.RpsId] = TRpsRootNode::Create(*nodeClass, rps.Name, rps, nullptr);
        return rps.RpsId;
    }
    // The device's comms as the properties dialog applies them: TCP to that port, on or off; the
    // expected serial number cleared when asked.
    void SetComms(int rpsId, quint16 port, bool enabled, bool clearSerial = false)
    {
        TRps& rps = Listed(rpsId);
        std::unique_ptr<TRpsProperties> props = rps.GetProperties();
        props->CommsEnabled = enabled;
        props->CommsSettings.LinkType = ltEthernet;
        props->CommsSettings.Protocol = Family().Protocol;
        props->CommsSettings.Address = QStringLiteral("1");
        props->CommsSettings.IpHost = QStringLiteral("127.0.0.1");
        props->CommsSettings.IpPort = QString::number(port);
        if (clearSerial)
            props->CommsSettings.SerialNumber.clear();
        // Poll intervals of their own: a retry's timer is then known by its interval.
        props->PollingRates.UseDefaults = false;
        props->PollingRates.AlarmInterval = kAlarmIntervalSeconds;
        props->PollingRates.DataInterval = kDataIntervalSeconds;
        ASSERT_TRUE(rps.ValidateProperties(*props));
        rps.SetProperties(*props);
        if (!enabled) {
            ASSERT_TRUE(RunUntil([&] { return !Listed(rpsId).Stopping; }));
        }
    }

    // The list's device of that id: a Fyrna is replaced by its release's class as it registers.
    static TRps& Listed(int rpsId)
    {
        TRps* rps = GetRpsList().FindRps(rpsId);
        if (!rps)
            throw Exception(QStringLiteral("No such device"));
        return *rps;
    }
    static TOvdPollingMachine& Machine(TRps& rps)
    {
        if (auto* fyrna = dynamic_cast<TFyrnaPollingManager*>(rps.PollingManager.get()))
            return *fyrna->Coordinator->Machine;
        if (auto* lisko = dynamic_cast<TLiskoPollingManager*>(rps.PollingManager.get()))
            return *lisko->Coordinator->Machine;
        auto& mini = dynamic_cast<TMiniPollingManager&>(*rps.PollingManager);
        return *dynamic_cast<TOvdMiniCoordinator&>(*mini.Coordinator).Coordinator.Machine;
    }
    static bool Idle(int rpsId) { return QLatin1String(Machine(Listed(rpsId)).StateName()) == QLatin1String("TPSIdle"); }
    // The polling state, its last error and the device's status, with the newest requests the
    // controller served.
    std::string Trail(int rpsId) const
    {
        TRps& rps = Listed(rpsId);
        const QStringList requests = Controllers.empty() ? QStringList() : Controllers.back()->Device->Log;
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText}
                + requests.mid(std::max<qsizetype>(0, requests.size() - kTrailRequests)))
            .join(" | ")
            .toStdString();
    }
    // A line the device held to a controller that has gone drops its first request, as a real one
    // does: the retry after it comes at once.
    bool WaitForRegistered(int rpsId)
    {
        return RunUntil([&] { return Listed(rpsId).Registered && Idle(rpsId); },
                        [&] { Timers.FireEach(RegistrationRetryIntervalMs()); });
    }
    // An alarm poll, as "Refresh Alarms" asks for it, whose read of the alarm state began after the
    // request, to its end and the machine idle: the poll of a session already open when it was asked
    // (a data poll's, which polls the alarms first) may have read the state before it.
    bool PollAlarmsOnce(int rpsId, const TController& controller)
    {
        TOvdPollingMachine& machine = Machine(Listed(rpsId));
        auto finished = machine.OnAlarmPollFinished;
        bool polled = false;
        const std::uint64_t readsBefore = machine.AlarmStateReads;
        machine.OnAlarmPollFinished = [&] {
            polled = polled || machine.AlarmStateReads > readsBefore;
            finished();
        };
        const qsizetype asked = controller.Device->Log.size();
        Listed(rpsId).PollAlarmsNow();
        const bool done = RunUntil([&] { return polled && controller.Device->Log.size() > asked && Idle(rpsId); });
        machine.OnAlarmPollFinished = std::move(finished);
        return done;
    }

    // A device placed on the controller's port, registered and polled for alarms once; 0 when that
    // failed.
    int PlacePolled(const TController& controller)
    {
        const int id = Place();
        SetComms(id, controller.Port, true);
        if (!WaitForRegistered(id) || !PollAlarmsOnce(id, controller)) {
            ADD_FAILURE() << Trail(id);
            return 0;
        }
        return id;
    }

    // The alarm is no longer active in the device's list.
    static bool NoLongerActive(int rpsId, const char* description)
    {
        TRpsAlarmList* own = Listed(rpsId).GetRpsAlarmList();
        for (int i = 0; own && i < own->GetCount(); ++i)
            if (own->GetAlarm(i)->IsActive() && own->GetAlarm(i)->GetDescription() == QLatin1String(description))
                return false;
        return true;
    }
    // The controller's first alarm is cleared, and is seen so at one alarm poll; the later one then
    // raised is shown at the next.
    void ClearThenRaiseLater(int rpsId, TController& controller)
    {
        Type(controller, ClearingLine(Family().First));
        ASSERT_TRUE(PollAlarmsOnce(rpsId, controller)) << Trail(rpsId);
        EXPECT_TRUE(NoLongerActive(rpsId, Family().FirstShown)) << Trail(rpsId);
        Type(controller, Family().Later);
        ASSERT_TRUE(PollAlarmsOnce(rpsId, controller)) << Trail(rpsId);
        EXPECT_TRUE(Shown(rpsId, Family().LaterShown));
    }

    // The alarm is active in the device's alarm list and the global one, the node's lamp shows the
    // list's state, and its event row says it became active.
    ::testing::AssertionResult Shown(int rpsId, const char* description)
    {
        TRps& rps = Listed(rpsId);
        TRpsAlarmList* own = rps.GetRpsAlarmList();
        const TAlarm* found = nullptr;
        QStringList listed;
        for (int i = 0; own && i < own->GetCount(); ++i) {
            const TAlarm* alarm = own->GetAlarm(i);
            listed << alarm->GetDescription() + (alarm->IsActive() ? QStringLiteral(" (active)") : QString());
            if (alarm->IsActive() && alarm->GetDescription() == QLatin1String(description))
                found = alarm;
        }
        if (!found)
            return ::testing::AssertionFailure() << description << " is not active in the device's list: "
                                                 << listed.join(QStringLiteral(", ")).toStdString() << " | " << Trail(rpsId);
        if (!GetGlobalAlarmList().Contains(*found))
            return ::testing::AssertionFailure() << description << " is not in the global alarm list";
        const TNode* node = Nodes.count(rpsId) ? Nodes[rpsId].get() : nullptr;
        if (!node || node->AlarmState == 0 || node->AlarmState != own->GetAlarmState())
            return ::testing::AssertionFailure() << "the node's lamp shows " << (node ? node->AlarmState : -1) << ", the list "
                                                 << int(own->GetAlarmState());
        WaitForWriter();
        const QStringList rows = Rows(QStringLiteral("SELECT s.Description FROM EventLog e JOIN SystemAlarm s ON s.EventID = e.EventID "
                                                     "WHERE e.RpsID = %1 AND s.StateID = 1")
                                          .arg(rpsId));
        if (!rows.contains(QLatin1String(description)))
            return ::testing::AssertionFailure() << description << " has no active event row: " << rows.join(QStringLiteral(", ")).toStdString();
        return ::testing::AssertionSuccess();
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    std::unique_ptr<TMibSpecCatalogue> Served;
    std::vector<std::unique_ptr<TController>> Controllers;
    std::map<int, std::unique_ptr<TRpsRootNode>> Nodes;

private:
    IRegisteredSerialStore* FPreviousStore = nullptr;
};

TEST_P(HeldAlarmsEndToEnd, AnAlarmActiveWhenPollingStartsIsShownAtTheFirstAlarmPoll)
{
    TController& controller = Serve(1);
    Type(controller, Family().First);
    const int id = Place();
    SetComms(id, controller.Port, true);
    ASSERT_TRUE(WaitForRegistered(id)) << Trail(id);
    ASSERT_TRUE(PollAlarmsOnce(id, controller)) << Trail(id);
    EXPECT_TRUE(Shown(id, Family().FirstShown));
}

TEST_P(HeldAlarmsEndToEnd, ADevicePointedAtAnotherControllerAfterADuplicateSerialNumberShowsItsAlarms)
{
    // Two controllers report serial number 1: the second device to reach one is refused.
    TController& first = Serve(1);
    TController& twin = Serve(1);
    TController& third = Serve(3);
    const int holder = Place();
    SetComms(holder, first.Port, true);
    ASSERT_TRUE(WaitForRegistered(holder)) << Trail(holder);
    const int id = Place();
    SetComms(id, twin.Port, true);
    ASSERT_TRUE(RunUntil([&] { return Listed(id).StatusText.contains(QStringLiteral("Duplicate Serial Number Detected")); }))
        << Trail(id);

    // Comms off, the port of a controller of its own, comms on: as the operator does it.
    Type(third, Family().First);
    SetComms(id, twin.Port, false);
    SetComms(id, third.Port, true);
    ASSERT_TRUE(WaitForRegistered(id)) << Trail(id);
    ASSERT_TRUE(PollAlarmsOnce(id, third)) << Trail(id);
    EXPECT_TRUE(Shown(id, Family().FirstShown));
    ClearThenRaiseLater(id, third);
}

TEST_P(HeldAlarmsEndToEnd, ADeviceWhoseControllerIsReplacedShowsTheNewControllersAlarms)
{
    TController& first = Serve(1);
    const int id = PlacePolled(first);
    ASSERT_NE(id, 0);

    // With the comms off, the controller is replaced by one on the same line that holds an alarm;
    // the operator takes its serial number as the device's.
    const quint16 port = first.Port;
    SetComms(id, port, false);
    Controllers.clear();
    TController& second = Serve(2, port);
    Type(second, Family().First);
    SetComms(id, port, true, true);
    ASSERT_TRUE(WaitForRegistered(id)) << Trail(id);
    ASSERT_TRUE(PollAlarmsOnce(id, second)) << Trail(id);
    EXPECT_TRUE(Shown(id, Family().FirstShown));
    ClearThenRaiseLater(id, second);
}

// In a plant of more TCP devices than the connection limit, a device re-pointed at a controller
// whose address falls on its old one's line registers with that controller and shows what it holds:
// the socket to the old controller is not kept for it.
TEST_P(HeldAlarmsEndToEnd, ADevicePointedAtAnAddressOnItsOldLineRegistersWithThatController)
{
    const int limit = GetAppConfig().GetTcpSimultaneousConnectionLimit();
    ASSERT_GT(limit, 0);
    ResetConnectionLimitHosts();
    TController& first = Serve(1);
    const int id = PlacePolled(first);
    ASSERT_NE(id, 0);
    const QString firstSerial = Listed(id).LastSerialNumber;
    const QString line = Listed(id).CommsSettings->GetPortKey();

    // The other addresses of the plant take the other lines, so that the next one shares the first's.
    for (int n = 1; n < limit; ++n) {
        TCommsSettings other(Family().Model, 0);
        other.LinkType = ltEthernet;
        other.IpHost = QStringLiteral("192.0.2.%1").arg(n);
        other.IpPort = QStringLiteral("4001");
        other.GetPortKey();
    }
    TController& second = Serve(2);
    Type(second, Family().First);
    SetComms(id, first.Port, false);
    SetComms(id, second.Port, true, true);
    ASSERT_EQ(Listed(id).CommsSettings->GetPortKey(), line);
    ASSERT_TRUE(WaitForRegistered(id)) << Trail(id);
    ASSERT_NE(Listed(id).LastSerialNumber, firstSerial) << Trail(id);
    ASSERT_TRUE(PollAlarmsOnce(id, second)) << Trail(id);
    EXPECT_EQ(Listed(id).CommsSettings->ExpectedSerialNumber, Listed(id).LastSerialNumber);
    EXPECT_TRUE(Shown(id, Family().FirstShown));
}

// "Refresh Alarms" asked as a data poll ends the alarm part of its session, whose read of the alarm
// state came before an alarm the controller then raised: the alarms are read again.
TEST_P(HeldAlarmsEndToEnd, AnAlarmRefreshAskedAsADataPollEndsItsAlarmPartReadsTheAlarmsAgain)
{
    TController& controller = Serve(1);
    const int id = PlacePolled(controller);
    ASSERT_NE(id, 0);

    TOvdPollingMachine& machine = Machine(Listed(id));
    auto finished = machine.OnAlarmPollFinished;
    bool asked = false;
    machine.OnAlarmPollFinished = [&] {
        if (!asked && (machine.MetaState == msDataPoll || machine.MetaState == msDataPollWithoutBckgndCmds)) {
            asked = true;
            Type(controller, Family().First);
            Listed(id).PollAlarmsNow();
        }
        finished();
    };
    Listed(id).PollDataNow();
    const bool shown = RunUntil([&] { return asked && !NoLongerActive(id, Family().FirstShown) && Idle(id); });
    machine.OnAlarmPollFinished = std::move(finished);
    ASSERT_TRUE(shown) << Trail(id);
    EXPECT_TRUE(Shown(id, Family().FirstShown));
}

INSTANTIATE_TEST_SUITE_P(Families, HeldAlarmsEndToEnd, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<TFamily>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ovd::test

