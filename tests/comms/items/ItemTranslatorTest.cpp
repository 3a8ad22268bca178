/*
 * Checks how objects become command bytes and how replies become values again, with the expected
 * bytes written out as hex. Most tests build a TItemWorld, put its objects in a list and pass one
 * object together with the list; the translator then finds the other members of that object's
 * command itself. Check judges the length of a reply and Decode stores its values, so the reply
 * tests call them in that order. The later tests cover which objects belong together and the order
 * in which their keys are encoded.
 */
#include "comms/items/ItemTestWorld.h"

#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselMibObjectTranslator.h"

#include <gtest/gtest.h>

#include <map>

namespace ovd {
namespace {

using test::AddAll;
using test::TItemWorld;

const TTarselMibObjectTranslator& Translator()
{
    return TTarselMibObjectTranslator::GetInstance();
}

// Runs the call and turns its outcome into a number, so that tables can hold good and bad cases
// alike: 0 means nothing was raised. Exceptions of other types pass through and fail the test.
template <class F>
int RaisedCode(F&& f)
{
    try {
        f();
    } catch (const ETarselException& e) {
        return e.ErrorCode();
    }
    return 0;
}

// A command of bit items, every item's object in the list.
struct TBitCommand {
    // All items share data id 0x0100 and take positions 1 to count. Layout waits until the last
    // one exists, because the size of the group depends on all of them.
    explicit TBitCommand(int count)
    {
        TMibType& bit = World.Bit();
        for (int p = 1; p <= count; ++p)
            Specs.push_back(&World.Item(bit, 0x0100, p));
        World.Layout();
        for (TMibObjectSpec* spec : Specs) {
            Objects.push_back(&World.Object(*spec));
            List.Add(Objects.back());
        }
    }
    // Gives every object a value, false unless named, as the whole command is encoded together.
    // Positions start at 1 and the vector at 0, hence p - 1.
    void SetTrue(std::initializer_list<int> positions)
    {
        for (TMibObject* o : Objects)
            o->SetBooleanValue(false);
        for (int p : positions)
            Objects[p - 1]->SetBooleanValue(true);
    }

