/*
 * Follows a Lisko connection through opening, log-on, requests, log-off and destruction on a fake
 * device. The tests act as the device by injecting replies, firing its timer or reporting the line
 * closed, and compare the lines sent and the events raised with fixed expectations. A log-on takes
 * two replies, one for the site identity and one for the key, and requests come after it. The
 * fixture shares ownership of the device, so what happens after the connection is gone can still
 * be checked.
 */
#include "comms/FakeDevice.h"
#include "comms/lisko/LiskoTestLines.h"

#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoSecurity.h"
#include "core/Exception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ovd {
namespace {

// The lines of the device at address 7, written out by hand.
const QByteArray kDevice7SiteIdentityLine = "*0780000079\r";
// The last byte makes all the bytes of the line add up to zero modulo 256: 07 + 81 + 05 + 00 is
// 8D, and 8D + 73 is 100.
const QByteArray kReadLine = "*0781050073\r";
// The write of 0x0105 has 0x80 set in the command's low byte, then the length 01, the data 05 and
// the check byte ED.
const QByteArray kWriteLine = "*0781850105ED\r";
const QByteArray kDevice7LogOffLine = "*07809000E9\r";

using test::Hex;
using test::LiskoOk;
using test::LiskoReply;
using test::SiteIdentity;
using test::TFakeDevice;
using test::TFakeTimer;

// A Lisko connection over a fake device that records every event the connection raises.
class LiskoConnectionTest : public ::testing::Test {
protected:
    // The device gets the address of Timer and stores its timer there, which is how the tests can
    // fire it.
    LiskoConnectionTest()
    {
        DeviceHolder = std::make_shared<TFakeDevice>(&Timer);
        Device = DeviceHolder.get();
        MakeConnection();
    }

    // Also called again by tests that destroyed their connection. The factory returns the same
    // device each time, so a new connection works on the device whose calls and lines the test
    // already watches.
    void MakeConnection()
    {
        Connection = std::make_unique<TLiskoConnection>(
            QStringLiteral("//ltDirect/COM1"), TLiskoConnectionSettings{},
            [this](const TConnectionSettings&) { return std::shared_ptr<TDevice>(DeviceHolder); });
        Connection->OnConnected = [this] { Events << QStringLiteral("Connected"); };
        Connection->OnClosed = [this] { Events << QStringLiteral("Closed"); };
        Connection->OnError = [this](int code, const QString&) { Events << QStringLiteral("Error %1").arg(code); };
        Connection->OnData = [this](const TByteString& d) { Events << "Data " + QString::fromLatin1(d.Bytes().toHex()); };
        Connection->OnLinkError = [this](int code, const QString&) { Events << QStringLiteral("LinkError %1").arg(code); };
        Connection->OnNoResponse = [this] { Events << QStringLiteral("NoResponse"); };
    }

    static TConnectionSettings Settings(const QString& address)
    {
        TConnectionSettings s;
        s.RpsId = 120;
        s.Address = address;
        return s;
    }

    // The log-on must have been started first, as the replies answer its two requests in order:
    // the site identity, then the key.
    void AnswerLogOn()
    {
        Device->Inject(LiskoOk(SiteIdentity(0x0102)));
        Device->Inject(LiskoOk());
    }

    // Clears Events and Sent at the end, so a test counts only what it causes itself. A failed
    // ASSERT_TRUE leaves just this function, not the test that called it.
    void Connect()
    {
        Connection->Open(Settings(QStringLiteral("7")));
        Device->ReportOpened();
        AnswerLogOn();
        ASSERT_TRUE(Connection->IsConnected());
        Events.clear();
        Device->Sent.clear();
    }

    // As the running program drops a connection: from inside the event loop.
    void DropInEventLoop()
    {
        // The timer's zero delay makes the reset run as the first work of the loop, so the
        // connection's destructor finds itself inside a running event loop. Capturing by reference
        // works because exec() does not return before quit().
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            Connection.reset();
            loop.quit();
        });
        loop.exec();
    }

    QByteArray SentAt(std::size_t i) const { return Device->Sent.at(i).Data; }

    std::shared_ptr<TFakeDevice> DeviceHolder;
    TFakeDevice* Device = nullptr;
    TFakeTimer* Timer = nullptr;
    std::unique_ptr<TLiskoConnection> Connection;
    QStringList Events;
};

