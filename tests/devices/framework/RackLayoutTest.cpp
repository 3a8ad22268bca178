#include "mib/readers/InterfaceFileTest.h"

#include "devices/framework/CheckSum.h"
#include "devices/framework/RackLayout.h"
#include "mib/MibObject.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// The layout object as the controller's configuration interface declares it: a block of 24 bytes
// (192 bits) in a table column.
const QByteArray kInterface = R"(<Interface format="9" version="60.0">
  <Types>
    <Type name="Layout-Record"><BitArray length="192"/></Type>
  </Types>
  <DataItems>
    <Table id="Eds" indexType="Unsigned8" minIndex="1" maxIndex="4">
      <DataItem id="Value" type="Layout-Record" community="System-Unique"/>
    </Table>
  </DataItems>
  <Protocols>
    <TarselP rcpTypeIdBits="2">
      <Command commandId="20" name="eds" table="true"><Data>Value</Data></Command>
    </TarselP>
  </Protocols>
</Interface>
)";

using TBytes = std::vector<int>;

TMagazinesPerRack Racks(std::initializer_list<int> first, int rest = 0)
{
    TMagazinesPerRack racks;
    racks.fill(rest);
    std::copy(first.begin(), first.end(), racks.begin());
    return racks;
}

TBytes Tail(const QByteArray& value, int from)
{
    TBytes bytes;
    for (int i = from; i < value.size(); ++i)
        bytes.push_back(static_cast<std::uint8_t>(value[i]));
    return bytes;
}

// A record with its CRC bytes set the way the controller checks them.
QByteArray Sealed(QByteArray record)
{
    record[3] = 0;
    record[4] = 0;
    TCheckSum16 crc;
    crc.Update(record.constData(), static_cast<int>(record.size()));
    record[3] = static_cast<char>(std::max(1, int(crc.GetByte(0))));
    record[4] = static_cast<char>(std::max(1, int(crc.GetByte(1))));
    return record;
}

// Values from 1 as an older text layout stores them: each plus 32, each pair swapped.
QByteArray TextLayout(TBytes values)
{
    if (values.size() % 2 == 1)
        values.push_back(0);
    QByteArray text;
    for (size_t i = 0; i < values.size(); i += 2) {
        text.append(static_cast<char>(values[i + 1] + 32));
        text.append(static_cast<char>(values[i] + 32));
    }
    return text;
}

void ExpectLayout(const TRackLayout& actual, const TRackLayout& expected)
{
    EXPECT_EQ(actual.SizeCode, expected.SizeCode);
    EXPECT_EQ(actual.RackCount, expected.RackCount);
    EXPECT_EQ(actual.MagazineWidth, expected.MagazineWidth);
    EXPECT_EQ(actual.MagazinesPerRack, expected.MagazinesPerRack);
    EXPECT_EQ(actual.RightToLeft, expected.RightToLeft);
    EXPECT_EQ(actual.OptionB, expected.OptionB);
    EXPECT_EQ(actual.OptionC, expected.OptionC);
}

class RackLayoutTest : public test::InterfaceFileTest {
protected:
    RackLayoutTest()
    {
        TMibSpec& spec = Load(QStringLiteral("Fyrna-CONFIG-MIB-60.xml"), kInterface);
        FObject = std::make_unique<TMibObject>(spec.GetColumnSpec(QStringLiteral("ceds-Value")), QList<int>{1});
    }

    void SetValue(const QByteArray& value) { FObject->SetRawValue(value.constData(), static_cast<int>(value.size())); }
    QByteArray Value() const { return FObject->GetRawValue().value_or(QByteArray()); }

    QByteArray Encoded(const TRackLayout& layout)
    {
        EncodeRackLayout(*FObject, layout);
        return Value();
    }

    bool Readable() const
    {
        TRackLayoutRecord record;
        return ReadRackLayoutRecord(*FObject, record);
    }

    std::unique_ptr<TMibObject> FObject;
};

