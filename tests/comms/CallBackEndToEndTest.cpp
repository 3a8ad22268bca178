// A callback server on a modem of the scripted AT modem, through the real comm manager and its
// TAPI device: the modem listens, a call rings and is answered, the server reads the caller's slave
// type and serial number from the device simulator behind the modem and hands the answered line
// to the registered RPS, which reads over it. Timers run live; every wait is bounded.

#include "comms/AtModemSim.h"
#include "comms/CallBackWorld.h"
#include "comms/CommManager.h"
#include "comms/CommServer.h"
#include "comms/LiveTimers.h"
#include "comms/devices/TapiDevice.h"
#include "mib/MibObject.h"
#include "simulator/DeviceSimulator.h"
#include "simulator/LiskoDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kSlaveTypeId = 0;
constexpr int kSerialNumberId = 3;

// Pads the text with zero bytes to the 20 bytes the simulator is given: "SN-1" becomes 4
// characters and 16 zeros. A longer text would not be cut.
QByteArray Serial(const char* text)
{
    return QByteArray(text).leftJustified(20, '\0');
}

// The comms calls of the server, made on the test's own comm manager.
class TManagerComms : public ICallbackComms {
public:
    // Holds a reference only, so nothing may call through this object once TearDown has destroyed
    // the manager.
    explicit TManagerComms(TCommManager& manager) : FManager(manager) {}
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        return FManager.QueueRequest(settings, std::move(request));
    }
    void CancelRequest(const ICommsSettings& settings, std::uint32_t requestId) override
    {
        FManager.CancelRequest(settings, requestId);
    }
    void StartCallbackListening(ICommsSettings& settings, std::function<void()> onSetupFailed,
                                TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened) override
    {
        FManager.StartCallbackListening(settings, std::move(onSetupFailed), std::move(onSessionClosed),
                                        std::move(onSessionOpened));
    }
    void StopCallbackListening(const ICommsSettings& settings) override { FManager.StopCallbackListening(settings); }
    bool CallbackArrived(const ICommsSettings& settings) override { return FManager.CallbackArrived(settings); }

private:
    TCommManager& FManager;
};

// A modem's settings whose line is the pseudo-terminal.
class TModemSettings : public TTestSettings {
public:
    TModemSettings(int rpsId, QString modemName) : TTestSettings(rpsId, QStringLiteral("TAPI:") + modemName, ltTapiModem)
    {
    }
    // Replaces just the modem name of the connection. The settings keep their own name, "TAPI:"
    // and the modem's name, which is also the key Describe uses to find the comm server.
    TConnectionSettings GetConnectionSettings() const override
    {
        TConnectionSettings s = TTestSettings::GetConnectionSettings();
        s.ModemName = Line;
        return s;
    }
    QString Line;
};

// A registry that knows a single RPS, given by Model and Serial. Tests set these fields before the
// call comes in, and read Asked and Handed afterwards.
class TModemRegistry : public ICallbackRegistry {
public:
    std::shared_ptr<ICommsSettings> CreateCallbackSettings(const QString& modemName, int rpsId) override
    {
        auto settings = std::make_shared<TModemSettings>(rpsId, modemName);
        settings->Address = QStringLiteral("0");
        settings->Line = Line;
        return settings;
    }
    std::optional<TCallbackRps> FindRegisteredRps(TMonitorType model, const QString& serial) override
    {
        // Recorded before the comparison, so a lookup that fails is visible too, as "Abrin/SN-9"
        // is in the test of the unknown serial.
        Asked << MonitorTypeEnumName(model) + QLatin1Char('/') + serial;
        if (model != Model || serial != Serial)
            return std::nullopt;
        TCallbackRps rps;
        // Points at a member, so the registry has to outlive every use of the returned RPS.
        rps.Settings = &RpsSettings;
        rps.Location = QStringLiteral("Site\\Rps");
        // Stores the settings instead of polling with them. Handed then shares ownership of the
        // answered line, and a test can queue its own reads on it.
        rps.ConnectUsing = [this](std::shared_ptr<ICommsSettings> settings) { Handed = std::move(settings); };
        return rps;
    }

