/*
 * Checks the handling of dotted object ids, the byte and bit places given to items that share a
 * data id, and the lookups and object creation of a filled TMibSpec. ItemLayoutTest builds bare
 * items by hand and runs TIMibSpec::ComputeItemLayout over them. InterfaceSpecTest fills its spec
 * through TMibSpecBuilder in the constructor, so its tests start from the same entries.
 */
#include "MibTestItems.h"

#include "mib/MibSpec.h"
#include "mib/MibTableType.h"
#include "mib/ObjectIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ovd {
namespace {

using test::Primitive;
using test::TMibSpecBuilder;

TEST(ObjectIds, SortNumericallyComponentByComponent)
{
    QStringList ids = {"1.2.10", "1.2.9", "1.2", "1.10", "1.2.9"};
    // Components compare as numbers, so 9 comes before 10 where text order would put "1.2.10"
    // first; an id stands before a longer one that begins with it.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return CompareObjectIdTexts(a, b) < 0; });
    EXPECT_EQ(ids, QStringList({"1.2", "1.2.9", "1.2.9", "1.2.10", "1.10"}));
    EXPECT_EQ(CompareObjectIdTexts("1.3.6", "1.3.6"), 0);
    EXPECT_GT(CompareObjectIdTexts("1.3.6.0", "1.3.6"), 0);
    EXPECT_THROW(CompareObjectIdTexts("1.x", "1.2"), EConvertError);

    QString id = "12.3.4";
    EXPECT_EQ(TakeObjectIdComponent(id), "12");
    EXPECT_EQ(id, "3.4");
    QString parent;
    EXPECT_TRUE(GetParentObjectId("1.3.6", parent));
    EXPECT_EQ(parent, "1.3");
    // An id of one component has no parent: the output is emptied, not left at the "1.3" of the
    // call before.
    EXPECT_FALSE(GetParentObjectId("1", parent));
    EXPECT_EQ(parent, "");
    EXPECT_EQ(CountObjectIdDots("1.3.6.1"), 3);
}

class ItemLayoutTest : public ::testing::Test {
protected:
    TMibObjectSpec& Item(int position, int size, int dataId = 7)
    {
        FTypes.push_back(Primitive(TSysType::stInteger, size));
        FItems.push_back(TMibObjectSpec::Create(QString("c-Item-%1").arg(FItems.size()), "1.1"));
        TMibObjectSpec& item = *FItems.back();
        item.MibType = FTypes.back().get();
        item.DataId = dataId;
        item.Position = position;
        return item;
    }
    void Layout()
    {
        std::vector<TMibObjectSpec*> collection;
        for (const auto& item : FItems)
            collection.push_back(item.get());
        TIMibSpec::ComputeItemLayout(collection);
    }

