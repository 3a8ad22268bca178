// The commands run in sessions on the device simulator over loopback TCP, through the real comm
// manager, port, Tarsel stack and Fyrna transaction. A stand-in for the polling states runs each
// command and follows the database commands to their new sessions; the test opens the first
// session and closes the last. Timers are live Qt timers; the test fires the database state poll
// itself, and every wait is bounded.

#include "CommandWorld.h"
#include "devices/framework/SimulatorLine.h"

#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "polling/OvdCommands.h"
#include "mib/MibObjectSpec.h"
#include "TestPaths.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// This must match the delay in ConfigBody, because WaitFor finds the database state poll's timer
// by its delay.
constexpr int kPollDelayMs = 1234;
// The simulator keys its data items by these ids, and its log uses the same numbers, so a write to
// kResetDataId appears as "Write 24".
constexpr int kCrcDataId = 16387;
constexpr int kLoginDataId = 20;
constexpr int kLevelDataId = 21;
constexpr int kClockTimeDataId = 22;
constexpr int kResetDataId = 24;

// Encodes the value with the most significant byte first, as the device data is compared: 3600 is
// 0x0E10 and becomes 00 00 0E 10.
QByteArray Int32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class CommandsEndToEnd : public FrameworkFixture {
protected:
    QByteArray ConfigBody() const override { return "[Comms]\nFyrna Database State Poll Delay(msec)=1234\n"; }

    // The file readers must be in place before a derived SetUp loads a spec, and the Fyrna
    // transaction must be registered before Start's callers queue a session request.
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Interfaces.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Fixtures.SetFileReader(std::make_unique<TMibSpecFileReader>());
        // The factory lambda keeps this fixture's pointer and runs later, when a transaction is
        // needed, so TearDown resets the comm manager while the fixture and its Timers still
        // exist.
        CreateCommManager(Timers.Factory()).RegisterTransaction<TFyrnaTransaction>(
            TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
                return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), Timers.Factory());
            });
    }
    // The order follows who points at whom: the coordinator refers to Rps, so it goes first, and
    // the comm manager is reset while the simulator still stands at the other end of the line.
    void TearDown() override
    {
        Coordinator.reset();
        ResetCommManager();
        Device.reset();
        // Objects released with deleteLater wait for an event loop, and none runs here any more,
        // so their deletion is forced now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Objects.clear();
        Rps.reset();
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // A device of the model speaking the interface, its coordinator and the device's objects.
    void Start(TMibSpec& spec, TMonitorType model, int version)
    {
        Device = std::make_unique<TDeviceSimulator>(spec);
        Rps = std::make_unique<TCommandRps>(model, version);
        ASSERT_TRUE(ConnectOverTcp(*Device, *Rps->CommsSettings));
        // Components that are not object specs are skipped. The map owns the created objects,
        // while Rps and the tests hold plain pointers into it.
        for (int i = 0; i < spec.GetMibComponentCount(); ++i) {
            const QString name = spec.GetMibComponent(i)->ComponentName;
            if (auto obj = dynamic_cast<const TMibObjectSpec*>(spec.GetMibComponent(i)) ? spec.CreateMibObject(name) : nullptr)
                Objects[name] = std::move(obj);
        }
        // The comm manager is the default one, but the timers come from the fixture, so that
        // WaitFor can reach them.
        Coordinator = std::make_unique<TOvdPollingCoordinator>(
            *Rps, TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
        Coordinator->Machine->ChangeState<TCommandHostState>(HostLog, true);
    }
    // An unknown name throws std::out_of_range instead of giving null. The pointer is good until
    // TearDown clears Objects.
    TMibObject* Object(const char* name) { return Objects.at(QString::fromLatin1(name)).get(); }

    // Runs the message loop until done, firing the database state poll when it falls due.
    bool WaitFor(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] { Timers.FireOne(kPollDelayMs); });
    }
    // Queues a session request and waits for its end; 0 when it failed.
    std::uint32_t Session(TLockAction action, std::uint32_t ending = 0)
    {
        auto request = std::make_unique<TSessionCommandRequest>(kPriorityUser, *Rps->CommsSettings, action);
        request->SessionHandle = ending;
        // The id has to be read here, since the request is moved into the queue below.
        const std::uint32_t id = request->RequestId();
        bool ended = false;
        bool ok = false;
        request->OnComplete = [&] { ended = ok = true; };
        request->OnError = [&](const QString&) { ended = true; };
        GetCommManager().QueueRequest(*Rps->CommsSettings, std::move(request));
        return WaitFor([&] { return ended; }) && ok ? id : 0;
    }
    // In a command session the data connector might have opened, as the polling states would run
    // it; the session is closed at the end.
    bool Run(std::unique_ptr<TOvdCommand> command)
    {
        const std::uint32_t session = Session(claStartNotLocked);
        if (session == 0)
            return false;
        Coordinator->DataSessionOpened(session, *Rps->CommsSettings, kPriorityUser, msCommandPoll);
        command->SetOnSuccess([this](TCommandHandle) { Events << QStringLiteral("success"); });
        command->SetOnFailure([this](TCommandHandle, const QString& text) { Events << "failure " + text; });
        Coordinator->AddCommand(std::move(command));
        if (!WaitFor([this] { return !Events.isEmpty(); }))
            return false;
        // The handle is taken from the machine and not from the local session, because a
        // configuration write leaves the first session and ends in another.
        const bool closed = Session(claEndWithoutUpdate, Coordinator->Machine->SessionHandle) != 0;
        Coordinator->SessionClosed(Coordinator->SessionHandle, Rps->CommsSettings.get());
        return closed;
    }
    std::string Trail() const { return (Device->Log + HostLog + Events).join(" | ").toStdString(); }

    // Members are destroyed in reverse order, so the timers and the two catalogues outlive the
    // device and the objects made from their specs.
    TLiveTimers Timers;
    TMibSpecCatalogue Interfaces{FixturesPath("link-interfaces/")};
    TMibSpecCatalogue Fixtures{FixturesPath("interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    std::unique_ptr<TCommandRps> Rps;
    std::map<QString, std::unique_ptr<TMibObject>> Objects;
    std::unique_ptr<TOvdPollingCoordinator> Coordinator;
    QStringList HostLog;
    QStringList Events;
};

class FyrnaCommands : public CommandsEndToEnd {
protected:
    void SetUp() override
    {
        CommandsEndToEnd::SetUp();
        Start(Interfaces.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60")), TMonitorType::Fyrna, 60);
        Rps->PollingManager->ConfigCrcObject = Object("ccc-Configuration-CRC");
        SetFyrnaSiteName(*Device, "Kestrel Hill");
    }
    // ConfigCrcObject points into Objects, so it is cleared before the base class destroys them.
    // Rps is null if SetUp stopped before Start created it.
    void TearDown() override
    {
        if (Rps)
            Rps->PollingManager->ConfigCrcObject = nullptr;
        CommandsEndToEnd::TearDown();
    }
};

TEST_F(FyrnaCommands, AnObjectListIsReadInTheSession)
{
    TMibObjectList objects;
    objects.Add(Object("cid-System-Site-Name"));
    ASSERT_TRUE(Run(std::make_unique<TCGetObjectList>(objects))) << Trail();
    EXPECT_EQ(Events, QStringList{"success"});
    EXPECT_EQ(Object("cid-System-Site-Name")->GetStringValue(), "Kestrel Hill");
    // The log names data items and not objects: the site name is read from item 16395. Opening and
    // closing a plain session adds nothing beyond the connect.
    EXPECT_EQ(Device->Log, (QStringList{"Connect", "Read 16395"}));
}

TEST_F(FyrnaCommands, AConfigurationWriteReachesTheCommittedDataOnlyThroughOpenWriteUpdateAndClose)
{
    // 0xC0FFEE is 12648430 in decimal, the form in which the Rps log shows it below.
    Device->SetData(kCrcDataId, Int32(0xC0FFEE));
    TMibObject* site = Object("cid-System-Site-Name");
    // The new value travels in a clone. The site object keeps its old value until the read-back,
    // so its later check proves that the read-back took place.
    auto value = TMibObject::CreateClone(*site);
    value->SetStringValue(QStringLiteral("North Ridge"));
    ASSERT_TRUE(Run(std::make_unique<TCSetConfigMibObject>(site, std::move(value)))) << Trail();

    EXPECT_EQ(Events, QStringList{"success"}) << Trail();
    EXPECT_EQ(FyrnaSiteName(*Device), "North Ridge");
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbClosed);
    EXPECT_EQ(site->GetStringValue(), "North Ridge");
    EXPECT_EQ(Object("ccc-Configuration-CRC")->GetIntegerValue(), 0xC0FFEE);
    EXPECT_EQ(Rps->Log, (QStringList{"resetConfigCrcValue 12648430", "SavePolledValues 1 0", "SavePolledValues 2 0"}));
    // The plain session ends unseen; the lock opens the database, the write fills in the rest of
    // its data item, the update commits and closes the database.
    EXPECT_EQ(Device->Log, (QStringList{"Connect", "Write 16385", "Open", "Read 16384", "Read 16395", "Write 16395",
                                        "Read 16386",
                                        "Write 16385", "Update", "Read 16384", "Write 16385", "Close", "Read 16387",
                                        "Read 16395"}))
        << Trail();
}

class GelvoCommands : public CommandsEndToEnd {
protected:
    void SetUp() override
    {
        CommandsEndToEnd::SetUp();
        Start(Fixtures.LoadFile(QStringLiteral("Gelvo-MIB-15-test")), TMonitorType::Gelvo, 15);
        Device->SetLogin(kLoginDataId, kLevelDataId, "secret");
        // Giving Rps a login object is what makes the commands log in; the level object receives
        // the access level read back from the device.
        Rps->LoginObject = Object("rac-Login");
        Rps->LevelObject = Object("rac-Serial-Access-Level");
    }
};

TEST_F(GelvoCommands, TheLogInRaisesTheAccessLevelForTheWriteAndTheLogOffDropsIt)
{
    for (const char* password : {"secret", "guess"}) {
        SCOPED_TRACE(password);
        // Both passwords share one fixture. Events left from the first pass would end Run's wait
        // too early, and the reset item goes back to 0 so that a write of 1 can be seen.
        Device->Log.clear();
        Events.clear();
        Device->SetData(kResetDataId, QByteArray(1, '\0'));
        Rps->Password = QString::fromLatin1(password);
        auto reset = TMibObject::CreateClone(*Object("rctl-Alarm-Reset"));
        reset->SetIntegerValue(1);
        ASSERT_TRUE(Run(std::make_unique<TCSetObject>(*reset))) << Trail();
        if (QLatin1String(password) == QLatin1String("secret")) {
            EXPECT_EQ(Events, QStringList{"success"});
            // The filter drops the connect and database entries. What remains is the level read,
            // the password write, the second level read, the reset itself and the log-off, which
            // writes item 20 again.
            EXPECT_EQ(Device->Log.filter(QRegularExpression("^(Read|Write)")),
                      (QStringList{"Read 21", "Write 20", "Read 21", "Write 24", "Write 20"}));
            // The object still holds 81 from the last level read, although the device has dropped
            // to 80 by then; the log-off is not followed by another read.
            EXPECT_EQ(Object("rac-Serial-Access-Level")->GetIntegerValue(), 81);
            EXPECT_EQ(Device->Data(kResetDataId), QByteArray(1, 1));
        } else {
            EXPECT_EQ(Events, QStringList{"failure The Gelvo password is incorrect."});
            // The second level read shows that the password was not accepted, so the command stops
            // before writing item 24 and sends no log-off.
            EXPECT_EQ(Device->Log.filter(QRegularExpression("^(Read|Write)")),
                      (QStringList{"Read 21", "Write 20", "Read 21"}));
            EXPECT_EQ(Device->Data(kResetDataId), QByteArray(1, 0));
        }
        EXPECT_EQ(Device->Data(kLevelDataId), QByteArray(1, 80));
    }
}

TEST_F(GelvoCommands, TheClockIsWritten)
{
    auto time = TMibObject::CreateClone(*Object("rclk-Time"));
    time->SetIntegerValue(3600);
    Object("rclk-Date")->SetIntegerValue(20000);
    ASSERT_TRUE(Run(std::make_unique<TCRpsSetClock>(time.get(), Object("rclk-Date")))) << Trail();
    EXPECT_EQ(Events, QStringList{"success"});
    EXPECT_EQ(Device->Data(kClockTimeDataId), Int32(3600));
    // The date goes out before the time, as two writes, although the time is the command's first
    // argument.
    EXPECT_EQ(Device->Log.filter(QRegularExpression("^Write")), (QStringList{"Write 23", "Write 22"}));
}

}  // namespace
}  // namespace ovd::test
