/*
 * Pins down the bytes that TWriter produces and TReader takes back: a tag byte, followed where the
 * value needs it by a length or a little-endian payload. Written() collects what a writer
 * produces, and ExpectReadError() runs a failing read over both kinds of source, bytes in memory
 * and a device. The tests go from single values to lists and then to damaged input. Two errors are
 * kept apart: "Invalid property value" for a tag or length that does not fit the call, and "Stream
 * read error" for data that ends too soon.
 */
#include "core/ExtendedReal.h"
#include "core/Reader.h"
#include "core/VexUtils.h"
#include "core/Writer.h"
#include "core/HexBytes.h"

#include <QBuffer>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Hex;

// Runs the given writes against an array in memory and returns the bytes, so that a test can
// compare them or hand them straight to a reader.
QByteArray Written(const std::function<void(TWriter&)>& write)
{
    QByteArray out;
    TWriter writer(out);
    write(writer);
    return out;
}

// The same error over the bytes themselves (read in place) and over a device holding them.
template <typename Fn>
void ExpectReadError(const QByteArray& data, Fn read, const char* message)
{
    // QBuffer works on an array it can modify, so the constant input is copied; the copy must
    // outlive the device.
    QByteArray held = data;
    QBuffer device(&held);
    device.open(QIODevice::ReadOnly);
    TReader overBytes(data);
    TReader overDevice(device);
    // Both readers start at the first byte of their own source, so the first read does not move
    // the second.
    for (TReader* reader : {&overBytes, &overDevice}) {
        const char* const source = reader == &overBytes ? "bytes " : "device ";
        try {
            read(*reader);
            // ADD_FAILURE records the failure without leaving the function, so the other source is
            // still tried.
            ADD_FAILURE() << "no error over the " << source << data.toHex().constData();
        } catch (const EReadError& e) {
            // A raised message ends with a full stop; its stack dump is cut off here.
            EXPECT_EQ(TruncateExceptionMessage(e.Message()), QString::fromLatin1(message) + QLatin1Char('.'))
                << source << data.toHex().constData();
        }
    }
}

TEST(ObjectStream, IntegersTakeTheSmallestTagAndReadBackSignExtended)
{
    struct Case {
        std::int64_t value;
        const char* hex;
    };
    // The tags are 02 for one byte, 03 for two, 04 for four and 13 for eight. 128 no longer fits a
    // signed byte, so it becomes 03 80 00, while -128 still fits and is 02 80. The pairs sit on
    // both sides of each such limit.
    const Case cases[] = {
        {0, "0200"},
        {127, "027f"},
        {-128, "0280"},
        {128, "038000"},
        {-129, "037fff"},
        {32767, "03ff7f"},
        {-32768, "030080"},
        {32768, "0400800000"},
        {-32769, "04ff7fffff"},
        {std::numeric_limits<std::int32_t>::min(), "0400000080"},
        {std::int64_t(1) << 40, "130000000000010000"},
        {std::numeric_limits<std::int64_t>::min(), "130000000000000080"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Written([&](TWriter& w) { w.WriteInt64(c.value); });
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.value;
        TReader reader(bytes);
        EXPECT_EQ(reader.ReadInt64(), c.value);
        // Holds for values that survive a cast to 32 bits. For these WriteInteger must give the
        // same bytes as WriteInt64; the two eight-byte cases are left out.
        if (c.value == static_cast<std::int32_t>(c.value)) {
            EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger(static_cast<std::int32_t>(c.value)); }), bytes);
            EXPECT_EQ(TReader(bytes).ReadInteger(), c.value);
        }
    }
    // 2^40 is refused, not cut to its low 32 bits, which would read as 0.
    ExpectReadError(Hex("130000000000010000"), [](TReader& r) { r.ReadInteger(); }, "Invalid property value");
}

