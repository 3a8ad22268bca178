/*
 * Exercises TMibObject, the value holder for a MIB item, from naming and storage to copying and
 * rules. A test builds a type with Primitive or Enumeration, hands it to a TTestItem that holds
 * the Spec, and then makes objects either through Object() for a scalar or by passing row indices
 * to the TMibObject constructor for a cell. Values go in through typed setters, raw bytes or wire
 * bytes and are read back through a different route where possible, so storage and conversion are
 * checked together. Names are compared as text and also by address, because sharing one string
 * among cells is part of the contract. Items are declared before the objects made from them, so
 * the objects are destroyed first.
 */
#include "MibTestItems.h"

#include "mib/IRule.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Bytes;
using test::Enumeration;
using test::kTestObjectId;
using test::Primitive;
using test::TTestItem;

// A scalar's name is the object id plus ".0", while a cell appends its indices instead: {2, 3}
// gives ".2.3".
TEST(MibObject, ScalarsAndCellsAreNamedAfterTheirObjectId)
{
    TTestItem item(Primitive(TSysType::stInteger, 4));
    EXPECT_EQ(TMibObject(item.Spec()).GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.0"));
    EXPECT_EQ(TMibObject(item.Spec(), {7}).GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.7"));
    EXPECT_EQ(TMibObject(item.Spec(), {2, 3}).GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.2.3"));

    // Every device's cell at the same indices shares one name kept by the item; the item keeps a
    // bounded number of them, and the cells past that (a log's record numbers) name themselves.
    const TMibObject first(item.Spec(), {2, 3});
    const TMibObject second(item.Spec(), {2, 3});
    // Comparing addresses tells a shared name from two equal ones. This works only because
    // GetInstanceName returns a reference to the stored string; returning a copy would break it.
    EXPECT_EQ(&first.GetInstanceName(), &second.GetInstanceName());
    std::vector<std::unique_ptr<TMibObject>> records;
    for (int number = 1; number <= 5000; ++number)
        records.push_back(std::make_unique<TMibObject>(item.Spec(), QList<int>{number}));
    // The sampled numbers lie on both sides of 4096, so a wrong name at the switch from shared
    // names to own names would show up in the text.
    for (int number : {1, 4096, 4097, 5000})
        EXPECT_EQ(records[static_cast<std::size_t>(number - 1)]->GetInstanceName(),
                  QStringLiteral("1.3.6.1.4.1.32473.2.1.5.%1").arg(number));
    // Two live cells with the same index 5000 have different name strings here, which shows that
    // neither was taken from the item.
    EXPECT_NE(&records.back()->GetInstanceName(), &TMibObject(item.Spec(), {5000}).GetInstanceName());
    const auto copy = TMibObject::CreateClone(*records.back());
    // The source record dies before the copy's name is read, so a copy that merely pointed at the
    // record's own string would be left dangling.
    records.clear();
    EXPECT_EQ(copy->GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.5000"));
}

// A log's records are read cell by cell and let go: their cells take the names of the rows the
// table declares, or names of their own, and the names the column keeps stay those of the cells
// that devices hold, however many records went by.
TEST(MibObject, RecordCellsLeaveTheSharedNamesToTheDevicesCells)
{
    TTestItem column(Primitive(TSysType::stInteger, 4));
    // Declares rows 1 to 3. The cells below with two indices are not among these rows, so they
    // cannot take their names from here.
    column.Spec().ShareRowCellNames(3);
    for (int number = 1; number <= 5000; ++number) {
        const TMibObject record(column.Spec(), {2, number}, TMibObject::TRecordCell{});
        ASSERT_EQ(record.GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.2.%1").arg(number));
    }
    // The count leaves out the three declared row names as well as the 5000 record cells. Only
    // cells made without TRecordCell can raise it.
    EXPECT_EQ(column.Spec().SharedCellNameCount(), 0U);
    const TMibObject first(column.Spec(), {2, 4097});
    const TMibObject second(column.Spec(), {2, 4097});
    EXPECT_EQ(&first.GetInstanceName(), &second.GetInstanceName());
    // A record cell does not pick up the column's name for {2, 4097} even though one already
    // exists. It keeps a string of its own, and the count checked next stays at 1.
    EXPECT_NE(&TMibObject(column.Spec(), {2, 4097}, TMibObject::TRecordCell{}).GetInstanceName(), &first.GetInstanceName());
    EXPECT_EQ(column.Spec().SharedCellNameCount(), 1U);
    // Row 3 was declared, so here the record cell does use the shared string, the same one
    // SharedCellInstanceName returns a pointer to.
    const TMibObject row(column.Spec(), {3}, TMibObject::TRecordCell{});
    EXPECT_EQ(&row.GetInstanceName(), column.Spec().SharedCellInstanceName({3}));
}

// The rows a table declares are named once, with the interface; the cells of every device take
// those names, other cells (past the rows, or of two indices) still share theirs while the column's
// share of names lasts, and a column already naming its cells keeps their names.
TEST(MibObject, DeclaredRowsAreNamedOnceForEveryDevice)
{
    TTestItem named(Primitive(TSysType::stInteger, 4));
    // This cell is named before the rows are declared. The later declaration must keep its string
    // in place, since the cell may still refer to it.
    const TMibObject early(named.Spec(), {2});
    named.Spec().ShareRowCellNames(3);
    EXPECT_EQ(&TMibObject(named.Spec(), {2}).GetInstanceName(), &early.GetInstanceName());

    TTestItem few(Primitive(TSysType::stInteger, 4));
    few.Spec().ShareRowCellNames(3);
    TTestItem many(Primitive(TSysType::stInteger, 4));
    many.Spec().ShareRowCellNames(5000);
    // The first column declares 3 rows, so row 4 and the pair {2, 3} still find room among the
    // shared names. The second declares 5000, which uses up the room at 4096: row 4096 is shared,
    // but 4097, the undeclared row 0 and the pair {2, 3} are not.
    const struct {
        TTestItem& Column;
        QList<int> Indices;
        bool Shared;
    } cases[] = {{few, {1}, true},     {few, {3}, true},     {few, {4}, true},    {few, {2, 3}, true},
                 {many, {4096}, true}, {many, {4097}, false}, {many, {0}, false}, {many, {2, 3}, false}};
    for (const auto& c : cases) {
        const TMibObject first(c.Column.Spec(), c.Indices);
        const TMibObject second(c.Column.Spec(), c.Indices);
        QString expected = kTestObjectId;
        for (int index : c.Indices)
            expected += QLatin1Char('.') + QString::number(index);
        EXPECT_EQ(first.GetInstanceName(), expected);
        // Both cells are alive at this point, so equal addresses mean a shared string and not
        // reused memory. The text has to be right in either case, which the line above checks.
        EXPECT_EQ(&first.GetInstanceName() == &second.GetInstanceName(), c.Shared) << expected.toStdString();
        if (c.Shared) {
            EXPECT_EQ(&first.GetInstanceName(), c.Column.Spec().SharedCellInstanceName(c.Indices));
        }
    }
}

// An object names its key by a number that the key gives back when its interface goes; the objects
// of the interfaces that stay keep their names and items while others come and go.
TEST(MibObject, ObjectsKeepTheirKeysWhileOtherInterfacesComeAndGo)
{
    TTestItem kept(Primitive(TSysType::stInteger, 4), QStringLiteral("c-Kept"));
    const auto scalar = kept.Object();
    const TMibObject cell(kept.Spec(), {3});
    scalar->SetIntegerValue(-5);
    // Each round creates an interface item and destroys it again, so its key can be handed out
    // anew. The values and cells of the kept item must not be affected by that turnover.
    for (int round = 0; round < 3; ++round) {
        auto gone = std::make_unique<TTestItem>(Primitive(TSysType::stString, 10), QStringLiteral("c-Gone"));
        // Declared after the item, so it is released before it at the end of the round. An object
        // outliving its item would hold a key that has been given back.
        const auto text = gone->Object();
        text->SetStringValue(QStringLiteral("round %1").arg(round));
        EXPECT_EQ(TMibObject(gone->Spec(), {3}).GetSpec(), &gone->Spec());
        EXPECT_EQ(text->GetStringValue(), QStringLiteral("round %1").arg(round));
    }
    // Made after three items have gone, this one may receive a key used before. Its objects must
    // then lead to its own Spec, not to that of an earlier holder.
    TTestItem later(Primitive(TSysType::stBoolean, 1), QStringLiteral("c-Later"));
    EXPECT_EQ(later.Object()->GetSpec(), &later.Spec());
    EXPECT_EQ(scalar->GetSpec(), &kept.Spec());
    EXPECT_EQ(scalar->GetIntegerValue(), -5);
    EXPECT_EQ(cell.GetSpec(), &kept.Spec());
    EXPECT_EQ(cell.GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.3"));
}

TEST(MibObject, DefaultsApplyToUnspecifiedAccessAndToNumOfScalars)
{
    struct Case {
        const char* name;
        TMibAccess access;
        bool cell;
        bool set;
    };
    // With unspecified access the default reaches scalars and cells alike. With a specified access
    // it is left out, except for a scalar whose name contains "Num-Of": the same read-only name
    // used for a cell stays unset.
    const Case cases[] = {
        {"c-Item", TMibAccess::maUnspecified, false, true},
        {"c-Item", TMibAccess::maReadWrite, false, false},
        {"c-Num-Of-Items", TMibAccess::maReadOnly, false, true},
        {"c-Num-Of-Items", TMibAccess::maReadOnly, true, false},
        {"c-Item", TMibAccess::maUnspecified, true, true},
    };
    for (const Case& c : cases) {
        TTestItem item(Primitive(TSysType::stInteger, 2), QString::fromLatin1(c.name));
        // Access and default have to be in place before the object is made, because the default is
        // applied during construction. Changing them afterwards would not reach an existing
        // object.
        item.Spec().Access = c.access;
        item.Spec().DefaultValue = TMibDefaultValue(std::int32_t{42});
        const auto object = c.cell ? std::make_unique<TMibObject>(item.Spec(), QList<int>{1}) : item.Object();
        EXPECT_EQ(object->GetValueIsSet(), c.set) << c.name;
        // Reading an unset integer raises, so the value is looked at only where a default is
        // expected.
        if (c.set) {
            EXPECT_EQ(object->GetIntegerValue(), 42);
        }
    }
}

TEST(MibObject, DefaultsOfEveryStorageType)
{
    TTestItem text(Primitive(TSysType::stString, 3));
    // Six characters meet a size of 3, so the default is cut to "abc" and does not raise.
    text.Spec().DefaultValue = TMibDefaultValue(QStringLiteral("abcdef"));
    EXPECT_EQ(text.Object()->GetStringValue(), QStringLiteral("abc"));

    TTestItem real(Primitive(TSysType::stReal, 4));
    real.Spec().DefaultValue = TMibDefaultValue(2.5f);
    EXPECT_EQ(real.Object()->GetRealValue(), 2.5f);

    TTestItem flag(Primitive(TSysType::stBoolean, 1));
    // 0x100 is not zero as an integer, but its low byte is, and the Boolean reads as false. A
    // plain test against zero would give true.
    flag.Spec().DefaultValue = TMibDefaultValue(std::int32_t{0x100});
    EXPECT_FALSE(flag.Object()->GetBooleanValue());

    TTestItem block(Primitive(TSysType::stBinary, 4), QStringLiteral("c-Block"));
    block.Spec().DefaultValue = TMibDefaultValue(std::int32_t{1});
    try {
        // The default is applied while the object is being made, so the error comes from Object()
        // itself. FAIL is reached only if nothing was raised.
        block.Object();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Text(),
                  QStringLiteral("TMibObject.SetDefaultValue, default value not supported for type: stBinary. (MibObject: c-Block)."));
    }
}

TEST(MibObject, UnsetReadsRaiseTheirTexts)
{
    TTestItem integer(Primitive(TSysType::stInteger, 4), QStringLiteral("c-Count"));
    TTestItem flag(Primitive(TSysType::stBoolean, 1), QStringLiteral("c-Flag"));
    TTestItem real(Primitive(TSysType::stReal, 4), QStringLiteral("c-Real"));
    TTestItem text(Primitive(TSysType::stString, 8), QStringLiteral("c-Text"));
    // Only EValueIsNotSetError is caught here. Another exception type escapes the lambda and fails
    // the test, so the class is checked along with the text.
    const auto expectText = [](const std::function<void()>& read, const char* text) {
        try {
            read();
            ADD_FAILURE() << text;
        } catch (const EValueIsNotSetError& e) {
            EXPECT_EQ(e.Text(), QString::fromLatin1(text));
        }
    };
    const auto i = integer.Object();
    const auto b = flag.Object();
    const auto r = real.Object();
    const auto s = text.Object();
    expectText([&] { i->GetIntegerValue(); }, "mibObject.GetIntegerValue : c-Count.valueIsSet is false.");
    // The cardinal and display reads report the text of GetIntegerValue, so callers see one
    // message for all three integer reads.
    expectText([&] { i->GetCardinalValue(); }, "mibObject.GetIntegerValue : c-Count.valueIsSet is false.");
    expectText([&] { i->GetDisplayIntegerValue(); }, "mibObject.GetIntegerValue : c-Count.valueIsSet is false.");
    expectText([&] { b->GetBooleanValue(); }, "mibObject.GetBooleanValue : c-Flag.valueIsSet is false.");
    expectText([&] { r->GetRealValue(); }, "mibObject.GetRealValue : c-Real.valueIsSet is false.");
    expectText([&] { s->GetStringValue(); }, "mibObject.GetStringValue : c-Text.valueIsSet is false.");
    // These two accessors do not raise on an unset object: the raw value comes back as an empty
    // optional and the bit field without entries.
    EXPECT_FALSE(i->GetRawValue().has_value());
    EXPECT_TRUE(i->GetBitField().empty());
}

struct WireCase {
    const char* what;
    // A factory, not a finished type: the item takes over the unique_ptr, and nothing could be
    // moved out of the const table below.
    std::function<std::unique_ptr<TMibType>()> type;
    TByteString wire;
    std::function<void(const TMibObject&)> check;
    // Kept apart from the bytes read, since writing gives the canonical form, which can be longer
    // or differ in value from what arrived.
    TByteString written;
};

TEST(MibObject, WireFormsOfEveryStorageType)
{
    auto unicode = [] {
        auto type = Primitive(TSysType::stString, 4);
        type->SetUnicodeString(true);
        return type;
    };
    auto utf8 = [] {
        auto type = Primitive(TSysType::stString, 4);
        type->SetUtf8String(true);
        return type;
    };
    // Integers travel low byte first, reals and UTF-16 units high byte first. The bytes 34 82 make
    // 0x8234, which is -32204 as a signed short; stored in 4 bytes it is sign-extended, so it is
    // written back as 34 82 FF FF. A Boolean read as 01 is written as FF. An item without data
    // counts as set although it has no bytes.
    const WireCase cases[] = {
        {"signed 2 bytes", [] { return Primitive(TSysType::stInteger, 2); }, Bytes({0xFF, 0xFF}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetIntegerValue(), -1); }, Bytes({0xFF, 0xFF})},
        {"unsigned 2 bytes", [] { return Primitive(TSysType::stInteger, 2, false); }, Bytes({0xFF, 0xFF}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetIntegerValue(), 65535); }, Bytes({0xFF, 0xFF})},
        {"short signed in 4 bytes", [] { return Primitive(TSysType::stInteger, 4); }, Bytes({0x34, 0x82}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetIntegerValue(), -32204); }, Bytes({0x34, 0x82, 0xFF, 0xFF})},
        {"real", [] { return Primitive(TSysType::stReal, 4); }, Bytes({0x3F, 0x80, 0x00, 0x00}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetRealValue(), 1.0f); }, Bytes({0x3F, 0x80, 0x00, 0x00})},
        {"boolean", [] { return Primitive(TSysType::stBoolean, 1); }, Bytes({0x01}),
         [](const TMibObject& o) { EXPECT_TRUE(o.GetBooleanValue()); }, Bytes({0xFF})},
        {"ansi text", [] { return Primitive(TSysType::stString, 4); }, Bytes({'c', 0xE9}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetStringValue(), QStringLiteral("c\u00E9")); }, Bytes({'c', 0xE9})},
        {"utf-16 text", unicode, Bytes({0x00, 'A', 0x20, 0xAC}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetStringValue(), QStringLiteral("A\u20AC")); },
         Bytes({0x00, 'A', 0x20, 0xAC})},
        {"utf-8 text", utf8, Bytes({0xC3, 0xA9}),
         [](const TMibObject& o) { EXPECT_EQ(o.GetUtf8StringValue(), QByteArray("\xC3\xA9")); }, Bytes({0xC3, 0xA9})},
        {"binary", [] { return Primitive(TSysType::stBinary, 4); }, Bytes({0x0A, 0xFF}),
         [](const TMibObject& o) { EXPECT_EQ(*o.GetRawValue(), QByteArray("\x0A\xFF")); }, Bytes({0x0A, 0xFF})},
        {"no data", [] { return Primitive(TSysType::stNoData, 0); }, TByteString(),
         [](const TMibObject& o) { EXPECT_EQ(o.GetRawValue()->size(), 0); }, TByteString()},
    };
    for (const WireCase& c : cases) {
        TTestItem item(c.type());
        const auto object = item.Object();
        object->ReadFromByteString(c.wire);
        // Stops the test here if the value is unset, because the typed reads in the check would
        // otherwise raise and hide which case failed.
        ASSERT_TRUE(object->GetValueIsSet()) << c.what;
        c.check(*object);
        EXPECT_EQ(object->WriteToByteString(), c.written) << c.what;
    }
}

