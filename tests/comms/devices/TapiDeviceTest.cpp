/*
 * Takes a TTapiDevice through its states against a simulated modem on the other side of a pseudo
 * terminal. A successful dial goes from TtsOpening through TtsPausingToEnsureCarrier to TtsOpen,
 * and a hang-up leads through TtsPausingToEnsureClosed to TtsClosed, or back to listening if a
 * call handler is set. The pauses end only when a test fires the latest active timer, so the right
 * state must be reached first. Callbacks are written to Log as short strings, and the device's
 * clock is the fixture's NowMs, which stands still unless a test moves it.
 */
#include "comms/AtModemSim.h"
#include "comms/ManualTimers.h"
#include "comms/PseudoTerminal.h"
#include "comms/devices/TapiDevice.h"

#include <gtest/gtest.h>

#include <QSerialPort>
#include <string>
#include <vector>

namespace ovd {
namespace {

using test::TAtModemSim;
using test::TManualTimers;
using test::TPseudoTerminal;

// A script that records what it is given and finishes when told.
class TFakeScript : public IModemScript {
public:
    void Start(IModemScriptSink* sink) override { Sink = sink; }
    void DataReceived(const QString& text) override { Received += text; }
    void Stop() override { Stopped = true; }
    void ReleaseSink() override { Sink = nullptr; }

    // Null once the device has released the script, so a test can tell whether the run is over.
    IModemScriptSink* Sink = nullptr;
    QString Received;
    bool Stopped = false;
};

class TapiDeviceTest : public ::testing::Test {
protected:
    // The clock lambda reads NowMs at each call, so a test can move time on in the middle of a
    // dial.
    TapiDeviceTest() : Sim(Pty), Device("modem", Config, Timers.Factory(), [this] { return NowMs; })
    {
        Device.OnOpened = [this] { Log.push_back("opened"); };
        Device.OnClosed = [this] { Log.push_back("closed"); };
        Device.OnError = [this](int code, const QString&) { Log.push_back("error " + std::to_string(code)); };
        Device.OnCallAccepted = [this] { Log.push_back("accepted"); };
        Device.OnCallLost = [this] { Log.push_back("lost"); };
        Device.OnListenFailed = [this] { Log.push_back("listen failed"); };
        Settings.ModemName = Pty.SlaveName();
        Settings.PhoneNumber = "5551234";
        Settings.Baud = 9600;
        Device.Configure(Settings);
    }

    bool WaitFor(const std::function<bool()>& done) { return test::WaitUntil(done, test::kEventBoundMs, {&Pty}); }
    bool WaitForState(const char* name)
    {
        // Compared as a std::string, because comparing two char pointers would test their
        // addresses and not the text.
        return WaitFor([&] { return std::string(Device.StateName()) == name; });
    }
    bool Logged(const std::string& entry) const { return std::find(Log.begin(), Log.end(), entry) != Log.end(); }
    void FireStateTimer()
    {
        // Relies on the current state's timer being the last active one. A failed ASSERT here
        // leaves only this helper, not the test that called it.
        test::TManualTimer* timer = Timers.LastActive();
        ASSERT_NE(timer, nullptr);
        timer->Fire();
    }
    void DialToOpen()
    {
        Device.Open();
        ASSERT_TRUE(WaitForState("TtsPausingToEnsureCarrier"));
        EXPECT_EQ(Timers.LastActive()->LastInterval, Config.CarrierPauseMs);
        FireStateTimer();
        ASSERT_STREQ(Device.StateName(), "TtsOpen");
    }

    void DialForCallbackPoll()
    {
        Settings.PollByCallback = true;
        // Has to come before Open(), since a device that is dialling ignores new settings.
        Device.Configure(Settings);
        Device.Open();
        ASSERT_TRUE(WaitForState("TtsExpectingDisconnect"));
    }

