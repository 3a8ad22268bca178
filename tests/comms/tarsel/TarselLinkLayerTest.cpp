/*
 * Drives a link layer through opening, connecting, exchanging requests, retrying and closing,
 * mostly over a fake device instead of a real line. A test plays the other end: it reports the
 * line open, injects slave frames or fires the timer, then looks at the frames the device was
 * given and the events the link raised. Both pile up in order, so a test reads them as a history.
 * One test uses real local TCP sockets instead, and the last two exercise the device's own waiting
 * and its hand-over of bytes.
 */
#include "comms/FakeDevice.h"
#include "comms/ManualTimers.h"
#include "comms/PseudoTerminal.h"

#include "comms/devices/WinsockDevice.h"
#include "comms/tarsel/TarselLinkLayer.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace ovd {
namespace {

using test::Hex;
using test::SlaveFrame;
using test::TFakeDevice;
using test::TFakeTimer;

// One event raised by the link. Code stays 0 for events that carry no error code, and Names relies
// on that to leave the number out.
struct TEvent {
    QString Name;
    int Code = 0;
    QByteArray Data;
};

// A link layer over a fake device that records every event the link raises.
template <class TLink>
class TLinkFixture {
public:
    // The factory lambda reads DeviceHolder when it is called, not when it is made: the pointer is
    // still empty while Link is built and is filled in the body below, before a test can open the
    // link. The lambdas hold this, so a fixture must not be copied or moved.
    explicit TLinkFixture(TTarselLinkSettings settings = {})
        : Link(QStringLiteral("//ltDirect/COM1"), settings,
               [this](const TConnectionSettings&) { return std::shared_ptr<TDevice>(DeviceHolder); })
    {
        DeviceHolder = std::make_shared<TFakeDevice>(&Timer);
        Device = DeviceHolder.get();
        Link.OnConnected = [this] { Add(QStringLiteral("Connected")); };
        Link.OnClosed = [this] { Add(QStringLiteral("Closed")); };
        // Error and LinkError are kept apart: the first comes from a failed open or connect, the
        // second from a failed request.
        Link.OnError = [this](int code, const QString&) { Add(QStringLiteral("Error"), code); };
        Link.OnData = [this](const TByteString& d) { Add(QStringLiteral("Data"), 0, d.Bytes()); };
        Link.OnLinkError = [this](int code, const QString&) { Add(QStringLiteral("LinkError"), code); };
        Link.OnNoResponse = [this] { Add(QStringLiteral("NoResponse")); };
    }

    void Add(const QString& name, int code = 0, const QByteArray& data = {}) { Events.push_back({name, code, data}); }

    void Open(const QString& address = QStringLiteral("1"))
    {
        TConnectionSettings settings;
        settings.RpsId = 101;
        settings.Address = address;
        Link.Open(settings);
    }

    // Opens and connects; the acknowledge has exactly one data byte.
    void Connect()
    {
        // The order matters: ReportOpened makes the link send its connect frame, and from then on
        // an acknowledge, code 6, is awaited. Bytes injected earlier, while the device is idle,
        // would be dropped.
        Open();
        Device->ReportOpened();
        Device->FinishOutput();
        Device->Inject(SlaveFrame(1, 6, 0, Hex("00"), Link.IsRcp(), Link.AddressWidth()));
        Events.clear();
        Device->Sent.clear();
    }

    // Event names with the code added where there is one, as in Connected or LinkError 214, so a
    // whole history compares as one string list.
    QStringList Names() const
    {
        QStringList names;
        for (const TEvent& e : Events)
            names << (e.Code ? QStringLiteral("%1 %2").arg(e.Name).arg(e.Code) : e.Name);
        return names;
    }

