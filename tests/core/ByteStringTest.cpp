#include "core/ByteString.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

TByteString Bytes(std::initializer_list<int> values)
{
    TByteString b;
    for (int v : values)
        b.AppendByte(static_cast<std::uint8_t>(v));
    return b;
}

TEST(ByteString, IntegerReadsFillTheSignFromTheLastByte)
{
    EXPECT_EQ(Bytes({0xFF, 0x7F}).GetIntegerValue(), 32767);
    EXPECT_EQ(Bytes({0xFF, 0xFF}).GetIntegerValue(), -1);
    EXPECT_EQ(Bytes({0x80}).GetIntegerValue(), -128);
    EXPECT_EQ(Bytes({0xFF, 0xFF}).GetUnsignedValue(), 65535u);
}

}  // namespace
}  // namespace ovd
