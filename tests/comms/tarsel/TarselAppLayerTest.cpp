/*
 * Drives the Tarsel application layer over a link that records each request and lets the test hand
 * in the reply. A Get or Set sends its first request at once, and each accepted reply brings on
 * the next request or the end event, so replies must be given in request order. A reply starts
 * with a status byte, followed by value bytes for a read. Expected requests are compared byte for
 * byte, and the fixture's event list shows how a command ended. Partial writes are followed
 * through their read, patch and write-back, and further cases cover pass-through addresses, busy
 * slaves, cancelling and link failures.
 */
#include "comms/FakeDevice.h"
#include "comms/items/ItemTestWorld.h"

#include "comms/tarsel/TarselAppLayer.h"
#include "comms/base/TarselException.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::AddAll;
using test::TItemWorld;
using test::TRecordingLink;

using test::Hex;

// A Tarsel application layer over a recording link, with every end event written down.
template <class TLink = TTarselLinkLayer>
struct TLayerFixture {
    TLayerFixture()
    {
        // The callbacks capture the fixture's address, so a fixture must stay where it was built
        // and not be copied.
        Layer.OnComplete = [this] { Events << QStringLiteral("Complete"); };
        Layer.OnError = [this](int code, const QString& text) {
            Events << QStringLiteral("Error %1").arg(code);
            LastErrorText = text;
        };
        Layer.OnNoResponse = [this] { Events << QStringLiteral("NoResponse"); };
    }

    // A request that was never sent reads as an empty array, so a missing request fails the
    // comparison instead of indexing past the end.
    QByteArray Sent(size_t i) const { return i < Link.Sent.size() ? Link.Sent[i] : QByteArray(); }

    // Members are initialised in declaration order, and the layer is built from the link, so the
    // link has to come first.
    TRecordingLink<TLink> Link;
    TTarselAppLayer Layer{Link};
    QStringList Events;
    QString LastErrorText;
};

using TarselFixture = TLayerFixture<>;

TEST(TarselAppLayer, DataIdsOfReadsWritesAndRcpOpcodes)
{
    struct TCase {
        int DataId;
        bool Write;
        bool Rcp;
        const char* Hex;
    };
    // A normal write sets the top bit of the two-byte id: 0x1234 | 0x8000 = 0x9234. The Rcp form
    // takes one byte up to 0x1E here, while 40 goes out as 1f followed by 40 - 31 = 9. In that
    // form the write of 0x0203 leaves only its low byte, 03, with no write bit.
    const TCase cases[] = {
        {0x1234, false, false, "1234"}, {0x1234, true, false, "9234"},
        {5, false, true, "05"},         {40, false, true, "1f09"},
        {0x0203, true, true, "03"},     {0x1E, false, true, "1e"},
    };
    for (const TCase& c : cases) {
        // Appended after what the request holds already.
        TByteString request(Hex("aa"));
        TTarselAppLayer::AppendDataId(request, static_cast<std::uint16_t>(c.DataId), c.Write, c.Rcp);
        EXPECT_EQ(request.Bytes(), Hex("aa") + Hex(c.Hex)) << c.DataId;
    }

    // The same id 40 sent by a whole Get: over this link type the layer itself chooses the Rcp
    // form, without being told by the caller.
    TLayerFixture<TRCLinkLayer> rcp;
    TItemWorld world;
    TMibObject& item = world.Object(world.Item(world.Int(2), 40));
    TMibObjectList list;
    list.Add(&item);
    rcp.Layer.Get(QStringLiteral("1"), list);
    EXPECT_EQ(rcp.Sent(0), Hex("1f09"));
}

// Three single items of two bytes, with data ids 0x1234, 0x1235 and 0x1236.
struct TThreeItems : TarselFixture {
    TThreeItems()
    {
        TMibType& int2 = World.Int(2);
        for (int i = 0; i < 3; ++i) {
            Objects.push_back(&World.Object(World.Item(int2, 0x1234 + i)));
            List.Add(Objects.back());
        }
    }
    // True as soon as one object holds a value, so a false result proves that none of the three
    // was touched.
    bool AnySet() const
    {
        for (TMibObject* o : Objects)
            if (o->GetValueIsSet())
                return true;
        return false;
    }