// Runs the normal life of a connection once. An error reply or a missing answer ends only its own
// request, and the connection can send the next one afterwards.
TEST_F(LiskoConnectionTest, OpensLogsOnExchangesAndLogsOff)
{
    Connection->Open(Settings(QStringLiteral("7")));
    EXPECT_EQ(Connection->RpsId(), 120);
    EXPECT_EQ(Connection->Address(), 7);
    EXPECT_EQ(Device->Calls, QStringList{QStringLiteral("Open")});
    Device->ReportOpened();
    EXPECT_EQ(Device->LastSent(), kDevice7SiteIdentityLine);
    AnswerLogOn();
    EXPECT_EQ(Events, QStringList{QStringLiteral("Connected")});
    EXPECT_TRUE(Connection->IsConnected());

    Connection->Send(0x0105, {}, false);
    EXPECT_EQ(Device->LastSent(), kReadLine);
    Device->Inject(LiskoOk(Hex("0A0B")));
    EXPECT_EQ(Events.back(), QStringLiteral("Data 0a0b"));
    Connection->Send(0x0105, {}, false);
    Device->Inject(LiskoReply(0xFD));
    EXPECT_EQ(Events.back(), QStringLiteral("LinkError 505"));
    Connection->Send(0x0105, {}, false);
    // The first timeout makes the connection send the request again; only the second is reported
    // as no response.
    Timer->Fire();
    Timer->Fire();
    EXPECT_EQ(Events.back(), QStringLiteral("NoResponse"));

    Events.clear();
    Connection->Disconnect();
    EXPECT_EQ(Device->LastSent(), kDevice7LogOffLine);
    // The order matters here: the device is disconnected only once the log-off is answered, and
    // Closed is raised only when the line reports that it has closed.
    Device->Inject(LiskoOk());
    EXPECT_EQ(Device->Calls.back(), QStringLiteral("Disconnect"));
    Device->ReportLineClosed();
    EXPECT_EQ(Events, QStringList{QStringLiteral("Closed")});
    EXPECT_FALSE(Connection->IsConnected());
}

TEST_F(LiskoConnectionTest, AccessDeniedLogsOnAgainOncePerRequest)
{
    Connect();
    Connection->Send(0x0105, {}, false);
    Device->Inject(LiskoReply(0xFA));
    // A new site identity and key, then the same request once more.
    EXPECT_EQ(Device->LastSent(), kDevice7SiteIdentityLine);
    AnswerLogOn();
    // The four lines are the refused request, the site identity request, the key and the request
    // again, so index 3 is the repeat.
    ASSERT_EQ(Device->Sent.size(), 4u);
    EXPECT_EQ(SentAt(3), kReadLine);
    EXPECT_TRUE(Events.isEmpty());
    Device->Inject(LiskoOk(Hex("01")));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Data 01")});

    // A device that still denies access after the new log-on gets its 501 reported.
    Events.clear();
    Device->Sent.clear();
    // The allowance of one new log-on belongs to the request, so this second request gets its own.
    // The repeat also has to keep its data and its slow sending.
    Connection->Send(0x0185, TByteString(Hex("05")), true);
    Device->Inject(LiskoReply(0xFA));
    AnswerLogOn();
    EXPECT_EQ(SentAt(3), kWriteLine);
    EXPECT_TRUE(Device->SendSlowly());
    Device->Inject(LiskoReply(0xFA));
    EXPECT_EQ(Events, QStringList{QStringLiteral("LinkError 501")});
    // No further log-on follows the second denial, and the connection itself stays up.
    EXPECT_EQ(Device->Sent.size(), 4u);
    EXPECT_TRUE(Connection->IsConnected());
}

TEST_F(LiskoConnectionTest, DisconnectWhileARequestIsPendingWaitsForItsReply)
{
    Connect();
    Connection->Send(0x0105, {}, false);
    Connection->Disconnect();
    // Only the request has been sent so far. The log-off may not go out while the device still
    // owes a reply.
    EXPECT_EQ(Device->Sent.size(), 1u);
    Device->Inject(LiskoOk(Hex("01")));
    // The reply comes after Disconnect, so its data is not passed on and the request ends as
    // unanswered.
    EXPECT_EQ(Events, QStringList{QStringLiteral("NoResponse")});
    EXPECT_EQ(Device->LastSent(), kDevice7LogOffLine);
    // The log-off is not answered either. After one repeat the connection gives up waiting and
    // disconnects the device all the same.
    Timer->Fire();
    Timer->Fire();
    EXPECT_EQ(Device->Calls.back(), QStringLiteral("Disconnect"));
}