TEST(MibObject, WireValuesOfTheWrongLengthRaiseOrAreCutAndNeverOverrun)
{
    struct Case {
        const char* what;
        std::unique_ptr<TMibType> type;
        TByteString wire;
        bool raises;
    };
    // Not const, because the loop moves the type out of each entry. Numbers, Booleans and
    // incomplete UTF-16 units raise on a bad length, while long text and blocks are cut. An
    // integer shorter than its item is not an error unless it is empty, as the two-byte case among
    // the wire forms shows.
    Case cases[] = {
        {"empty integer", Primitive(TSysType::stInteger, 4), TByteString(), true},
        {"five-byte integer", Primitive(TSysType::stInteger, 4), Bytes({1, 2, 3, 4, 5}), true},
        {"three-byte real", Primitive(TSysType::stReal, 4), Bytes({1, 2, 3}), true},
        {"two-byte boolean", Primitive(TSysType::stBoolean, 1), Bytes({1, 1}), true},
        {"odd utf-16", [] {
             auto t = Primitive(TSysType::stString, 4);
             t->SetUnicodeString(true);
             return t;
         }(), Bytes({0, 'A', 0}), true},
        {"long binary", Primitive(TSysType::stBinary, 2), Bytes({1, 2, 3, 4, 5, 6}), false},
        {"long text", Primitive(TSysType::stString, 2), Bytes({'a', 'b', 'c', 'd'}), false},
    };
    for (Case& c : cases) {
        TTestItem item(std::move(c.type));
        const auto object = item.Object();
        if (c.raises) {
            EXPECT_THROW(object->ReadFromByteString(c.wire), EInvalidByteString) << c.what;
            // A refused value must leave the new object unset, not holding part of the bytes.
            EXPECT_FALSE(object->GetValueIsSet()) << c.what;
        } else {
            object->ReadFromByteString(c.wire);
            // Both cut cases have an item size of 2, so two bytes remain of the six and of the
            // four that came in.
            EXPECT_EQ(object->WriteToByteString().GetLength(), 2) << c.what;
        }
    }
}