    std::shared_ptr<TFakeDevice> DeviceHolder;
    TFakeDevice* Device = nullptr;
    TFakeTimer* Timer = nullptr;
    TLink Link;
    std::vector<TEvent> Events;
};

using TarselLinkFixture = TLinkFixture<TTarselLinkLayer>;

TEST(TarselLink, OpensConnectsAndExchangesWithTheToggle)
{
    TarselLinkFixture f({.Retries = 1, .EscapeControlChars = false, .ResponseTimeoutMs = 2500});
    f.Open();
    EXPECT_EQ(f.Link.RpsId(), 101);
    EXPECT_EQ(f.Device->Calls, QStringList{QStringLiteral("Open")});
    EXPECT_EQ(f.Device->ResponseTimeout(), 2500);
    f.Device->ReportOpened();
    // The connect escapes control characters and announces the link's setting.
    ASSERT_EQ(f.Device->Sent.size(), 1u);
    // Unstuffed this is 7E 0001 40 01 00 9D17: connect code 0 with the master bit 0x40, and one
    // data byte, 00 because control escaping is off. The last byte, 17, is a control character, so
    // it travels as 7D37.
    EXPECT_EQ(f.Device->LastSent(), Hex("7E7D207D21407D217D209D7D37"));
    EXPECT_FALSE(f.Device->Sent[0].NineBit);
    EXPECT_FALSE(f.Link.IsConnected());

    f.Device->FinishOutput();
    f.Device->Inject(SlaveFrame(1, 6, 0, Hex("00")));
    EXPECT_TRUE(f.Link.IsConnected());
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Connected")});

    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    EXPECT_EQ(f.Device->LastSent(), Hex("7E000145020005F0A4"));
    f.Device->FinishOutput();
    f.Device->Inject(SlaveFrame(1, 5, 0, Hex("00AB")));
    EXPECT_EQ(f.Events.back().Name, QStringLiteral("Data"));
    EXPECT_EQ(f.Events.back().Data, Hex("00AB"));
    EXPECT_EQ(f.Device->SendingState(), TDevice::TSendingState::Idle);

    // The accepted reply flipped the toggle: the next request and its reply carry bit 5.
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    // Index 3 is the code byte as long as no address byte before it is stuffed. 0x65 is 0x45 with
    // the toggle bit 0x20.
    EXPECT_EQ(static_cast<std::uint8_t>(f.Device->LastSent()[3]), 0x65);
    // Toggle 0 belongs to the exchange before. The link sends its request again, so the last event
    // is still the earlier Data.
    f.Device->Inject(SlaveFrame(1, 5, 0, Hex("00")));
    EXPECT_EQ(f.Events.back().Name, QStringLiteral("Data")) << "a reply with the old toggle was retried, not reported";
    EXPECT_EQ(f.Device->Sent.size(), 4u);  // connect, two requests, one resend
    f.Device->Inject(SlaveFrame(1, 5, 1, Hex("00")));
    EXPECT_EQ(f.Link.Toggle(), 0);

    // A disconnect resets the toggle and ends in OnClosed when the device reports it.
    f.Link.Disconnect();
    EXPECT_EQ(static_cast<std::uint8_t>(f.Device->LastSent()[3]), 0x41);
    f.Device->Inject(SlaveFrame(1, 1, 0, {}));
    // The reply to the disconnect frame makes the link close the device, but Closed waits for the
    // device's own report.
    EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("Disconnect"));
    f.Device->ReportLineClosed();
    EXPECT_EQ(f.Names().back(), QStringLiteral("Closed"));
    EXPECT_FALSE(f.Link.IsConnected());
}

TEST(TarselLink, RetriesResendTheSameFrame)
{
    TarselLinkFixture f;  // one retry by default
    f.Connect();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    const QByteArray first = f.Device->LastSent();

    // A stray frame with an unexpected code spends no retry and keeps the wait going.
    f.Device->Inject(SlaveFrame(1, 6, 0, Hex("00")));
    EXPECT_EQ(f.Device->Sent.size(), 1u);

    // The first time-out spends the one retry on a resend, the second ends the exchange.
    // NoResponse concerns the request alone: the link stays connected.
    f.Timer->Fire();
    ASSERT_EQ(f.Device->Sent.size(), 2u);
    EXPECT_EQ(f.Device->LastSent(), first);
    f.Timer->Fire();
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("NoResponse")});
    EXPECT_TRUE(f.Link.IsConnected());

    // A bad reply is retried with the same toggle, then reported with its code.
    f.Events.clear();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    const QByteArray second = f.Device->LastSent();
    EXPECT_EQ(second, first) << "a failed exchange must not flip the toggle";
    // The wrong address uses up the retry. The overflow reply after it finds none left and is
    // reported with its own code, 214, not with the 207 of the first.
    f.Device->Inject(SlaveFrame(2, 5, 0, {}));
    EXPECT_EQ(f.Device->LastSent(), second);
    f.Device->Inject(SlaveFrame(1, 7, 0, {}));
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("LinkError 214")});
}

