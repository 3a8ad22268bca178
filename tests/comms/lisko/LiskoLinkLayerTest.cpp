#include "comms/FakeDevice.h"
#include "comms/lisko/LiskoTestLines.h"

#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoLinkLayer.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Hex;
using test::LiskoOk;
using test::LiskoReply;
using test::TFakeDevice;
using test::TFakeTimer;

TEST(LiskoLine, BuildsTheHexLineWithItsChecksum)
{
    EXPECT_EQ(TLiskoLine::Build(1, 0x0000, {}), QByteArray("*018000007F\r"));
    // High command byte plus 0x80, data length, data, and a checksum that zeroes the sum.
    const QByteArray line = TLiskoLine::Build(7, 0x0185, TByteString(Hex("0A0BFF")));
    EXPECT_EQ(line, QByteArray("*07818503") + "0A0BFF" + "DC\r");
    const QByteArray bytes = QByteArray::fromHex(line.mid(1, line.size() - 2));
    EXPECT_EQ(TLiskoLine::Checksum(bytes), 0);
}

TEST(LiskoLine, ParsesInOrderAndRejectsEachFaultWithItsCode)
{
    const auto body = [](const QByteArray& line) { return line.mid(1, line.size() - 2); };
    EXPECT_EQ(TLiskoLine::Parse(body(LiskoOk(Hex("1234")))).Bytes(), Hex("1234"));
    // Without the checksum flag the last byte is dropped unchecked.
    EXPECT_EQ(TLiskoLine::Parse("00000102ABCD99").Bytes(), Hex("ABCD"));

    const struct {
        QByteArray Body;
        int Code;
    } cases[] = {
        {"", 516},
        {"0080010", 506},         // odd number of digits
        {"0080010G7F", 506},      // not hexadecimal
        {"00800100", 510},        // four bytes
        {"0080010000", 511},      // checksum flagged and wrong
        {"01000100FF", 508},      // address not 0 (checked after the checksum)
        {"00010100FF", 520},      // general command bits
        {"008001057A", 509},      // length byte says 5, none follow
        {"0080FA0086", 501},      // access denied
        {"0080FC0084", 502},      // busy
        {"0080770009", 521},      // unknown return code
        {"0000000000", 504},
    };
    for (const auto& c : cases) {
        try {
            TLiskoLine::Parse(c.Body);
            ADD_FAILURE() << c.Body.constData() << " was accepted";
        } catch (const ELiskoException& e) {
            EXPECT_EQ(e.ErrorCode(), c.Code) << c.Body.constData();
        }
    }
}

TEST(LiskoLine, EveryReturnCodeHasItsError)
{
    const std::pair<std::uint8_t, int> table[] = {{0x00, 504}, {0xF8, 514}, {0xF9, 507}, {0xFA, 501}, {0xFB, 517},
                                                  {0xFC, 502}, {0xFD, 505}, {0xFE, 512}, {0xFF, 522}, {0x02, 521}};
    for (const auto& [returnCode, error] : table)
        EXPECT_EQ(TLiskoLine::ReturnCodeError(returnCode), error) << int(returnCode);
    EXPECT_EQ(ELiskoException::CreateCoded(515).Text(), QStringLiteral("No Response Received from Slave."));
    // Codes outside the Lisko table come from the comms table.
    EXPECT_EQ(ELiskoException::CreateCoded(101).Text(), QStringLiteral("Incorrect Application Data Format."));
}

struct TLinkEvent {
    QString Name;
    int Code = 0;
    QByteArray Data;
};

class LiskoLinkTest : public ::testing::Test {
protected:
    LiskoLinkTest() : Device(&Timer), Link(Device, {.Retries = 1, .ResponseTimeoutMs = 2000})
    {
        Device.Opened = true;
        Link.OnData = [this](const TByteString& d) { Events.push_back({QStringLiteral("Data"), 0, d.Bytes()}); };
        Link.OnError = [this](int code, const QString&) { Events.push_back({QStringLiteral("Error"), code, {}}); };
        Link.OnTimeout = [this] { Events.push_back({QStringLiteral("Timeout"), 0, {}}); };
    }

    QString Last() const
    {
        if (Events.empty())
            return {};
        const TLinkEvent& e = Events.back();
        return e.Code ? QStringLiteral("%1 %2").arg(e.Name).arg(e.Code) : e.Name;
    }

    TFakeTimer* Timer = nullptr;
    TFakeDevice Device;
    TLiskoLinkLayer Link;
    std::vector<TLinkEvent> Events;
};