    // Declared first so that it is destroyed last: the list and both vectors hold plain pointers
    // to what it owns.
    TItemWorld World;
    std::vector<TMibObjectSpec*> Specs;
    std::vector<TMibObject*> Objects;
    TMibObjectList List;
};

TEST(ItemTranslator, BitCommandsCountBitsFromTheEndAndGrowTwoBytesAtATime)
{
    TBitCommand twelve(12);
    EXPECT_EQ(twelve.Specs[0]->GroupSize, 2);
    twelve.SetTrue({1, 9, 12});
    // Position 1 is bit 0 of the last byte, 01. Position 9 is bit 0 and position 12 bit 3 of the
    // byte before it, 01 + 08 = 09.
    EXPECT_EQ(Translator().EncodeCommand(*twelve.Objects[0], twelve.List).Bytes(), QByteArray::fromHex("0901"));

    TBitCommand seventeen(17);
    // One bit more than two bytes hold, so the command grows to four. Position 17 is the lowest
    // bit of the third byte from the end, which gives 00 01 00 00.
    seventeen.SetTrue({17});
    EXPECT_EQ(Translator().EncodeCommand(*seventeen.Objects[0], seventeen.List).Bytes(),
              QByteArray::fromHex("00010000"));

    // Reading back: item 9 is bit 0 of the first byte, item 1 bit 0 of the second.
    TBitCommand read(12);
    // Starts from all false, so each true found below was set by Decode.
    read.SetTrue({});
    Translator().Check(*read.Objects[0], TByteString(QByteArray::fromHex("0101")), read.List);
    Translator().Decode(*read.Objects[0], TByteString(QByteArray::fromHex("0101")), read.List);
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(read.Objects[p - 1]->GetBooleanValue(), p == 1 || p == 9) << p;
}

TEST(ItemTranslator, BlockBitColumnPutsTheFirstRowInBitZeroOfTheLastByte)
{
    // 10 rows fit into two bytes, while 17 rows need a third and therefore get four.
    for (int rows : {10, 17}) {
        TItemWorld world;
        TMibTableType& table = world.Table({&world.Int(1)}, rows, 1);
        TMibTableColumnSpec& column = world.Column(table, world.Bit(), 0x0200, true);
        TMibObjectList list;
        std::vector<TMibObject*> cells;
        for (int row = 1; row <= rows; ++row) {
            cells.push_back(&world.Cell(column, {row}));
            // Picks the first row of each byte. With 10 rows, row 17 does not occur, and rows 1
            // and 9 give 01 01; with 17 rows, the result is 00 01 01 01.
            cells.back()->SetBooleanValue(row == 1 || row == 9 || row == 17);
            list.Add(cells.back());
        }
        const QByteArray expected = rows == 10 ? QByteArray::fromHex("0101") : QByteArray::fromHex("00010101");
        EXPECT_EQ(Translator().EncodeBlockColumn(*cells[0], list).Bytes(), expected) << rows;

        // Clears what the encoding half left behind, or the decoding half would pass without
        // storing anything.
        for (TMibObject* cell : cells)
            cell->SetBooleanValue(false);
        Translator().Check(*cells[0], TByteString(expected), list);
        Translator().Decode(*cells[0], TByteString(expected), list);
        for (int row = 1; row <= rows; ++row)
            EXPECT_EQ(cells[row - 1]->GetBooleanValue(), row == 1 || row == 9 || row == 17) << rows << " " << row;
    }
}

TEST(ItemTranslator, TarselValuesAreBigEndianAndStringsZeroPadded)
{
    TItemWorld world;
    TMibObject& number = world.Object(world.Item(world.Int(2), 1));
    number.SetIntegerValue(0x1234);
    // The largest size, 8, sets the encoded length: two letters and six zero bytes. The expected
    // literal needs its length spelled out, since it would otherwise end at the first zero.
    TMibObject& text = world.Object(world.Item(world.Type(TSysType::stString, 0, 8), 2));
    text.SetStringValue(QStringLiteral("AB"));
    TMibObject& bit = world.Object(world.Item(world.Bit(), 3));

    EXPECT_EQ(Translator().ToBytes(number).Bytes(), QByteArray::fromHex("1234"));
    EXPECT_EQ(Translator().ToBytes(text).Bytes(), QByteArray("AB\0\0\0\0\0\0", 8));
    // The type is declared with size 0, yet a bit on its own takes a full byte.
    EXPECT_EQ(Translator().MinSize(bit), 1);
    EXPECT_EQ(Translator().MaxSize(bit), 1);

    Translator().FromBytes(number, TByteString(QByteArray::fromHex("0102")));
    EXPECT_EQ(number.GetIntegerValue(), 0x0102);
}

// Covers three shapes of reply, with the right length as well as one too short for each. All
// values are two bytes wide, so the expected lengths are 4 for the two-item command, 2 for the
// single item and 6 for the block column of three rows.
TEST(ItemTranslator, RepliesOfTheWrongLengthRaise101BeforeAnyObjectChanges)
{
    TItemWorld world;
    TMibType& int2 = world.Int(2);
    TMibObjectSpec& a = world.Item(int2, 0x10, 1);
    TMibObjectSpec& b = world.Item(int2, 0x10, 2);
    TMibObjectSpec& single = world.Item(int2, 0x11);
    TMibTableType& table = world.Table({&world.Int(1)}, 3, 1);
    TMibTableColumnSpec& block = world.Column(table, int2, 0x12, true);
    world.Layout();
    TMibObject& objA = world.Object(a);
    TMibObject& objB = world.Object(b);
    TMibObject& objSingle = world.Object(single);
    // Just row 3 is in the list, but the reply must still carry all three rows: its length follows
    // the table's row count and not the cells present.
    TMibObject& row3 = world.Cell(block, {3});
    TMibObjectList list;
    AddAll(list, {&objA, &objB, &objSingle, &row3});

    struct TCase {
        TMibObject* Item;
        const char* Hex;
        int Code;
    };
    const TCase cases[] = {
        {&objA, "00010002", 0},  {&objA, "000100", 101},   {&objA, "0001000200", 101},
        {&objSingle, "0001", 0}, {&objSingle, "01", 101},  {&objSingle, "000102", 101},
        {&row3, "000100020003", 0}, {&row3, "00010002", 101}, {&row3, "", 101},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RaisedCode([&] { Translator().Check(*c.Item, TByteString(QByteArray::fromHex(c.Hex)), list); }),
                  c.Code)
            << c.Hex;
    // Even the replies that passed have set nothing, as Check looks without storing.
    EXPECT_FALSE(objA.GetValueIsSet());
    EXPECT_FALSE(row3.GetValueIsSet());

    // Decoding checks its own bounds too and names the cell that lies outside.
    try {
        // Row 3 lies in the fifth and sixth byte of the block, beyond these two bytes. Check is
        // left out on purpose here, so the error comes from Decode itself.
        Translator().Decode(row3, TByteString(QByteArray::fromHex("0001")), list);
        FAIL();
    } catch (const ETarselException& e) {
        EXPECT_EQ(e.ErrorCode(), 101);
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Incorrect Application Data Format at item \"")));
    }
}