TEST(ObjectStream, StringsIdentsAndTheirTags)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Tag 06 has a one-byte length, so 255 characters are its limit and 256 move to tag 0c with a
    // four-byte length. Text outside ASCII takes tag 14 in UTF-8, where the length counts bytes:
    // "é€" is 2 + 3 = 5.
    const Case strings[] = {
        {"", Hex("0600")},
        {"Abc", Hex("0603416263")},
        {QString(255, 'a'), Hex("06ff") + QByteArray(255, 'a')},
        {QString(256, 'a'), Hex("0c00010000") + QByteArray(256, 'a')},
        {QString::fromUtf8("é€"), Hex("1405000000c3a9e282ac")},
        {QString::fromUtf8("Ω"), Hex("1402000000cea9")},
        // A leading U+FEFF is text, not a byte-order mark to drop.
        {QString(QChar(0xFEFF)) + QLatin1Char('b'), Hex("1404000000efbbbf62")},
    };
    for (const Case& c : strings) {
        EXPECT_EQ(Written([&](TWriter& w) { w.WriteString(c.text); }), c.bytes) << c.text.toStdString();
        EXPECT_EQ(TReader(c.bytes).ReadString(), c.text);
    }
    // 8-bit strings are in the program's code page; UTF-16 strings are read as well.
    EXPECT_EQ(TReader(Hex("0602804e")).ReadString(), QString::fromUtf8("€N"));
    EXPECT_EQ(TReader(Hex("0c02000000804e")).ReadString(), QString::fromUtf8("€N"));
    // Under tag 12 the length counts UTF-16 units, not bytes: 2 stands for the four bytes a9 03 41
    // 00.
    EXPECT_EQ(TReader(Hex("1202000000a9034100")).ReadString(), QString::fromUtf8("ΩA"));

    // Four words are written as a bare tag whatever their case; other names take tag 07 with a
    // one-byte length.
    const Case idents[] = {
        {"true", Hex("09")},
        {"FALSE", Hex("08")},
        {"null", Hex("00")},
        {"NIL", Hex("0d")},
        {"Node", Hex("07044e6f6465")},
    };
    for (const Case& c : idents)
        EXPECT_EQ(Written([&](TWriter& w) { w.WriteIdent(c.text); }), c.bytes) << c.text.toStdString();
    // The bare tags come back in the reader's own spelling, so the case in which such a word was
    // written is lost.
    TReader reader(Hex("0809000d07044e6f6465"));
    EXPECT_EQ(reader.ReadIdent(), "False");
    EXPECT_EQ(reader.ReadIdent(), "True");
    EXPECT_EQ(reader.ReadIdent(), "Null");
    EXPECT_EQ(reader.ReadIdent(), "nil");
    EXPECT_EQ(reader.ReadIdent(), "Node");
    // The length byte can hold no more than 255, so a longer identifier is cut to its first 255
    // characters without an error.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteIdent(QString(300, 'x')); }), Hex("07ff") + QByteArray(255, 'x'));
    // A string has the same layout as an identifier, but its tag 06 is not accepted for one.
    ExpectReadError(Hex("0603416263"), [](TReader& r) { r.ReadIdent(); }, "Invalid property value");
    ExpectReadError(Hex("0201"), [](TReader& r) { r.ReadString(); }, "Invalid property value");

    EXPECT_EQ(Written([](TWriter& w) { w.WriteChar('x'); }), Hex("060178"));
    EXPECT_EQ(TReader(Hex("060178")).ReadChar(), QChar('x'));
    // A character is stored as a string of length 1, so a string of two is refused, not shortened.
    ExpectReadError(Hex("06027879"), [](TReader& r) { r.ReadChar(); }, "Invalid property value");
}

TEST(ObjectStream, FloatIsTheTenByteExtendedReal)
{
    // After tag 05 come eight mantissa bytes, then two with sign and exponent. Unlike a double,
    // the mantissa stores its leading 1, hence the 80; the exponent of 1.0 is the bias 3fff. For
    // -2.5, which is -1.25 * 2, the mantissa starts with a0 and the sign bit turns 4000 into c000.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(1.0); }), Hex("050000000000000080ff3f"));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(-2.5); }), Hex("0500000000000000a000c0"));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(M_PI); }), Hex("0500c06821a2da0fc90040"));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(0.0); }), Hex("0500000000000000000000"));

    // The extended format has more range and precision than a double, so the trip must be exact
    // even for the largest value and for denormals, which is why the values are compared with
    // plain equality.
    const double values[] = {
        1.0, -1.0, 0.1, M_PI, 1e300, -1e-300, 25569.5,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::denorm_min() * 12345,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double v : values) {
        TReader reader(Written([&](TWriter& w) { w.WriteFloat(v); }));
        EXPECT_EQ(reader.ReadFloat(), v);
    }
    // -0.0 equals 0.0 and a NaN does not equal itself, so comparing values could not check these
    // two.
    TReader negZero(Written([](TWriter& w) { w.WriteFloat(-0.0); }));
    EXPECT_TRUE(std::signbit(negZero.ReadFloat()));
    TReader nan(Written([](TWriter& w) { w.WriteFloat(std::numeric_limits<double>::quiet_NaN()); }));
    EXPECT_TRUE(std::isnan(nan.ReadFloat()));
}

