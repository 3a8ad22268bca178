/*
 * Runs a connection over a real serial line: a pseudo-terminal whose master side is played by a
 * small scripted slave. Request bytes arrive through the terminal's callback, are gathered into
 * lines and answered by command number, and the connection turns the replies into entries of one
 * growing event list. Each step waits until that list reaches the next size, so the steps depend
 * on one another and on their order.
 */
#include "comms/lisko/LiskoTestLines.h"
#include "comms/ManualTimers.h"
#include "comms/PseudoTerminal.h"

#include "comms/devices/DeviceConfig.h"
#include "comms/devices/DirectDevice.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoSecurity.h"

#include <gtest/gtest.h>

#include <memory>

namespace ovd {
namespace {

using test::LiskoOk;
using test::SiteIdentity;
using test::TManualTimers;
using test::TPseudoTerminal;
using test::WaitUntil;

// A Lisko device on the master side of a pseudo-terminal: answers every complete request line.
class TLiskoPtyDevice {
public:
    explicit TLiskoPtyDevice(TPseudoTerminal& pty) : FPty(pty)
    {
        // The callback keeps this object's address, so the object must not be moved or copied
        // while bytes can arrive.
        FPty.OnBytes = [this](const QByteArray& bytes) { Received(bytes); };
    }

    QList<std::uint16_t> Commands;

private:
    void Received(const QByteArray& bytes)
    {
        // Bytes come in pieces of any size, so an unfinished line stays in the buffer until its
        // '\r' arrives.
        FLine += bytes;
        qsizetype end = 0;
        while ((end = FLine.indexOf('\r')) >= 0) {
            // Skips the '*' and stops before the '\r': in "*018000007F\r" the '\r' is at index 11,
            // so ten digits give five bytes.
            const QByteArray request = QByteArray::fromHex(FLine.mid(1, end - 1));
            FLine.remove(0, end + 1);
            // The high command byte travels with 0x80 added: bytes 81 85 give (0x81 - 0x80) << 8 |
            // 0x85 = 0x0185.
            const auto command =
                static_cast<std::uint16_t>(((static_cast<std::uint8_t>(request[1]) - 0x80) << 8) | std::uint8_t(request[2]));
            Commands << command;
            FPty.Write(Answer(command));
        }
    }

    static QByteArray Answer(std::uint16_t command)
    {
        switch (command) {
        case TLiskoSecurity::kSiteIdentityCommand:
            return LiskoOk(SiteIdentity(0x4321));
        case 0x0105:
            return LiskoOk(QByteArray::fromHex("C03A98"));
        default:
            return LiskoOk();
        }
    }

    TPseudoTerminal& FPty;
    QByteArray FLine;
};

TEST(LiskoPty, ConnectsExchangesAndLogsOffOverASerialLine)
{
    TPseudoTerminal pty;
    TLiskoPtyDevice slave(pty);
    TManualTimers timers;
    TDeviceConfig config;
    auto device = std::make_shared<TDirectDevice>(QStringLiteral("line"), config, timers.Factory());
    TLiskoConnection connection(QStringLiteral("//ltDirect/pty"), {},
                                [&](const TConnectionSettings&) { return std::shared_ptr<TDevice>(device); });
    QStringList events;
    connection.OnConnected = [&] { events << QStringLiteral("Connected"); };
    connection.OnClosed = [&] { events << QStringLiteral("Closed"); };
    connection.OnError = [&](int code, const QString&) { events << QStringLiteral("Error %1").arg(code); };
    connection.OnData = [&](const TByteString& d) { events << "Data " + QString::fromLatin1(d.Bytes().toHex()); };

    TConnectionSettings settings;
    settings.Address = QStringLiteral("3");
    settings.Port = pty.SlaveName();
    settings.Baud = 9600;
    connection.Open(settings);
    ASSERT_TRUE(WaitUntil([&] { return !events.isEmpty(); }, test::kEventBoundMs, {&pty}));
    EXPECT_EQ(events, QStringList{QStringLiteral("Connected")});

    connection.Send(0x0105, {}, false);
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 2; }, test::kEventBoundMs, {&pty}));
    EXPECT_EQ(events.back(), QStringLiteral("Data c03a98"));

    // A write goes out one character at a time and is answered the same.
    connection.Send(0x0185, TByteString(QByteArray::fromHex("C03A98")), true);
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 3; }, test::kEventBoundMs, {&pty}));
    // The default answer has no payload, so only the prefix and its space remain.
    EXPECT_EQ(events.back(), QStringLiteral("Data "));

    connection.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 4; }, test::kEventBoundMs, {&pty}));
    EXPECT_EQ(events.back(), QStringLiteral("Closed"));
    // The log-on sends 0 and then 16 before Connected is reported, and Disconnect sends 144 before
    // Closed.
    EXPECT_EQ(slave.Commands, (QList<std::uint16_t>{0, 16, 0x0105, 0x0185, 144}));
}

}  // namespace
}  // namespace ovd
