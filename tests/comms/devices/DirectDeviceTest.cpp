/*
 * Runs a TDirectDevice against a pseudo terminal, so bytes really travel, while its timers expire
 * only when a test fires them. The device's callbacks are collected in TEvents, and the tests
 * compare those records with the device's sending and opening states. Results that pass through
 * the event loop are awaited with WaitUntil; those the device gives within the call are checked
 * straight after it. The last two tests need no line: they cover port naming and the reference
 * count that owns a device.
 */
#include "comms/AtModemSim.h"
#include "comms/devices/DirectDevice.h"
#include "comms/ManualTimers.h"
#include "comms/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <vector>

namespace ovd {
namespace {

using test::TManualTimers;
using test::TPseudoTerminal;
using test::WaitUntil;

struct TEvents {
    std::vector<std::uint8_t> Bytes;
    int Opened = 0;
    int Closed = 0;
    int Timeouts = 0;
    std::vector<std::pair<int, QString>> Errors;

    // The handlers keep this object's address, so it must not be moved or copied elsewhere once
    // attached.
    void Attach(TDevice& device)
    {
        device.OnByte = [this](std::uint8_t b) { Bytes.push_back(b); };
        device.OnOpened = [this] { ++Opened; };
        device.OnClosed = [this] { ++Closed; };
        device.OnTimeout = [this] { ++Timeouts; };
        device.OnError = [this](int code, const QString& text) { Errors.emplace_back(code, text); };
    }
};

class DirectDeviceTest : public ::testing::Test {
protected:
    DirectDeviceTest() : Device("line", Config, Timers.Factory())
    {
        Events.Attach(Device);
        TConnectionSettings settings;
        settings.Baud = 9600;
        settings.Port = Pty.SlaveName();
        Device.Configure(settings);
        Device.SetResponseTimeout(3000);
    }

    // The response timer is created first, the overriding timer second.
    test::TManualTimer& ResponseTimer() { return Timers.At(0); }
    test::TManualTimer& OverridingTimer() { return Timers.At(1); }