TEST(ObjectStream, ExtendedBeyondDoublePrecisionRoundsToNearestEven)
{
    struct Case {
        const char* hex;  // the ten bytes, little-endian
        double expected;
    };
    // The mantissa has 64 bits and a double keeps 53, so the low 11 are rounded away: 0x800 is one
    // unit in the last place and 0x400 is half. In the third row 0xc00 is one unit and a half,
    // which ties between 1 and 2 units and goes to the even 2.
    const Case cases[] = {
        {"0004000000000080ff3f", 1.0},                               // exactly half an ulp: ties to even
        {"0104000000000080ff3f", 1.0 + std::ldexp(1.0, -52)},        // just above half: rounds up
        {"000c000000000080ff3f", 1.0 + 2 * std::ldexp(1.0, -52)},    // half above an odd last bit: up to even
        {"ffffffffffffffffff3f", 2.0},                               // carries into the exponent
        {"0000000000000080ff7f", std::numeric_limits<double>::infinity()},
        {"0000000000000080ff47", std::numeric_limits<double>::infinity()},  // 2^16384/2 overflows
        {"00000000000000800100", 0.0},                               // far below the smallest denormal
        {"0000000000000080cd3b", std::numeric_limits<double>::denorm_min()},  // 2^-1074
        {"0000000000000080cc3b", 0.0},                               // 2^-1075: half, ties to even zero
        {"0000000000000040ffbf", -0.5},                              // unnormal: no integer bit
    };
    for (const Case& c : cases) {
        TExtendedBytes bytes;
        const QByteArray raw = QByteArray::fromHex(c.hex);
        // std::copy does not check the room at its destination, so a row may not spell more than
        // ten bytes.
        std::copy(raw.begin(), raw.end(), bytes.begin());
        EXPECT_EQ(ExtendedToDouble(bytes), c.expected) << c.hex;
    }
}

TEST(ObjectStream, DateIsADoubleAndIntegersAreAcceptedForNumbers)
{
    // A date takes tag 11 and the eight bytes of the double itself, not the ten-byte form.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteDate(25569.5); }), Hex("110000000060f8d840"));
    // Three values in a row: a date, the integer 5 in one byte and the integer 1000 (03e8) in two.
    // Dates and floats both accept integers of either size.
    TReader reader(Hex("110000000060f8d840") + Hex("0205") + Hex("03e803"));
    EXPECT_EQ(reader.ReadDate(), 25569.5);
    EXPECT_EQ(reader.ReadDate(), 5.0);
    EXPECT_EQ(reader.ReadFloat(), 1000.0);
    ExpectReadError(Hex("0600"), [](TReader& r) { r.ReadFloat(); }, "Invalid property value");
    // The leniency stops at integers: a float's tag is not taken for a date.
    ExpectReadError(Hex("050000000000000080ff3f"), [](TReader& r) { r.ReadDate(); }, "Invalid property value");
}

TEST(ObjectStream, ListsAndBooleans)
{
    const QByteArray bytes = Written([](TWriter& w) {
        w.WriteListBegin();
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteListEnd();
    });
    // 01 opens the list, 09 and 08 are true and false, and 00 closes it. The closing byte is the
    // same as the bare tag of the identifier Null.
    EXPECT_EQ(bytes, Hex("01090800"));
    TReader reader(bytes);
    reader.ReadListBegin();
    EXPECT_FALSE(reader.EndOfList());
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.EndOfList());
    EXPECT_TRUE(reader.EndOfList());  // looking does not consume
    // The end mark is still unread after both looks, and this call is what consumes it.
    reader.ReadListEnd();
    ExpectReadError(Hex("0200"), [](TReader& r) { r.ReadListBegin(); }, "Invalid property value");
    ExpectReadError(Hex("01"), [](TReader& r) { r.ReadListEnd(); }, "Invalid property value");
}

TEST(ObjectStream, BooleanOverAnotherValueSkipsThatWholeValue)
{
    // One row for each payload shape that has to be stepped over, with the plain false 08 last.
    // The 12 row has length 1 but two bytes of text, so skipping must count units there. fromHex
    // ignores the spaces in the list row.
    const QByteArray others[] = {
        Hex("04ffffffff"),
        Hex("0603416263"),
        Hex("0c0100000041"),
        Hex("050000000000000080ff3f"),
        Hex("1402000000c3a9"),
        Hex("1201000000a903"),
        Hex("130000000000010000"),
        Hex("01 0201 01 0603416263 00 09 00"),  // a list holding a list
        Hex("08"),
    };
    for (const QByteArray& other : others) {
        // The integer 7 behind the value shows where the reader stopped: a skip that is too short
        // or too long would not find 02 07 there.
        TReader reader(other + Hex("0207"));
        EXPECT_FALSE(reader.ReadBoolean()) << other.toHex().constData();
        EXPECT_EQ(reader.ReadInteger(), 7) << other.toHex().constData();
    }
    ExpectReadError(Hex("1e"), [](TReader& r) { r.ReadBoolean(); }, "Invalid property value");
    // Three lists are opened and none is closed, so the skip runs out of data while looking for
    // the ends.
    ExpectReadError(Hex("010101"), [](TReader& r) { r.ReadBoolean(); }, "Stream read error");
}