// A device may hold a value its interface file does not list: it is still the device's value.
TEST(MibObject, AnEnumerationValueOutsideItsListIsKeptAndShownAsItsNumber)
{
    TTestItem item(Enumeration({{"off", 0}, {"on", 20}}, 1));
    const auto object = item.Object();
    object->ReadFromByteString(Bytes({20}));
    EXPECT_EQ(object->GetIntegerValue(), 20);
    EXPECT_EQ(object->GetStringValue(), QStringLiteral("on"));
    EXPECT_EQ(object->WriteToByteString(), Bytes({20}));
    // The value 7 lies between the listed 0 and 20. It is accepted, shown as "7" for want of a
    // name, and written back unchanged.
    object->ReadFromByteString(Bytes({7}));
    ASSERT_TRUE(object->GetValueIsSet());
    EXPECT_EQ(object->GetIntegerValue(), 7);
    EXPECT_EQ(object->GetValueAsString(), QStringLiteral("7"));
    EXPECT_EQ(object->WriteToByteString(), Bytes({7}));
}

TEST(MibObject, ScaledIntegersStoreCountsOfTheirUnit)
{
    TTestItem item(Primitive(TSysType::stInteger, 2));
    item.WithDecimals(1);
    const auto object = item.Object();
    // With one decimal the unit is 0.1: 53.46 becomes 534.6 units and is rounded to 535, so it
    // reads back as 53.5. On the wire 535 is 0x0217, sent as 17 02.
    object->SetRealValue(53.46f);
    EXPECT_EQ(object->GetIntegerValue(), 535);
    EXPECT_FLOAT_EQ(object->GetRealValue(), 53.5f);
    EXPECT_EQ(object->WriteToByteString(), Bytes({0x17, 0x02}));
}