    // Timers and Config come before Device because members are built in this order and the
    // device's constructor takes both.
    TManualTimers Timers;
    TPseudoTerminal Pty;
    TDeviceConfig Config;
    TDirectDevice Device;
    TEvents Events;
};

TEST_F(DirectDeviceTest, SendsAFrameAndTimesTheReplyFromTheEndOfTransmission)
{
    Device.Open();
    ASSERT_EQ(Events.Opened, 1);
    ASSERT_TRUE(Device.IsOpen());

    // Bytes that arrive while no frame is outstanding are dropped.
    Pty.Write("\x01\x02");
    ASSERT_TRUE(WaitUntil([&] { return Device.Port().IsOpen() && Pty.Received().isEmpty(); }, test::kEventBoundMs, {&Pty}));
    // Gives the device a chance to read the two early bytes while it is idle; the later check for
    // exactly two received bytes shows that they were not kept.
    QCoreApplication::processEvents();

    // The length is given because the frame holds a zero byte, at which a plain C string would
    // end.
    Device.Send(QByteArray("\x7e\x00\x01\x45", 4), false);
    EXPECT_EQ(ResponseTimer().LastInterval, 3000);
    // The overriding timer runs longer than the response timer by OverridingTimeoutMs, so it
    // matters only if the first one fails to report.
    EXPECT_EQ(OverridingTimer().LastInterval, Config.OverridingTimeoutMs + 3000);
    ASSERT_TRUE(WaitUntil([&] { return Pty.Received().size() == 4; }, test::kEventBoundMs, {&Pty}));
    ASSERT_TRUE(WaitUntil([&] { return Device.SendingState() == TDevice::TSendingState::WaitingForReply; }));
    // Re-armed once the output buffer ran empty.
    EXPECT_EQ(ResponseTimer().Starts, 2);

    Pty.Write("\x7e\x06");
    ASSERT_TRUE(WaitUntil([&] { return Events.Bytes.size() == 2; }, test::kEventBoundMs, {&Pty}));
    EXPECT_EQ(Events.Bytes, (std::vector<std::uint8_t>{0x7e, 0x06}));

    // The two reply bytes did not end the wait: the device does not judge whether a reply is
    // complete, so the time-out is still reported.
    ResponseTimer().Fire();
    EXPECT_EQ(Events.Timeouts, 1);
    EXPECT_FALSE(OverridingTimer().IsActive());
    // A time-out with nothing outstanding reports nothing.
    OverridingTimer().Fire();
    EXPECT_EQ(Events.Timeouts, 1);
}

TEST_F(DirectDeviceTest, OverridingTimerReportsALostTimeout)
{
    Device.Open();
    Device.Send("abc", false);
    // Stopping the timer by hand stands for an expiry that never arrives, leaving the overriding
    // timer as the only way back to Idle.
    ResponseTimer().Stop();
    OverridingTimer().Fire();
    EXPECT_EQ(Events.Timeouts, 1);
    EXPECT_EQ(Device.SendingState(), TDevice::TSendingState::Idle);
}

TEST_F(DirectDeviceTest, NineBitFrameLeavesTheAddressUnderMarkParity)
{
    Device.Open();
    Device.Send(QByteArray("\x05\x10\x20", 3), true);
    ASSERT_TRUE(WaitUntil([&] { return Pty.Received().size() == 3; }, test::kEventBoundMs, {&Pty}));
    EXPECT_EQ(Pty.Received(), QByteArray("\x05\x10\x20", 3));
    // The bytes on the line look the same under either parity, so the port's setting is checked
    // too. It ends at space parity, the one used for the bytes after the address.
    EXPECT_EQ(Device.Port().Parity(), QSerialPort::SpaceParity);
    // An ordinary frame must undo the nine-bit setting, or its bytes would go out with space
    // parity.
    Device.Send("x", false);
    EXPECT_EQ(Device.Port().Parity(), QSerialPort::NoParity);
}

TEST_F(DirectDeviceTest, PortHeldByAnotherProgramIsTriedFiveTimesThenReports104)
{
    QSerialPort holder(TNbsComPort::DevicePathFor(Pty.SlaveName()));
    // QSerialPort opens a port exclusively, which is what makes the device's own attempts fail.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    Device.Open();
    // Starts at 1 because Open() has already made the first attempt; four retries, 50 ms apart,
    // bring it to 5.
    int attempts = 1;
    while (Device.OpenState() == TDirectDevice::TOpenState::Opening) {
        test::TManualTimer* retry = Timers.LastActive();
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->LastInterval, 50);
        retry->Fire();
        ++attempts;
    }
    EXPECT_EQ(attempts, 5);
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_EQ(Events.Errors[0].first, 104);
    EXPECT_EQ(Events.Errors[0].second, "COM Port Already in Use");