    QString Line;
    TMonitorType Model = TMonitorType::Abrin;
    QString Serial = QStringLiteral("SN-1");
    TTestSettings RpsSettings{7, QStringLiteral("TCP-elsewhere")};
    QStringList Asked;
    std::shared_ptr<ICommsSettings> Handed;
};

// Joins the whole chain: callback server, comm manager, TAPI device, pseudo-terminal, scripted
// modem and device simulator. A test creates the server itself, after it has adjusted the
// simulated device, because creating the server starts the listening.
class CallBackEndToEnd : public CallBackWorld {
protected:
    void SetUp() override
    {
        CallBackWorld::SetUp();
        Spec = &Catalogue.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60"));
        Device = std::make_unique<TDeviceSimulator>(*Spec, 0);
        Device->SetData(kSlaveTypeId, QByteArray(1, '\x01'));
        Device->SetData(kSerialNumberId, Serial("SN-1"));
        // The handler looks up Device when bytes arrive, so a derived fixture may replace the
        // simulator without setting this again. The writer below belongs to the simulator object
        // and has to be set on each new one.
        Modem.OnData = [this](const QByteArray& bytes) { Device->Receive(bytes); };
        Device->SetWriter([this](const QByteArray& bytes) { Sent += bytes; Modem.SendData(bytes); });
        // The pauses run on live timers, so they are cut to 1 ms to keep the tests short.
        Config.PauseMs = 1;
        Config.CarrierPauseMs = 1;
        Manager = std::make_unique<TCommManager>(LiveTimers.Factory());
        // The connection settings are ignored here: whatever the manager asks for, it gets a TAPI
        // device that shares this fixture's Config and timers.
        Manager->SetDeviceFactory([this](const TConnectionSettings&) {
            return std::make_shared<TTapiDevice>(QStringLiteral("modem"), Config, LiveTimers.Factory());
        });
        ManagerComms = std::make_unique<TManagerComms>(*Manager);
        Registry.Line = Pty.SlaveName();
        TCallBackServices& services = GetCallBackServices();
        services.Comms = ManagerComms.get();
        services.Registry = &Registry;
        services.Timers = LiveTimers.Factory();
        // The recorder writes into Window, so tests see the retry window as a list of events such
        // as "Show Modem A".
        services.RetryWindows = [this] { return std::make_unique<TRetryWindowRecorder>(Window); };
    }
    void TearDown() override
    {
        // The server goes first because it makes its calls through the manager. The handed
        // settings are released next, before the manager that served them.
        Server.reset();
        Registry.Handed.reset();
        Manager.reset();
        // Objects given to deleteLater are destroyed now, while the pseudo-terminal, the modem and
        // the timers still exist. Left to a later event loop, they would outlive these members.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CallBackWorld::TearDown();
    }
    bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, kEventBoundMs, {&Pty}); }
    // A call comes in and is answered once the modem listens.
    bool Call()
    {
        // Rings sent before the device has written its ATS0 command would be lost: with a count of
        // 0 the modem does not count them, and the command itself resets the counter.
        if (!WaitFor([this] { return Modem.AutoAnswerRings() == Config.AutoAnswerRings; }))
            return false;
        for (int i = 0; i < Config.AutoAnswerRings; ++i)
            Modem.Ring();
        return true;
    }

    // Counts how often the device has told the modem to listen. The text is fixed, so it matches
    // only while Config.AutoAnswerRings is 2.
    int Armings() const { return static_cast<int>(Modem.Commands().count(QStringLiteral("ATS0=2"))); }
    // Runs the loop until done, letting the modem's pauses before a new arming pass at once.
    bool WaitArming(const std::function<bool()>& done)
    {
        return WaitFor([&] {
            // Tried on each poll, since the pause starts at a moment the test cannot know. The
            // result is ignored, as there may be no such timer yet.
            LiveTimers.FireOne(TtsPausingBeforeListeningForCallback::kPauseMs);
            return done();
        });
    }
    // The handed settings read the item over the answered call; true when it came with a value.
    bool ReadOverTheCall(const char* name)
    {
        auto item = Spec->CreateMibObject(QString::fromLatin1(name));
        TMibObjectList objects;
        // The list gets a plain pointer while item keeps the ownership, so the list is emptied
        // below before item is destroyed.
        objects.Add(item.get());
        bool read = false;
        auto request = std::make_unique<TOneOffDataRequest>(std::uint8_t{1}, *Registry.Handed, true, txmNone, objects);
        request->OnComplete = [&read] { read = true; };
        Manager->QueueRequest(*Registry.Handed, std::move(request));
        // Completion alone is not enough: the item must also have received a value.
        const bool done = WaitFor([&read] { return read; }) && item->GetValueIsSet();
        objects.Clear();
        return done;
    }
    bool SetupFailed() const { return Server->StateName() == QLatin1String("TCbsCallbackFailed"); }
    // The modem drops the line after every arming until the device gives up listening.
    bool RefuseListening()
    {
        // The number of armings already refused. The first ATS0=2 raises the count from 0 to 1,
        // handled becomes 1 and the line is dropped; the next round then waits for a count of 2.
        // Without it one arming would be refused again and again.
        int handled = 0;
        while (!SetupFailed()) {
            if (!WaitArming([&] { return Armings() > handled || SetupFailed(); }))
                return false;
            // The wait also ends when the device gives up, and then there is no new arming to
            // refuse.
            if (SetupFailed())
                break;
            handled = Armings();
            Modem.RemoteHangUp();
        }
        return true;
    }
    // Gathers the trace, the modem's commands and the bytes of both directions, to be printed when
    // a wait runs out.
    std::string Describe()
    {
        QStringList lines = TraceLines;
        lines << QStringLiteral("modem: ") + Modem.Commands().join(QLatin1Char(' '))
              << QStringLiteral("mode data: %1").arg(Modem.Mode() == TAtModemSim::TMode::Data)
              << QStringLiteral("device: ") + Device->Log.join(QLatin1Char(' '))
              << QStringLiteral("data: ") + QString::fromLatin1(Modem.DataReceived().toHex())
              << QStringLiteral("sent: ") + QString::fromLatin1(Sent.toHex());
        // The server or its callback device may not exist at the moment of failure; the line about
        // the TAPI state is then left out.
        if (TCommServer* server = Manager->FindServer(QStringLiteral("TAPI:Modem A")); server && server->CallbackDevice())
            lines << QStringLiteral("tapi: ") + QString::fromLatin1(static_cast<TTapiDevice&>(*server->CallbackDevice()).StateName());
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    QByteArray Sent;
    TPseudoTerminal Pty;
    // Must stay below Pty, since its constructor already installs handlers on the terminal.
    TAtModemSim Modem{Pty};
    TModemConfig Config;
    TLiveTimers LiveTimers;
    TMibSpec* Spec = nullptr;
    std::unique_ptr<TDeviceSimulator> Device;
    std::unique_ptr<TCommManager> Manager;
    std::unique_ptr<TManagerComms> ManagerComms;
    TModemRegistry Registry;
    std::unique_ptr<TCallBackServer> Server;
};