TEST_F(RackLayoutTest, EncodedLayoutsReadBack)
{
    struct Case {
        const char* name;
        TRackLayout layout;
        TBytes bytes5to17;
        TMagazinesPerRack decodedRacks;
    };
    const Case cases[] = {
        {"three racks, the last repeated",
         {.SizeCode = 0, .RackCount = 3, .MagazineWidth = 2, .MagazinesPerRack = Racks({4, 5, 6})},
         {1, 1, 3, 2, 0x45, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66},
         Racks({4, 5}, 6)},
        {"eighteen racks, counts above 15 keep their low nibble",
         {.SizeCode = 6, .RackCount = 18, .MagazineWidth = 255, .MagazinesPerRack = Racks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 1, 1})},
         {7, 1, 18, 255, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1, 0x11},
         Racks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 1, 1})},
        {"right to left, option C with size code 0",
         {.SizeCode = 0, .RackCount = 1, .MagazineWidth = 3, .MagazinesPerRack = Racks({6}), .RightToLeft = true, .OptionC = true},
         {1, 0x0B, 1, 3, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66},
         Racks({}, 6)},
        {"option B with size code 2, option C refused there",
         {.SizeCode = 2, .RackCount = 1, .MagazineWidth = 3, .MagazinesPerRack = Racks({6}), .OptionB = true, .OptionC = true},
         {3, 0x05, 1, 3, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66},
         Racks({}, 6)},
        {"options B and C refused with size code 3",
         {.SizeCode = 3, .RackCount = 1, .MagazineWidth = 6, .MagazinesPerRack = Racks({6}), .OptionB = true, .OptionC = true},
         {4, 0x01, 1, 6, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66},
         Racks({}, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FObject->SetRawValue(nullptr, 0);
        const QByteArray value = Encoded(c.layout);
        ASSERT_EQ(value.size(), kRackLayoutRecordSize);
        EXPECT_EQ(Tail(value.left(3), 0), (TBytes{24, 6, 3}));
        EXPECT_EQ(Tail(value.left(18), 5), c.bytes5to17);
        EXPECT_EQ(Tail(value, 18), TBytes(6, 0xFF));
        EXPECT_EQ(value, Sealed(value));

        TRackLayout expected = c.layout;
        expected.MagazinesPerRack = c.decodedRacks;
        expected.OptionB = c.layout.OptionB && c.layout.SizeCode == 2;
        expected.OptionC = c.layout.OptionC && c.layout.SizeCode < 2;
        TRackLayout decoded;
        ASSERT_TRUE(DecodeRackLayout(*FObject, decoded));
        ExpectLayout(decoded, expected);
    }
}

TEST_F(RackLayoutTest, ZeroCrcBytesAreStoredAsOne)
{
    // These two layouts, over the default record, have a CRC of 0x3D00 and 0x004D.
    const std::pair<int, TBytes> cases[] = {{20, {0x3D, 0x01}}, {7, {0x01, 0x4D}}};
    for (const auto& [width, crc] : cases) {
        FObject->SetRawValue(nullptr, 0);
        const QByteArray value = Encoded({.SizeCode = 0, .RackCount = 1, .MagazineWidth = width, .MagazinesPerRack = Racks({1})});
        EXPECT_EQ(Tail(value.left(5), 3), crc) << width;
        EXPECT_TRUE(Readable()) << width;
    }
}