    // Once the other program lets go, the next open succeeds.
    holder.close();
    // Opens on the first attempt, with no retry timer fired, so the earlier failure leaves nothing
    // behind.
    Device.Open();
    EXPECT_EQ(Events.Opened, 1);
}

TEST_F(DirectDeviceTest, MissingPortReports105)
{
    TConnectionSettings settings;
    settings.Port = "ttyOvidaneNone";
    Device.Configure(settings);
    Device.Open();
    // A missing port is reported within Open(), without the retries that a busy port gets.
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_EQ(Events.Errors[0].first, 105);
    EXPECT_EQ(Events.Errors[0].second, "Specified COM Port does not exist");
}

TEST_F(DirectDeviceTest, SendOnAClosedPortReportsPortClosed)
{
    Device.Send("abc", false);
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_EQ(Events.Errors[0].first, 114);
    EXPECT_TRUE(Events.Errors[0].second.startsWith("Port closed " + Pty.SlaveName()));
}

TEST_F(DirectDeviceTest, DisconnectKeepsThePortOpenAndReportsClosedLater)
{
    Device.Open();
    Device.Disconnect();
    // The report must not arrive inside Disconnect(); it comes through the event loop, which the
    // wait below runs.
    EXPECT_EQ(Events.Closed, 0);
    EXPECT_TRUE(Device.Port().IsOpen());
    ASSERT_TRUE(WaitUntil([&] { return Events.Closed == 1; }));

    Device.Open();
    // The port was never released, yet opening again still reports a second time.
    EXPECT_EQ(Events.Opened, 2);
    EXPECT_TRUE(Device.IsOpen());

    // Unlike Disconnect(), this gives up the port at once. The state stays Closing until the timer
    // fires, and the second closed report follows after that.
    Device.CloseAndReport();
    EXPECT_FALSE(Device.Port().IsOpen());
    EXPECT_EQ(Device.OpenState(), TDirectDevice::TOpenState::Closing);
    Timers.LastActive()->Fire();
    ASSERT_TRUE(WaitUntil([&] { return Events.Closed == 2; }));
    EXPECT_EQ(Device.OpenState(), TDirectDevice::TOpenState::Closed);
}

TEST_F(DirectDeviceTest, ConnectRetriesComeFromTheConfiguration)
{
    TManualTimers timers;
    TDeviceConfig config;
    config.TarselPConnectRetries = 2;
    // A device of its own, because the fixture's was already built with the default configuration.
    // A limit of 2 allows two retries and refuses the third.
    TDirectDevice device("line", config, timers.Factory());
    device.Open();
    EXPECT_TRUE(device.UseConnectRetry());
    EXPECT_TRUE(device.UseConnectRetry());
    EXPECT_FALSE(device.UseConnectRetry());
}

TEST(NbsComPortTest, NamesMapOntoDevicePaths)
{
    struct TCase {
        const char* Name;
        const char* Path;
        int ComNumber;
    };
    // COMn maps to ttyS(n-1), so COM12 gives ttyS11, and upper or lower case makes no difference.
    // Other names, including COM without digits, are placed under /dev unchanged and have no
    // number.
    const TCase cases[] = {
        {.Name = "COM12", .Path = "/dev/ttyS11", .ComNumber = 12},
        {.Name = "com1", .Path = "/dev/ttyS0", .ComNumber = 1},
        {.Name = "ttyUSB0", .Path = "/dev/ttyUSB0", .ComNumber = -1},
        {.Name = "USBSER001", .Path = "/dev/USBSER001", .ComNumber = -1},
        {.Name = "pts/3", .Path = "/dev/pts/3", .ComNumber = -1},
        {.Name = "COM", .Path = "/dev/COM", .ComNumber = -1},
    };
    for (const TCase& c : cases) {
        TNbsComPort port;
        port.SetPortName(c.Name);
        EXPECT_EQ(port.DevicePath(), c.Path) << c.Name;
        EXPECT_EQ(port.ComNumber(), c.ComNumber) << c.Name;
    }
}

TEST(DeviceRefTest, LastReferenceFreesTheDevice)
{
    TManualTimers timers;
    bool destroyed = false;
    struct TProbe : TDirectDevice {
        TProbe(TCommTimerFactory timers, bool& flag) : TDirectDevice("p", TDeviceConfig{}, std::move(timers)), Flag(flag) {}
        // Writes through a reference, so the flag has to outlive the device.
        ~TProbe() override { Flag = true; }
        bool& Flag;
    };
    TDeviceRef link = MakeDevice<TProbe>(timers.Factory(), destroyed);
    {
        TDeviceRef server = link;
        EXPECT_EQ(link->RefCount(), 2);
    }
    EXPECT_FALSE(destroyed);
    // The inner scope has already brought the count from 2 back to 1; assigning an empty reference
    // drops the last one and frees the device at once.
    link = TDeviceRef();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace ovd
