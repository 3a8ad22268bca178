/*
 * Checks the Lisko translator and application layer against bytes written out by hand. The
 * translator tests build MIB objects in a TItemWorld and code them directly, without a device. The
 * application layer tests run Get and Set over a connection on a fake device: the request line is
 * read back from the device, an injected reply travels up through the connection to the layer, and
 * the layer's callbacks add to Events. No event loop runs, so each reply has to be injected after
 * the request it answers and its effect is checked straight away.
 */
#include "comms/FakeDevice.h"
#include "comms/items/ItemTestWorld.h"
#include "comms/lisko/LiskoTestLines.h"

#include "comms/lisko/LiskoAppLayer.h"
#include "comms/lisko/LiskoCoding.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoTranslator.h"
#include "mib/MibEnumeratedType.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace ovd {
namespace {

using test::AddAll;
using test::LiskoOk;
using test::LiskoReply;
using test::SiteIdentity;
using test::TFakeDevice;
using test::TFakeTimer;
using test::TItemWorld;

using test::Hex;

// The "Flag" enumeration that heads optional commands.
std::unique_ptr<TMibEnumeratedType> MakeFlagType()
{
    // The tests compare with the numbers 0 and 1, which are also the flag byte on the line, not
    // with the names. The caller owns the type and keeps it for as long as it uses the items built
    // on it.
    auto flag = std::make_unique<TMibEnumeratedType>(QStringLiteral("Flag"), 1);
    flag->AddValue(std::make_unique<TEnumValue>(QStringLiteral("Disabled"), 0));
    flag->AddValue(std::make_unique<TEnumValue>(QStringLiteral("Enabled"), 1));
    return flag;
}

// ---- translator --------------------------------------------------------------------------------

TEST(LiskoTranslator, CodesEachKindOfValue)
{
    // Each object gets a data ID of its own, 1 to 5, so each value is coded as a whole command and
    // an error text can be traced to its item.
    const TLiskoTranslator& t = TLiskoTranslator::GetInstance();
    TItemWorld world;
    // Date and time are both four-byte integers in the MIB. Only DisplayKind makes the translator
    // send them as packed decimal digits, while a plain integer such as the word below goes out in
    // binary.
    TMibPrimitiveType& date = world.Type(TSysType::stInteger, 4, 4);
    date.DisplayKind = TMibDisplayKind::dkDate;
    TMibPrimitiveType& time = world.Type(TSysType::stInteger, 4, 4);
    time.DisplayKind = TMibDisplayKind::dkTime;
    TMibObject& real = world.Object(world.Item(world.Type(TSysType::stReal, 4, 4), 1));
    TMibObject& day = world.Object(world.Item(date, 2));
    TMibObject& clock = world.Object(world.Item(time, 3));
    TMibObject& word = world.Object(world.Item(world.Int(2), 4));
    TMibObject& text = world.Object(world.Item(world.Type(TSysType::stString, 0, 6), 5));

    // In C03A98 the top nibble C is the power -4 and the other 20 bits, 03A98, are the mantissa
    // 15000, which gives 1.5. The clock value is 49530 seconds and goes out as the digits 13 45 30
    // and a zero byte.
    real.SetRealValue(1.5f);
    day.SetIntegerValue(static_cast<int>(QDate(1970, 1, 1).daysTo(QDate(2024, 3, 15))));
    clock.SetIntegerValue(13 * 3600 + 45 * 60 + 30);
    word.SetIntegerValue(0x1234);
    text.SetStringValue(QStringLiteral("AB"));
    EXPECT_EQ(t.ToBytes(real).Bytes(), Hex("C03A98"));
    EXPECT_EQ(t.ToBytes(day).Bytes(), Hex("20240315"));
    EXPECT_EQ(t.ToBytes(clock).Bytes(), Hex("13453000"));
    EXPECT_EQ(t.ToBytes(word).Bytes(), Hex("1234"));
    // The two characters are filled up with zeros to the six bytes that the string type allows.
    EXPECT_EQ(t.ToBytes(text).Bytes(), Hex("414200000000"));
    // The type has four bytes, but a real always takes three on the line, so both limits are 3.
    EXPECT_EQ(t.MaxSize(real), 3);
    EXPECT_EQ(t.MinSize(real), 3);

    // The power nibble is 0 and FFFFE is -2 as a 20-bit two's complement number.
    t.FromBytes(real, TByteString(Hex("0FFFFE")));
    EXPECT_FLOAT_EQ(real.GetRealValue(), -2.0f);
    t.FromBytes(word, TByteString(Hex("0102")));
    EXPECT_EQ(word.GetIntegerValue(), 0x0102);
    t.FromBytes(clock, TByteString(Hex("01020300")));
    EXPECT_EQ(clock.GetIntegerValue(), 3723);

    // A reply of the wrong length, or no packed date, leaves the object as it was.
    for (const char* bad : {"01", "20241399"}) {
        try {
            // "01" is one byte where a date needs four. "20241399" has the right length but names
            // month 13 and day 99, so the digits must be checked as well as the size.
            t.FromBytes(day, TByteString(Hex(bad)));
            ADD_FAILURE() << bad;
        } catch (const ELiskoException& e) {
            EXPECT_EQ(e.ErrorCode(), 101);
            // The 2 in the text is the data ID given to the date item above.
            EXPECT_EQ(e.Text(), QStringLiteral("Incorrect Application Data Format at item ID 2."));
        }
    }
    EXPECT_EQ(t.ToBytes(day).Bytes(), Hex("20240315"));

    // An unset value goes out as zero, and stays unset.
    TMibObject& unset = world.Object(world.Item(world.Int(2), 6));
    EXPECT_EQ(t.ToBytes(unset).Bytes(), Hex("0000"));
    EXPECT_FALSE(unset.GetValueIsSet());
}

// Items that share a data ID form one command and share one reply. The object passed to Check and
// Decode tells which command the reply belongs to; the list may hold objects of other commands
// too, as it does here.
TEST(LiskoTranslator, CommandsOfRealsBitsAndFlags)
{
    const TLiskoTranslator& t = TLiskoTranslator::GetInstance();
    TItemWorld world;
    TMibPrimitiveType& realType = world.Type(TSysType::stReal, 4, 4);
    TMibObject& r1 = world.Object(world.Item(realType, 0x10, 1));
    TMibObject& r2 = world.Object(world.Item(realType, 0x10, 2));
    // Seventeen bits go one past two full bytes, so bit 17 has a byte to itself and a layout in
    // 16-bit groups would give a different length.
    std::vector<TMibObject*> bits;
    for (int p = 1; p <= 17; ++p)
        bits.push_back(&world.Object(world.Item(world.Bit(), 0x11, p)));
    world.Layout();
    TMibObjectList list;
    AddAll(list, {&r1, &r2});
    for (TMibObject* b : bits)
        list.Add(b);

    // Reals sit three bytes apart.
    EXPECT_EQ(t.Offset(r2), 3);
    // The second real, C00000, is a zero mantissa with the power -4. One Decode call fills both r1
    // and r2, although only r1 is named.
    t.Check(r1, TByteString(Hex("C03A98C00000")), list);
    t.Decode(r1, TByteString(Hex("C03A98C00000")), list);
    EXPECT_FLOAT_EQ(r1.GetRealValue(), 1.5f);
    EXPECT_FLOAT_EQ(r2.GetRealValue(), 0.0f);
    // Three bytes would satisfy r1 alone, but the command has two reals and needs six.
    EXPECT_THROW(t.Check(r1, TByteString(Hex("C03A98")), list), ELiskoException);

    // 17 bits come in 3 bytes, not the 4 of the interface's word layout; bit 17 is the lowest
    // bit of the first byte.
    EXPECT_THROW(t.Check(*bits[0], TByteString(Hex("00000001")), list), ELiskoException);
    // Read from the end: 81 sets bits 1 and 8, 00 leaves bits 9 to 16 clear, and 01 sets bit 17.
    t.Check(*bits[0], TByteString(Hex("010081")), list);
    t.Decode(*bits[0], TByteString(Hex("010081")), list);
    EXPECT_TRUE(bits[0]->GetBooleanValue());
    EXPECT_FALSE(bits[1]->GetBooleanValue());
    EXPECT_TRUE(bits[7]->GetBooleanValue());
    EXPECT_FALSE(bits[8]->GetBooleanValue());
    EXPECT_TRUE(bits[16]->GetBooleanValue());

    // A flag-headed command whose reply holds only the flag decodes only the flag.
    auto flagType = MakeFlagType();
    TMibObject& flag = world.Object(world.Item(*flagType, 0x12, 1));
    TMibObject& level = world.Object(world.Item(world.Int(2), 0x12, 2));
    world.Layout();
    TMibObjectList option;
    AddAll(option, {&flag, &level});
    t.Check(flag, TByteString(Hex("00")), option);
    t.Decode(flag, TByteString(Hex("00")), option);
    EXPECT_EQ(flag.GetIntegerValue(), 0);
    EXPECT_FALSE(level.GetValueIsSet());
    // With the whole command present, the first byte is the flag and the next two are the level,
    // high byte first.
    t.Decode(flag, TByteString(Hex("010203")), option);
    EXPECT_EQ(level.GetIntegerValue(), 0x0203);
}

// The device answers a command whole, however few of its items were asked for: the reply is
// checked against the whole command and each asked item is taken from its own place in it.
TEST(LiskoTranslator, AReadOfSomeItemsOfACommandTakesTheWholeReply)
{
    // The other items exist only in the world and not in the list, so the expected length must
    // come from the command's definition.
    const TLiskoTranslator& t = TLiskoTranslator::GetInstance();
    TItemWorld world;
    TMibPrimitiveType& word = world.Int(2);
    TMibPrimitiveType& realType = world.Type(TSysType::stReal, 4, 4);
    std::vector<TMibObject*> words;
    std::vector<TMibObject*> reals;
    std::vector<TMibObject*> bits;
    for (int p = 1; p <= 3; ++p) {
        words.push_back(&world.Object(world.Item(word, 0x20, p)));
        reals.push_back(&world.Object(world.Item(realType, 0x21, p)));
    }
    for (int p = 1; p <= 17; ++p)
        bits.push_back(&world.Object(world.Item(world.Bit(), 0x22, p)));
    world.Layout();
    TMibObjectList list;
    AddAll(list, {words[1], reals[2], bits[8]});

    // Two bytes would be enough for the one word asked for, but the command's three words take
    // six.
    EXPECT_THROW(t.Check(*words[1], TByteString(Hex("0002")), list), ELiskoException);
    t.Check(*words[1], TByteString(Hex("000100020003")), list);
    // The second word starts at byte 2, after one word of two bytes. Its neighbours have values in
    // the reply too, but they are not in the list and stay unset.
    t.Decode(*words[1], TByteString(Hex("000100020003")), list);
    EXPECT_EQ(words[1]->GetIntegerValue(), 2);
    EXPECT_FALSE(words[0]->GetValueIsSet());
    EXPECT_FALSE(words[2]->GetValueIsSet());

    EXPECT_THROW(t.Check(*reals[2], TByteString(Hex("C03A98")), list), ELiskoException);
    // The third real starts at byte 6, two reals of three bytes in, not at byte 8 as its four-byte
    // type would suggest.
    t.Check(*reals[2], TByteString(Hex("000000000000C03A98")), list);
    t.Decode(*reals[2], TByteString(Hex("000000000000C03A98")), list);
    EXPECT_FLOAT_EQ(reals[2]->GetRealValue(), 1.5f);

    // Bit 9 is the lowest bit of the second byte from the end of the three the 17 bits take.
    EXPECT_THROW(t.Check(*bits[8], TByteString(Hex("01")), list), ELiskoException);
    EXPECT_THROW(t.Check(*bits[8], TByteString(Hex("00000100")), list), ELiskoException);
    t.Check(*bits[8], TByteString(Hex("0001FF")), list);
    // The middle byte 01 sets bit 9. The last byte FF carries ones for bits 1 to 8, yet bit 8
    // stays unset because it was not asked for.
    t.Decode(*bits[8], TByteString(Hex("0001FF")), list);
    EXPECT_TRUE(bits[8]->GetBooleanValue());
    EXPECT_FALSE(bits[7]->GetValueIsSet());
}

// The rows of a block column follow one another in the reply. Four bytes at two bytes a row fill
// rows 1 and 2 of the three, and the missing row is no error here, unlike a missing item of a
// command.
TEST(LiskoTranslator, ABlockColumnTakesTheRowsTheReplyHolds)
{
    const TLiskoTranslator& t = TLiskoTranslator::GetInstance();
    TItemWorld world;
    TMibTableType& table = world.Table({&world.Int(1)}, 3);
    TMibTableColumnSpec& column = world.Column(table, world.Int(2), 0x20, true);
    TMibObject& c1 = world.Cell(column, {1});
    TMibObject& c2 = world.Cell(column, {2});
    TMibObject& c3 = world.Cell(column, {3});
    TMibObjectList list;
    AddAll(list, {&c1, &c2, &c3});
    t.Check(c1, TByteString(Hex("00010002")), list);
    t.Decode(c1, TByteString(Hex("00010002")), list);
    EXPECT_EQ(c1.GetIntegerValue(), 1);
    EXPECT_EQ(c2.GetIntegerValue(), 2);
    EXPECT_FALSE(c3.GetValueIsSet());
}

// ---- application layer -------------------------------------------------------------------------

// The Lisko application layer over a logged-on connection over a fake device.
class LiskoAppLayerTest : public ::testing::Test {
protected:
    // Leaves the connection logged on before each test. ConnectOpenDevice starts the log-on on a
    // device that is already open, and the two replies answer the site identity request and the
    // key. Sent is cleared last so that the tests count only their own requests.
    LiskoAppLayerTest()
    {
        DeviceHolder = std::make_shared<TFakeDevice>(&Timer);
        Device = DeviceHolder.get();
        Device->Opened = true;
        Connection.SetDevice(DeviceHolder);
        Layer.OnComplete = [this] { Events << QStringLiteral("Complete"); };
        Layer.OnError = [this](int code, const QString& text) {
            Events << QStringLiteral("Error %1").arg(code);
            LastErrorText = text;
        };
        Layer.OnNoResponse = [this] { Events << QStringLiteral("NoResponse"); };
        TConnectionSettings settings;
        settings.Address = QStringLiteral("5");
        Connection.ConnectOpenDevice(settings);
        Device->Inject(LiskoOk(SiteIdentity(1)));
        Device->Inject(LiskoOk());
        Device->Sent.clear();
    }

