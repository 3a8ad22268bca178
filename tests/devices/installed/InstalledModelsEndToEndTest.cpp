// Every model the README lists, tried as the README tells a person to: the installation's interface
// files in a new data directory (as scripts/run puts them there), a device of the model pointed at
// the simulator program serving it, and a Pontal over a Fyrna, a Kemba and a Belko. Each registers
// and its values are read; the Pontal's groups fill with its members' channels. An installed file
// and the simulator that drift apart fail here.

#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "db/facade/EventLogFixture.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/belko/BelkoModel.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/SimulatorLine.h"
#include "devices/fyrna/FyrnaModel.h"
#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "devices/ryndo/RyndoModels.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpecCatalogue.h"
#include "TestPaths.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <set>
#include <tuple>

namespace ovd::test {
namespace {

using enum TMonitorType;

// A model as the README starts its simulator.
struct TTried {
    const char* Name;
    TMonitorType Model;
    QStringList Arguments;
    TCommProtocol Protocol = cpTarselP;
    // A member of the Pontal.
    bool Member = false;
};

// A second controller of a model needs a serial number of its own: its simulator serves two
// numbered from 2, the test's the first of them.
const QStringList kSecond{"--count=2", "--first=2"};

const TTried kTried[] = {
    {"Fyrna", Fyrna, {"--model=Fyrna"}},
    {"Fyrna release 4", Fyrna, QStringList{"--model=Fyrna", "--config=203", "--rtdb=106"} + kSecond, cpTarselP, true},
    {"Gelvo", Gelvo, {"--model=Gelvo"}},
    {"Dumar", Dumar, {"--model=Dumar"}},
    {"Eskel_00c", Eskel_00c, {"--model=Eskel_00c"}},
    {"Hesta", Hesta, {"--model=Hesta"}},
    {"Hesta 68", Hesta, QStringList{"--model=Hesta", "--version=68"} + kSecond},
    {"Eskel", Eskel, {"--model=Eskel"}},
    {"Kemba", Kemba, {"--model=Kemba"}},
    {"Kemba 56", Kemba, QStringList{"--model=Kemba", "--version=56"} + kSecond, cpTarselP, true},
    {"Jarol", Jarol, {"--model=Jarol"}},
    {"Belko", Belko, {"--model=Belko"}, cpTarselP, true},
    {"Abrin", Abrin, {"--model=Abrin"}},
    {"Caspe", Caspe, {"--model=Caspe"}},
    {"Lisko", Lisko, {"--model=Lisko"}, cpLisko},
    {"Morra", Morra, {"--model=Morra"}},
};

// One simulator program; its port once it listens, else 0.
class TServedProgram {
public:
    explicit TServedProgram(const QStringList& arguments)
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(ServeDeviceProgram(), arguments + QStringList{QStringLiteral("--grow=0")});
    }
    ~TServedProgram()
    {
        FProcess.closeWriteChannel();
        FProcess.terminate();
        if (!FProcess.waitForFinished(kWaitMs))
            FProcess.kill();
    }
    // A line typed to the simulator; true when it answers that it set it (the requests it logs
    // meanwhile are passed over).
    bool Type(const QString& line)
    {
        FProcess.write((line + QLatin1Char('\n')).toLocal8Bit());
        for (QByteArray answer = ReadProcessLine(FProcess, kWaitMs); !answer.isEmpty();
             answer = ReadProcessLine(FProcess, kWaitMs)) {
            if (answer == "Set " + line.toLocal8Bit() || answer.startsWith("Raised ") || answer.startsWith("Cleared "))
                return true;
            if (answer.startsWith("Cannot") || answer.startsWith("Expected"))
                return false;
        }
        return false;
    }
    quint16 Port()
    {
        const QByteArray line = ReadProcessLine(FProcess, kWaitMs);
        const qsizetype colon = line.lastIndexOf(':');
        return line.contains("listening") && colon > 0 ? static_cast<quint16>(line.mid(colon + 1).toUInt()) : 0;
    }

private:
    static constexpr int kWaitMs = 20000;
    QProcess FProcess;
};

class InstalledModelsEndToEnd : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        FreeMibSpecCatalogue();
        // What scripts/run puts in a new data directory (the release-2 Fyrna's files among them), and
        // the release-4 Fyrna files the README has copied.
        const QString data = GetAppConfig().GetDataPath();
        const QString built = QDir::cleanPath(BuiltFixturesPath("../interfaces")) + QLatin1Char('/');
        for (const QString& file : QDir(SourcePath("data/interfaces")).entryList(QDir::Files))
            QFile::copy(SourcePath("data/interfaces/") + file, data + file);
        for (const QString& file : QDir(built).entryList({"*.bin"}))
            QFile::copy(built + file, data + file);
        for (const char* file : {"Fyrna-CONFIG-MIB-203.xml", "Fyrna-RTDB-MIB-106.xml"}) {
            QFile::remove(data + QLatin1String(file));
            QFile::copy(FixturesPath("interfaces/") + QLatin1String(file), data + QLatin1String(file));
        }
        RegisterFyrnaModel();
        RegisterRyndoModels();
        RegisterBelkoModel();
        RegisterAbrinModel();
        RegisterCaspeModel();
        RegisterLiskoModel();
        RegisterMorraModel();
        RegisterPontalModel();
        FPreviousStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        CreateCommManager(CommTimers.Factory());
    }
    void TearDown() override
    {
        StopListedDevices();
        Served.clear();
        SetRegisteredSerialStore(FPreviousStore);
        FreeMibSpecCatalogue();
        EventLogTest::TearDown();
    }

    std::vector<std::unique_ptr<TServedProgram>> Served;
    TLiveTimers CommTimers;