TEST(MibObject, RawValuesAreCutToTheBuffer)
{
    TTestItem text(Primitive(TSysType::stString, 2));
    const auto s = text.Object();
    const char16_t units[] = {u'a', u'b', u'c', u'd'};
    // The length is given in bytes, not characters: 8 bytes come in, and the item of 2 units keeps
    // 4 of them.
    s->SetRawValue(units, sizeof units);
    EXPECT_EQ(s->GetStringValue(), QStringLiteral("ab"));
    EXPECT_EQ(s->GetRawValue()->size(), 4);

    TTestItem block(Primitive(TSysType::stBinary, 3));
    const auto b = block.Object();
    b->SetRawValue("\x01\x02\x03\x04\x05", 5);
    EXPECT_EQ(*b->GetRawValue(), QByteArray("\x01\x02\x03"));

    TTestItem integer(Primitive(TSysType::stInteger, 4));
    const auto i = integer.Object();
    // One byte fills the low end of a 4-byte integer and the rest is zeroed, giving 5. This relies
    // on the host storing the low byte first.
    i->SetRawValue("\x05", 1);
    EXPECT_EQ(i->GetIntegerValue(), 5);
    // Null with length 0 clears the value, so the object counts as unset again.
    i->SetRawValue(nullptr, 0);
    EXPECT_FALSE(i->GetValueIsSet());

    TTestItem none(Primitive(TSysType::stNoData, 0));
    const auto n = none.Object();
    // An item without data is set from the start, and clearing it does not change that, unlike the
    // integer above.
    EXPECT_TRUE(n->GetValueIsSet());
    n->SetRawValue(nullptr, 0);
    EXPECT_TRUE(n->GetValueIsSet());
    EXPECT_EQ(n->GetRawValue()->size(), 0);
}