TEST(TarselLink, NoRetriesEndsOnTheFirstTimeout)
{
    TarselLinkFixture f({.Retries = 0});
    f.Connect();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    f.Timer->Fire();
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("NoResponse")});
    EXPECT_EQ(f.Device->Sent.size(), 1u);
}

TEST(TarselLink, GarbageAndTruncatedRepliesAreRetriedAndNeverDelivered)
{
    TarselLinkFixture f;
    f.Connect();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    QByteArray corrupt = SlaveFrame(1, 5, 0, Hex("0011"));
    // The bit changes after the CRC was worked out, so the frame completes but fails with 205.
    corrupt[6] = static_cast<char>(corrupt[6] ^ 0x01);
    f.Device->Inject(Hex("FFFF00") + SlaveFrame(1, 5, 0, Hex("0011")).left(5));
    f.Timer->Fire();  // the partial frame dies with the time-out
    EXPECT_EQ(f.Device->Sent.size(), 2u);
    f.Device->Inject(SlaveFrame(1, 5, 0, Hex("0011")).mid(1));  // no flag: never completes
    // The time-out has used up the retry, so the bad CRC is reported at once. None of the pieces
    // injected here gives a Data event.
    f.Device->Inject(corrupt);
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("LinkError 205")});
}

TEST(TarselLink, GracefulDisconnectWaitsForTheReply)
{
    TarselLinkFixture f;
    f.Connect();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    f.Link.Disconnect();
    EXPECT_EQ(f.Device->Sent.size(), 1u);
    f.Device->Inject(SlaveFrame(1, 5, 0, Hex("00")));
    // The awaited reply arrives, but its data is not delivered: with a disconnect pending the
    // request ends as NoResponse, and the disconnect frame held back until now goes out.
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("NoResponse")});
    ASSERT_EQ(f.Device->Sent.size(), 2u);
    EXPECT_EQ(static_cast<std::uint8_t>(f.Device->LastSent()[3]), 0x41);
    f.Timer->Fire();  // any frame or a time-out ends the disconnect
    EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("Disconnect"));
}

TEST(TarselLink, HardDisconnectWhileWaiting)
{
    TarselLinkFixture f;
    f.Connect();
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    // Unlike Disconnect, this does not wait for the reply: the request ends as NoResponse at once,
    // the timer stops and the device is told to close. Closed still comes from the device's
    // report.
    f.Link.HardDisconnect();
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("NoResponse")});
    EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("CloseAndReport"));
    EXPECT_FALSE(f.Timer->IsActive());
    f.Device->ReportLineClosed();
    EXPECT_EQ(f.Names().back(), QStringLiteral("Closed"));
}

TEST(TarselLink, ConnectFailures)
{
    {
        TarselLinkFixture f;
        f.Open();
        f.Device->ReportOpened();
        // An acknowledge without data gives 203, one with two bytes 204.
        f.Device->Inject(SlaveFrame(1, 6, 0, {}));
        EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Error 203")});
        EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("Abandon"));
    }
    {
        TarselLinkFixture f;
        f.Open();
        f.Device->ReportOpened();
        f.Device->Inject(SlaveFrame(1, 6, 0, Hex("0000")));
        EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Error 204")});
    }
    {
        TarselLinkFixture f;
        f.Open();
        f.Device->ConnectRetries = 1;
        f.Device->ReportOpened();
        f.Timer->Fire();
        EXPECT_EQ(f.Device->Sent.size(), 2u);
        // With HardClose set the failed connect ends in CloseAndReport; the first case, which does
        // not set it, ends in Abandon.
        f.Device->HardClose = true;
        f.Timer->Fire();
        EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Error 201")});
        EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("CloseAndReport"));
    }
    {
        TarselLinkFixture f;
        f.Open();
        f.Device->ReportOpened();
        // The line drops while the acknowledge is awaited. That is reported as Error 111 and not
        // as Closed, since the link was never connected.
        f.Device->ReportLineClosed();
        EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Error 111")});
    }
}