private:
    IRegisteredSerialStore* FPreviousStore = nullptr;
};

TEST_F(InstalledModelsEndToEnd, EveryModelOfTheReadmeRegistersAndIsPolledWithTheInstalledFiles)
{
    // Every simulator started at once: each takes a while to read its interface files.
    for (const TTried& tried : kTried)
        Served.push_back(std::make_unique<TServedProgram>(tried.Arguments));
    auto& pontal = dynamic_cast<TPontalRps&>(GetRpsList().AddRpsWithId(999, CreateRpsIdentity(Pontal)));
    std::vector<std::pair<const TTried*, TRps*>> devices;
    int rpsId = 1000;
    for (std::size_t i = 0; i < std::size(kTried); ++i) {
        const TTried& tried = kTried[i];
        const quint16 port = Served[i]->Port();
        ASSERT_NE(port, 0) << tried.Name << ": the simulator did not listen";
        TRps& rps = GetRpsList().AddRpsWithId(rpsId, CreateRpsIdentity(tried.Model));
        rps.Name = QString::fromLatin1(tried.Name);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, '%2')").arg(rpsId).arg(rps.Name)});
        ReachOverTcp(*rps.CommsSettings, port);
        rps.CommsSettings->Protocol = tried.Protocol;
        if (tried.Member)
            pontal.AddMember(rps);
        devices.emplace_back(&tried, &rps);
        ++rpsId;
    }
    for (auto& [tried, rps] : devices)
        rps->EnableComms();

    // A Fyrna is replaced by its release's class as it registers: found again by its id.
    const auto polled = [&](std::size_t i) {
        TRps* rps = GetRpsList().FindRps(1000 + static_cast<int>(i));
        return rps && rps->Registered && rps->GetRealTimeDataAge() >= 0;
    };
    const bool all = RunUntil([&] {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (!polled(i))
                return false;
        return pontal.GetGroupElement()->GetGroupCount() > 0;
    });
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const TRps* rps = GetRpsList().FindRps(1000 + static_cast<int>(i));
        EXPECT_TRUE(polled(i)) << devices[i].first->Name << ": " << (rps ? rps->StatusText.toStdString() : "gone");
    }
    ASSERT_TRUE(all);
    // The members serve channels in groups: the Fyrna's in groups 2 and 3, the Kemba's and the
    // Belko's in group 2.
    const auto groupOf = [&](int number) { return pontal.GetGroupElement()->FindGroup(number); };
    ASSERT_TRUE(groupOf(2) && groupOf(3));

    // A group number typed to each member's simulator reaches the program at its next data poll.
    const struct {
        const char* Name;
        const char* Line;
    } moved[] = {{"Fyrna release 4", "cds-Group 1 4"}, {"Kemba 56", "cAIConfig-AI-Group 1 4"}, {"Belko", "caie-Group-Tag 1 4"}};
    std::vector<int> movedIds;
    for (const auto& m : moved) {
        const auto at = std::find_if(std::begin(kTried), std::end(kTried),
                                     [&](const TTried& t) { return QLatin1String(t.Name) == QLatin1String(m.Name); });
        const auto index = static_cast<std::size_t>(at - std::begin(kTried));
        ASSERT_TRUE(Served[index]->Type(QLatin1String(m.Line))) << m.Line;
        movedIds.push_back(1000 + static_cast<int>(index));
        GetRpsList().FindRps(movedIds.back())->PollDataNow();
    }
    const auto membersIn = [&](int number) {
        std::set<int> ids;
        if (const TPontalGroup* group = groupOf(number))
            for (int c = 0; c < group->GetChannelCount(); ++c)
                ids.insert(group->GetChannel(c)->GetRpsId());
        return ids;
    };
    EXPECT_TRUE(RunUntil([&] { return membersIn(4) == std::set<int>(movedIds.begin(), movedIds.end()); }))
        << membersIn(4).size() << " members' channels in group 4";
}