// Values of every size on both sides of what an object keeps without a buffer of its own: stored
// whole, cut to the item, zero-filled after a shorter value, and carried by copies across sizes.
TEST(MibObject, ShortAndLongValuesStoreCutAndCopyAlike)
{
    struct TCase {
        TSysType Type;
        int Size;
        QByteArray Written;
        QByteArray Read;
    };
    // The lengths are spelled out because the texts contain zero bytes, at which a plain C string
    // would end. Each character takes two bytes.
    const QByteArray text3("a\0b\0c\0", 6);
    const QByteArray text4("a\0b\0c\0d\0", 8);
    const TCase cases[] = {
        {TSysType::stBoolean, 1, QByteArray("\xFF", 1), QByteArray("\xFF", 1)},
        {TSysType::stInteger, 4, QByteArray("\x01\x02\x03\x04\x05", 5), QByteArray("\x01\x02\x03\x04", 4)},
        // A text of 1 unit fits the object's four bytes with its end; longer ones do not.
        {TSysType::stString, 1, QByteArray("a\0b\0", 4), QByteArray("a\0", 2)},
        {TSysType::stString, 2, text3, QByteArray("a\0b\0", 4)},
        {TSysType::stString, 3, text4, text3},
        {TSysType::stString, 4, text4 + QByteArray("e\0", 2), text4},
        // Blocks keep a 4-byte count before their bytes.
        {TSysType::stBinary, 1, QByteArray("\x01\x02", 2), QByteArray("\x01", 1)},
        {TSysType::stBinary, 4, QByteArray("\x01\x02\x03\x04\x05", 5), QByteArray("\x01\x02\x03\x04", 4)},
        {TSysType::stBinary, 5, QByteArray("\x01\x02\x03\x04\x05\x06", 6), QByteArray("\x01\x02\x03\x04\x05", 5)},
        {TSysType::stBinary, 40, QByteArray(40, 'x'), QByteArray(40, 'x')},
    };
    std::vector<std::unique_ptr<TTestItem>> items;
    std::vector<std::unique_ptr<TMibObject>> objects;
    for (const TCase& c : cases) {
        items.push_back(std::make_unique<TTestItem>(Primitive(c.Type, c.Size)));
        objects.push_back(items.back()->Object());
        TMibObject& object = *objects.back();
        object.SetRawValue(c.Written.constData(), static_cast<int>(c.Written.size()));
        EXPECT_EQ(*object.GetRawValue(), c.Read) << c.Size;
        // A shorter value leaves none of the longer one behind.
        object.SetRawValue("\x07", 1);
        // The counted bytes occur only in the tails of the longer values: 'x' from the 40-byte
        // block, 'b' from the texts, 02 from the numbers and blocks. Finding one after writing the
        // single byte 07 means old content was left in place.
        const QByteArray shorter = *object.GetRawValue();
        EXPECT_EQ(shorter.count('x') + shorter.count('b') + shorter.count('\x02'), 0) << c.Size;
        // Puts the long value back, since the copy loop below compares against it.
        object.SetRawValue(c.Written.constData(), static_cast<int>(c.Written.size()));
    }
    // Each copy takes every other object's value in turn, long after short and short after long.
    const auto copy = TMibObject::CreateClone(*objects.front());
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < objects.size(); ++i) {
            // The first round goes through the table from start to end, the second from end to
            // start, so the copy both grows into a longer value and shrinks to a shorter one. It
            // begins as a Boolean and changes its item along with the value.
            copy->Assign(*objects[round ? objects.size() - 1 - i : i]);
            const TCase& c = cases[round ? objects.size() - 1 - i : i];
            EXPECT_EQ(*copy->GetRawValue(), c.Read) << round << " " << c.Size;
        }
    }
}