    // Items point at these by raw pointer. Declared before FItems, the types are destroyed after
    // the items.
    std::vector<std::unique_ptr<TMibType>> FTypes;
    std::vector<TMibSpecRef<TMibObjectSpec>> FItems;
};

TEST_F(ItemLayoutTest, BitGroupsCountFromTheLowestBitOfTheLastByte)
{
    // Size 0 makes bit items. Added backwards, FItems[9] has position 1 and FItems[0] position 10.
    // Ten bits take two bytes, and position p lands in byte 1 - (p - 1) / 8 at bit (p - 1) % 8:
    // position 9 gives byte 0, bit 0.
    for (int position = 10; position >= 1; --position)
        Item(position, 0);
    // Position 0 keeps an item out of the group, so the others count 10, not 11.
    TMibObjectSpec& alone = Item(0, 0);
    Layout();
    const TMibObjectSpec& first = *FItems[9];
    const TMibObjectSpec& ninth = *FItems[1];
    EXPECT_EQ(first.GroupSize, 2);
    EXPECT_EQ(first.GroupCount, 10);
    EXPECT_EQ(first.ByteOffset, 1);
    EXPECT_EQ(first.BitIndex, 0);
    EXPECT_EQ(ninth.ByteOffset, 0);
    EXPECT_EQ(ninth.BitIndex, 0);
    EXPECT_EQ(FItems[0]->BitIndex, 1);
    EXPECT_EQ(alone.GroupCount, 0);
}

TEST_F(ItemLayoutTest, SeventeenBitsTakeTwoWords)
{
    for (int position = 1; position <= 17; ++position)
        Item(position, 0);
    Layout();
    // The size goes up in words of two bytes: 17 bits take 4 bytes, not 3, and position 17 lies in
    // byte 3 - 16 / 8 = 1.
    EXPECT_EQ(FItems[0]->GroupSize, 4);
    EXPECT_EQ(FItems[0]->ByteOffset, 3);
    EXPECT_EQ(FItems[16]->ByteOffset, 1);
}

TEST_F(ItemLayoutTest, ByteGroupsPlaceItemsInPositionOrder)
{
    TMibObjectSpec& four = Item(2, 4);
    TMibObjectSpec& other = Item(1, 1, 8);
    TMibObjectSpec& two = Item(1, 2);
    TMibObjectSpec& repeated = Item(2, 1);
    Layout();
    // Position decides, not the order of adding: the 2 bytes at position 1 push the 4 bytes at
    // position 2 to offset 2.
    EXPECT_EQ(two.ByteOffset, 0);
    EXPECT_EQ(four.ByteOffset, 2);
    EXPECT_EQ(two.GroupSize, 6);
    EXPECT_EQ(four.GroupCount, 2);
    EXPECT_EQ(other.GroupCount, 1);
    EXPECT_EQ(other.GroupSize, 1);
    // A position taken already leaves the item out of the group.
    EXPECT_EQ(repeated.GroupCount, 1);
}

class InterfaceSpecTest : public ::testing::Test {
protected:
    InterfaceSpecTest()
    {
        TMibSpecBuilder(FSpec)
            .Type(Primitive(TSysType::stInteger, 4, true, "Int"))
            .Branch("c-Group", "1.3.6.1.4.1.32473.2.1")
            .Item("c-Zeta", "1.3.6.1.4.1.32473.2.1.5", "int", 5, 1)
            .Item("c-Alpha", "1.3.6.1.4.1.32473.2.1.5", "Int", 5, 2)
            .Column("c-Cell", "1.3.6.1.4.1.32473.2.9.1.2", "Int");
    }

    TMibSpec FSpec;
};

TEST_F(InterfaceSpecTest, FindsComponentsByNameIgnoringCaseAndByObjectId)
{
    EXPECT_EQ(FSpec.GetMibComponentCount(), 3);
    EXPECT_EQ(FSpec.GetMibComponent(0)->ComponentName, "c-Alpha");
    EXPECT_EQ(FSpec.FindMibType("INT")->Name, "Int");
    EXPECT_TRUE(FSpec.HasMibComponent("C-GROUP"));
    EXPECT_FALSE(FSpec.HasMibComponent("c-Cell"));
    EXPECT_TRUE(FSpec.HasMibTableColumn("c-cell"));
    // Two items share this id; c-Alpha answers although c-Zeta was added first.
    EXPECT_EQ(FSpec.FindMibComponentByObjectId("1.3.6.1.4.1.32473.2.1.5")->ComponentName, "c-Alpha");
    EXPECT_EQ(FSpec.FindMibComponentByObjectId("1.3.6.1.4.1.32473.2.1.5.0"), nullptr);

    FSpec.ComputeItemLayouts();
    // c-Zeta's 4 bytes at position 1 come first, which also needs its type "int" to resolve to
    // "Int".
    EXPECT_EQ(FSpec.GetItemSpec("c-Alpha").ByteOffset, 4);
}

TEST_F(InterfaceSpecTest, MakesObjectsAndCellsOfItsItemsOnly)
{
    auto alpha = FSpec.CreateMibObject("c-alpha");
    // A plain object's instance is the item's id with ".0"; a cell's is the column's id with the
    // row indexes.
    EXPECT_EQ(alpha->GetInstanceName(), "1.3.6.1.4.1.32473.2.1.5.0");
    EXPECT_EQ(alpha->GetSpec(), FSpec.FindMibComponent("c-Alpha"));
    auto cell = FSpec.CreateTableCell("c-Cell", {3, 1});
    EXPECT_EQ(cell->GetInstanceName(), "1.3.6.1.4.1.32473.2.9.1.2.3.1");

    EXPECT_THROW(FSpec.CreateMibObject("c-Group"), EMibSpecError);
    EXPECT_THROW(FSpec.CreateMibObject("c-Cell"), EMibSpecError);
    EXPECT_THROW(FSpec.CreateTableCell("c-Alpha", {1}), EMibSpecError);
    EXPECT_TRUE(FSpec.ComponentExists("c-Zeta"));
    EXPECT_FALSE(FSpec.TableColumnExists("c-Zeta"));
}

}  // namespace
}  // namespace ovd