// The same connection is opened again after each failure, so every step also shows that the one
// before left it ready for use.
TEST_F(LiskoConnectionTest, FailuresWhileConnecting)
{
    // Device closes while opening or logging on: 524.
    Connection->Open(Settings(QStringLiteral("7")));
    Device->ReportLineClosed();
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 524")});

    Events.clear();
    Connection->Open(Settings(QStringLiteral("7")));
    Device->ReportOpened();
    Device->ReportLineClosed();
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 524")});
    EXPECT_FALSE(Connection->Security()->MayBeLoggedOn());

    // A refused log-on abandons the device and reports the device's code.
    Events.clear();
    Device->Calls.clear();
    Connection->Open(Settings(QStringLiteral("7")));
    Device->ReportOpened();
    // The device's 0xF8 is reported as 514. The device is let go with Abandon, not with the
    // Disconnect that ends an established connection.
    Device->Inject(LiskoReply(0xF8));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 514")});
    EXPECT_EQ(Device->Calls, (QStringList{QStringLiteral("Open"), QStringLiteral("Abandon")}));

    // A cancelled log-on logs off once the key is answered, then lets the device go.
    Events.clear();
    Device->Calls.clear();
    Connection->Open(Settings(QStringLiteral("7")));
    Device->ReportOpened();
    Device->Inject(LiskoOk(SiteIdentity(1)));
    // The key is already on its way, so the device may log on even though the caller has
    // cancelled. The connection waits for the answer and then logs off, raising no event.
    Connection->Cancel();
    Device->Inject(LiskoOk());
    EXPECT_EQ(Device->LastSent(), kDevice7LogOffLine);
    Device->Inject(LiskoOk());
    EXPECT_EQ(Device->Calls.back(), QStringLiteral("Abandon"));
    EXPECT_TRUE(Events.isEmpty());

    // An address that is not a number, or does not fit the line's byte (257 would reach device 1).
    for (const char* bad : {"x7", "257", "-1"}) {
        Events.clear();
        Device->Sent.clear();
        // The number is checked before anything is sent: cut to a byte, 257 would become 1.
        Connection->Open(Settings(QString::fromLatin1(bad)));
        EXPECT_EQ(Events, QStringList{QStringLiteral("Error 523")}) << bad;
        EXPECT_TRUE(Device->Sent.empty()) << bad;
    }
}

// Unlike Open, which reports a bad address as an event, ConnectOpenDevice throws. The limits are
// tested from both sides, with 0 and 254 refused and 253 accepted.
TEST_F(LiskoConnectionTest, ConnectOpenDeviceTakesAddressesOneTo253)
{
    Connection->SetDevice(DeviceHolder);
    for (const char* bad : {"0", "254", "-1", "abc"}) {
        try {
            Connection->ConnectOpenDevice(Settings(QString::fromLatin1(bad)));
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("Supplied address is outside the range for a Lisko address.")) << bad;
        }
    }
    EXPECT_TRUE(Device->Sent.empty());
    Device->Opened = true;
    Connection->ConnectOpenDevice(Settings(QStringLiteral("253")));
    // 253 is FD, and FD + 80 is 17D, so the check byte is 83.
    EXPECT_EQ(Device->LastSent(), QByteArray("*FD80000083\r"));
}

TEST_F(LiskoConnectionTest, LosingTheDeviceForgetsTheLogOn)
{
    Connect();
    Connection->Send(0x0105, {}, false);
    // The error arrives while a request is pending. It is reported once as an error of the
    // connection, with no separate event for the request.
    Device->OnError(525, QStringLiteral("gone"));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 525")});
    EXPECT_FALSE(Connection->IsConnected());
    EXPECT_TRUE(Connection->LinkLayer()->IsIdle());
    // Nothing logged on, so nothing is written when the connection goes.
    Device->Sent.clear();
    Connection.reset();
    EXPECT_TRUE(Device->Sent.empty());
    // The destroyed connection must take its handler off the device, which lives on and would
    // otherwise call into freed memory.
    EXPECT_FALSE(Device->OnByte);
}

