/*
 * Checks Tarsel frames in both directions, byte for byte. Outgoing frames are built, stuffed and
 * compared with worked hex; incoming ones go through a receiver that strips the stuffing and hands
 * over a raw frame, which Check then accepts or refuses with a numbered exception. Two formats are
 * covered: one opens with the flag 0x7E and stuffs its bytes, the other, RCP, has neither flag nor
 * stuffing. A receiver carries state from byte to byte, so a frame is taken once IsComplete
 * reports it, and the next may follow on the same object.
 */
#include "comms/FakeDevice.h"

#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/TarselReceiver.h"
#include "comms/tarsel/XModemCrc.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Hex;
using test::SlaveFrame;

// A flagged frame is 7E, address, code byte, length, data, then the CRC with its high byte first:
// 7E 0001 45 02 0005 F0A4. The code byte is the frame code plus bits: 0x80 from the slave, 0x40
// from the master, 0x20 for the toggle. The CRC covers the flag too.
const TTarselFrameFormat kTarsel{.AddressWidth = 2, .Rcp = false};
// With no flag and a one-byte address, each later field sits two bytes earlier than in kTarsel.
const TTarselFrameFormat kRcp{.AddressWidth = 1, .Rcp = true};

TByteString B(const QByteArray& bytes)
{
    return TByteString(bytes);
}

TEST(XModemCrc, CheckValueAndWorkedFrame)
{
    const QByteArray check("123456789");
    EXPECT_EQ(TXModemCrc::Calc(reinterpret_cast<const std::uint8_t*>(check.constData()), check.size()), 0x31C3);
    const QByteArray frame = Hex("7E0001450200 05");
    EXPECT_EQ(TXModemCrc::Calc(reinterpret_cast<const std::uint8_t*>(frame.constData()), frame.size()), 0xF0A4);
}

TEST(TarselFrame, WorkedReadFrameEscapedAndNot)
{
    const TTarselFrameHeader header{.Address = 1, .Subaddress = 0, .Toggle = 0};
    const TByteString frame = TTarselFrame::Build(kTarsel, header, TTarselFrame::kData, B(Hex("0005")));
    EXPECT_EQ(frame.Bytes(), Hex("7E000145020005F0A4"));
    EXPECT_EQ(TTarselFrame::Stuff(frame, false).Bytes(), Hex("7E000145020005F0A4"));
    // With control escaping, a byte below 0x20 becomes 7D and the byte XOR 0x20: 00 gives 7D20, 05
    // gives 7D25, while 45, F0 and A4 go out as they are. The CRC is that of the unstuffed frame,
    // so stuffing comes after Build.
    EXPECT_EQ(TTarselFrame::Stuff(frame, true).Bytes(), Hex("7E7D207D21457D227D207D25F0A4"));
}

TEST(TarselFrame, EmptyDataAndPassThroughLengths)
{
    const TByteString empty = TTarselFrame::Build(kTarsel, {.Address = 1}, TTarselFrame::kData, {});
    // The smallest flagged frame: flag, two address bytes, code, length and two CRC bytes. Index 4
    // is the length byte.
    EXPECT_EQ(empty.GetLength(), 7);
    EXPECT_EQ(empty[4], 0);

    // The pass-through length counts its four header bytes.
    const TTarselFrameHeader through{.Address = 5, .Subaddress = 12, .Toggle = 1};
    // A nonzero subaddress puts 7FFE and the two-byte subaddress ahead of the data: 7FFE 000C
    // 010203 gives length 4 + 3 = 7. Code byte 0x65 is 0x40, 0x20 for the toggle, and 5.
    const TByteString frame = TTarselFrame::Build(kTarsel, through, TTarselFrame::kData, B(Hex("010203")));
    EXPECT_EQ(frame.Bytes().left(12), Hex("7E0005650 77FFE000C010203"));
    // Only data frames carry the pass-through header.
    const TByteString connect = TTarselFrame::Build(kTarsel, through, TTarselFrame::kConnect, B(Hex("00")));
    EXPECT_EQ(connect.Bytes().left(6), Hex("7E0005600100"));

    EXPECT_EQ(TTarselFrame::Build(kRcp, {.Address = 7}, TTarselFrame::kData, B(Hex("AA"))).Bytes().left(4),
              Hex("074501AA"));
}