TEST(MibObject, AssignAndCloneCopyNameSpecAndValue)
{
    TTestItem item(Primitive(TSysType::stInteger, 4));
    const auto source = item.Object();
    source->SetIntegerValue(1234);
    const auto clone = TMibObject::CreateClone(*source);
    EXPECT_EQ(clone->GetInstanceName(), source->GetInstanceName());
    EXPECT_EQ(clone->GetSpec(), &item.Spec());
    EXPECT_EQ(clone->GetIntegerValue(), 1234);

    // Copying an unset object leaves no stale bytes behind.
    const auto unset = item.Object();
    clone->Assign(*unset);
    EXPECT_FALSE(clone->GetValueIsSet());
    // This read does not raise on an unset object. It returns the stored bytes, so anything left
    // of 1234 would show up as a value other than 0.
    EXPECT_EQ(clone->GetDateTimeValue(), 0);
    clone->SetRawValue(nullptr, 0);
    EXPECT_EQ(clone->GetIPAddressAsString(), QStringLiteral("0.0.0.0"));

    // A copy of a cell keeps the cell's name once the cell is gone, and each assignment between
    // cells and scalars takes the source's name.
    const QString cellName = QStringLiteral("1.3.6.1.4.1.32473.2.1.5.2.3");
    auto cell = std::make_unique<TMibObject>(item.Spec(), QList<int>{2, 3});
    const auto cellCopy = TMibObject::CreateClone(*cell);
    // From here on the copy's name must not depend on the cell it was taken from.
    cell.reset();
    EXPECT_EQ(cellCopy->GetInstanceName(), cellName);
    clone->Assign(*cellCopy);
    // The copy changes its own name after passing it on. The clone must still have the cell's
    // name, so an assignment may not tie the two objects together.
    cellCopy->Assign(*source);
    EXPECT_EQ(cellCopy->GetInstanceName(), source->GetInstanceName());
    EXPECT_EQ(clone->GetInstanceName(), cellName);
    // An object without an item has an empty name, and asking for it does not raise.
    EXPECT_EQ(TMibObject().GetInstanceName(), QString());
}