TEST(ObjectStream, TruncatedStreamRaisesReadErrorAtEveryCut)
{
    // The values are chosen to cover different tags: 70000 needs four bytes, 300 letters need the
    // long string, and "Ωmega" needs UTF-8.
    const auto writeAll = [](TWriter& w) {
        w.WriteIdent("Sites");
        w.WriteInteger(70000);
        w.WriteInt64(std::int64_t(1) << 40);
        w.WriteString(QString(300, 'z'));
        w.WriteString(QString::fromUtf8("Ωmega"));
        w.WriteFloat(0.25);
        w.WriteDate(1.5);
        w.WriteListBegin();
        w.WriteListEnd();
    };
    const auto readAll = [](TReader& r) {
        EXPECT_EQ(r.ReadIdent(), "Sites");
        EXPECT_EQ(r.ReadInteger(), 70000);
        EXPECT_EQ(r.ReadInt64(), std::int64_t(1) << 40);
        EXPECT_EQ(r.ReadString(), QString(300, 'z'));
        EXPECT_EQ(r.ReadString(), QString::fromUtf8("Ωmega"));
        EXPECT_EQ(r.ReadFloat(), 0.25);
        EXPECT_EQ(r.ReadDate(), 1.5);
        r.ReadListBegin();
        r.ReadListEnd();
    };
    const QByteArray full = Written(writeAll);
    // The complete stream must read back first; otherwise the errors expected below could come
    // from something other than the cut.
    TReader whole(full);
    readAll(whole);
    // Cuts at each length from 0 to one byte short of the whole, so the end falls inside tags,
    // lengths and payloads alike. Values in front of the cut are still checked by readAll.
    for (qsizetype cut = 0; cut < full.size(); ++cut)
        ExpectReadError(full.left(cut), readAll, "Stream read error");
    // With no data there is no end mark to see, so asking raises an error instead of answering
    // true or false.
    ExpectReadError({}, [](TReader& r) { r.EndOfList(); }, "Stream read error");
}

TEST(ObjectStream, CorruptLengthsNeverReadPastTheData)
{
    // A huge claimed length must fail on the data at hand, not allocate what it claims.
    ExpectReadError(Hex("0cfffffe7f41"), [](TReader& r) { r.ReadString(); }, "Stream read error");
    ExpectReadError(Hex("14fffffe7f41"), [](TReader& r) { r.ReadString(); }, "Stream read error");
    // The claimed count is 7ffeffff. In UTF-16 that doubles to fffdfffe bytes, which a signed
    // 32-bit number cannot hold, and it must still end as a lack of data.
    ExpectReadError(Hex("12fffffe7f41"), [](TReader& r) { r.ReadString(); }, "Stream read error");
    // As a signed 32-bit number this length is -1, so it is refused as a value before the lack of
    // data matters.
    ExpectReadError(Hex("0cffffffff41"), [](TReader& r) { r.ReadString(); }, "Invalid property value");

    // Over a device the reader stops exactly behind the value, leaving what follows to its owner.
    QByteArray data = Hex("0603416263") + "tail";
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    TReader reader(device);
    EXPECT_EQ(reader.ReadString(), "Abc");
    // One tag byte, one length byte and three letters make 5; reading ahead would have moved the
    // device further.
    EXPECT_EQ(device.pos(), 5);
    EXPECT_EQ(reader.ReadBytes(4), "tail");
    char byte = 0;
    // "tail" was the last of the data, so asking for a single byte more must throw.
    EXPECT_THROW(reader.Read(&byte, 1), EReadError);
}

TEST(ObjectStream, RawBytesCarryNoTag)
{
    const QByteArray bytes = Written([](TWriter& w) {
        w.Write(QByteArray("\x01\x02\x03", 3));
        w.WriteInteger(1);
    });
    // Only the integer has a tag. The raw 01 looks just like the start of a list, so the reader
    // has to know that three raw bytes come first and take them with Read().
    EXPECT_EQ(bytes, Hex("0102030201"));
    TReader reader(bytes);
    char record[3];
    reader.Read(record, 3);
    EXPECT_EQ(QByteArray(record, 3), Hex("010203"));
    EXPECT_EQ(reader.ReadInteger(), 1);
}

TEST(ObjectStream, WriteToAClosedDeviceRaisesWriteError)
{
    // The buffer is not opened, so the device refuses the write; the writer must turn that into an
    // exception and not lose the value silently.
    QBuffer closed;
    TWriter writer(closed);
    try {
        writer.WriteInteger(1);
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(TruncateExceptionMessage(e.Message()), "Stream write error.");
    }
}

}  // namespace
}  // namespace ovd