TEST(TarselFrame, OversizedDataIsRefused)
{
    TByteString data;
    // 252 data bytes fit the one-byte length by themselves, but the pass-through header brings
    // them to 256, one past its limit of 255.
    data.SetBytes(nullptr, 252);
    EXPECT_NO_THROW(TTarselFrame::Build(kTarsel, {.Address = 1, .Subaddress = 0}, TTarselFrame::kData, data));
    try {
        TTarselFrame::Build(kTarsel, {.Address = 1, .Subaddress = 2}, TTarselFrame::kData, data);
        FAIL() << "a pass-through frame of 256 bytes was built";
    } catch (const ETarselException& e) {
        EXPECT_EQ(e.ErrorCode(), 206);
    }
}

TEST(TarselFrame, BuiltStuffedInOnePieceAsBuiltThenStuffed)
{
    // Every request leaves through the one-piece form: byte for byte the two steps' frame.
    TByteString largest;
    largest.SetBytes(nullptr, 255);
    // The cases put bytes that need stuffing in the address and in the data, and also try no data
    // and a full length byte. In each the CRC must come from the plain bytes although escapes are
    // written.
    const struct {
        TTarselFrameHeader header;
        int code;
        TByteString data;
        bool escapeControls;
    } cases[] = {
        {{.Address = 1}, TTarselFrame::kData, B(Hex("0005")), false},
        {{.Address = 1}, TTarselFrame::kData, B(Hex("0005")), true},
        {{.Address = 0x7E7D, .Toggle = 1}, TTarselFrame::kData, B(Hex("7E7D1F")), false},
        {{.Address = 5, .Subaddress = 12, .Toggle = 1}, TTarselFrame::kData, B(Hex("010203")), true},
        {{.Address = 5, .Subaddress = 12}, TTarselFrame::kConnect, B(Hex("00")), false},
        {{.Address = 2}, TTarselFrame::kDisconnect, {}, false},
        {{.Address = 3}, TTarselFrame::kData, largest, true},
    };
    for (const auto& c : cases) {
        const TByteString twoSteps =
            TTarselFrame::Stuff(TTarselFrame::Build(kTarsel, c.header, c.code, c.data), c.escapeControls);
        EXPECT_EQ(TTarselFrame::BuildStuffed(kTarsel, c.header, c.code, c.data, c.escapeControls).Bytes(),
                  twoSteps.Bytes())
            << c.header.Address << " " << c.code;
    }
    try {
        TTarselFrame::BuildStuffed(kTarsel, {.Address = 1, .Subaddress = 2}, TTarselFrame::kData, largest, false);
        FAIL() << "a pass-through frame of 259 bytes was built";
    } catch (const ETarselException& e) {
        EXPECT_EQ(e.ErrorCode(), 206);
    }
}

TEST(TarselFrame, StuffingRules)
{
    // 0x7E and 0x7D always; control characters only when asked; never the leading flag.
    const TByteString raw(Hex("7E7E7D0D1F20"));
    EXPECT_EQ(TTarselFrame::Stuff(raw, false).Bytes(), Hex("7E7D5E7D5D0D1F20"));
    // 0D becomes 7D2D and 1F becomes 7D3F, while 20 stays: the control range ends at 1F.
    EXPECT_EQ(TTarselFrame::Stuff(raw, true).Bytes(), Hex("7E7D5E7D5D7D2D7D3F20"));

    // A CRC byte that equals the flag is stuffed like any other byte.
    bool seen = false;
    // Tries one-byte payloads until a CRC with 7E in either byte turns up, so no such value has to
    // be worked out by hand.
    for (int value = 0; value < 256 && !seen; ++value) {
        TByteString data;
        data.AppendByte(static_cast<std::uint8_t>(value));
        const TByteString frame = TTarselFrame::Build(kTarsel, {.Address = 1}, TTarselFrame::kData, data);
        const int last = frame.GetLength() - 1;
        if (frame[last] != 0x7E && frame[last - 1] != 0x7E)
            continue;
        seen = true;
        const QByteArray stuffed = TTarselFrame::Stuff(frame, false).Bytes();
        // One raw 7E is left, the leading flag; a second would make a receiver start a new frame
        // in the middle of this one.
        EXPECT_EQ(stuffed.count('\x7E'), 1);
        EXPECT_TRUE(stuffed.contains(Hex("7D5E")));
    }
    EXPECT_TRUE(seen);
}

