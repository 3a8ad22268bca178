/*
 * Drives a TCP device against a loopback server and checks its reports, its framing of writes and
 * its error codes. The fixture supplies the clock and the timers, so time passes only when a test
 * changes NowMs, while socket traffic needs the event loop that WaitUntil runs. Settings must be
 * complete before OpenAndAccept, which hands them to the device, opens it and waits for both ends.
 * The last two tests need no connection: one maps socket errors to codes, the other feeds the
 * telnet filter directly.
 */
#include "comms/ManualTimers.h"
#include "comms/PseudoTerminal.h"
#include "comms/devices/TelnetFilter.h"
#include "comms/devices/WinsockDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace ovd {
namespace {

using test::TManualTimers;
using test::WaitUntil;

// Counts the device's opened and closed reports and keeps its last error. The defaults lead
// straight to the local server; tests change Settings before opening to reach it by another way.
class WinsockDeviceTest : public ::testing::Test {
protected:
    // Timers, Config and NowMs are declared before Device because its construction uses them. The
    // clock is a lambda that reads NowMs anew on each call, so a test moves time by adding to the
    // member.
    WinsockDeviceTest() : Device("tcp", Config, Timers.Factory(), [this] { return NowMs; })
    {
        EXPECT_TRUE(Server.listen(QHostAddress::LocalHost));
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            Peer.reset(Server.nextPendingConnection());
            QObject::connect(Peer.get(), &QTcpSocket::readyRead, [this] { PeerReceived += Peer->readAll(); });
        });
        Device.OnOpened = [this] { ++Opened; };
        Device.OnClosed = [this] { ++Closed; };
        Device.OnError = [this](int code, const QString& text) {
            ErrorCode = code;
            ErrorText = text;
        };
        Settings.IpHost = "127.0.0.1";
        Settings.IpPort = QString::number(Server.serverPort());
        Settings.Address = "5";
    }

    // Waits for exactly one opened report, so Opened must be 0 on entry; a test that comes here
    // twice has to reset it.
    void OpenAndAccept()
    {
        Device.Configure(Settings);
        Device.Open();
        ASSERT_TRUE(WaitUntil([&] { return Opened == 1 && Peer; }));
    }

    TManualTimers Timers;
    TDeviceConfig Config;
    qint64 NowMs = 1000000;
    TWinsockDevice Device;
    QTcpServer Server;
    std::unique_ptr<QTcpSocket> Peer;
    QByteArray PeerReceived;
    TConnectionSettings Settings;
    int Opened = 0;
    int Closed = 0;
    // 0 stands for no error reported, which the tests rely on both for waiting and for checking
    // silence.
    int ErrorCode = 0;
    QString ErrorText;
};

TEST_F(WinsockDeviceTest, ConnectsDirectlyAndCarriesFrames)
{
    OpenAndAccept();
    EXPECT_TRUE(Device.ProxyText().isEmpty());
    Device.Send("frame", false);
    ASSERT_TRUE(WaitUntil([&] { return PeerReceived == "frame"; }));

    std::vector<std::uint8_t> got;
    // Input reaches the owner one byte per call, so "ok" makes two calls.
    Device.OnByte = [&](std::uint8_t b) { got.push_back(b); };
    Peer->write("ok");
    ASSERT_TRUE(WaitUntil([&] { return got.size() == 2; }));
}

TEST_F(WinsockDeviceTest, SlowSendWritesEveryCharacterOnItsOwn)
{
    OpenAndAccept();
    std::vector<qint64> writes;
    TTcpStream& socket = Device.Socket();
    // Wraps the device's own handler: the capture copies it before the assignment replaces it, and
    // the call is passed on, so the device still hears of its writes.
    socket.OnBytesWritten = [&, deviceHears = socket.OnBytesWritten](qint64 count) {
        writes.push_back(count);
        deviceHears(count);
    };
    Device.SetSendSlowly(true, 1);
    Device.Send("*0A\r", false);
    // Checked without a wait, so all four characters must have been written, one by one, before
    // Send returns.
    EXPECT_EQ(writes, (std::vector<qint64>{1, 1, 1, 1}));
    ASSERT_TRUE(WaitUntil([&] { return PeerReceived == "*0A\r"; }));

    writes.clear();
    Device.SetSendSlowly(false, 1);
    Device.Send("frame", false);
    ASSERT_TRUE(WaitUntil([&] { return PeerReceived == "*0A\rframe"; }));
    // With slow sending off, the same call hands over the five characters of "frame" as one write.
    // The peer's buffer was not cleared, hence the joined text in the wait above.
    EXPECT_EQ(writes, std::vector<qint64>{5});
}