    // Timers, Pty, Sim, Config and NowMs stand before Device so that they exist when its
    // constructor takes the timer factory, the configuration and the clock.
    TManualTimers Timers;
    TPseudoTerminal Pty;
    TAtModemSim Sim;
    TModemConfig Config;
    qint64 NowMs = 0;
    TTapiDevice Device;
    TConnectionSettings Settings;
    std::vector<std::string> Log;
};

TEST_F(TapiDeviceTest, DialsCarriesTheLinkAndHangsUp)
{
    DialToOpen();
    EXPECT_EQ(Sim.Commands().value(0), "ATD5551234");
    EXPECT_TRUE(Device.IsOpen());
    EXPECT_EQ(Log, (std::vector<std::string>{"opened"}));

    std::vector<std::uint8_t> got;
    Device.OnByte = [&](std::uint8_t b) { got.push_back(b); };
    Device.Send("ping", false);
    ASSERT_TRUE(WaitFor([&] { return Sim.DataReceived() == "ping"; }));
    Sim.SendData("pong");
    ASSERT_TRUE(WaitFor([&] { return got.size() == 4; }));

    Device.Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Logged("closed"); }));
    // The link is told at once that the call is closed, while the device still holds back until
    // its pause has ended.
    EXPECT_STREQ(Device.StateName(), "TtsPausingToEnsureClosed");
    EXPECT_TRUE(WaitFor([&] { return Sim.HangUps() == 1; }));
    FireStateTimer();
    EXPECT_STREQ(Device.StateName(), "TtsClosed");
}

// A modem that sends bytes without a line end: only the line's last bytes are kept.
TEST_F(TapiDeviceTest, AReplyLineWithoutAnEndIsBounded)
{
    Device.Open();
    // Reply lines are collected while the modem is dialling, so the test makes sure of that mode
    // before feeding it bytes directly.
    ASSERT_EQ(Device.Modem().Mode(), TAtModem::TMode::Dialling);
    Device.Modem().Received(QByteArray(100000, 'x'));
    EXPECT_EQ(Device.Modem().PendingLineLength(), TAtModem::kMaxReplyLineLength);
    // The line end empties the buffer. The overlong line is no known reply, so the dial goes on.
    Device.Modem().Received("\r\n");
    EXPECT_EQ(Device.Modem().PendingLineLength(), 0);
    EXPECT_EQ(Device.Modem().Mode(), TAtModem::TMode::Dialling);
}

TEST_F(TapiDeviceTest, FarEndHangingUpReportsClosed)
{
    DialToOpen();
    Sim.RemoteHangUp();
    // The far end's hang-up takes the same path as Disconnect(), with the same report.
    ASSERT_TRUE(WaitFor([&] { return Logged("closed"); }));
    EXPECT_STREQ(Device.StateName(), "TtsPausingToEnsureClosed");
}

TEST_F(TapiDeviceTest, QuickDialFailuresAreRepeatedUpToTenDials)
{
    Sim.DialAnswer = "BUSY";
    Device.Open();
    // NowMs does not move, so each BUSY counts as a quick failure. Nine passes start dials 2 to
    // 10, and the tenth failure is reported instead of repeated.
    for (int dial = 1; dial < 10; ++dial) {
        ASSERT_TRUE(WaitForState("TtsRetryingOpen")) << dial;
        EXPECT_EQ(Timers.LastActive()->LastInterval, Config.PauseMs);
        FireStateTimer();
    }
    ASSERT_TRUE(WaitFor([&] { return Logged("error 106"); }));
    EXPECT_EQ(Sim.Commands().size(), 10);
    EXPECT_STREQ(Device.StateName(), "TtsPausingToEnsureClosed");
}

TEST_F(TapiDeviceTest, DialThatFailsLateIsNotRepeated)
{
    Sim.DialAnswer = "";
    Device.Open();
    ASSERT_TRUE(WaitFor([&] { return Sim.Commands().size() == 1; }));
    // Moved on only after the dial command has been seen, so the failure comes 5000 ms into the
    // dial and is too late to be repeated.
    NowMs += 5000;
    Pty.Write("\r\nNO CARRIER\r\n");
    ASSERT_TRUE(WaitFor([&] { return Logged("error 106"); }));
    EXPECT_EQ(Sim.Commands().size(), 1);
}

TEST_F(TapiDeviceTest, MissingOrBusyModemFailsTheDial)
{
    QSerialPort holder(TNbsComPort::DevicePathFor(Pty.SlaveName()));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    Device.Open();
    EXPECT_TRUE(Logged("error 133"));
    // Ends the pause after the failure; until then the device is busy and the Configure() below
    // would be ignored.
    FireStateTimer();
    holder.close();

    Settings.ModemName = "ttyOvidaneNone";
    Device.Configure(Settings);
    Device.Open();
    EXPECT_TRUE(Logged("error 134"));
}