// An empty value cannot fill a two-byte integer. The object must stay unset, so that a failed
// conversion is not taken for a value that was read.
TEST(ItemTranslator, AValueTheObjectCannotTakeRaises401)
{
    TItemWorld world;
    TMibObject& number = world.Object(world.Item(world.Int(2), 1));
    EXPECT_EQ(RaisedCode([&] { Translator().FromBytes(number, TByteString()); }), 401);
    EXPECT_FALSE(number.GetValueIsSet());
}

TEST(ItemTranslator, IndexValuesGoInFrontInTheirColumnsSizes)
{
    TItemWorld world;
    TMibTableType& table = world.Table({&world.Int(1), &world.Int(2)}, 4, 1);
    TMibTableColumnSpec& column = world.Column(table, world.Int(2), 0x30, false);
    // The first index takes one byte, 05, and the second two, 02 03, after the sizes of their
    // index columns. The 5 lies outside the table's four rows, so the translator writes indices as
    // they are.
    TMibObject& cell = world.Cell(column, {5, 0x0203});
    TByteString bytes(QByteArray::fromHex("AA"));
    // Changes bytes in place: despite its name the call puts the index before what is already
    // there, here AA.
    Translator().AppendIndex(cell, bytes);
    EXPECT_EQ(bytes.Bytes(), QByteArray::fromHex("050203AA"));
}

TEST(ItemTranslator, CommandInstancesOfATableAreItsRows)
{
    TItemWorld world;
    TMibTableType& table = world.Table({&world.Int(1)}, 2, 1);
    TMibType& int2 = world.Int(2);
    // Both columns share data id 0x40 at positions 1 and 2, so a row holds one full command of two
    // values.
    TMibTableColumnSpec& first = world.Column(table, int2, 0x40, false, 1);
    TMibTableColumnSpec& second = world.Column(table, int2, 0x40, false, 2);
    world.Layout();
    TMibObject& a1 = world.Cell(first, {1});
    TMibObject& b1 = world.Cell(second, {1});
    TMibObject& b2 = world.Cell(second, {2});
    TMibObjectList list;
    AddAll(list, {&a1, &b1, &b2});
    EXPECT_TRUE(TItemTranslator::SameCommandInstance(a1, b1));
    EXPECT_FALSE(TItemTranslator::SameCommandInstance(a1, b2));
    // Row 1 has both of its cells in the list. Row 2 lacks the cell of the first column, and the
    // one from row 1 must not stand in for it.
    EXPECT_TRUE(Translator().AllCommandItemsPresent(a1, list));
    EXPECT_FALSE(Translator().AllCommandItemsPresent(b2, list));
    // The list holds three objects, but b2 belongs to another row and is left out.
    EXPECT_EQ(Translator().CollectCommandItems(a1, list).size(), 2u);
}

TEST(ItemTranslator, CommandInstancesOfATableOfTwoIndicesMatchOnBoth)
{
    TItemWorld world;
    TMibTableType& table = world.Table({&world.Int(1), &world.Int(1)}, 12, 1);
    TMibType& int2 = world.Int(2);
    TMibTableColumnSpec& first = world.Column(table, int2, 0x40, false, 1);
    TMibTableColumnSpec& second = world.Column(table, int2, 0x40, false, 2);
    world.Layout();
    struct TCase {
        QList<int> A;
        QList<int> B;
        bool Same;
    };
    // The last cases hold index pairs that look alike as text: 2.11 begins with 2.1, and 12.1 ends
    // with it. A comparison of partial texts would take them for the same row.
    const TCase cases[] = {
        {{1, 1}, {1, 1}, true},   {{1, 1}, {2, 1}, false}, {{1, 1}, {1, 2}, false},
        {{2, 11}, {2, 11}, true}, {{2, 11}, {2, 1}, false}, {{12, 1}, {2, 1}, false},
    };
    for (const TCase& c : cases) {
        TMibObject& a = world.Cell(first, c.A);
        TMibObject& b = world.Cell(second, c.B);
        EXPECT_EQ(TItemTranslator::SameCommandInstance(a, b), c.Same) << a.GetInstanceName().toStdString() << " "
                                                                      << b.GetInstanceName().toStdString();
    }
}