TEST_F(RackLayoutTest, EncodingKeepsWhatTheControllerStoredBeyondTheLayout)
{
    QByteArray previous = Sealed(QByteArray::fromHex("180603000009F10203888888888888888888112233445566"));
    SetValue(previous);
    ASSERT_TRUE(Readable());

    // Size code 2 keeps a stored size byte above 7; the flags' upper bits and bytes 18..23 stay.
    QByteArray value = Encoded({.SizeCode = 2, .RackCount = 2, .MagazineWidth = 4, .MagazinesPerRack = Racks({3, 4})});
    EXPECT_EQ(Tail(value.left(9), 5), (TBytes{9, 0xF1, 2, 4}));
    EXPECT_EQ(Tail(value, 18), (TBytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    TRackLayout decoded;
    ASSERT_TRUE(DecodeRackLayout(*FObject, decoded));
    EXPECT_EQ(decoded.SizeCode, 2);

    // Another size code replaces it.
    value = Encoded({.SizeCode = 1, .RackCount = 2, .MagazineWidth = 4, .MagazinesPerRack = Racks({3, 4})});
    EXPECT_EQ(value[5], 2);

    // A record that fails its check is not built upon.
    previous[20] = 0x34;
    SetValue(previous);
    value = Encoded({.SizeCode = 2, .RackCount = 2, .MagazineWidth = 4, .MagazinesPerRack = Racks({3, 4})});
    EXPECT_EQ(Tail(value.left(7), 5), (TBytes{3, 0x01}));
    EXPECT_EQ(Tail(value, 18), TBytes(6, 0xFF));
}

TEST_F(RackLayoutTest, StoredRecordsAreCheckedBeforeUse)
{
    FObject->SetRawValue(nullptr, 0);
    const QByteArray valid = Encoded({.SizeCode = 0, .RackCount = 3, .MagazineWidth = 2, .MagazinesPerRack = Racks({4, 5, 6})});
    // Eighteen racks of 8 at width 1 make a record whose tail is the default record's.
    const QByteArray defaultTail =
        Encoded({.SizeCode = 0, .RackCount = 18, .MagazineWidth = 1, .MagazinesPerRack = Racks({}, 8)});

    struct Case {
        const char* name;
        QByteArray value;
        bool valid;
    };
    std::vector<Case> cases = {
        {"as encoded", valid, true},
        {"short, completed from the default record", defaultTail.left(9), true},
        {"short, completed but its CRC no longer matches", valid.left(12), false},
        {"the default record itself fails its CRC", QByteArray(reinterpret_cast<const char*>(kDefaultRackLayoutRecord.data()), 24), false},
        {"one byte", valid.left(1), false},
        {"format 7", Sealed(QByteArray(valid).replace(1, 1, "\x07")), false},
        {"length byte not 24", Sealed(QByteArray(valid).replace(0, 1, "\x17")), false},
        {"longer than the record", valid + "\x01", true},
    };
    for (int i = 0; i < kRackLayoutRecordSize; ++i) {
        QByteArray zeroed = valid;
        zeroed[i] = 0;
        cases.push_back({"a byte set to zero", zeroed, false});
        QByteArray flipped = valid;
        flipped[i] = static_cast<char>(flipped[i] ^ (i % 2 == 0 ? 0x10 : 0x01));
        if (flipped[i] != 0)
            cases.push_back({"one bit flipped", flipped, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(c.value);
        EXPECT_EQ(Readable(), c.valid) << c.value.toHex().toStdString();
        TRackLayout decoded{.SizeCode = 99};
        EXPECT_EQ(DecodeRackLayout(*FObject, decoded), c.valid);
        if (!c.valid) {
            EXPECT_EQ(decoded.SizeCode, 99);
        }
    }

    FObject->SetRawValue(nullptr, 0);
    EXPECT_FALSE(Readable());
    TRackLayout decoded;
    EXPECT_FALSE(DecodeRackLayout(*FObject, decoded));
}

TEST_F(RackLayoutTest, RecordWithTooManyRacksIsNotDecoded)
{
    QByteArray value = Encoded({.SizeCode = 0, .RackCount = 18, .MagazineWidth = 2, .MagazinesPerRack = Racks({}, 3)});
    value[7] = 19;
    SetValue(Sealed(value));
    EXPECT_TRUE(Readable());
    TRackLayout decoded;
    EXPECT_FALSE(DecodeRackLayout(*FObject, decoded));
}

TEST_F(RackLayoutTest, LayoutsThatCouldNotBeReadBackAreRefused)
{
    struct Case {
        const char* name;
        TRackLayout layout;
        const char* message;
    };
    const Case cases[] = {
        {"no racks", {.RackCount = 0, .MagazineWidth = 2, .MagazinesPerRack = Racks({}, 3)}, "Invalid number of racks: 0."},
        {"too many racks", {.RackCount = 19, .MagazineWidth = 2, .MagazinesPerRack = Racks({}, 3)}, "Invalid number of racks: 19."},
        {"last rack empty", {.RackCount = 3, .MagazineWidth = 2, .MagazinesPerRack = Racks({4, 5, 0})},
         "The last rack (3) cannot be without magazines."},
        {"empty last rack of an even count", {.RackCount = 4, .MagazineWidth = 2, .MagazinesPerRack = Racks({4, 5, 6, 0})},
         "The last rack (4) cannot be without magazines."},
        {"two empty racks in one byte", {.RackCount = 4, .MagazineWidth = 2, .MagazinesPerRack = Racks({0, 0, 6, 6})},
         "Racks 1 and 2 cannot both be without magazines."},
        {"counts that are 0 in their low nibble", {.RackCount = 2, .MagazineWidth = 2, .MagazinesPerRack = Racks({16, 32})},
         "Racks 1 and 2 cannot both be without magazines."},
        {"zero width", {.RackCount = 1, .MagazineWidth = 0, .MagazinesPerRack = Racks({3})}, "Invalid magazine width: 0."},
        {"width of 256", {.RackCount = 1, .MagazineWidth = 256, .MagazinesPerRack = Racks({3})}, "Invalid magazine width: 256."},
        {"size code 255", {.SizeCode = 255, .RackCount = 1, .MagazineWidth = 2, .MagazinesPerRack = Racks({3})},
         "Invalid rectifier size code: 255."},
    };
    const QByteArray before = Encoded({.RackCount = 1, .MagazineWidth = 3, .MagazinesPerRack = Racks({5})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EncodeRackLayout(*FObject, c.layout);
            ADD_FAILURE() << "not refused";
        } catch (const ERackLayoutError& e) {
            EXPECT_EQ(e.Text().toStdString(), c.message);
        }
        EXPECT_EQ(Value(), before);
    }
}

TEST_F(RackLayoutTest, OlderTextLayoutsDecode)
{
    struct Case {
        const char* name;
        TBytes values;
        bool decodes;
        TRackLayout expected;
    };
    // Formats 2 to 5: format, size code, rack count, width, racks 1..18, then right to left.
    const Case cases[] = {
        {"format 2",
         {2, 3, 2, 6, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         true,
         {.SizeCode = 3, .RackCount = 2, .MagazineWidth = 6, .MagazinesPerRack = Racks({6, 5})}},
        {"format 3 right to left, medium racks above 6 and empty racks in the count become 6",
         {3, 0, 3, 0, 9, 0, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         true,
         {.SizeCode = 0, .RackCount = 3, .MagazineWidth = 3, .MagazinesPerRack = Racks({6, 6, 4, 6}), .RightToLeft = true}},
        {"format 5 large: width 1 and counts above 15 kept",
         {5, 1, 2, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
         true,
         {.SizeCode = 1, .RackCount = 2, .MagazineWidth = 1, .MagazinesPerRack = Racks({20, 6})}},
        {"format 4 with an unknown size code and too many racks",
         {4, 7, 30, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0},
         true,
         {.SizeCode = 0, .RackCount = 18, .MagazineWidth = 2, .MagazinesPerRack = Racks({1, 2, 3, 4, 5, 6, 6, 6, 6, 1, 2, 3, 4, 5, 6, 6, 6, 6})}},
        {"format 1: three racks, width from the size", {1, 0, 0, 2, 0, 7}, true,
         {.SizeCode = 0, .RackCount = 1, .MagazineWidth = 3, .MagazinesPerRack = Racks({2, 0, 6})}},
        {"format 1 large", {1, 1, 2, 12, 0, 0}, true,
         {.SizeCode = 1, .RackCount = 2, .MagazineWidth = 1, .MagazinesPerRack = Racks({12, 6})}},
        {"format 2 without its last two racks", {2, 3, 2, 6, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {}},
        {"a byte below the printable range", {2, 3, -1, 6, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {}},
        {"format 6 as text", {6, 3, 2, 6, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {}},
        {"format 0", {0, 3, 2, 6, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(TextLayout(c.values));
        TRackLayout decoded{.SizeCode = 99};
        ASSERT_EQ(DecodeRackLayout(*FObject, decoded), c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(decoded.SizeCode, 99);
            continue;
        }
        ExpectLayout(decoded, c.expected);
    }

    // A text is no record: raw format bytes 1..5 are not text, and an edit starts from the default.
    SetValue(QByteArray::fromHex("1803"));
    TRackLayout decoded;
    EXPECT_FALSE(DecodeRackLayout(*FObject, decoded));
    SetValue(TextLayout(cases[0].values));
    EXPECT_FALSE(Readable());
    const QByteArray value = Encoded({.SizeCode = 3, .RackCount = 2, .MagazineWidth = 6, .MagazinesPerRack = Racks({6, 5})});
    EXPECT_EQ(Tail(value, 18), TBytes(6, 0xFF));
    EXPECT_TRUE(DecodeRackLayout(*FObject, decoded));
}

}  // namespace
}  // namespace ovd