// What the README's lines and options make, as the program meets them: a Fyrna's system alarm
// raised by its label, a Caspe's mains fail raised by its name, a Lisko battery test that ran
// before the program watched (its start unknown) and a Lisko whose customer code is not the
// program's (refused, the refusal naming it), each numbered apart from a first Lisko beside them, a
// Morra whose logs have wrapped (a discharge log read across the wrap), and a Gelvo, Hesta, Kemba
// and Jarol whose equalise, enabled by the program, can be started.
TEST_F(InstalledModelsEndToEnd, TheReadmesOptionsAndLinesMakeWhatTheySay)
{
    const TTried tried[] = {
        {"Fyrna release 4", Fyrna, {"--model=Fyrna", "--config=203", "--rtdb=106"}},
        {"Lisko testing", Lisko, {"--model=Lisko", "--test-running", "--first=2"}, cpLisko},
        {"Lisko refused", Lisko, {"--model=Lisko", "--customer-code=1", "--first=3"}, cpLisko},
        {"Morra wrapped", Morra, {"--model=Morra", "--wrapped"}},
        {"Lisko", Lisko, {"--model=Lisko"}, cpLisko},
        {"Caspe", Caspe, {"--model=Caspe"}},
        {"Gelvo", Gelvo, {"--model=Gelvo"}},
        {"Hesta", Hesta, {"--model=Hesta"}},
        {"Kemba", Kemba, {"--model=Kemba"}},
        {"Jarol", Jarol, {"--model=Jarol"}},
    };
    constexpr int kFirstRyndo = 1006;
    for (const TTried& t : tried)
        Served.push_back(std::make_unique<TServedProgram>(t.Arguments));
    int rpsId = 1000;
    for (std::size_t i = 0; i < std::size(tried); ++i, ++rpsId) {
        const quint16 port = Served[i]->Port();
        ASSERT_NE(port, 0) << tried[i].Name;
        TRps& rps = GetRpsList().AddRpsWithId(rpsId, CreateRpsIdentity(tried[i].Model));
        rps.Name = QString::fromLatin1(tried[i].Name);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, '%2')").arg(rpsId).arg(rps.Name)});
        ReachOverTcp(*rps.CommsSettings, port);
        rps.CommsSettings->Protocol = tried[i].Protocol;
        rps.EnableComms();
    }
    const auto device = [](int id) { return GetRpsList().FindRps(id); };
    const auto registered = [&](int id) { return device(id) && device(id)->Registered; };
    const int expected[] = {1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009};
    const bool all = RunUntil([&] { return std::all_of(std::begin(expected), std::end(expected), registered); });
    for (const int id : expected)
        EXPECT_TRUE(registered(id)) << tried[id - 1000].Name << ": " << (device(id) ? device(id)->StatusText.toStdString() : "gone");
    ASSERT_TRUE(all);

    // The refused Lisko's status names the customer code.
    EXPECT_TRUE(RunUntil([&] { return device(1002)->StatusText.contains(QLatin1String("customer code")); }))
        << device(1002)->StatusText.toStdString();
    EXPECT_FALSE(device(1002)->Registered);

    // The Lisko's test is running, its start unknown: its page reads the elapsed time "?".
    auto& lisko = dynamic_cast<TLisko&>(*device(1001));
    ASSERT_TRUE(lisko.BatteryTest);
    EXPECT_TRUE(RunUntil([&] { return lisko.BatteryTest->IsActive(); }));
    EXPECT_EQ(lisko.BatteryTest->StartTime, 0);

    // An alarm raised by name reaches the device's alarm list: the Fyrna's labelled Mains-Failure,
    // the Caspe's mains fail.
    const auto raised = [&](int id, const char* description) {
        TRpsAlarmList* alarms = device(id)->GetRpsAlarmList();
        for (int i = 0; alarms && i < alarms->GetCount(); ++i)
            if (alarms->GetAlarm(i)->GetDescription() == QLatin1String(description))
                return true;
        return false;
    };
    for (const auto& [id, line, description] : {std::tuple{1000, "alarm Mains-Failure on", "Mains-Failure"},
                                                std::tuple{1005, "alarm mains-fail on", "Mains Fail"}}) {
        ASSERT_TRUE(Served[static_cast<std::size_t>(id - 1000)]->Type(QLatin1String(line))) << line;
        EXPECT_TRUE(RunUntil([&] {
            device(id)->PollAlarmsNow();
            return raised(id, description);
        })) << tried[id - 1000].Name;
    }

    // The Morra's logs, wrapped at 65535: a full-discharge log (read by default) is stored from both
    // sides of the wrap.
    const auto stored = [&] {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM MorraAnalogValues WHERE RpsID = 1003 AND LogTypeID = %1 AND "
                                   "StringNumber = 1 AND RecordNumber IN (65535, 0)")
                        .arg(static_cast<int>(MorraUploadLogType(TMorraUploadLog::FullDischarge))))
            .value(0)
            .toInt();
    };
    EXPECT_TRUE(RunUntil([&] {
        device(1003)->PollDataNow();
        return stored() == 2;
    })) << stored();

    // Each Ryndo model's equalise, disabled, is enabled through a pending change: the controller
    // then allows a start, and the program's start runs it.
    for (int id = kFirstRyndo; id < kFirstRyndo + 4; ++id) {
        SCOPED_TRACE(tried[id - 1000].Name);
        TRps& rps = *device(id);
        TRyndoEqualise* equalise = nullptr;
        for (int e = 0; e < rps.GetElementCount() && !equalise; ++e)
            equalise = dynamic_cast<TRyndoEqualise*>(rps.GetElement(e));
        ASSERT_TRUE(equalise && equalise->EnableObject && equalise->StartAllowed);
        ASSERT_TRUE(RunUntil([&] { return equalise->EnableObject->GetValueIsSet() && equalise->StateObject->GetValueIsSet(); }));
        EXPECT_EQ(equalise->GetProcessState(), ProcessState::Disabled);
        const TMonitorType model = tried[id - 1000].Model;
        const bool hestaCoded = model == Hesta || model == Kemba;
        auto& enable = dynamic_cast<TEditableMibObject&>(*equalise->EnableObject);
        enable.BeginEdit();
        enable.SetNewIntegerValue(hestaCoded ? kHestaEnabled : kGelvoEnabled);
        enable.EndEdit();
        rps.SendPendingChanges();
        const int allowed = model == Jarol ? 1 : 191;
        EXPECT_TRUE(RunUntil([&] {
            rps.PollDataNow();
            return !rps.IsSendingPendingChanges() && equalise->GetProcessState() == ProcessState::Inactive
                   && equalise->StartAllowed->GetIntegerValue() == allowed;
        })) << int(equalise->GetProcessState()) << " " << equalise->StartAllowed->GetIntegerValue();
        equalise->Start();
        EXPECT_TRUE(RunUntil([&] {
            rps.PollDataNow();
            return equalise->GetProcessState() == ProcessState::Active;
        })) << int(equalise->GetProcessState());
    }
}

}  // namespace
}  // namespace ovd::test