    // The command and data of the newest request line.
    std::pair<int, QByteArray> Request() const
    {
        // The line is '*', hex digits and '\r'. For a read of 0x0105 at address 5 the bytes are 05
        // 81 05 00 75: address, command with 0x80 added to its high byte, data length and check
        // byte. The casts keep bytes above 0x7F from turning negative where char is signed. A
        // request must have been sent before this is called.
        const QByteArray line = Device->LastSent();
        const QByteArray bytes = QByteArray::fromHex(line.mid(1, line.size() - 2));
        const int command = ((static_cast<std::uint8_t>(bytes[1]) - 0x80) << 8) | static_cast<std::uint8_t>(bytes[2]);
        return {command, bytes.mid(4, static_cast<std::uint8_t>(bytes[3]))};
    }

    TFakeTimer* Timer = nullptr;
    // Members are destroyed in reverse order, so the layer goes before the connection it is built
    // on, and the connection before this hold on the device.
    std::shared_ptr<TFakeDevice> DeviceHolder;
    TFakeDevice* Device = nullptr;
    TLiskoConnection Connection{QStringLiteral("//ltDirect/COM1")};
    TLiskoAppLayer Layer{Connection};
    TItemWorld World;
    TMibObjectList List;
    QStringList Events;
    QString LastErrorText;
};

// The data ID is the read command itself, and a write sets its 0x80 bit, so 0x0105 becomes 0x0185.
// A read carries no data and is not sent slowly; a write carries the value, high byte first, and
// is.
TEST_F(LiskoAppLayerTest, ReadsAndWritesWithTheCommandOfTheDataId)
{
    TMibObject& item = World.Object(World.Item(World.Int(2), 0x0105));
    List.Add(&item);
    Layer.Get(QString(), List);
    EXPECT_EQ(Request(), std::make_pair(0x0105, QByteArray()));
    EXPECT_FALSE(Device->SendSlowly());
    Device->Inject(LiskoOk(Hex("0102")));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(item.GetIntegerValue(), 0x0102);

    item.SetIntegerValue(0x0A0B);
    Layer.Set(QString(), List);
    EXPECT_EQ(Request(), std::make_pair(0x0185, Hex("0A0B")));
    EXPECT_TRUE(Device->SendSlowly());
    Device->Inject(LiskoOk());
    EXPECT_EQ(Events.size(), 2);
    EXPECT_EQ(Events.back(), QStringLiteral("Complete"));
}

TEST_F(LiskoAppLayerTest, AnOptionThatIsNotFittedReadsAsZeroOrDisabled)
{
    auto flagType = MakeFlagType();
    TMibObject& number = World.Object(World.Item(World.Int(2), 0x0105));
    TMibObject& real = World.Object(World.Item(World.Type(TSysType::stReal, 4, 4), 0x0106));
    TMibObject& flag = World.Object(World.Item(*flagType, 0x0107, 1));
    TMibObject& level = World.Object(World.Item(World.Int(2), 0x0107, 2));
    World.Layout();
    AddAll(List, {&number, &real, &flag, &level});
    // The 9 makes sure that the 0 found at the end was really stored by the read.
    number.SetIntegerValue(9);
    Layer.Get(QString(), List);
    Device->Inject(LiskoReply(0xFD));
    Device->Inject(LiskoReply(0xFD));
    // Commands go out one at a time, so after two refusals the newest request is the third
    // command.
    EXPECT_EQ(Request().first, 0x0107);
    Device->Inject(LiskoReply(0xFD));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(number.GetIntegerValue(), 0);
    EXPECT_FLOAT_EQ(real.GetRealValue(), 0.0f);
    EXPECT_EQ(flag.GetIntegerValue(), 0);
    EXPECT_FALSE(level.GetValueIsSet());

    // Fitted: the device sends the command without its flag, which reads as "Enabled".
    Events.clear();
    TMibObjectList option;
    AddAll(option, {&flag, &level});
    Layer.Get(QString(), option);
    // The whole command would take three bytes. The two that arrive both belong to the level, and
    // the flag is supplied by the layer.
    Device->Inject(LiskoOk(Hex("0203")));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(flag.GetIntegerValue(), 1);
    EXPECT_EQ(level.GetIntegerValue(), 0x0203);
}

// A zero is what a read of the missing option would give, so refusing to store it counts as done.
// A 3 would be lost, so the same 0xFD is then reported as 505.
TEST_F(LiskoAppLayerTest, WritingToAnOptionThatIsNotFitted)
{
    TMibObject& item = World.Object(World.Item(World.Int(2), 0x0105));
    List.Add(&item);
    item.SetIntegerValue(0);
    Layer.Set(QString(), List);
    Device->Inject(LiskoReply(0xFD));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});

    item.SetIntegerValue(3);
    Layer.Set(QString(), List);
    Device->Inject(LiskoReply(0xFD));
    EXPECT_EQ(Events.back(), QStringLiteral("Error 505"));
}