TEST(MibObject, BitFieldsAndNotAvailableValues)
{
    TTestItem item(Primitive(TSysType::stInteger, 2, false, QStringLiteral("UInt16-NAN")));
    const auto object = item.Object();
    object->SetCardinalValue(0x0201);
    const TBitField bits = object->GetBitField();
    // The field has 32 entries even though the item is 2 bytes wide. 0x0201 sets bits 0 and 9.
    ASSERT_EQ(bits.size(), 32u);
    EXPECT_TRUE(bits[0]);
    EXPECT_TRUE(bits[9]);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 2);
    // The order of the bytes is turned around, not that of the single bits. Bit 0 moves from byte
    // 0 to byte 3 and becomes 24; bit 9, which is bit 1 of byte 1, moves to byte 2 and becomes 17.
    const TBitField reversed = object->GetBitFieldReversed();
    EXPECT_TRUE(reversed[24]);
    EXPECT_TRUE(reversed[17]);
    EXPECT_FALSE(object->IsNotAvailable());

    struct Case {
        int size;
        bool isSigned;
        std::uint32_t code;
    };
    // The code for "not available" is the largest value of the item's size and sign: 127 for a
    // signed byte, 255 for an unsigned one. The value just below it must still count as an
    // ordinary number.
    const Case cases[] = {{1, false, 255}, {1, true, 127}, {2, false, 65535}, {2, true, 32767}, {4, false, 0xFFFFFFFF}, {4, true, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        TTestItem nan(Primitive(TSysType::stInteger, c.size, c.isSigned, QStringLiteral("Int-NAN")));
        const auto o = nan.Object();
        o->SetCardinalValue(c.code);
        EXPECT_TRUE(o->IsNotAvailable()) << c.size << c.isSigned;
        EXPECT_EQ(o->GetValueAsString(), QStringLiteral("N/A"));
        o->SetCardinalValue(c.code - 1);
        EXPECT_FALSE(o->IsNotAvailable()) << c.size << c.isSigned;
    }
}

TEST(MibObject, ASecondRuleMakesAnOwnedCompoundRule)
{
    class TTestRule : public TIRule {
    public:
        using TIRule::TIRule;
        void Check() override {}
        void AddAffectedObjects(TObjectSet& /*list*/) const override {}
    };
    // Only a recognizable pointer value to compare with. There is no container at this address, so
    // it must not be dereferenced.
    auto* container = reinterpret_cast<TRc*>(0x1000);
    TTestRule first(container);
    TTestRule second(container);
    TTestRule third(container);
    TTestItem item(Primitive(TSysType::stInteger, 4));
    const auto object = item.Object();
    object->AddRule(&first);
    EXPECT_EQ(object->GetRule(), &first);
    object->AddRule(&second);
    // The third rule joins the existing compound and does not wrap it in another one, hence the
    // count of 3 below. The rules live on the stack, so the compound must not delete them.
    object->AddRule(&third);
    const auto* compound = dynamic_cast<const TCompoundRule*>(object->GetRule());
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetRuleContainer(), container);
    ASSERT_EQ(compound->GetRuleCount(), 3);
    EXPECT_EQ(compound->GetRule(0), &first);
    EXPECT_EQ(compound->GetRule(2), &third);
}

