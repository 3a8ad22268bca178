/*
 * Checks the byte string that holds raw memory and reads or sets it as numbers, reals and wide
 * text. Numbers lie with the lowest byte first, so the expected bytes are written in that order.
 * Reads that do not fit raise EInvalidByteString and leave the bytes alone, while edits outside
 * the bounds are cut to fit.
 */
#include "core/ByteString.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Takes int so that the tests can list plain literals; the cast keeps the low eight bits of each.
// An empty list gives a string of length zero.
TByteString Bytes(std::initializer_list<int> values)
{
    TByteString b;
    for (int v : values)
        b.AppendByte(static_cast<std::uint8_t>(v));
    return b;
}

TEST(ByteString, IntegerReadsFillTheSignFromTheLastByte)
{
    // The last byte is the highest: FF 7F reads as 0x7FFF, and its clear top bit fills the rest
    // with zeros. In the next line the top bit is set, so the fill is ones and the result -1.
    EXPECT_EQ(Bytes({0xFF, 0x7F}).GetIntegerValue(), 32767);
    EXPECT_EQ(Bytes({0xFF, 0xFF}).GetIntegerValue(), -1);
    EXPECT_EQ(Bytes({0x80}).GetIntegerValue(), -128);
    EXPECT_EQ(Bytes({0x01, 0x02, 0x03, 0x84}).GetIntegerValue(), static_cast<std::int32_t>(0x84030201u));
    EXPECT_EQ(Bytes({0xFF, 0xFF}).GetUnsignedValue(), 65535u);
}

TEST(ByteString, TypedSetsProduceMemoryOrder)
{
    TByteString b;
    // In two bytes -2 is 0xFFFE, stored as FE FF, which the reversal turns into FF FE.
    b.SetIntegerValue(-2, 2);
    EXPECT_EQ(b.GetIntegerValue(), -2);
    b.ReverseBytes();
    EXPECT_EQ(b, Bytes({0xFF, 0xFE}));

    b.SetWideStringValue(QStringLiteral("AB"));
    EXPECT_EQ(b, Bytes({0x41, 0x00, 0x42, 0x00}));

    // 1.0f has the bits 0x3F800000, stored from the low end.
    b.SetRealValue(1.0f);
    EXPECT_EQ(b, Bytes({0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(b.GetRealValue(), 1.0);
}

struct ReadError {
    const char* name;
    TByteString bytes;
    std::function<void(const TByteString&)> read;
    const char* message;
};

TEST(ByteString, FailingReadsGiveTheirMessagesAndChangeNothing)
{
    // An empty string gives different messages by read: the real read reports it as a wrong size
    // of 0 bytes, and the integer read has a text of its own.
    const std::vector<ReadError> cases = {
        {"empty integer", {}, [](auto& b) { b.GetIntegerValue(); }, "Cannot GetIntegerValue from Zero Length String"},
        {"empty unsigned", {}, [](auto& b) { b.GetUnsignedValue(); }, "Cannot Save From a Zero Length ByteString"},
        {"empty byte", {}, [](auto& b) { b.GetByteValue(); }, "Cannot Save From a Zero Length ByteString"},
        {"empty real", {}, [](auto& b) { b.GetRealValue(); }, "Size of ByteString (0 bytes) incorrect for Real Value"},
        {"5-byte unsigned", Bytes({1, 2, 3, 4, 5}), [](auto& b) { b.GetUnsignedValue(); },
         "Data too long (5 bytes) to save in 4 bytes"},
        {"5-byte integer", Bytes({1, 2, 3, 4, 5}), [](auto& b) { b.GetIntegerValue(); },
         "Data too long (5 bytes) to save in 4 bytes"},
        {"2-byte byte", Bytes({1, 2}), [](auto& b) { b.GetByteValue(); }, "Data too long (2 bytes) to save in 1 bytes"},
        {"3-byte real", Bytes({1, 2, 3}), [](auto& b) { b.GetRealValue(); },
         "Size of ByteString (3 bytes) incorrect for Real Value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidByteString& e) {
            // Compares just the text before the first zero character, as a stack dump may follow
            // it in the message.
            EXPECT_EQ(e.Message().section(QChar(0), 0, 0), QString::fromLatin1(c.message));
        }
    }

    // Three bytes do not divide into pairs, so the swap is refused before any byte moves. Zero
    // bytes do, and pass without an error.
    TByteString odd = Bytes({1, 2, 3});
    EXPECT_THROW(odd.SwapUnicodeBytes(), EInvalidByteString);
    EXPECT_EQ(odd, Bytes({1, 2, 3}));
    TByteString empty;
    empty.SwapUnicodeBytes();
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(ByteString, EditingKeepsBoundsAndZeroesGrowth)
{
    TByteString b = Bytes({1, 2, 3});
    // A null source with a larger size keeps the old bytes and adds zeros.
    b.SetBytes(nullptr, 6);
    EXPECT_EQ(b, Bytes({1, 2, 3, 0, 0, 0}));

    b = Bytes({1, 2, 3});
    b.InsertByte(9, 1);
    // An index past the end appends. Likewise the Delete below asks for 10 bytes from index 3 and
    // removes the two that are there, and one that starts past the end does nothing.
    b.InsertByte(7, 99);
    EXPECT_EQ(b, Bytes({1, 9, 2, 3, 7}));
    b.Delete(3, 10);
    EXPECT_EQ(b, Bytes({1, 9, 2}));
    b.Delete(5, 1);
    EXPECT_EQ(b, Bytes({1, 9, 2}));
    b.Insert(Bytes({5, 6}), 0);
    EXPECT_EQ(b, Bytes({5, 6, 1, 9, 2}));

    // The marker bytes show that the size passed is a limit: two bytes are copied and the rest of
    // the buffer stays as it was.
    std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    Bytes({1, 2}).SaveToBuffer(buffer, 4);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], 0xAA);
}

}  // namespace
}  // namespace ovd
