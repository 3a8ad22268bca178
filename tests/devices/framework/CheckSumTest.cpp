/*
 * Checks that the 16-bit checksum starts at zero, returns to it on reset, and refuses a byte index
 * outside 0 to 1.
 */
#include "devices/framework/CheckSum.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(CheckSum16, ComputesCrc16ArcHighByteFirst)
{
    TCheckSum16 crc;
    EXPECT_EQ(crc.Value(), 0);
    crc.Update("12345", 5);
    // The two parts form "123456789", whose standard CRC-16/ARC value is 0xBB3D, so the state must
    // carry over between calls.
    crc.Update("6789", 4);
    EXPECT_EQ(crc.Value(), 0xBB3D);
    EXPECT_EQ(crc.GetByte(0), 0xBB);
    EXPECT_EQ(crc.GetByte(1), 0x3D);
    EXPECT_EQ(crc.Size, 2);

    crc.Reset();
    EXPECT_EQ(crc.Value(), 0);
    crc.Update("", 0);
    EXPECT_EQ(crc.Value(), 0);
}

TEST(CheckSum16, ByteIndexOutsideTheValueRaises)
{
    TCheckSum16 crc;
    crc.SetValue(0x1234);
    EXPECT_THROW(crc.GetByte(2), ECheckSumRangeError);
    EXPECT_THROW(crc.GetByte(-1), ECheckSumRangeError);
    EXPECT_EQ(crc.GetByteUnchecked(2), 0);
}

}  // namespace
}  // namespace ovd