// On 0xFC the layer sends the same request again without telling its caller, and gives up with 502
// once its repeats are used up.
TEST_F(LiskoAppLayerTest, BusyIsAskedAgainABoundedNumberOfTimes)
{
    TMibObject& item = World.Object(World.Item(World.Int(2), 0x0105));
    List.Add(&item);
    Layer.Get(QString(), List);
    Device->Inject(LiskoReply(0xFC));
    Device->Inject(LiskoOk(Hex("0001")));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(Device->Sent.size(), 2u);

    Events.clear();
    Device->Sent.clear();
    Layer.Get(QString(), List);
    // The first of the six busy replies answers the original request and the other five answer its
    // repeats. The sixth ends the exchange, so six lines are sent and one error is raised.
    for (int i = 0; i <= 5; ++i)
        Device->Inject(LiskoReply(0xFC));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 502")});
    EXPECT_EQ(static_cast<int>(Device->Sent.size()), 6);
}

// The connection deals with the first 0xFA itself by logging on again and repeating the request,
// so the layer hears only of the second one.
TEST_F(LiskoAppLayerTest, RepeatedAccessDenialIsReported)
{
    TMibObject& item = World.Object(World.Item(World.Int(2), 0x0105));
    List.Add(&item);
    Layer.Get(QString(), List);
    Device->Inject(LiskoReply(0xFA));
    // These two replies belong to the new log-on, not to the Get. Only after them does the read of
    // 0x0105 go out again.
    Device->Inject(LiskoOk(SiteIdentity(1)));
    Device->Inject(LiskoOk());
    EXPECT_EQ(Request().first, 0x0105);
    Device->Inject(LiskoReply(0xFA));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Error 501")});
}

