/*
 * Checks the static coding functions of Lisko on their own, with no device or MIB objects. Values
 * are encoded and compared with hex written by hand, then decoded again where that applies. Input
 * that cannot be coded is expected to throw, with 517 when a value does not fit the line format
 * and 101 when reply bytes are malformed.
 */
#include "comms/FakeDevice.h"
#include "comms/lisko/LiskoCoding.h"
#include "comms/lisko/LiskoException.h"

#include <gtest/gtest.h>

#include <QDate>

namespace ovd {
namespace {

using test::Hex;

// Returns 0 when nothing is thrown, so a missing exception shows up as a wrong code. Other
// exception types pass through to the test framework.
template <class F>
int CodeOf(F&& f)
{
    try {
        f();
    } catch (const ELiskoException& e) {
        return e.ErrorCode();
    }
    return 0;
}

int Days(int y, int m, int d)
{
    return static_cast<int>(QDate(1970, 1, 1).daysTo(QDate(y, m, d)));
}

TEST(LiskoCoding, ThreeByteReals)
{
    // ReadsBack is separate because the mantissa loses digits: 123456 is sent as 12346 x 10^1 and
    // comes back as 123460.
    const struct {
        double Value;
        const char* Bytes;
        float ReadsBack;
    } cases[] = {
        {1.5, "C03A98", 1.5f},        // 15000 x 10^-4
        {0.0, "C00000", 0.0f},
        {-2.5, "0FFFFE", -2.0f},      // negative mantissas take no negative power: the fraction goes
        {-1500.0, "0FFA24", -1500.0f},
        {32767.0, "007FFF", 32767.0f},
        {123456.0, "10303A", 123460.0f},
        {1e-7, "80000A", 1e-7f},      // the power stops at -8
        {1e-10, "800000", 0.0f},      // and too small a value becomes zero
        {2e11, "704E20", 2e11f},      // the largest power
        {0.00100000028, "A003E8", 0.001f},  // log10 is -2.99999976 in single precision: power -6
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TLiskoCoding::EncodeReal(c.Value).toHex().toUpper(), QByteArray(c.Bytes)) << c.Value;
        EXPECT_FLOAT_EQ(TLiskoCoding::DecodeReal(Hex(c.Bytes)), c.ReadsBack) << c.Value;
    }
    // A power above 7 does not fit its nibble: refused, never wrapped to a negative power.
    EXPECT_EQ(CodeOf([] { TLiskoCoding::EncodeReal(5e11); }), 517);
    EXPECT_EQ(CodeOf([] { TLiskoCoding::EncodeReal(INFINITY); }), 517);
    EXPECT_EQ(CodeOf([] { TLiskoCoding::DecodeReal(Hex("C03A")); }), 101);
}

TEST(LiskoCoding, PackedDatesAndTimes)
{
    EXPECT_EQ(TLiskoCoding::EncodeDate(Days(2024, 3, 15)), Hex("20240315"));
    EXPECT_EQ(TLiskoCoding::DecodeDate(Hex("20240315")), Days(2024, 3, 15));
    EXPECT_EQ(TLiskoCoding::DecodeDate(Hex("19700101")), 0);
    EXPECT_EQ(TLiskoCoding::EncodeTime(13 * 3600 + 45 * 60 + 30), Hex("13453000"));
    EXPECT_EQ(TLiskoCoding::DecodeTime(Hex("13453000")), 13 * 3600 + 45 * 60 + 30);

    // In turn: a digit that is not decimal, month 13, 30 February, and three bytes instead of
    // four.
    for (const char* bad : {"2024031A", "20241301", "20240230", "202403"})
        EXPECT_EQ(CodeOf([&] { TLiskoCoding::DecodeDate(Hex(bad)); }), 101) << bad;
    EXPECT_EQ(CodeOf([] { TLiskoCoding::DecodeTime(Hex("1A453000")); }), 101);
    // A day ends at 86399 seconds, so 24:00:00 is already refused.
    EXPECT_EQ(CodeOf([] { TLiskoCoding::EncodeTime(86400); }), 517);
    EXPECT_EQ(CodeOf([] { TLiskoCoding::EncodeTime(-1); }), 517);
}

TEST(LiskoCoding, CommandsAndStandInReplies)
{
    EXPECT_EQ(TLiskoCoding::Command(0x0105, false), 0x0105);
    EXPECT_EQ(TLiskoCoding::Command(0x0105, true), 0x0185);

    // The low byte comes first and zeros fill the rest.
    EXPECT_EQ(TLiskoCoding::IntegerReply(1, 2), Hex("0100"));
    EXPECT_EQ(TLiskoCoding::IntegerReply(0x0203, 4), Hex("03020000"));
    EXPECT_EQ(TLiskoCoding::ZeroReply(TSysType::stInteger, 2), Hex("0000"));
    EXPECT_EQ(TLiskoCoding::ZeroReply(TSysType::stReal, 4), Hex("000000"));
    EXPECT_EQ(TLiskoCoding::ZeroReply(TSysType::stBoolean, 4), Hex("00"));
    EXPECT_EQ(TLiskoCoding::ZeroReply(TSysType::stString, 16), QByteArray());
    EXPECT_EQ(TLiskoCoding::PadTo(Hex("41"), 4), Hex("41000000"));
    // Data already longer than the target is left whole, never cut.
    EXPECT_EQ(TLiskoCoding::PadTo(Hex("4142"), 1), Hex("4142"));
}

TEST(LiskoCoding, BitRepliesAreReadFromTheEndOfTheReply)
{
    // Sized items need every byte; 17 bit items need 3 bytes, not the 4 of two 16-bit groups.
    EXPECT_EQ(TLiskoCoding::CommandReplyLength(6, 6), 6);
    EXPECT_EQ(TLiskoCoding::CommandReplyLength(17, 0), 3);
    EXPECT_EQ(TLiskoCoding::CommandReplyLength(8, 0), 1);

    const QByteArray reply = Hex("010080");  // bits 16 and 7
    // Bits count from 0 here. Bit 7 is the top bit of the last byte, and bit 16 is the lowest bit
    // of the first.
    EXPECT_TRUE(TLiskoCoding::ReplyBit(reply, 7));
    EXPECT_TRUE(TLiskoCoding::ReplyBit(reply, 16));
    EXPECT_FALSE(TLiskoCoding::ReplyBit(reply, 0));
    EXPECT_FALSE(TLiskoCoding::ReplyBit(reply, 15));
    EXPECT_EQ(CodeOf([&] { TLiskoCoding::ReplyBit(reply, 24); }), 101);
}

}  // namespace
}  // namespace ovd