// Outside the event loop (the program's last teardown) nothing would bring the answer later.
TEST_F(LiskoConnectionTest, DestroyedWhileLoggedOnWritesTheLogOff)
{
    Connect();
    Connection.reset();
    // The log-off is written without waiting for an answer, and the use count of 1 shows that
    // nothing but the fixture still holds the device.
    ASSERT_EQ(Device->Sent.size(), 1u);
    EXPECT_EQ(Device->LastSent(), kDevice7LogOffLine);
    EXPECT_EQ(DeviceHolder.use_count(), 1);
}

// In the running program the connection goes from inside the event loop: the log-off goes on
// without it, on the line's own events, and the thread never waits for the device.
TEST_F(LiskoConnectionTest, DestroyedWhileLoggedOnReturnsAtOnceAndLogsOffOnTheLinesEvents)
{
    // End plays the way the log-off finishes. With RequestUnderWay the connection is dropped while
    // a read is still unanswered.
    struct TCase {
        const char* Name;
        bool RequestUnderWay;
        std::function<void(TFakeDevice&, TFakeTimer&)> End;
    };
    const TCase cases[] = {
        {"answered", false, [](TFakeDevice& d, TFakeTimer&) { d.Inject(LiskoOk()); }},
        {"refused", false, [](TFakeDevice& d, TFakeTimer&) { d.Inject(LiskoReply(0xFD)); }},
        {"unanswered, retried once", false,
         [](TFakeDevice&, TFakeTimer& t) {
             t.Fire();
             t.Fire();
         }},
        {"line lost", false, [](TFakeDevice& d, TFakeTimer&) { d.ReportLineClosed(); }},
        {"after a request under way", true, [](TFakeDevice& d, TFakeTimer&) { d.Inject(LiskoOk()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeConnection();
        Connect();
        Device->Waits.clear();
        if (c.RequestUnderWay)
            Connection->Send(0x0105, {}, false);

        DropInEventLoop();
        EXPECT_TRUE(Device->Waits.empty());
        // The pending log-off shares ownership of the device, which keeps it alive after the
        // connection has gone.
        EXPECT_GT(DeviceHolder.use_count(), 1);
        EXPECT_EQ(TLiskoConnection::PendingLogOffCount(), 1);
        if (c.RequestUnderWay) {
            // The reply of the request comes first; only then the log-off.
            EXPECT_EQ(Device->LastSent(), kReadLine);
            // This reply only clears the way for the log-off. Its data reaches no one, which the
            // check for empty Events below confirms.
            Device->Inject(LiskoOk(Hex("0A0B")));
        }
        EXPECT_EQ(Device->LastSent(), kDevice7LogOffLine);

        c.End(*Device, *Timer);
        // The finished log-off is removed by a call posted to the application object. No event
        // loop runs at this point, so the call has to be delivered by hand before the count can
        // drop to 0.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        EXPECT_EQ(TLiskoConnection::PendingLogOffCount(), 0);
        EXPECT_EQ(DeviceHolder.use_count(), 1);
        // Both handlers must be gone, since the device outlives the log-off that set them and the
        // next case uses it again.
        EXPECT_FALSE(Device->OnByte);
        EXPECT_FALSE(Device->OnClosed);
        EXPECT_TRUE(Events.empty()) << Events.join(", ").toStdString();
    }

    // The comm manager's end drops one still unanswered, writing nothing more.
    MakeConnection();
    Connect();
    DropInEventLoop();
    Device->Sent.clear();
    // The log-off has been sent but not answered. Ending it releases the device and its handler at
    // once, without a repeat or a wait.
    TLiskoConnection::EndPendingLogOffs();
    EXPECT_EQ(TLiskoConnection::PendingLogOffCount(), 0);
    EXPECT_EQ(DeviceHolder.use_count(), 1);
    EXPECT_TRUE(Device->Sent.empty());
    EXPECT_TRUE(Device->Waits.empty());
    EXPECT_FALSE(Device->OnByte);
}

}  // namespace
}  // namespace ovd