TEST_F(LiskoLinkTest, SendsALineAndDeliversThePayload)
{
    EXPECT_EQ(Device.ResponseTimeout(), 2000);
    Link.Send(1, 0x0000, false);
    EXPECT_EQ(Device.LastSent(), QByteArray("*018000007F\r"));
    EXPECT_FALSE(Device.SendSlowly());
    // Noise before the start character is ignored.
    Device.Inject("xx" + LiskoOk(Hex("0102")));
    EXPECT_EQ(Last(), QStringLiteral("Data"));
    EXPECT_EQ(Events.back().Data, Hex("0102"));
    EXPECT_TRUE(Link.IsIdle());
    EXPECT_EQ(Device.SendingState(), TDevice::TSendingState::Idle);

    // Writes go out one character at a time.
    Link.Send(1, 0x0185, true, TByteString(Hex("01")));
    EXPECT_TRUE(Device.SendSlowly());
    EXPECT_EQ(Device.CharDelay(), 1);
}

TEST_F(LiskoLinkTest, OnlyTimeoutsAreRetried)
{
    Link.Send(1, 5, false);
    Timer->Fire();
    ASSERT_EQ(Device.Sent.size(), 2u);
    EXPECT_EQ(Device.Sent[1].Data, Device.Sent[0].Data);
    Timer->Fire();
    EXPECT_EQ(Last(), QStringLiteral("Timeout"));
    EXPECT_TRUE(Link.IsIdle());

    // A bad reply ends the request at once, with no resend.
    Events.clear();
    Link.Send(1, 5, false);
    Device.Inject(LiskoReply(0xFC));
    EXPECT_EQ(Last(), QStringLiteral("Error 502"));
    EXPECT_EQ(Device.Sent.size(), 3u);
    EXPECT_TRUE(Link.IsIdle());

    // A reply still coming in when the time runs out is abandoned without a retry.
    Link.Send(1, 5, false);
    Device.Inject("*008001");
    Timer->Fire();
    EXPECT_EQ(Last(), QStringLiteral("Timeout"));
    EXPECT_EQ(Device.Sent.size(), 4u);
}

TEST_F(LiskoLinkTest, ASecondStartRestartsTheLine)
{
    Link.Send(1, 5, false);
    Device.Inject("*0080FA" + LiskoOk(Hex("AA")));
    EXPECT_EQ(Last(), QStringLiteral("Data"));
    EXPECT_EQ(Events.back().Data, Hex("AA"));

    Link.Send(1, 5, false);
    Device.Inject("*\r");
    EXPECT_EQ(Last(), QStringLiteral("Error 516"));
}

TEST_F(LiskoLinkTest, AnOverlongLineIsCutOffWith509)
{
    Link.Send(1, 5, false);
    Device.Inject('*' + QByteArray(521, '0'));  // two digits for each of 4 + 255 + 1 bytes, and one more
    EXPECT_EQ(Last(), QStringLiteral("Error 509"));
    EXPECT_TRUE(Link.IsIdle());
    // The rest of the noise falls on an idle device.
    Device.Inject("00\r");
    EXPECT_EQ(Events.size(), 1u);
}

TEST_F(LiskoLinkTest, AbortAndSendWithoutReply)
{
    Link.Send(1, 5, false);
    Link.Abort();
    EXPECT_TRUE(Link.IsIdle());
    EXPECT_FALSE(Timer->IsActive());
    Device.Inject(LiskoOk());
    EXPECT_TRUE(Events.empty());

    // The drained write waits for the reply still due, then for the answer to the write.
    Link.Send(1, 5, false);
    Device.Waits.clear();
    Link.SendWithoutReply(1, 144, false);
    EXPECT_EQ(Device.LastSent(), QByteArray("*01809000EF\r"));
    EXPECT_EQ(Device.Waits, (std::vector<int>{2000, 2000}));
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Device.SendingState(), TDevice::TSendingState::Idle);
}

TEST(LiskoDevice, DrainedSendDiscardsALateReplyUntilTheLineIsQuiet)
{
    TFakeDevice device;
    device.Opened = true;
    device.SetResponseTimeout(1000);
    TConnectionSettings settings;
    settings.Baud = 9600;
    device.Configure(settings);
    // Idle: nothing to wait for before the write.
    device.SendDrained("a");
    EXPECT_EQ(device.Waits, std::vector<int>{1000});

    device.Waits.clear();
    device.Send("b", false);
    device.InputReady = 2;  // the late reply arrives and goes on for one more wait
    device.SendDrained("c");
    // Three character times at 9600 baud round up to 4 ms.
    EXPECT_EQ(device.Waits, (std::vector<int>{1000, 4, 4, 1000}));
    EXPECT_EQ(device.LastSent(), QByteArray("c"));
}

}  // namespace
}  // namespace ovd