TEST_F(WinsockDeviceTest, ThroughTheProxyTheConfigurationLineGoesFirst)
{
    Settings.UsesProxy = true;
    // The target appears just in the configuration line. The socket itself goes to ProxyHost and
    // ProxyPort, here the local server, which is why OpenAndAccept still succeeds.
    Settings.IpHost = "10.1.2.3";
    Settings.IpPort = "4001";
    Settings.TelnetProcessing = true;
    Settings.Address = "5:12";
    Settings.ProxyHost = "127.0.0.1";
    Settings.ProxyPort = Server.serverPort();
    OpenAndAccept();
    Device.Send("CONNECT", false);
    const QByteArray line =
        "<?wexa.comms.proxy version=\"1.1\"?><config-tarselp-ip-v1 name=\"OvidaneII\" serialNumber=\"s/n\" "
        "ipHost=\"10.1.2.3\" ipPort=\"4001\" telnet=\"true\" tarselpAddr=\"5:12\" /><?end?>";
    // The 7 is the length of "CONNECT". The test sends that frame alone; the device puts the line
    // in front by itself.
    ASSERT_TRUE(WaitUntil([&] { return PeerReceived.size() >= line.size() + 7; }));
    EXPECT_EQ(PeerReceived, line + "CONNECT");
    // Telnet is the proxy's business, not ours.
    EXPECT_FALSE(Device.EscapesControlChars(TConnectionSettings{}));
}

TEST_F(WinsockDeviceTest, RefusedConnectionReports10061)
{
    // Taken while the server still listens, since a closed server gives port 0.
    const quint16 port = Server.serverPort();
    Server.close();
    Settings.IpPort = QString::number(port);
    Device.Configure(Settings);
    Device.Open();
    ASSERT_TRUE(WaitUntil([&] { return ErrorCode != 0; }));
    EXPECT_EQ(ErrorCode, 10061);
    EXPECT_EQ(ErrorText, "The ethernet socket connection was refused by the server");
    EXPECT_EQ(Device.OpenState(), TDirectDevice::TOpenState::Closed);
}

TEST_F(WinsockDeviceTest, PeerThatClosesIsReportedClosedNotAsAnError)
{
    OpenAndAccept();
    Peer->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return Closed == 1; }));
    // The peer's close has code 0 in the mapping tested below, and no error report may come with
    // it.
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_FALSE(Device.IsOpen());
}

// Reports the device owes itself come after the call that caused them, once each; a device let go
// by the handler of one drops the rest.
TEST_F(WinsockDeviceTest, ClosedReportsComeLaterAndStopWithTheDevice)
{
    // Two calls that each owe a report give two reports, even though the second finds the device
    // already disconnected.
    OpenAndAccept();
    Device.Disconnect();
    Device.CloseAndReport();
    EXPECT_EQ(Closed, 0) << "never from within the call";
    ASSERT_TRUE(WaitUntil([&] { return Closed == 2; }));

    auto* owned = new TWinsockDevice("tcp", Config, Timers.Factory(), [this] { return NowMs; });
    int reports = 0;
    // Deletes the device from within its own handler while a second report is still owed. The
    // lambda captures by reference and touches nothing after the delete.
    owned->OnClosed = [&] {
        ++reports;
        delete owned;
    };
    owned->Disconnect();
    owned->CloseAndReport();
    ASSERT_TRUE(WaitUntil([&] { return reports == 1; }));
    // Gives the second report the chance to come; reports staying at 1 shows that it went with the
    // device.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
}