TEST(TarselLink, CancelledConnectAnswersALateAcknowledgeWithADisconnect)
{
    TarselLinkFixture f;
    f.Open();
    f.Device->ReportOpened();
    f.Link.Cancel();
    // The slave has just accepted a connection that is no longer wanted, so the link sends it a
    // disconnect, code byte 0x41, and abandons the device once that is answered. No event is
    // raised for any of this.
    f.Device->Inject(SlaveFrame(1, 6, 0, Hex("00")));
    EXPECT_TRUE(f.Events.empty());
    ASSERT_EQ(f.Device->Sent.size(), 2u);
    EXPECT_EQ(static_cast<std::uint8_t>(f.Device->LastSent()[3]), 0x41);
    f.Device->Inject(SlaveFrame(1, 1, 0, {}));
    EXPECT_EQ(f.Device->Calls.back(), QStringLiteral("Abandon"));
    EXPECT_FALSE(f.Link.IsConnected());
}

TEST(TarselLink, EscapeSettingAppliesToDataAndDisconnectFrames)
{
    TarselLinkFixture f({.Retries = 1, .EscapeControlChars = true});
    f.Open();
    f.Device->ReportOpened();
    // 40 is the code byte, 7D21 the stuffed length 1 and FF the setting: 00 announces escaping
    // off, FF on.
    EXPECT_TRUE(f.Device->LastSent().contains(Hex("407D21FF"))) << "connect data byte 0xFF";
    f.Device->Inject(SlaveFrame(1, 6, 0, Hex("00")));
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    EXPECT_EQ(f.Device->LastSent(), Hex("7E7D207D21457D227D207D25F0A4"));
}

TEST(TarselLink, SetAddress)
{
    TarselLinkFixture f;
    // 65534 is the highest address taken and 65535 is refused. Leading zeros do no harm, and a
    // colon must be followed by a number.
    struct {
        const char* text;
        bool ok;
        int address;
        int subaddress;
    } const cases[] = {
        {"5:12", true, 5, 12}, {"5", true, 5, 0}, {"007", true, 7, 0}, {"65534", true, 65534, 0},
        {"-1", false, 0, 0},   {"65535", false, 0, 0}, {"70000", false, 0, 0}, {"5:70000", false, 0, 0},
        {"5:-1", false, 0, 0}, {"x", false, 0, 0},     {"5:", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Sets a known address before each case, so a refused text can be shown to leave the old
        // one in place.
        f.Link.SetAddress(QStringLiteral("9:9"));
        if (!c.ok) {
            EXPECT_THROW(f.Link.SetAddress(QString::fromLatin1(c.text)), EConvertError) << c.text;
            EXPECT_EQ(f.Link.Address(), 9) << c.text;
            continue;
        }
        f.Link.SetAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(f.Link.Address(), c.address) << c.text;
        EXPECT_EQ(f.Link.Subaddress(), c.subaddress) << c.text;
    }
    // Looks at the message alone; that 70000 throws is settled by the table above.
    try {
        f.Link.SetAddress(QStringLiteral("70000"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Text(),
                  QStringLiteral("Supplied address is outside the range for an Tarsel protocol address: 70000."));
    }

    TLinkFixture<TRCLinkLayer> rcp;
    rcp.Link.SetAddress(QStringLiteral("255"));
    EXPECT_EQ(rcp.Link.Address(), 255);
    EXPECT_THROW(rcp.Link.SetAddress(QStringLiteral("256")), EConvertError);
}

TEST(TarselLink, BadAddressesAreReportedAsAddressErrors)
{
    TarselLinkFixture f;
    // Both opens fail before the device is touched, so the fake records no call, and the link can
    // still connect afterwards.
    f.Open(QStringLiteral("70000"));
    f.Open(QStringLiteral("abc"));
    EXPECT_EQ(f.Names(), (QStringList{QStringLiteral("Error 200"), QStringLiteral("Error 200")}));
    EXPECT_TRUE(f.Device->Calls.isEmpty());

    f.Connect();
    // A bad address on a request raises LinkError, not Error, and no frame goes out.
    f.Link.SendData(QStringLiteral("-1"), TByteString(Hex("0005")));
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("LinkError 200")});
    EXPECT_TRUE(f.Device->Sent.empty());

    // A pass-through address frames the request with its header.
    f.Events.clear();
    f.Link.SendData(QStringLiteral("1:12"), TByteString(Hex("000102")));
    EXPECT_EQ(f.Device->LastSent().left(10), Hex("7E000145077FFE000C00"));
}