// A write carries the data of the whole command or block. Setting one item therefore takes two
// exchanges: a read for the current bytes, then a write of the same bytes with only the item's own
// place changed.
TEST_F(LiskoAppLayerTest, APartialSetOfACommandOrBlockReadsItWholeAndWritesItBackPatched)
{
    TMibPrimitiveType& realType = World.Type(TSysType::stReal, 4, 4);
    // The first and third reals only give the command its length of nine bytes. They have no value
    // and are not in the list, so what is written for them has to come from the device's reply.
    World.Object(World.Item(realType, 0x0110, 1));
    TMibObject& middle = World.Object(World.Item(realType, 0x0110, 2));
    World.Object(World.Item(realType, 0x0110, 3));
    TMibTableType& table = World.Table({&World.Int(1)}, 2);
    TMibTableColumnSpec& column = World.Column(table, World.Int(2), 0x0111, true);
    TMibObject& cell = World.Cell(column, {1});
    World.Layout();
    middle.SetRealValue(1.5f);
    cell.SetIntegerValue(1);
    struct TCase {
        TMibObject* Partial;
        int DataId;
        const char* Read;
        const char* Written;
    };
    // The reals travel in three bytes where their type has four: 1.5 lands in the second three.
    const TCase cases[] = {{&middle, 0x0110, "C03A98C000000FFFFE", "C03A98C03A980FFFFE"},
                           {&cell, 0x0111, "00050006", "00010006"}};
    for (const TCase& c : cases) {
        TMibObjectList list;
        list.Add(c.Partial);
        Events.clear();
        Layer.Set(QString(), list);
        EXPECT_EQ(Request(), std::make_pair(c.DataId, QByteArray()));
        EXPECT_FALSE(Device->SendSlowly());
        Device->Inject(LiskoOk(Hex(c.Read)));
        // The write command is the data ID with 0x80 set, 0x0190 and 0x0191 here. In the block,
        // row 1 changes from 0005 to 0001 and row 2 keeps its 0006.
        EXPECT_EQ(Request(), std::make_pair(c.DataId | 0x80, Hex(c.Written)));
        EXPECT_TRUE(Device->SendSlowly());
        // The read is only half of the Set, so nothing may be reported until the write is
        // answered.
        EXPECT_TRUE(Events.isEmpty());
        Device->Inject(LiskoOk());
        EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    }
}

TEST_F(LiskoAppLayerTest, ShortRepliesOfDataId32ArePadded)
{
    TMibObject& name = World.Object(World.Item(World.Type(TSysType::stString, 0, 4), 32));
    List.Add(&name);
    Layer.Get(QString(), List);
    EXPECT_EQ(Request().first, 32);
    // Two bytes arrive for a string of four. Padding makes them 41 42 00 00, which passes the
    // length check, and the zeros do not show up in the text.
    Device->Inject(LiskoOk("AB"));
    EXPECT_EQ(Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(name.GetStringValue(), QStringLiteral("AB"));
}

}  // namespace
}  // namespace ovd