TEST_F(TapiDeviceTest, ModemThatIsNoSerialLineReports106WithThePlainMessage)
{
    QString text;
    // Replaces the fixture's handler, so it has to write to Log as well for Logged() to keep
    // working.
    Device.OnError = [&](int code, const QString& message) {
        Log.push_back("error " + std::to_string(code));
        text = message;
    };
    // This path exists and can be opened but is no terminal, so the failure differs from a missing
    // modem (134) or a busy one (133).
    Settings.ModemName = "/dev/null";
    Device.Configure(Settings);
    Device.Open();
    ASSERT_TRUE(Logged("error 106"));
    EXPECT_FALSE(text.isEmpty());
    // A message copied together with its C string terminator would contain this character.
    EXPECT_FALSE(text.contains(QChar(0)));
    EXPECT_STREQ(Device.StateName(), "TtsPausingToEnsureClosed");
}

TEST_F(TapiDeviceTest, ScriptGetsTheBytesWhileItRuns)
{
    // Shared with the device through Settings; the test keeps its own hold so it can look at the
    // script after the run.
    auto shared = std::make_shared<TFakeScript>();
    TFakeScript& script = *shared;
    Settings.Script = shared;
    Device.Configure(Settings);
    std::vector<std::uint8_t> linkBytes;
    Device.OnByte = [&](std::uint8_t b) { linkBytes.push_back(b); };

    Device.Open();
    ASSERT_TRUE(WaitForState("TtsExecuteScript"));
    ASSERT_NE(script.Sink, nullptr);
    script.Sink->SendText("LOGIN");
    // The sink adds the carriage return; the script gives only the text.
    ASSERT_TRUE(WaitFor([&] { return Sim.DataReceived() == "LOGIN\r"; }));
    Sim.SendData("Password:");
    ASSERT_TRUE(WaitFor([&] { return script.Received == "Password:"; }));
    // While the script runs, received bytes go to it alone, so the link never sees the login
    // dialogue.
    EXPECT_TRUE(linkBytes.empty());

    script.Sink->ScriptComplete();
    EXPECT_STREQ(Device.StateName(), "TtsPausingToEnsureCarrier");
    // Released within ScriptComplete(), so the script cannot write to the line once the link takes
    // over.
    EXPECT_EQ(script.Sink, nullptr);
}

TEST_F(TapiDeviceTest, FailedScriptHangsUpAndReportsItsCode)
{
    auto shared = std::make_shared<TFakeScript>();
    TFakeScript& script = *shared;
    Settings.Script = shared;
    Device.Configure(Settings);
    Device.Open();
    ASSERT_TRUE(WaitForState("TtsExecuteScript"));
    script.Sink->ScriptFailed(109, "Modem Script Failed");
    EXPECT_TRUE(Logged("error 109"));
    ASSERT_TRUE(WaitForState("TtsPausingToEnsureClosed"));
    // The error is the only report of this failure; a closed report on top would tell the link
    // twice.
    EXPECT_FALSE(Logged("closed"));
}

TEST_F(TapiDeviceTest, PollByCallbackExpectsTheHangUpAndNeverOpens)
{
    DialForCallbackPoll();
    // The far end is expected to hang up and call back, so this timer limits the wait for the
    // hang-up, not for a carrier.
    EXPECT_EQ(Timers.LastActive()->LastInterval, Config.HangUpTimeoutMs);
    Sim.RemoteHangUp();
    ASSERT_TRUE(WaitFor([&] { return Logged("closed"); }));
    EXPECT_FALSE(Logged("opened"));
}

TEST_F(TapiDeviceTest, PollByCallbackWithoutAHangUpReports108)
{
    DialForCallbackPoll();
    // Firing the timer without a hang-up means the wait ran out.
    FireStateTimer();
    EXPECT_TRUE(Logged("error 108"));
    ASSERT_TRUE(WaitForState("TtsPausingToEnsureClosed"));
}

TEST_F(TapiDeviceTest, ConfigureIsIgnoredWhileBusy)
{
    Sim.DialAnswer = "";
    Device.Open();
    ASSERT_STREQ(Device.StateName(), "TtsOpening");
    Settings.PhoneNumber = "999";
    Device.Configure(Settings);
    // The number in use stays as it was when the dial began.
    EXPECT_EQ(Device.PhoneNumber, "5551234");
}