// An object keeps its rule and its value's room apart from the name it takes from another, and
// an object made where a freed one stood (objects come from slabs of their size) starts unset,
// zeroed and without the freed one's rules.
TEST(MibObject, RulesAndValuesStayWithTheObjectAcrossAssignmentsAndReuse)
{
    class TTestRule : public TIRule {
    public:
        using TIRule::TIRule;
        void Check() override {}
        void AddAffectedObjects(TObjectSet& /*list*/) const override {}
    };
    auto* container = reinterpret_cast<TRc*>(0x1000);
    TTestRule first(container);
    TTestRule second(container);
    TTestItem text(Primitive(TSysType::stString, 20));
    TTestItem number(Primitive(TSysType::stInteger, 4));

    const auto object = text.Object();
    object->AddRule(&first);
    object->SetStringValue(QStringLiteral("longer than eight bytes"));
    auto cell = std::make_unique<TMibObject>(number.Spec(), QList<int>{2});
    cell->SetIntegerValue(7);
    // Brings over the cell's item, name and value, but leaves the target's rule alone. The target
    // held a long text before and now holds a 4-byte integer.
    object->Assign(*cell);
    cell.reset();
    EXPECT_EQ(object->GetRule(), &first);
    EXPECT_EQ(object->GetIntegerValue(), 7);
    EXPECT_EQ(object->GetInstanceName(), QStringLiteral("1.3.6.1.4.1.32473.2.1.5.2"));
    // The source is a new, unset text object. Assigning it clears the value and returns the target
    // to the text item, so a long string can be stored again below.
    object->Assign(*text.Object());
    EXPECT_FALSE(object->GetValueIsSet());
    EXPECT_EQ(object->GetRule(), &first);
    object->SetStringValue(QStringLiteral("again a long text"));
    EXPECT_EQ(object->GetStringValue(), QStringLiteral("again a long text"));
    object->DropRules();
    EXPECT_EQ(object->GetRule(), nullptr);

    for (int round = 0; round < 2; ++round) {
        // Declared inside the loop so that the 200 text objects of the first round are freed
        // before the 200 integer objects of the second are made, which can then occupy the same
        // memory.
        std::vector<std::unique_ptr<TMibObject>> objects;
        for (int i = 0; i < 200; ++i) {
            objects.push_back(round ? number.Object() : text.Object());
            EXPECT_FALSE(objects.back()->GetValueIsSet()) << round << " " << i;
            EXPECT_EQ(objects.back()->GetRule(), nullptr) << round << " " << i;
            if (round == 0) {
                // Two bytes make one character. Reading exactly "a" shows that the text ends
                // there, before the longer text is stored.
                objects.back()->SetRawValue("a\0", 2);
                EXPECT_EQ(objects.back()->GetStringValue(), QStringLiteral("a")) << i;
                objects.back()->SetStringValue(QStringLiteral("text %1 of many").arg(i));
            } else {
                EXPECT_EQ(objects.back()->GetDateTimeValue(), 0) << i;
                objects.back()->SetIntegerValue(i + 1);
            }
            objects.back()->AddRule(&first);
            // A second rule makes the object build a compound, so a freed object has more than a
            // plain pointer to leave behind for its successor.
            objects.back()->AddRule(&second);
        }
        // Checked in a separate pass once all 200 are filled, so that a write running over into a
        // neighbouring object would be noticed.
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(round ? QString::number(objects[i]->GetIntegerValue()) : objects[i]->GetStringValue(),
                      round ? QString::number(i + 1) : QStringLiteral("text %1 of many").arg(i));
    }
}

TEST(MibObject, TooLongUtf8TextIsRefusedAndTheValueKept)
{
    auto type = Primitive(TSysType::stString, 4);
    type->SetUtf8String(true);
    TTestItem item(std::move(type));
    const auto object = item.Object();
    object->SetStringValue(QStringLiteral("ab"));
    try {
        // The size counts bytes of UTF-8, not characters. Three characters of two bytes make 6
        // against a size of 4, which is the 150% in the message.
        object->SetStringValue(QStringLiteral("\u00E9\u00E9\u00E9"));
        FAIL();
    } catch (const EMibObjectStringContentsError& e) {
        EXPECT_EQ(e.Text(),
                  QStringLiteral("The string '\u00E9\u00E9\u00E9' is too long (The UTF-8 encoding uses 150% of the available space)."));
    }
    // The length has to be checked before anything is stored, or the earlier "ab" would be lost
    // when the new text is refused.
    EXPECT_EQ(object->GetStringValue(), QStringLiteral("ab"));
}

}  // namespace
}  // namespace ovd