// Eleven positions are enough to tell numeric order from plain text order, which would put 10 and
// 11 before 2.
TEST(ItemTranslator, ACommandOfMoreThanNinePositionsKeepsTheirOrder)
{
    TItemWorld world;
    TMibType& byte = world.Int(1);
    std::vector<TMibObjectSpec*> specs;
    for (int p = 1; p <= 11; ++p)
        specs.push_back(&world.Item(byte, 0x0200, p));
    world.Layout();
    // Added last first: the command's bytes follow the positions, not the list.
    TMibObjectList list;
    for (auto it = specs.rbegin(); it != specs.rend(); ++it) {
        TMibObject& object = world.Object(**it);
        // The value equals the position, so the encoded bytes show directly which item went where.
        object.SetIntegerValue((*it)->Position);
        list.Add(&object);
    }
    // Starts from the object at position 11, the first in the list; which member is passed makes
    // no difference to the order of the bytes.
    EXPECT_EQ(Translator().EncodeCommand(*list.GetMibObject(0), list).Bytes(), QByteArray::fromHex("0102030405060708090A0B"));
    const TCollectedItems items = Translator().CollectCommandItems(*list.GetMibObject(0), list);
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items.begin()->first, 1);
    EXPECT_EQ(items.rbegin()->first, 11);
}

// For keys from 0 to 9999 the padded texts sort as the numbers do, 0009 before 0010. Beyond that
// the first character decides: 10000 comes before 9999 because 1 is less than 9, and 2, as 0002,
// before 12345. A minus sign sorts before digits, and -1 before -2 since the digits after it are
// compared as text. Equal keys come out false both ways, as a sorted container needs.
TEST(ItemTranslator, KeysSortAsTheirFourDigitTextsDo)
{
    // Commands and block columns are encoded in this order: keys past four digits or below zero
    // keep the place their texts gave them.
    const struct {
        int A;
        int B;
        bool Before;
    } cases[] = {
        {1, 2, true},      {2, 1, false},   {9, 10, true},   {9999, 10000, false}, {10000, 9999, true},
        {12345, 2, false}, {-1, 0, true},   {-1, -2, true},  {-2, -1, false},      {3, 3, false},
        {-10000, -9999, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TItemKeyOrder()(c.A, c.B), c.Before) << c.A << " before " << c.B;
}

// Members are collected in whatever order the list holds them: each lands in its key's place, and
// a key taken already keeps its first object.
TEST(ItemTranslator, CollectedItemsStandInKeyOrderAndRefuseASecondObjectForAKey)
{
    TItemWorld world;
    TMibType& byte = world.Int(1);
    TMibObject& first = world.Object(world.Item(byte, 0x0200, 1));
    TMibObject& second = world.Object(world.Item(byte, 0x0200, 2));
    const struct {
        // Added is the order of insertion, repeats included; Order is the sequence of keys
        // expected when walking the collection.
        std::vector<int> Added;
        std::vector<int> Order;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}},
        {{3, 1, 2}, {1, 2, 3}},
        {{10, 9, 12345, -1, 2}, {-1, 2, 9, 10, 12345}},
        {{12345, 10000, 9999}, {10000, 12345, 9999}},
        {{5, 1, 5, 1, 3}, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        TCollectedItems items;
        std::map<int, TMibObject*> firstOf;
        for (int key : c.Added) {
            const bool isNew = !firstOf.contains(key);
            // The first object offered for a key is always first and a repeat is second, so
            // finding second in the collection would mean that a repeat had replaced an entry.
            TMibObject* object = isNew ? &first : &second;
            // Answers as std::map does: the place of the key and whether it was added. For a
            // repeat, the place is that of the entry already there.
            const auto [at, added] = items.emplace(key, object);
            EXPECT_EQ(added, isNew) << key;
            EXPECT_EQ(at->first, key);
            EXPECT_EQ(at->second, isNew ? object : firstOf[key]);
            firstOf.emplace(key, object);
        }
        std::vector<int> order;
        for (const auto& [key, object] : items) {
            order.push_back(key);
            // Holds for all entries, including keys 1 and 5 of the last case, which were offered
            // twice.
            EXPECT_EQ(object, &first);
        }
        EXPECT_EQ(order, c.Order);
    }
}

// Collecting the cells of a block column is stricter than the collection itself: where emplace
// just returns false for a taken key, a second object for the same row raises an exception, so
// neither value is silently dropped.
TEST(ItemTranslator, TwoObjectsForOneRowAreRefused)
{
    TItemWorld world;
    TMibTableType& table = world.Table({&world.Int(1)}, 2, 1);
    TMibTableColumnSpec& column = world.Column(table, world.Int(2), 0x50, true);
    TMibObject& one = world.Cell(column, {1});
    TMibObject& again = world.Cell(column, {1});
    TMibObjectList list;
    list.Add(&one);
    list.Add(&again, true);
    EXPECT_THROW(Translator().CollectBlockCells(one, list), Exception);
}

}  // namespace
}  // namespace ovd