TEST(TarselLink, SendingOverAClosedDeviceReports111)
{
    TarselLinkFixture f;
    f.Connect();
    // The device closes without reporting it, so the link finds out when it tries to send.
    f.Device->Opened = false;
    f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("LinkError 111")});
}

TEST(TarselLink, ARequestThatCannotGoOutLeavesTheLinkReadyForTheNext)
{
    struct {
        bool DeviceOpen;
        int DataLength;
        const char* Event;
    } cases[] = {
        {true, 256, "LinkError 206"},  // too long for the length byte
        {false, 2, "LinkError 111"},
    };
    for (const auto& c : cases) {
        TarselLinkFixture f;
        f.Connect();
        f.Device->Opened = c.DeviceOpen;
        f.Link.SendData(QStringLiteral("1"), TByteString(QByteArray(c.DataLength, '\x05')));
        EXPECT_EQ(f.Names(), QStringList{QString::fromLatin1(c.Event)});
        f.Device->Opened = true;
        // Both failures must leave no request outstanding and the toggle at 0: the next frame is
        // the plain worked one with code byte 45.
        f.Link.SendData(QStringLiteral("1"), TByteString(Hex("0005")));
        EXPECT_EQ(f.Device->LastSent(), Hex("7E000145020005F0A4")) << c.Event;
    }
}