// Unstuffed frame as the receiver hands it over.
TByteString Received(const QByteArray& wire, int addressWidth = 2, bool rcp = false)
{
    // A fresh receiver for each call, so nothing left from another frame plays a part. The frame
    // it returns still has its header and CRC, the form Check expects.
    TTarselReceiver receiver(addressWidth, rcp);
    for (char c : wire)
        receiver.AddByte(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(receiver.IsComplete());
    return receiver.TakeFrame();
}

// Turns the outcome of Check into a number for the tables: 0 when the frame is accepted, otherwise
// the code of the exception.
int CheckError(const TByteString& frame, const TTarselFrameHeader& header, int expected,
               const TTarselFrameFormat& format = kTarsel)
{
    try {
        TTarselFrame::Check(format, header, frame, expected);
    } catch (const ETarselException& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Seals hand-written bytes with a right CRC, so a malformed frame gets past the CRC check and is
// refused for the reason its case is about.
TByteString WithCrc(const QByteArray& bytes)
{
    TByteString f(bytes);
    const std::uint16_t crc = TXModemCrc::Calc(f.GetData(), f.GetLength());
    f.AppendByte(static_cast<std::uint8_t>(crc >> 8));
    f.AppendByte(static_cast<std::uint8_t>(crc & 0xFF));
    return f;
}

TEST(TarselFrame, ChecksRunInOrderWithTheirCodes)
{
    const TTarselFrameHeader at1{.Address = 1, .Subaddress = 0, .Toggle = 0};
    TByteString badCrc = Received(SlaveFrame(1, 5, 0, Hex("00")));
    // Index 5 is the single data byte, after flag, address, code and length. Changing it once the
    // CRC is set leaves the header right, so the CRC alone is wrong.
    badCrc.GetData()[5] ^= 0x01;
    // Some frames break two rules, and the code shows which check comes first: 7E0002 with its CRC
    // is five bytes long and has address 2, yet gives 206, not 207. Code 7 is not the expected 5,
    // yet gives 214, not 213. The last two cases claim 3 bytes with 2 present, and 0 with 1
    // present.
    struct {
        const char* name;
        TByteString frame;
        TTarselFrameHeader header;
        int expected;
        int error;
    } const cases[] = {
        {"accepted", Received(SlaveFrame(1, 5, 0, Hex("0042"))), at1, 5, 0},
        {"crc", badCrc, at1, 5, 205},
        {"shorter than the minimum", WithCrc(Hex("7E0002")), at1, 5, 206},
        {"address", Received(SlaveFrame(2, 5, 0, {})), at1, 5, 207},
        {"address 0 takes any", Received(SlaveFrame(0x1234, 5, 0, {})), {.Address = 0}, 5, 0},
        {"connect code", Received(SlaveFrame(1, 0, 0, {})), at1, 5, 212},
        {"disconnect code", Received(SlaveFrame(1, 1, 0, {})), at1, 5, 212},
        {"ack for data", Received(SlaveFrame(1, 6, 0, Hex("00"))), at1, 5, 213},
        {"data for ack", Received(SlaveFrame(1, 5, 0, Hex("00"))), at1, 6, 213},
        {"overflow", Received(SlaveFrame(1, 7, 0, {})), at1, 5, 214},
        {"unrecognised", Received(SlaveFrame(1, 8, 0, {})), at1, 5, 215},
        {"other code", Received(SlaveFrame(1, 3, 0, {})), at1, 5, 202},
        {"no slave bit", WithCrc(Hex("7E0001050100")), at1, 5, 208},
        {"master bit", WithCrc(Hex("7E0001C50100")), at1, 5, 209},
        {"toggle", Received(SlaveFrame(1, 5, 1, {})), at1, 5, 210},
        {"length too short", WithCrc(Hex("7E000185030000")), at1, 5, 206},
        {"length too long", WithCrc(Hex("7E0001850000")), at1, 5, 206},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckError(c.frame, c.header, c.expected), c.error) << c.name;

    EXPECT_EQ(TTarselFrame::Check(kTarsel, at1, Received(SlaveFrame(1, 5, 0, Hex("0042"))), 5).Bytes(),
              Hex("0042"));
    EXPECT_TRUE(TTarselFrame::Check(kTarsel, at1, Received(SlaveFrame(1, 5, 0, {})), 5).Bytes().isEmpty());
}

TEST(TarselFrame, RcpAddressRules)
{
    const TByteString from9 = Received(SlaveFrame(9, 5, 0, Hex("01"), true, 1), 1, true);
    EXPECT_EQ(CheckError(from9, {.Address = 9}, 5, kRcp), 0);
    EXPECT_EQ(CheckError(from9, {.Address = 8}, 5, kRcp), 207);
    // 255 in the expected header accepts a reply from any address; in the flagged format 0 plays
    // that part.
    EXPECT_EQ(CheckError(from9, {.Address = 255}, 5, kRcp), 0);
    // Address 0 is an ordinary RCP address.
    EXPECT_EQ(CheckError(from9, {.Address = 0}, 5, kRcp), 207);
    EXPECT_EQ(CheckError(WithCrc(Hex("09")), {.Address = 9}, 5, kRcp), 206);
}

TEST(TarselReceiver, UnstuffsAndResynchronisesOnTheFlag)
{
    TTarselReceiver receiver(2, false);
    EXPECT_EQ(receiver.MinimumLength(), 7);
    const QByteArray reply = SlaveFrame(1, 5, 0, Hex("7E7D0D"));
    // Garbage before the flag and a partial frame cut short by a new flag are dropped.
    const QByteArray wire = Hex("0102FF") + reply.left(6) + reply;
    for (char c : wire) {
        // Checked before each byte, so completion can come on the last byte and no sooner; the
        // bytes of the partial frame must not count towards the second.
        EXPECT_FALSE(receiver.IsComplete());
        receiver.AddByte(static_cast<std::uint8_t>(c));
    }
    ASSERT_TRUE(receiver.IsComplete());
    // Bytes after a complete frame are ignored until the next flag.
    receiver.AddByte(0x55);
    const TByteString frame = receiver.TakeFrame();
    EXPECT_EQ(frame.Bytes().left(8), Hex("7E00018503 7E7D0D"));
    EXPECT_EQ(frame.GetLength(), 10);
    EXPECT_FALSE(receiver.IsComplete());
    EXPECT_EQ(TTarselReceiver(1, false).MinimumLength(), 6);
}

TEST(TarselReceiver, ABlockIsTakenUpToTheEndOfAFrame)
{
    for (const bool rcp : {false, true}) {
        SCOPED_TRACE(rcp ? "rcp" : "flag");
        TTarselReceiver receiver(1, rcp);
        const QByteArray reply = SlaveFrame(0x7E, 5, 0, Hex("7D7E"), rcp, 1);
        // Junk ahead of a frame can be skipped where a flag marks the start; RCP would read these
        // two bytes as address and code.
        const QByteArray lead = rcp ? QByteArray() : Hex("0102");
        const QByteArray wire = lead + reply + reply.left(3);
        // The count returned covers the skipped junk and the frame but not the three bytes after
        // it, so a caller can go on from there.
        EXPECT_EQ(receiver.AddBytes(wire), lead.size() + reply.size());
        ASSERT_TRUE(receiver.IsComplete());
        EXPECT_EQ(receiver.TakeFrame(), Received(reply, 1, rcp));
        EXPECT_EQ(receiver.AddBytes(QByteArrayView(wire).sliced(lead.size() + reply.size())), 3);
        EXPECT_FALSE(receiver.IsComplete());
    }
}

TEST(TarselReceiver, RcpTakesEveryByteAsIs)
{
    TTarselReceiver receiver(1, true);
    EXPECT_EQ(receiver.MinimumLength(), 5);
    const QByteArray reply = SlaveFrame(0x7E, 5, 0, Hex("7D7E"), true, 1);
    for (char c : reply)
        receiver.AddByte(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(receiver.IsComplete());
    // Address 7E and data 7D7E would need escapes in the flagged format; here what goes in comes
    // out unchanged.
    EXPECT_EQ(receiver.TakeFrame().Bytes(), reply);
}

// The receiver writes each frame into one buffer it keeps: a frame its taker still holds must not
// change under it, whether the next frame arrives whole, cut short or longer.
TEST(TarselReceiver, AFrameKeptByItsTakerStaysAsReceivedWhileLaterFramesArrive)
{
    for (const bool rcp : {false, true}) {
        const int width = rcp ? 1 : 2;
        TTarselReceiver receiver(width, rcp);
        // Each frame is paired with bytes from a separate receiver, which shares no buffer with
        // the one under test.
        std::vector<std::pair<TByteString, QByteArray>> kept;
        // Data lengths 2, 10 and 0, so the receiver has to follow a frame with a longer one as
        // well as with a shorter one.
        const QByteArray replies[] = {
            SlaveFrame(1, 5, 0, Hex("0042"), rcp, width),
            SlaveFrame(1, 5, 1, Hex("00112233445566778899"), rcp, width),
            SlaveFrame(1, 5, 0, {}, rcp, width),
        };
        // The first round lets each frame go before the next arrives; the second holds on to all
        // three.
        for (int round = 0; round < 2; ++round)
            for (const QByteArray& reply : replies) {
                for (char c : reply)
                    receiver.AddByte(static_cast<std::uint8_t>(c));
                ASSERT_TRUE(receiver.IsComplete());
                TByteString frame = receiver.TakeFrame();
                // Frames let go of at once, as the link does, and frames held on to.
                if (round == 1)
                    kept.emplace_back(std::move(frame), Received(reply, width, rcp).Bytes());
                else
                    EXPECT_EQ(CheckError(frame, {.Address = 1, .Toggle = reply == replies[1] ? 1 : 0}, 5,
                                         rcp ? kRcp : kTarsel),
                              0);
            }
        if (!rcp) {
            // A frame cut short by a time-out, then a new one, write over no kept frame either.
            for (char c : replies[1].left(5))
                receiver.AddByte(static_cast<std::uint8_t>(c));
            receiver.Reset();
        }
        for (char c : replies[0])
            receiver.AddByte(static_cast<std::uint8_t>(c));
        ASSERT_TRUE(receiver.IsComplete());
        EXPECT_EQ(receiver.TakeFrame().Bytes(), Received(replies[0], width, rcp).Bytes()) << rcp;
        for (const auto& [frame, reply] : kept)
            EXPECT_EQ(frame.Bytes(), reply) << rcp;
    }
}

TEST(TarselReceiver, ZeroLengthGoesStraightToTheCrc)
{
    const QByteArray reply = SlaveFrame(1, 5, 0, {});
    TTarselReceiver receiver(2, false);
    for (int i = 0; i < reply.size(); ++i) {
        // With length 0 the CRC follows the length byte directly, and the frame must not count as
        // complete before the second CRC byte.
        EXPECT_FALSE(receiver.IsComplete()) << i;
        receiver.AddByte(static_cast<std::uint8_t>(reply[i]));
    }
    EXPECT_TRUE(receiver.IsComplete());
    EXPECT_EQ(receiver.TakeFrame().GetLength(), 7);
}

}  // namespace
}  // namespace ovd