TEST_F(CallBackEndToEnd, ACallerIsIdentifiedAndItsRpsReadsOverTheAnsweredLine)
{
    // Creating the server starts listening at once, and Call waits for that before it rings.
    Server = std::make_unique<TCallBackServer>(QStringLiteral("Modem A"), -100);
    ASSERT_TRUE(Call());
    ASSERT_TRUE(WaitFor([this] { return Registry.Handed != nullptr; })) << Describe();
    // The simulator holds slave type 1, which the server takes as Abrin. One entry also shows that
    // the registry was asked just once.
    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Abrin/SN-1")});
    // The RPS gets the very settings object the server listened with, not a copy, because the open
    // call belongs to that object.
    EXPECT_EQ(Registry.Handed.get(), Server->Settings().get());
    EXPECT_EQ(Server->Settings()->GetMonitorType(), TMonitorType::Abrin);

    // The RPS reads over the answered call.
    EXPECT_TRUE(ReadOverTheCall("cid-System-Site-Name")) << Describe();
    // Having handed the line over, the server is idle while the RPS reads.
    EXPECT_EQ(Server->StateName(), QStringLiteral("TCbsIdle"));
}

TEST_F(CallBackEndToEnd, ACallerWithAnUnknownSerialIsEnded)
{
    // Changed before the server exists, so the identification can only read the new serial. The
    // registry still knows just "SN-1".
    Device->SetData(kSerialNumberId, Serial("SN-9"));
    Server = std::make_unique<TCallBackServer>(QStringLiteral("Modem A"), -100);
    ASSERT_TRUE(Call());
    ASSERT_TRUE(WaitFor([this] { return !Registry.Asked.isEmpty(); })) << TraceLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Abrin/SN-9")});
    EXPECT_EQ(Registry.Handed, nullptr);
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("RPS NOT found serial number : SN-9")));
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {
namespace {

TEST_F(CallBackEndToEnd, AModemThatCannotListenShowsTheWindowAndListensAfterTheRetry)
{
    Server = std::make_unique<TCallBackServer>(QStringLiteral("Modem A"), -100);
    ASSERT_TRUE(RefuseListening()) << Describe();
    // The window may open after the state has changed, so its event is waited for separately.
    ASSERT_TRUE(WaitFor([this] { return !Window.Events.isEmpty(); }));
    EXPECT_EQ(Window.Events, QStringList{QStringLiteral("Show Modem A")});

    // Taken before the retry, so that the wait below needs a new arming and is not satisfied by
    // the refused ones.
    const int armings = Armings();
    // Fires the one-minute retry timer by hand instead of waiting for it.
    ASSERT_TRUE(LiveTimers.FireOne(60000));
    EXPECT_EQ(Server->StateName(), QStringLiteral("TCbsIdle"));
    ASSERT_TRUE(WaitFor([&] { return Armings() > armings; })) << Describe();
    // The window stays for another 30 s after listening has started again, and this timer closes
    // it.
    ASSERT_TRUE(LiveTimers.FireOne(30000));
    EXPECT_EQ(Window.Events, (QStringList{QStringLiteral("Show Modem A"), QStringLiteral("Close")}));

    // The failure must leave nothing behind that blocks a later call, so a complete one is played.
    ASSERT_TRUE(Call());
    ASSERT_TRUE(WaitFor([this] { return Registry.Handed != nullptr; })) << Describe();
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {
namespace {

// A Lisko calls in: the Tarsel link finds no Tarsel device on the answered line, the line is
// opened again as Lisko, and the caller is known by its Lisko identity.
class LiskoCallBackEndToEnd : public CallBackEndToEnd {
protected:
    // The base set-up runs first and is then partly replaced. No server exists yet, so the new
    // catalogue, simulator and registry values are in place before anything is read.
    void SetUp() override
    {
        CallBackEndToEnd::SetUp();
        BuiltCatalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        GetCallBackServices().Catalogue = &BuiltCatalogue;
        Spec = &BuiltCatalogue.LoadInterface(TMonitorType::Lisko, 2, false);
        Device = std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko);
        FillLiskoDevice(*Device, *Spec, 2);
        // The new simulator needs its own writer, while Modem.OnData already reaches it through
        // the Device member.
        Device->SetWriter([this](const QByteArray& bytes) { Sent += bytes; Modem.SendData(bytes); });
        Registry.Model = TMonitorType::Lisko;
        Registry.Serial = kLiskoSerial;
    }

    TMibSpecCatalogue BuiltCatalogue{BuiltFixturesPath("interfaces/")};
};

TEST_F(LiskoCallBackEndToEnd, TheCallerIsKnownByItsIdentityAndItsRpsReadsOverTheAnsweredLine)
{
    Server = std::make_unique<TCallBackServer>(QStringLiteral("Modem A"), -100);
    ASSERT_TRUE(Call());
    ASSERT_TRUE(WaitFor([this] { return Registry.Handed != nullptr; })) << Describe();
    EXPECT_EQ(Registry.Asked, QStringList{QStringLiteral("Lisko/") + kLiskoSerial});
    // The settings began with the Tarsel protocol; this shows that the server changed the same
    // object before handing it over.
    EXPECT_EQ(Server->Settings()->GetProtocol(), cpLisko);
    EXPECT_TRUE(ReadOverTheCall("cs-Site-Name")) << Describe();
}

}  // namespace
}  // namespace ovd::test