TEST_F(TapiDeviceTest, ListeningAnswersACall)
{
    int answered = 0;
    // Setting the handler is what starts the listening, and the state changes before the call
    // returns.
    Device.SetOnCallAnswered([&] { ++answered; });
    ASSERT_STREQ(Device.StateName(), "TtsListeningForCallback");
    ASSERT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() == Config.AutoAnswerRings; }));

    Sim.Ring();
    Sim.Ring();
    ASSERT_TRUE(WaitForState("TTsPausingAfterCallback"));
    // The call is reported as accepted when the carrier is there; the handler itself runs only
    // after the pause, when the line is ready for use.
    EXPECT_TRUE(Logged("accepted"));
    FireStateTimer();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(Device.IsOpenForCallback());
    EXPECT_TRUE(Device.IsOpen());

    // After the call the modem listens again.
    Sim.RemoteHangUp();
    ASSERT_TRUE(WaitForState("TtsPausingToEnsureClosed"));
    FireStateTimer();
    // The handler is still set, so the pause ends in listening and not in TtsClosed.
    EXPECT_STREQ(Device.StateName(), "TtsListeningForCallback");
}

TEST_F(TapiDeviceTest, ListeningModemYieldsToADialOut)
{
    Device.SetOnCallAnswered([] {});
    ASSERT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() > 0; }));
    Device.Open();
    // A dial from the listening state gets an extra pause first, as the modem has to leave
    // auto-answer before it can take the dial command.
    ASSERT_TRUE(WaitForState("TtsPausingBeforeOpening"));
    // The auto-answer was released before the line was let go.
    EXPECT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() == 0; }));
    FireStateTimer();
    ASSERT_TRUE(WaitForState("TtsPausingToEnsureCarrier"));
    EXPECT_TRUE(Sim.Commands().contains("ATD5551234"));
}

TEST_F(TapiDeviceTest, ListenOnAMissingModemRaises134)
{
    Settings.ModemName = "ttyOvidaneNone";
    Device.Configure(Settings);
    // The caller is still on the stack here, so the failure is thrown to it and not sent to
    // OnListenFailed.
    try {
        Device.SetOnCallAnswered([] {});
        FAIL() << "no exception";
    } catch (const ECommCodedException& e) {
        EXPECT_EQ(e.ErrorCode(), 134);
    }
    EXPECT_STREQ(Device.StateName(), "TtsClosed");
}

TEST_F(TapiDeviceTest, ModemThatVanishesDuringAReArmReportsListenFailed)
{
    Device.SetOnCallAnswered([] {});
    ASSERT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() > 0; }));
    // The auto-answer ends without a call; the modem re-arms after a pause.
    Sim.RemoteHangUp();
    ASSERT_TRUE(WaitForState("TtsPausingBeforeListeningForCallback"));
    Settings.ModemName = "ttyOvidaneNone";
    // Settings are accepted during this pause, unlike during a dial, so the re-arm looks for a
    // modem that does not exist.
    Device.Configure(Settings);
    FireStateTimer();
    // The re-arm runs from a timer with no caller to catch an exception, so the same fault that
    // raises 134 elsewhere is reported through the callback.
    EXPECT_TRUE(Logged("listen failed"));
    EXPECT_STREQ(Device.StateName(), "TtsClosed");
}

TEST_F(TapiDeviceTest, ListenGivesUpAfterFiveReArms)
{
    Device.SetOnCallAnswered([] {});
    for (int rearm = 0; rearm < 5; ++rearm) {
        // Waits until the modem is really armed again, so that each hang-up ends a new listen and
        // is counted.
        ASSERT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() > 0; })) << rearm;
        Sim.RemoteHangUp();
        ASSERT_TRUE(WaitForState("TtsPausingBeforeListeningForCallback")) << rearm;
        EXPECT_EQ(Timers.LastActive()->LastInterval, 1000);
        FireStateTimer();
    }
    ASSERT_TRUE(WaitFor([&] { return Sim.AutoAnswerRings() > 0; }));
    // The sixth hang-up: five re-arms have been used, so the device gives up instead of pausing
    // again.
    Sim.RemoteHangUp();
    ASSERT_TRUE(WaitFor([&] { return Logged("listen failed"); }));
}

}  // namespace
}  // namespace ovd