// A shared TCP slot keeps its link from one host to the next: the reset drops the socket to the
// last host, though it was still up, and the next open connects to the new one over the same device.
TEST(TarselLink, AResetLinkConnectsToTheNextHostOverTheSameDevice)
{
    // A server listening on the local host and the latest connection made to it. The lambda holds
    // this, so a host must stay where it was built.
    struct THost {
        QTcpServer Server;
        // Declared after Server and so deleted first. Qt makes a pending socket a child of its
        // server, which would otherwise delete the socket itself.
        std::unique_ptr<QTcpSocket> Peer;
        THost()
        {
            EXPECT_TRUE(Server.listen(QHostAddress::LocalHost));
            QObject::connect(&Server, &QTcpServer::newConnection, [this] { Peer.reset(Server.nextPendingConnection()); });
        }
        TConnectionSettings Settings(int rpsId) const
        {
            TConnectionSettings s;
            s.RpsId = rpsId;
            s.LinkType = ltEthernet;
            s.IpHost = QStringLiteral("127.0.0.1");
            s.IpPort = QString::number(Server.serverPort());
            s.Address = QStringLiteral("1");
            return s;
        }
    };
    THost first;
    THost second;
    test::TManualTimers timers;
    int devicesMade = 0;
    TTarselLinkLayer link(QStringLiteral("//ltEthernet/TCPConnLimit:0"), {}, [&](const TConnectionSettings& s) {
        ++devicesMade;
        return std::make_shared<TWinsockDevice>(s.IpHost, TDeviceConfig{}, timers.Factory());
    });

    link.Open(first.Settings(1));
    ASSERT_TRUE(test::WaitUntil([&] { return first.Peer != nullptr; }));
    const TDevice* device = link.GetDevice();
    ASSERT_TRUE(device->IsOpen());

    // Device and link must count as closed as soon as Reset returns; the far end sees its socket
    // go later, hence the wait further down.
    ASSERT_TRUE(link.Reset());
    EXPECT_FALSE(device->IsOpen());
    EXPECT_FALSE(link.IsConnected());
    link.Open(second.Settings(2));
    EXPECT_TRUE(test::WaitUntil([&] { return second.Peer != nullptr; })) << "the socket to the first host was reused";
    EXPECT_TRUE(test::WaitUntil([&] { return first.Peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(link.GetDevice(), device);
    EXPECT_EQ(devicesMade, 1);
    EXPECT_EQ(link.RpsId(), 2);
}

TEST(RcpLink, OneByteAddressNoFlagNoStuffingNinthBit)
{
    TLinkFixture<TRCLinkLayer> f;
    f.Open();
    f.Device->ReportOpened();
    // The first connect over a freshly opened device carries no data byte.
    ASSERT_EQ(f.Device->Sent.size(), 1u);
    // Address 01, connect code 40, length 00 and CRC 3AFC: no flag, and control bytes go out as
    // they are.
    EXPECT_EQ(f.Device->LastSent(), Hex("0140003AFC"));
    EXPECT_TRUE(f.Device->Sent[0].NineBit);

    f.Device->Inject(SlaveFrame(1, 6, 0, Hex("00"), true, 1));
    EXPECT_TRUE(f.Link.IsConnected());
    f.Link.SendData(QStringLiteral("255"), TByteString(Hex("7E7D0D")));
    EXPECT_EQ(f.Device->LastSent().left(6), Hex("FF45037E7D0D"));
    EXPECT_EQ(f.Device->LastSent().size(), 8);
    f.Device->Inject(SlaveFrame(42, 5, 0, Hex("7E"), true, 1));  // 255 accepts any address
    EXPECT_EQ(f.Events.back().Data, Hex("7E"));
}

TEST(Device, ReplyTimeoutCountsFromTheEndOfTransmission)
{
    TFakeTimer* timer = nullptr;
    TFakeDevice device(&timer);
    device.SetResponseTimeout(3000);
    QByteArray received;
    int timeouts = 0;
    device.OnByte = [&](std::uint8_t b) { received.append(static_cast<char>(b)); };
    device.OnTimeout = [&] { ++timeouts; };
    device.Opened = true;

    device.Inject(Hex("0102"));
    EXPECT_TRUE(received.isEmpty()) << "bytes while idle are dropped";

    // Send starts the timer once and the end of transmission starts it anew, so a long frame does
    // not eat into the 3000 ms allowed for the reply.
    device.Send(Hex("7E"), false);
    EXPECT_EQ(timer->Starts, 1);
    device.FinishOutput();
    EXPECT_EQ(timer->Starts, 2);
    EXPECT_EQ(timer->LastInterval, 3000);
    EXPECT_EQ(device.SendingState(), TDevice::TSendingState::WaitingForReply);
    device.Inject(Hex("0304"));
    EXPECT_EQ(received, Hex("0304"));
    timer->Fire();
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(device.SendingState(), TDevice::TSendingState::Idle);
    // Called directly with the device already idle: OnTimeout must not run twice for one frame.
    device.Timeout();
    EXPECT_EQ(timeouts, 1) << "no time-out without an outstanding frame";
}

// A block goes to the link layer in pieces that end at a frame's end; what follows in the block is
// handed on only while a reply is still awaited, as byte by byte: dropped once the reply has ended
// the wait, kept for the next frame sent from within.
TEST(Device, ABlockIsHandedOnOnlyWhileAReplyIsAwaited)
{
    // What the receiving side does on seeing E, which marks the end of a frame in this test.
    enum class TAtFrameEnd { KeepWaiting, StopWaiting, SendNext };
    struct TCase {
        const char* Name;
        TAtFrameEnd AtEnd;
        QByteArray Expected;
    };
    const TCase cases[] = {
        {"still waiting", TAtFrameEnd::KeepWaiting, "abE12E34"},
        {"wait ended", TAtFrameEnd::StopWaiting, "abE"},
        {"next frame sent", TAtFrameEnd::SendNext, "abE12E34"},
    };
    for (const TCase& c : cases) {
        for (const bool block : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (block ? ", block" : ", bytes"));
            TFakeDevice device;
            device.Opened = true;
            QByteArray received;
            const auto take = [&](char b) {
                received += b;
                if (b != 'E')
                    return;
                // StopAll and Send run inside the device's own callback, in the middle of the
                // injected block, so the device has to look at its state again before it hands on
                // more.
                if (c.AtEnd == TAtFrameEnd::StopWaiting)
                    device.StopAll();
                else if (c.AtEnd == TAtFrameEnd::SendNext)
                    device.Send("next", false);
            };
            if (block) {
                // At most two bytes a piece, never past a frame's end.
                device.OnBytes = [&](QByteArrayView bytes) {
                    qsizetype taken = 0;
                    // Unless the wait ends, abE12E34 arrives as ab, E, 12, E, 34. The count
                    // returned tells the device where the next piece starts.
                    while (taken < std::min<qsizetype>(2, bytes.size())) {
                        const char b = bytes[taken++];
                        take(b);
                        if (b == 'E')
                            break;
                    }
                    return taken;
                };
            } else {
                device.OnByte = [&](std::uint8_t b) { take(static_cast<char>(b)); };
            }
            // Leaves a frame outstanding; without one the injected bytes would be dropped in each
            // case.
            device.Send("request", false);
            device.Inject("abE12E34");
            EXPECT_EQ(received, c.Expected);
        }
    }
}

}  // namespace
}  // namespace ovd