    TItemWorld World;
    std::vector<TMibObject*> Objects;
    TMibObjectList List;
};

TEST(TarselAppLayer, AGetWritesEveryReplyOnlyAfterTheLast)
{
    // The replies are held back until all three are in. After two good replies no object has a
    // value yet, although progress is reported for each reply as it arrives.
    TThreeItems f;
    std::vector<std::pair<int, int>> progress;
    f.Layer.OnProgress = [&](int position, int total) { progress.emplace_back(position, total); };
    f.Layer.Get(QStringLiteral("1"), f.List);
    EXPECT_EQ(f.Sent(0), Hex("1234"));
    f.Link.Reply(Hex("800001"));  // bit 7 of the status is ignored
    f.Link.Reply(Hex("000002"));
    EXPECT_EQ(f.Sent(2), Hex("1236"));
    EXPECT_FALSE(f.AnySet());
    f.Link.Reply(Hex("000003"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(f.Objects[0]->GetIntegerValue(), 1);
    EXPECT_EQ(f.Objects[2]->GetIntegerValue(), 3);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(TarselAppLayer, AFailedGetChangesNoObject)
{
    struct TCase {
        const char* LastReply;
        int Code;
        const char* Text;
    };
    // A non-zero status becomes 300 plus its value: 05 gives 305 and 0c gives 312. Status 0 with
    // one value byte instead of two is 101, and a reply without even a status is 400. The text
    // names the item whose reply failed, here the third, with its id in decimal: 0x1236 = 4662.
    const TCase cases[] = {
        {"05", 305, "Protocol Error: 305 Data ID Not Recognised at item \"i002\" Data ID 4662."},
        {"0003", 101, "Protocol Error: 101 Incorrect Application Data Format at item \"i002\" Data ID 4662."},
        {"", 400, "Protocol Error: 400 No Application Data Received at item \"i002\" Data ID 4662."},
        {"0c", 312, "Protocol Error: 312 Unknown Error at item \"i002\" Data ID 4662."},
    };
    for (const TCase& c : cases) {
        TThreeItems f;
        f.Layer.Get(QStringLiteral("1"), f.List);
        f.Link.Reply(Hex("000001"));
        f.Link.Reply(Hex("000002"));
        f.Link.Reply(Hex(c.LastReply));
        EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error %1").arg(c.Code)}) << c.LastReply;
        EXPECT_EQ(f.LastErrorText.toStdString(), std::string(c.Text));
        EXPECT_FALSE(f.AnySet());
        // Idle again: a late reply is ignored and a new Get starts.
        f.Link.Reply(Hex("000004"));
        f.Layer.Get(QStringLiteral("1"), f.List);
        // Three requests from the failed Get and one from the new Get. The late reply in between
        // sent nothing.
        EXPECT_EQ(f.Link.Sent.size(), 4u);
    }
}

TEST(TarselAppLayer, AValueRefusedWhileTheRepliesAreWrittenStopsThereWithoutCompletion)
{
    // The lone byte 09 fits the type's length of 1 to 4, so the reply is accepted and the third
    // request still goes out. Only when the values are written, after the last reply, is it
    // refused. The value written before it stays, the one after it is not written, and no Complete
    // follows.
    TarselFixture f;
    TItemWorld world;
    TMibObject& first = world.Object(world.Item(world.Int(2), 1));
    // One byte cannot be UTF-16 text.
    TMibPrimitiveType& text = world.Type(TSysType::stString, 1, 4);
    text.SetUnicodeString(true);
    TMibObject& choice = world.Object(world.Item(text, 2));
    TMibObject& last = world.Object(world.Item(world.Int(2), 3));
    TMibObjectList list;
    AddAll(list, {&first, &choice, &last});
    f.Layer.Get(QStringLiteral("1"), list);
    f.Link.Reply(Hex("000001"));
    f.Link.Reply(Hex("0009"));
    f.Link.Reply(Hex("000003"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 401")});
    EXPECT_EQ(first.GetIntegerValue(), 1);
    EXPECT_FALSE(choice.GetValueIsSet());
    EXPECT_FALSE(last.GetValueIsSet());
}

TEST(TarselAppLayer, AnEmptyListReports115AndSendsNothing)
{
    // Both calls report through the error callback before anything reaches the link, so a caller
    // must expect that callback to run inside Get or Set.
    TarselFixture f;
    TMibObjectList empty;
    f.Layer.Get(QStringLiteral("1"), empty);
    f.Layer.Set(QStringLiteral("1"), empty);
    EXPECT_EQ(f.Events, (QStringList{QStringLiteral("Error 115"), QStringLiteral("Error 115")}));
    EXPECT_EQ(f.LastErrorText, QStringLiteral("Packet Contained no legal objects"));
    EXPECT_TRUE(f.Link.Sent.empty());
}

TEST(TarselAppLayer, ASetWritesEachItemAndRefusesValueBytesInTheReply)
{
    TThreeItems f;
    for (int i = 0; i < 3; ++i)
        f.Objects[i]->SetIntegerValue(0x0100 + i);
    f.Layer.Set(QStringLiteral("1"), f.List);
    // The id with its write bit, 9234, and then the new value 0100. The next item is sent only
    // after a reply that is a status byte and nothing more, so the extra byte in the second reply
    // stops the command before the third item.
    EXPECT_EQ(f.Sent(0), Hex("92340100"));
    f.Link.Reply(Hex("00"));
    EXPECT_EQ(f.Sent(1), Hex("92350101"));
    f.Link.Reply(Hex("0001"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 101")});
    EXPECT_EQ(f.Link.Sent.size(), 2u);
}

// One two-byte item with data id 0x1234.
struct TOneItem : TarselFixture {
    // The list is filled in the constructor body, when the members exist already. The item is made
    // from the world, so the world must be declared before it.
    TOneItem() { List.Add(&Item); }

    TItemWorld World;
    TMibObject& Item = World.Object(World.Item(World.Int(2), 0x1234));
    TMibObjectList List;
};

TEST(TarselAppLayer, PassThroughRepliesCarryTheDeviceStatusAndTargetFlag)
{
    struct TCase {
        const char* Reply;
        const char* Event;
    };
    // With the address "1:2" a good reply is the status, a target flag of 01, the device's own
    // status and then the value: 00 01 00 0007. Both status bytes lose bit 7, so 80 01 80 passes,
    // but three value bytes for a two-byte item give 101. A missing flag is 403 and a zero flag
    // 404. Status 5 in the first place is 405, other codes there or in the device status count
    // from 300: 03 gives 303, and 04 after the flag gives 304.
    const TCase cases[] = {
        {"0001000007", "Complete"}, {"800180000007", "Error 101"}, {"0000", "Error 404"},
        {"05", "Error 405"},        {"00", "Error 403"},           {"", "Error 400"},
        {"03", "Error 303"},        {"000104", "Error 304"},
    };
    for (const TCase& c : cases) {
        TOneItem f;
        f.Layer.Get(QStringLiteral("1:2"), f.List);
        f.Link.Reply(Hex(c.Reply));
        EXPECT_EQ(f.Events, QStringList{QString::fromLatin1(c.Event)}) << c.Reply;
        if (f.Events == QStringList{QStringLiteral("Complete")}) {
            EXPECT_EQ(f.Item.GetIntegerValue(), 7);
        }
    }
}

TEST(TarselAppLayer, PassThroughErrorsNameThePassThroughItem)
{
    TOneItem f;
    f.Layer.Get(QStringLiteral("1:2"), f.List);
    f.Link.Reply(Hex("05"));
    // The failure belongs to the pass-through step, so the text gives the id 32766 and not the
    // item's own 4660 (0x1234).
    EXPECT_EQ(f.LastErrorText, QStringLiteral("Protocol Error: 405 Passthrough Not Supported by this Target at item ID 32766."));
}

TEST(TarselAppLayer, ABusySlaveIsAskedAgainAFewTimesThenFailsWith307)
{
    for (const QString& address : {QStringLiteral("1"), QStringLiteral("1:2")}) {
        TOneItem f;
        // Bit 7 is ignored here as well: 87 is status 7, which would otherwise be error 307.
        const QByteArray busy = Hex("87");
        f.Layer.Get(address, f.List);
        // Answered at last: the resent request gets through.
        for (int i = 0; i < 10; ++i)
            f.Link.Reply(busy);
        // The first request and ten repeats make eleven. The eleventh busy reply in a row ends the
        // command with 307, and the count starts afresh with each command, as the second Get below
        // shows.
        EXPECT_EQ(f.Link.Sent.size(), 11u);
        EXPECT_EQ(f.Link.Sent.back(), Hex("1234"));
        f.Link.Reply(address.contains(QLatin1Char(':')) ? Hex("0001000009") : Hex("000009"));
        EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")}) << address.toStdString();

        // Busy for ever: bounded.
        f.Events.clear();
        f.Link.Sent.clear();
        f.Layer.Get(address, f.List);
        for (int i = 0; i <= 10; ++i)
            f.Link.Reply(busy);
        EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 307")}) << address.toStdString();
        EXPECT_EQ(f.Link.Sent.size(), 11u);
        EXPECT_TRUE(f.LastErrorText.contains(QStringLiteral("Slave Too Busy To Process Command")));
    }
}

// A command of four two-byte items (data id 0x20) and a single item, all with values.
struct TFourItemCommand : TarselFixture {
    // All four specs are added before the layout, and the objects are made after it. The value is
    // set after the object is pushed, so the size already counts it and the values run from 0x0A01
    // to 0x0A04.
    TFourItemCommand()
    {
        TMibType& int2 = World.Int(2);
        for (int p = 1; p <= 4; ++p)
            Specs.push_back(&World.Item(int2, 0x20, p));
        World.Layout();
        for (TMibObjectSpec* spec : Specs) {
            Objects.push_back(&World.Object(*spec));
            Objects.back()->SetIntegerValue(0x0A00 + static_cast<int>(Objects.size()));
        }
    }

    TItemWorld World;
    std::vector<TMibObjectSpec*> Specs;
    std::vector<TMibObject*> Objects;
};

TEST(TarselAppLayer, APartialCommandSetReadsPatchesAndWritesBack)
{
    // A command is written whole, so a Set of only its third item first reads all four values. It
    // replaces 0003 with 0a03 and sends the other three back as they were read. With all four
    // items in the list there is nothing to preserve, and the write goes out at once without a
    // read.
    TFourItemCommand f;
    TMibObjectList one;
    one.Add(f.Objects[2]);
    f.Layer.Set(QStringLiteral("1"), one);
    EXPECT_EQ(f.Sent(0), Hex("0020"));
    f.Link.Reply(Hex("00" "0001" "0002" "0003" "0004"));
    EXPECT_EQ(f.Sent(1), Hex("8020" "0001" "0002" "0a03" "0004"));
    f.Link.Reply(Hex("00"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});

    TMibObjectList all;
    AddAll(all, {f.Objects[0], f.Objects[1], f.Objects[2], f.Objects[3]});
    f.Link.Sent.clear();
    f.Layer.Set(QStringLiteral("1"), all);
    EXPECT_EQ(f.Sent(0), Hex("8020" "0a01" "0a02" "0a03" "0a04"));
    f.Link.Reply(Hex("00"));
    EXPECT_EQ(f.Link.Sent.size(), 1u);
}

// A data item that two commands carry: the second command's item shares the first's instance name
// but is a field of its own command, read by that command.
TEST(TarselAppLayer, ADataItemOfTwoCommandsIsReadByEachCommand)
{
    TarselFixture f;
    TItemWorld world;
    TMibType& int2 = world.Int(2);
    TMibObjectSpec& fastCharge = world.Item(int2, 0x20, 1);
    TMibObjectSpec& chargeVoltage = world.Item(int2, 0x20, 2);
    // This item is not asked for, but it takes the first two value bytes of command 0x21. The
    // reply 0003 0004 therefore gives the item after it 4.
    world.Item(int2, 0x21, 1);
    TMibObjectSpec& equaliseVoltage = world.Item(int2, 0x21, 2);
    equaliseVoltage.ObjectId = chargeVoltage.ObjectId;
    world.Layout();
    TMibObject& enable = world.Object(fastCharge);
    TMibObject& charge = world.Object(chargeVoltage);
    TMibObject& equalise = world.Object(equaliseVoltage);
    // The case only means something if both objects share one instance name: a layer that matched
    // replies to objects by name would mix up the values 2 and 4.
    ASSERT_EQ(equalise.GetInstanceName(), charge.GetInstanceName());
    TMibObjectList list;
    AddAll(list, {&enable, &charge, &equalise});
    f.Layer.Get(QStringLiteral("1"), list);
    EXPECT_EQ(f.Sent(0), Hex("0020"));
    f.Link.Reply(Hex("00" "0001" "0002"));
    EXPECT_EQ(f.Sent(1), Hex("0021"));
    f.Link.Reply(Hex("00" "0003" "0004"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(charge.GetIntegerValue(), 2);
    EXPECT_EQ(equalise.GetIntegerValue(), 4);
}

TEST(TarselAppLayer, ABusyAnswerToAPatchedWriteAsksForTheWriteAgain)
{
    TFourItemCommand f;
    TMibObjectList one;
    one.Add(f.Objects[2]);
    f.Layer.Set(QStringLiteral("1"), one);
    f.Link.Reply(Hex("87"));  // busy on the read: the read again
    EXPECT_EQ(f.Sent(1), Hex("0020"));
    f.Link.Reply(Hex("00" "0001" "0002" "0003" "0004"));
    const QByteArray write = Hex("8020" "0001" "0002" "0a03" "0004");
    EXPECT_EQ(f.Sent(2), write);
    f.Link.Reply(Hex("87"));  // busy on the write: the same write, not a fresh read
    EXPECT_EQ(f.Sent(3), write);
    f.Link.Reply(Hex("00"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    // Two reads and two writes. The patched request is kept for the repeat, so a busy slave does
    // not cost another read.
    EXPECT_EQ(f.Link.Sent.size(), 4u);
}

TEST(TarselAppLayer, AShortPreGetReplyIsRefusedAndNothingIsWritten)
{
    TFourItemCommand f;
    TMibObjectList one;
    one.Add(f.Objects[3]);
    f.Layer.Set(QStringLiteral("1"), one);
    // The reply carries one value of the four, two bytes instead of eight. Writing it back would
    // need values for the other items that were never read, so the command ends before any write.
    f.Link.Reply(Hex("00" "0001"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 101")});
    EXPECT_EQ(f.Link.Sent.size(), 1u);
}

TEST(TarselAppLayer, AGetOfACommandRefusesAReplyOfTheWrongLength)
{
    TFourItemCommand f;
    // The fixture gives every object a value. They are cleared here so that the last check shows
    // whether the Get wrote anything.
    for (TMibObject* o : f.Objects)
        o->SetRawValue(nullptr, 0);
    TMibObjectList two;
    AddAll(two, {f.Objects[0], f.Objects[3]});
    f.Layer.Get(QStringLiteral("1"), two);
    // Only the first and fourth items are wanted, but the reply must still hold the whole command:
    // six value bytes are refused where eight are due.
    f.Link.Reply(Hex("00" "0001" "0002" "0003"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 101")});
    EXPECT_EQ(f.Link.Sent.size(), 1u);
    EXPECT_FALSE(f.Objects[0]->GetValueIsSet());
}

// A block column of four two-byte rows and a per-cell column whose cells form a two-item command
// with a second per-cell column.
struct TTables : TarselFixture {
    // The block column's rows share one request under id 0x60. The other two columns share id 0x61
    // at positions 1 and 2, so a request under that id concerns one row and carries both of its
    // cells.
    TTables()
    {
        TMibType& int2 = World.Int(2);
        TMibTableType& blockTable = World.Table({&World.Int(1)}, 4, 1);
        Block = &World.Column(blockTable, int2, 0x60, true);
        TMibTableType& cellTable = World.Table({&World.Int(1)}, 8, 1);
        First = &World.Column(cellTable, int2, 0x61, false, 1);
        Second = &World.Column(cellTable, int2, 0x61, false, 2);
        World.Layout();
    }

    TItemWorld World;
    TMibTableColumnSpec* Block = nullptr;
    TMibTableColumnSpec* First = nullptr;
    TMibTableColumnSpec* Second = nullptr;
};

TEST(TarselAppLayer, TwoCellsOfABlockColumnTravelInOneRequest)
{
    TTables f;
    TMibObject& row2 = f.World.Cell(*f.Block, {2});
    TMibObject& row4 = f.World.Cell(*f.Block, {4});
    TMibObjectList list;
    AddAll(list, {&row2, &row4});
    f.Layer.Get(QStringLiteral("1"), list);
    EXPECT_EQ(f.Sent(0), Hex("0060"));
    // The values stand in row order, so rows 2 and 4 take the second and fourth of them, whatever
    // else the reply holds.
    f.Link.Reply(Hex("00" "0001" "0002" "0003" "0004"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(f.Link.Sent.size(), 1u);
    EXPECT_EQ(row2.GetIntegerValue(), 2);
    EXPECT_EQ(row4.GetIntegerValue(), 4);
}

TEST(TarselAppLayer, EachRowOfAPerCellCommandIsOneRequestWrittenIntoItsOwnCells)
{
    TTables f;
    const int rows[] = {5, 2};
    std::vector<TMibObject*> first;
    std::vector<TMibObject*> second;
    TMibObjectList list;
    for (int row : rows) {
        first.push_back(&f.World.Cell(*f.First, {row}));
        second.push_back(&f.World.Cell(*f.Second, {row}));
    }
    // The rows' cells apart in the list, beside a block column of the same width.
    TMibObject& block = f.World.Cell(*f.Block, {1});
    // Five cells in mixed order need only three requests: one for each of the rows 5 and 2, and
    // one for the block. The loop below looks at each request to choose its reply, so the test
    // does not depend on the order in which the layer sends them.
    AddAll(list, {second[0], first[1], &block, first[0], second[1]});
    f.Layer.Get(QStringLiteral("1"), list);
    // Each row's request is answered with that row's number in both of its cells.
    for (size_t i = 0; i < 3; ++i) {
        const QByteArray request = f.Sent(i);
        ASSERT_FALSE(request.isEmpty()) << i;
        if (request == Hex("0060")) {
            f.Link.Reply(Hex("00" "0009" "0000" "0000" "0000"));
            continue;
        }
        // Two bytes of data id and one of row index. Row 5 is answered 00 0105 0205, so its cells
        // must end up as 0x0105 and 0x0205, and a value put into the wrong row or column shows at
        // once.
        ASSERT_EQ(request.size(), 3) << request.toHex().toStdString();
        const char row = request[2];
        f.Link.Reply(QByteArray::fromHex("00") + QByteArray(1, '\x01') + QByteArray(1, row) + QByteArray(1, '\x02')
                     + QByteArray(1, row));
    }
    EXPECT_TRUE(f.Sent(3).isEmpty());
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first[i]->GetIntegerValue(), 0x0100 + rows[i]) << rows[i];
        EXPECT_EQ(second[i]->GetIntegerValue(), 0x0200 + rows[i]) << rows[i];
    }
    EXPECT_EQ(block.GetIntegerValue(), 9);
}

TEST(TarselAppLayer, APartialTableSetReadsPatchesAndWritesBack)
{
    struct TCase {
        // Each case builds its own fixture, so the table can only say which column member to use.
        // It is resolved against the fixture when the cell is made.
        TMibTableColumnSpec* TTables::*Column;
        int Row;
        int Value;
        const char* Read;
        const char* Reply;
        const char* Write;
    };
    // A block column is read whole; a per-cell command is read and written for its row.
    const TCase cases[] = {
        {&TTables::Block, 3, 0x0B03, "0060", "00" "0001" "0002" "0003" "0004", "8060" "0001" "0002" "0b03" "0004"},
        {&TTables::First, 5, 0x0C05, "0061" "05", "00" "0001" "0002", "8061" "05" "0c05" "0002"},
    };
    for (const TCase& c : cases) {
        TTables f;
        TMibObject& cell = f.World.Cell(*(f.*c.Column), {c.Row});
        cell.SetIntegerValue(c.Value);
        TMibObjectList list;
        list.Add(&cell);
        f.Layer.Set(QStringLiteral("1"), list);
        EXPECT_EQ(f.Sent(0), Hex(c.Read));
        f.Link.Reply(Hex(c.Reply));
        EXPECT_EQ(f.Sent(1), Hex(c.Write));
        f.Link.Reply(Hex("00"));
        EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")}) << c.Read;
    }
}

TEST(TarselAppLayer, AShortBlockReadBeforeAWriteIsRefused)
{
    TTables f;
    TMibObject& row3 = f.World.Cell(*f.Block, {3});
    row3.SetIntegerValue(0x0B03);
    TMibObjectList list;
    list.Add(&row3);
    f.Layer.Set(QStringLiteral("1"), list);
    // Two of the four row values arrive. Row 3 could not be patched into a complete block, so the
    // command fails with 101 and only the read was sent.
    f.Link.Reply(Hex("00" "0001" "0002"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 101")});
    EXPECT_EQ(f.Link.Sent.size(), 1u);
}

TEST(TarselAppLayer, ACommandAfterCancelWaitsForTheCancelledReply)
{
    TThreeItems f;
    TMibObjectList second;
    second.Add(f.Objects[1]);
    f.Layer.Get(QStringLiteral("1"), f.List);
    // Cancelling does not take back the request already sent. The next Get is held until that
    // request's reply has come in and been dropped; sent earlier, it could take the old reply ffff
    // for its own. The cancelled Get raises no event, so a single Complete remains.
    f.Layer.Cancel();
    f.Layer.Get(QStringLiteral("1"), second);
    EXPECT_EQ(f.Link.Sent.size(), 1u);
    f.Link.Reply(Hex("00ffff"));  // the cancelled reply, discarded
    EXPECT_EQ(f.Sent(1), Hex("1235"));
    f.Link.Reply(Hex("000042"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Complete")});
    EXPECT_EQ(f.Objects[1]->GetIntegerValue(), 0x42);
    EXPECT_FALSE(f.Objects[0]->GetValueIsSet());
}

TEST(TarselAppLayer, LinkFailuresEndTheCommand)
{
    TThreeItems f;
    f.Layer.Get(QStringLiteral("1"), f.List);
    // The link reports through callbacks that the layer has set, and calling them directly stands
    // for a failure on the line. The link's code is passed on unchanged, and the text gives id
    // 0x1234 as 4660.
    f.Link.OnLinkError(201, QStringLiteral("Comms Timeout"));
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("Error 201")});
    // The item the request was at, by its name and data id.
    EXPECT_EQ(f.LastErrorText, QStringLiteral("Link Error: 201 Comms Timeout at item \"i000\" Data ID 4660"));

    f.Events.clear();
    f.Layer.Get(QStringLiteral("1"), f.List);
    f.Link.OnNoResponse();
    // The first call has already ended the command, so this one finds the layer idle and adds no
    // event.
    f.Link.OnNoResponse();
    EXPECT_EQ(f.Events, QStringList{QStringLiteral("NoResponse")});
}

TEST(TarselAppLayer, WriteTrackingNotesSetsOfFlaggedItems)
{
    TThreeItems f;
    for (TMibObject* o : f.Objects)
        o->SetIntegerValue(1);
    TMibObjectList flagged;
    flagged.Add(f.Objects[2]);
    // The flag sits on the spec, not on the object, so it would hold for every object made from
    // that spec.
    f.Objects[2]->GetSpec()->ProtocolFlag = true;

    f.Layer.Set(QStringLiteral("1"), flagged);
    f.Link.Reply(Hex("00"));
    EXPECT_FALSE(f.Layer.WasWritten());  // not tracking

    f.Layer.StartWriteTracking();
    TMibObjectList plain;
    plain.Add(f.Objects[0]);
    f.Layer.Set(QStringLiteral("1"), plain);
    f.Link.Reply(Hex("00"));
    EXPECT_FALSE(f.Layer.WasWritten());
    f.Layer.Set(QStringLiteral("1"), flagged);
    f.Link.Reply(Hex("00"));
    EXPECT_TRUE(f.Layer.WasWritten());
    // Starting again also clears what was noted before, so the result must be read before tracking
    // is restarted.
    f.Layer.StartWriteTracking();
    EXPECT_FALSE(f.Layer.WasWritten());
}

}  // namespace
}  // namespace ovd