// A device closed and opened again at once (the line's next turn) before the closed report came
// hears of its new connection only: a report of the last one would take the new one for lost.
TEST_F(WinsockDeviceTest, AClosedReportOfTheLastConnectionIsNotTakenForTheNextOne)
{
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "closed and reported" : "disconnected");
        // The device is shared by both rounds, and OpenAndAccept waits for Opened to be exactly 1.
        Opened = Closed = 0;
        OpenAndAccept();
        if (hard)
            Device.CloseAndReport();
        else
            Device.Disconnect();
        // Called with no turn of the event loop after the close, so the old connection's report is
        // still outstanding when the new one starts.
        Device.Open();
        ASSERT_TRUE(WaitUntil([&] { return Opened == 2; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Closed, 0);
        EXPECT_TRUE(Device.IsOpen());
        // Makes sure that dropping the stale report does not also swallow the next genuine one.
        Device.CloseAndReport();
        ASSERT_TRUE(WaitUntil([&] { return Closed == 1; })) << "a close of the new connection is reported";
    }
}

TEST_F(WinsockDeviceTest, HardCloseIsDueOnlyWhenConfiguredAndOverdue)
{
    OpenAndAccept();
    // With the default configuration even 100 seconds do not make a hard close due.
    NowMs += 100000;
    EXPECT_FALSE(Device.HardCloseDue());

    TDeviceConfig config;
    config.WinsockHardCloseMs = 5000;
    TWinsockDevice device("tcp", config, Timers.Factory(), [this] { return NowMs; });
    device.Configure(Settings);
    device.Open();
    // The limit itself is still in time: 5000 ms after Open is not overdue, 5001 ms is.
    NowMs += 5000;
    EXPECT_FALSE(device.HardCloseDue());
    NowMs += 1;
    EXPECT_TRUE(device.HardCloseDue());
}

TEST(WinsockCodeTest, SocketErrorsMapOntoWinsockCodes)
{
    EXPECT_EQ(WinsockCodeFor(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(WinsockCodeFor(QAbstractSocket::SocketTimeoutError), 10060);
    EXPECT_EQ(WinsockCodeFor(QAbstractSocket::HostNotFoundError), 11001);
    EXPECT_EQ(WinsockCodeFor(QAbstractSocket::ProxyConnectionClosedError), 10054);
    // A close by the remote host is no error to the device, so it maps to 0, the value that means
    // none.
    EXPECT_EQ(WinsockCodeFor(QAbstractSocket::RemoteHostClosedError), 0);
}

// The filter has to keep its state between blocks: the first ends after one IAC, and just the
// first byte of the second tells that it was a doubled one, which gives a single 0xFF as data.
TEST(TelnetFilterTest, RefusesOptionsAndUndoublesIac)
{
    TTelnetFilter filter;
    QByteArray replies;
    // IAC DO 1, data, IAC IAC, IAC SB 24 ... IAC SE, IAC WILL 3, split across two blocks.
    const QByteArray a("\xff\xfd\x01" "A\xff", 5);
    // The literals are broken before B and C because a hex escape would take those letters as
    // further digits. The length is passed explicitly to fix the block at 12 bytes.
    const QByteArray b("\xff" "B\xff\xfa\x18\x01\xff\xf0\xff\xfb\x03" "C", 12);
    QByteArray data = filter.Receive(a, replies);
    data += filter.Receive(b, replies);
    EXPECT_EQ(data, QByteArray("A\xff" "BC", 4));
    // DO 1 is answered with WONT 1 (FF FC 01) and WILL 3 with DONT 3 (FF FE 03). The
    // subnegotiation between them is dropped from the data and gets no reply.
    EXPECT_EQ(replies, QByteArray("\xff\xfc\x01\xff\xfe\x03", 6));
    // Outgoing data has just its 0xFF doubled; the control byte 01 passes unchanged.
    EXPECT_EQ(TTelnetFilter::Escape(QByteArray("\x01\xff", 2)), QByteArray("\x01\xff\xff", 3));
}

}  // namespace
}  // namespace ovd
