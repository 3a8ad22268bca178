#include "MibTestItems.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "mib/MibObjectList.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Primitive;
using test::TMibSpecBuilder;

const QString kPrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");

// Counts the objects freed, to see who frees them.
class TCountedObject : public TMibObject {
public:
    using TMibObject::TMibObject;
    ~TCountedObject() override { ++Destroyed; }
    static inline int Destroyed = 0;
};

class MibObjectListTest : public ::testing::Test {
protected:
    MibObjectListTest()
    {
        TMibSpecBuilder(FSpec)
            .Type(Primitive(TSysType::stInteger, 4, true, "Int"))
            .Type(Primitive(TSysType::stString, 10, true, "Text"))
            .Item("c-Alpha", kPrefix + "1.1", "Int", 9)
            .Item("c-beta", kPrefix + "1.2", "Int", 10)
            .Item("c-Gamma", kPrefix + "1.3", "Text", 11)
            .Column("c-Cell", kPrefix + "5.1.2", "Int", 20);
        TCountedObject::Destroyed = 0;
    }

    ~MibObjectListTest() override { FObjects.clear(); }

    // An object that the test owns.
    TMibObject* Make(const QString& name, std::optional<int> value = std::nullopt)
    {
        FObjects.push_back(FSpec.CreateMibObject(name));
        if (value)
            FObjects.back()->SetIntegerValue(*value);
        return FObjects.back().get();
    }

    static QStringList InstanceNames(const TMibObjectList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names.append(list.GetMibObject(i)->GetInstanceName().mid(kPrefix.size()));
        return names;
    }

    // Each entry's instance name, references and the position a lookup of its name finds.
    static QStringList NamesReferencesAndLookups(const TMibObjectList& list)
    {
        QStringList entries;
        for (int i = 0; i < list.Count(); ++i) {
            const TMibObject* obj = list.GetMibObject(i);
            entries << QStringLiteral("%1 %2 %3")
                           .arg(obj->GetInstanceName().mid(kPrefix.size()))
                           .arg(list.GetContainer(i).RefCount)
                           .arg(list.IndexOfObjectId(obj->GetSpec()->ComponentName, obj->GetInstanceName()));
        }
        return entries;
    }

    static QByteArray Saved(const TMibObjectList& list)
    {
        QByteArray bytes;
        TWriter writer(bytes);
        list.SaveToWriter(writer);
        return bytes;
    }

    // The reader placed behind the list's identifier, where loading starts.
    static void Load(TMibObjectList& list, const QByteArray& bytes, TMibObjectList* missing = nullptr)
    {
        TReader reader(bytes);
        ASSERT_EQ(reader.ReadIdent(), "TMibObjectList");
        list.LoadFromReader(reader, missing);
    }

    TMibSpec FSpec;
    std::vector<std::unique_ptr<TMibObject>> FObjects;
};

TEST_F(MibObjectListTest, AddingAnObjectAgainCountsAReference)
{
    TMibObjectList list;
    TMibObject* alpha = Make("c-Alpha");
    list.Add(alpha);
    list.Add(alpha);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetContainer(0).RefCount, 2);
    EXPECT_FALSE(list.Release(alpha));
    EXPECT_TRUE(list.Release(alpha));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Release(alpha));
    EXPECT_EQ(list.IndexOfDataId(9, alpha->GetInstanceName()), -1);

    // Another object of the same item and instance counts as the one held.
    TMibObject* twin = Make("c-Alpha");
    list.Add(alpha);
    list.Add(twin);
    EXPECT_EQ(list.Count(), 1);

    list.Add(twin, true);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetMibObject(0), twin);
    EXPECT_EQ(list.GetDataIdObject(0), twin);
}

TEST_F(MibObjectListTest, ReleasingADuplicateDropsItsOwnDataIdEntry)
{
    TMibObjectList list;
    TMibObject* first = Make("c-Alpha");
    TMibObject* second = Make("c-Alpha");
    list.Add(first);
    list.Add(second, true);
    // The name index finds the newest entry first: releasing the twin removes second's entry.
    EXPECT_TRUE(list.Release(first));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetMibObject(0), first);
    EXPECT_EQ(list.GetDataIdObject(0), first);
}

TEST_F(MibObjectListTest, EachDuplicateKeepsItsOwnReferencesAsTheyLeaveNewestFirst)
{
    TMibObjectList list;
    TMibObject* objects[] = {Make("c-Alpha"), Make("c-Alpha"), Make("c-Alpha")};
    list.Add(objects[0]);
    list.Add(objects[1], true);
    list.Add(objects[2], true);
    for (int newest = 2; newest > 0; --newest) {
        // A plain add counts a reference on the newest entry only; releases take the newest first.
        list.Add(objects[0]);
        ASSERT_EQ(list.Count(), newest + 1);
        EXPECT_EQ(list.GetContainer(0).RefCount, 2);
        for (int older = 1; older <= newest; ++older)
            EXPECT_EQ(list.GetContainer(older).RefCount, 1) << newest;
        EXPECT_FALSE(list.Release(objects[0]));
        EXPECT_TRUE(list.Release(objects[0]));
        ASSERT_EQ(list.Count(), newest);
        EXPECT_EQ(list.GetMibObject(0), objects[newest - 1]);
        EXPECT_EQ(list.GetContainer(0).RefCount, 1);
    }
    EXPECT_TRUE(list.Release(objects[0]));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(MibObjectListTest, OrdersByNameAndByDataIdText)
{
    TMibObjectList list;
    TMibObject* gamma = Make("c-Gamma");
    TMibObject* alpha = Make("c-Alpha");
    TMibObject* beta = Make("c-beta");
    for (TMibObject* o : {gamma, beta, alpha})
        list.Add(o);
    EXPECT_EQ(InstanceNames(list), QStringList({"1.1.0", "1.2.0", "1.3.0"}));
    // Data ids sort as texts: "10", "11", "9".
    EXPECT_EQ(list.IndexOfDataId(10, beta->GetInstanceName()), 0);
    EXPECT_EQ(list.IndexOfDataId(11, gamma->GetInstanceName()), 1);
    EXPECT_EQ(list.IndexOfDataId(9, alpha->GetInstanceName()), 2);
    EXPECT_EQ(list.IndexOfDataId(9, beta->GetInstanceName()), -1);

    int index = -1;
    EXPECT_TRUE(list.FindComponent("C-BETA", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.FindComponent("c-Delta", index));
    EXPECT_EQ(list.IndexOfObjectId("c-beta", beta->GetInstanceName()), 1);
    EXPECT_EQ(list.IndexOfObjectId("c-beta", alpha->GetInstanceName()), -1);
    EXPECT_TRUE(list.FindMibObject(*gamma, index));
    EXPECT_EQ(index, 2);
}

TEST_F(MibObjectListTest, CellsOfOneColumnStandNewestFirst)
{
    TMibObjectList list;
    for (int row : {1, 2, 3})
        list.FindOrCreateCell(MibObjectClassOf<TMibObject>(), "c-cell", {row}, FSpec);
    EXPECT_EQ(InstanceNames(list), QStringList({"5.1.2.3", "5.1.2.2", "5.1.2.1"}));
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.1"), 2);
    list.ClearAndFreeObjects();
}

// Lookups by instance stay in step with the positions while many cells come and go, duplicates
// among them.
TEST_F(MibObjectListTest, LookupsFollowTheEntriesAsCellsComeAndGo)
{
    TMibObjectList list;
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    auto cellName = [](int row) { return kPrefix + "5.1.2." + QString::number(row); };
    // Every entry is found where it stands, and rows not held are not found.
    auto expectConsistent = [&](const char* step) {
        for (int i = 0; i < list.Count(); ++i) {
            const TMibObject* obj = list.GetMibObject(i);
            const int found = list.IndexOfObjectId(obj->GetSpec()->ComponentName, obj->GetInstanceName());
            ASSERT_GE(found, 0) << step << " " << i;
            // A duplicate answers its newest entry, which stands first.
            EXPECT_EQ(list.GetMibObject(found)->GetInstanceName(), obj->GetInstanceName()) << step << " " << i;
            EXPECT_LE(found, i) << step;
        }
    };
    list.Add(Make("c-Alpha"));
    std::vector<TMibObject*> cells;
    for (int row = 1; row <= 300; ++row)
        cells.push_back(list.FindOrCreateCell(plain, "c-Cell", {row}, FSpec));
    list.Add(Make("c-Gamma"));
    expectConsistent("filled");
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", cellName(1)), 300);
    EXPECT_EQ(list.FindOrCreateCell(plain, "c-Cell", {150}, FSpec), cells[149]);

    for (int row = 3; row <= 300; row += 3)
        list.FreeMibObject(cells[static_cast<size_t>(row - 1)]);
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", cellName(3)), -1);
    EXPECT_EQ(list.Count(), 203);
    expectConsistent("released");
    // Row 150 was held twice: it stays.
    EXPECT_GE(list.IndexOfObjectId("c-Cell", cellName(150)), 0);
    TMibObject* again = list.FindOrCreateCell(plain, "c-Cell", {3}, FSpec);
    EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Cell", cellName(3))), again);

    // A duplicate is found first until it goes; then the older entry is found again.
    TMibObject* twin = Make("c-Alpha");
    list.Add(twin, true);
    int index = -1;
    ASSERT_TRUE(list.FindMibObject(*twin, index));
    EXPECT_EQ(list.GetMibObject(index), twin);
    EXPECT_TRUE(list.Release(twin));
    ASSERT_TRUE(list.FindMibObject(*twin, index));
    EXPECT_NE(list.GetMibObject(index), twin);
    expectConsistent("duplicate released");

    for (int i = list.Count() - 1; i >= 0; --i) {
        TMibObject* obj = list.GetMibObject(i);
        if (obj->GetSpec()->ComponentName == QStringLiteral("c-Cell"))
            delete obj;
    }
    list.Clear();
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", cellName(1)), -1);
    list.Add(twin);
    EXPECT_EQ(list.IndexOfObjectId("c-Alpha", twin->GetInstanceName()), 0);
}

// A list squeezed once complete keeps its positions, references, duplicates and lookups, and
// goes on taking and releasing entries (into slots freed before the squeeze, too).
TEST_F(MibObjectListTest, SqueezingKeepsEveryEntryWhereItStands)
{
    TMibObjectList list;
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    std::vector<TMibObject*> cells;
    for (int row = 1; row <= 40; ++row)
        cells.push_back(list.FindOrCreateCell(plain, "c-Cell", {row}, FSpec));
    TMibObject* alpha = Make("c-Alpha");
    TMibObject* twin = Make("c-Alpha");
    list.Add(alpha);
    list.Add(alpha);
    list.Add(twin, true);
    list.Add(Make("c-Gamma"));
    for (int row = 2; row <= 40; row += 2)
        list.FreeMibObject(cells[static_cast<size_t>(row - 1)]);
    auto snapshot = [&] {
        QStringList entries;
        for (int i = 0; i < list.Count(); ++i) {
            const TMibObject* obj = list.GetMibObject(i);
            entries << QStringLiteral("%1 %2 %3 %4")
                           .arg(obj->GetInstanceName().mid(kPrefix.size()))
                           .arg(list.GetContainer(i).RefCount)
                           .arg(list.IndexOfObjectId(obj->GetSpec()->ComponentName, obj->GetInstanceName()))
                           .arg(list.GetDataIdObject(i)->GetInstanceName().mid(kPrefix.size()));
        }
        return entries;
    };
    const QStringList before = snapshot();
    ASSERT_EQ(list.Count(), 23);
    list.Squeeze();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Alpha", alpha->GetInstanceName())), twin);

    // The twin leaves first, then the two references of the older entry.
    EXPECT_TRUE(list.Release(alpha));
    EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Alpha", alpha->GetInstanceName())), alpha);
    EXPECT_FALSE(list.Release(alpha));
    EXPECT_TRUE(list.Release(alpha));
    EXPECT_EQ(list.IndexOfObjectId("c-Alpha", alpha->GetInstanceName()), -1);
    TMibObject* again = list.FindOrCreateCell(plain, "c-Cell", {2}, FSpec);
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.2"), 0);
    EXPECT_EQ(list.FindOrCreateCell(plain, "c-Cell", {3}, FSpec), cells[2]);
    list.FreeMibObject(again);
    list.Squeeze();
    EXPECT_EQ(list.Count(), 21);
    for (int i = 0; i < list.Count(); ++i) {
        const TMibObject* obj = list.GetMibObject(i);
        EXPECT_EQ(list.IndexOfObjectId(obj->GetSpec()->ComponentName, obj->GetInstanceName()), i);
    }
    list.Clear();
    list.Squeeze();
    EXPECT_EQ(list.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.1"), -1);
    for (TMibObject* cell : cells)
        if (cell)
            delete cell;
}

// A list keeps 32-bit slots while its objects are within reach of the shared base, and whole
// pointers from the first object out of reach (here one on the stack).
TEST_F(MibObjectListTest, AnObjectOutOfReachWidensTheListWithoutLosingAnEntry)
{
    TMibObjectList list;
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    std::vector<TMibObject*> cells;
    for (int row = 1; row <= 12; ++row)
        cells.push_back(list.FindOrCreateCell(plain, "c-Cell", {row}, FSpec));
    list.FreeMibObject(cells[4]);
    std::uint32_t word = 0;
    ASSERT_TRUE(TPackedObjectSlots::Pack(cells[0], word));
    TMibObject onStack(FSpec.GetItemSpec("c-Alpha"));
    if (std::uint32_t unused = 0; TPackedObjectSlots::Pack(&onStack, unused))
        GTEST_SKIP() << "The stack lies within reach of the heap here";
    const QStringList before = NamesReferencesAndLookups(list);
    list.Add(&onStack);
    EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Alpha", onStack.GetInstanceName())), &onStack);
    for (TMibObject* cell : cells) {
        if (cell) {
            EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Cell", cell->GetInstanceName())), cell);
        }
    }
    // The freed cell's slot is taken again by a new one.
    TMibObject* again = list.FindOrCreateCell(plain, "c-Cell", {5}, FSpec);
    EXPECT_EQ(list.GetMibObject(list.IndexOfObjectId("c-Cell", again->GetInstanceName())), again);
    EXPECT_TRUE(list.Release(&onStack));
    list.FreeMibObject(again);
    list.Squeeze();
    EXPECT_EQ(NamesReferencesAndLookups(list), before);
    list.ClearAndFreeObjects();
}

// The words of addresses around the base: null has its own, a step is 8 bytes up to 2^31 - 1 of them
// above and 2^31 - 2^24 - 1 below (the words just above null index far references), and an
// address off the steps or beyond them has none.
TEST(PackedObjectSlotsTest, AddressesPackWithinReachOfTheBaseOnly)
{
    auto object = std::make_unique<TMibObject>();
    std::uint32_t word = 0;
    ASSERT_TRUE(TPackedObjectSlots::Pack(object.get(), word));
    EXPECT_EQ(TPackedObjectSlots::Unpack(word), object.get());
    const auto base = reinterpret_cast<std::uintptr_t>(object.get()) - static_cast<std::uintptr_t>(static_cast<std::int32_t>(word)) * 8;
    constexpr std::intptr_t kMost = 0x7FFFFFFF;
    constexpr std::intptr_t kLeast = kMost - (std::intptr_t{1} << 24);
    const struct {
        std::intptr_t Offset;
        bool Packs;
    } cases[] = {{0, true}, {8, true}, {-8, true}, {4, false}, {kMost * 8, true}, {(kMost + 1) * 8, false},
                 {-kLeast * 8, true}, {-(kLeast + 1) * 8, false}, {-kMost * 8, false}, {-(kMost + 1) * 8, false}};
    for (const auto& c : cases) {
        const auto* at = reinterpret_cast<const TMibObject*>(base + static_cast<std::uintptr_t>(c.Offset));
        const bool packs = TPackedObjectSlots::Pack(at, word);
        EXPECT_EQ(packs, c.Packs) << c.Offset;
        if (packs) {
            EXPECT_EQ(TPackedObjectSlots::Unpack(word), at) << c.Offset;
        }
    }
    ASSERT_TRUE(TPackedObjectSlots::Pack(nullptr, word));
    EXPECT_EQ(TPackedObjectSlots::Unpack(word), nullptr);
}

// A complete list takes the narrowest slots that its objects' span allows, and an object added out
// of the span (below its first, beyond its last, or out of reach) widens the slots without losing
// an entry. The addresses are only kept, never reached through.
TEST(PackedObjectSlotsTest, CompactedSlotsHoldTheirSpanAndWidenForAnObjectOutOfIt)
{
    auto object = std::make_unique<TMibObject>();
    std::uint32_t word = 0;
    ASSERT_TRUE(TPackedObjectSlots::Pack(object.get(), word));
    const auto at = [&object](std::intptr_t steps) {
        return reinterpret_cast<TMibObject*>(reinterpret_cast<std::uintptr_t>(object.get()) + static_cast<std::uintptr_t>(steps * 8));
    };
    TMibObject onStack;
    const bool stackOutOfReach = !TPackedObjectSlots::Pack(&onStack, word);
    const struct {
        std::intptr_t Span;
        int Compacted;
        TMibObject* Added;
        int Widened;
    } cases[] = {{0, 2, at(-1), 4},          {0xFFFE, 2, at(0xFFFF), 4},   {0xFFFF, 3, at(0xFFFF), 3},
                 {0xFFFFFE, 3, at(0xFFFFFF), 4}, {0xFFFFFF, 4, at(0x1000000), 4}, {40, 2, nullptr, 2},
                 {40, 2, stackOutOfReach ? &onStack : at(-1), stackOutOfReach ? 8 : 4}};
    for (const auto& c : cases) {
        const std::vector<TMibObject*> objects{at(c.Span), nullptr, at(0), at(c.Span / 2)};
        TPackedObjectSlots packed;
        for (TMibObject* o : objects)
            packed.PushBack(o);
        packed.Compact();
        EXPECT_EQ(packed.Width(), c.Compacted) << c.Span;
        std::vector<TMibObject*> expected = objects;
        expected.push_back(c.Added);
        packed.PushBack(c.Added);
        packed.Set(1, c.Added);
        expected[1] = c.Added;
        EXPECT_EQ(packed.Width(), c.Widened) << c.Span;
        ASSERT_EQ(packed.size(), expected.size());
        for (std::size_t slot = 0; slot < expected.size(); ++slot)
            EXPECT_EQ(packed[slot], expected[slot]) << c.Span << " slot " << slot;
    }
}

// A reference keeps an object in reach in its word, one out of reach in the far table for as long
// as it holds it: replaced, moved or gone, the table forgets it.
TEST(PackedObjectSlotsTest, AReferenceKeepsAFarObjectOnlyWhileItHoldsIt)
{
    auto object = std::make_unique<TMibObject>();
    std::uint32_t word = 0;
    ASSERT_TRUE(TPackedObjectSlots::Pack(object.get(), word));
    const auto base = reinterpret_cast<std::uintptr_t>(object.get()) - static_cast<std::uintptr_t>(static_cast<std::int32_t>(word)) * 8;
    // Never reached through: only its address is kept.
    auto* far = reinterpret_cast<TMibObject*>(base + std::uintptr_t{0x80000000} * 8);
    const std::size_t farBefore = TPackedObjectRef::FarCount();
    {
        TPackedObjectRef ref;
        EXPECT_EQ(ref.Get(), nullptr);
        ref = object.get();
        EXPECT_EQ(ref.Get(), object.get());
        EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore);
        ref = far;
        EXPECT_EQ(ref.Get(), far);
        EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore + 1);
        TPackedObjectRef moved(std::move(ref));
        EXPECT_EQ(moved.Get(), far);
        EXPECT_EQ(ref.Get(), nullptr);
        EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore + 1);
        TPackedObjectRef other;
        other = far;
        EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore + 2);
        other = std::move(moved);
        EXPECT_EQ(other.Get(), far);
        EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore + 1);
        moved = object.get();
        EXPECT_EQ(moved->GetSpec(), nullptr);
    }
    EXPECT_EQ(TPackedObjectRef::FarCount(), farBefore);
}

// Two devices' lists of the same names, squeezed, may share where their entries stand; whatever one
// of them does afterwards (entries added, released, references counted, another squeeze) leaves the
// other's positions, references and lookups as they were.
TEST_F(MibObjectListTest, ListsOfTheSameNamesStayApartAfterTheyAreSqueezed)
{
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    TMibObjectList first;
    TMibObjectList second;
    auto fill = [&](TMibObjectList& list, bool churn) {
        list.FindOrCreate(plain, "c-Alpha", FSpec);
        for (int row = 1; row <= 30; ++row)
            list.FindOrCreateCell(plain, "c-Cell", {row}, FSpec);
        if (churn) {
            // Another history to the same entries: a slot freed, later sequences.
            TMibObject* passing = list.FindOrCreateCell(plain, "c-Cell", {31}, FSpec);
            list.FreeMibObject(passing);
        }
        list.FindOrCreate(plain, "c-Gamma", FSpec);
        list.Squeeze();
    };
    fill(first, false);
    fill(second, true);
    const auto snapshot = &MibObjectListTest::NamesReferencesAndLookups;
    const QStringList secondBefore = snapshot(second);
    ASSERT_EQ(snapshot(first), secondBefore);
    for (int i = 0; i < first.Count(); ++i)
        EXPECT_NE(first.GetMibObject(i), second.GetMibObject(i)) << i;

    TMibObject* extra = first.FindOrCreateCell(plain, "c-Cell", {99}, FSpec);
    TMibObject* alpha = first.FindOrCreate(plain, "c-Alpha", FSpec);
    TMibObject* gone = first.FindOrCreateCell(plain, "c-Cell", {7}, FSpec);
    first.Release(gone);
    first.FreeMibObject(gone);
    EXPECT_EQ(first.Count(), 32);
    EXPECT_EQ(first.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.7"), -1);
    EXPECT_EQ(first.GetMibObject(first.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.99")), extra);
    EXPECT_EQ(snapshot(second), secondBefore);
    EXPECT_EQ(second.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.99"), -1);
    EXPECT_GE(second.IndexOfObjectId("c-Cell", kPrefix + "5.1.2.7"), 0);

    first.Squeeze();
    EXPECT_EQ(first.GetContainer(first.IndexOfObjectId("c-Alpha", alpha->GetInstanceName())).RefCount, 2);
    EXPECT_EQ(snapshot(second), secondBefore);
    // Releasing every entry of the second list leaves the first whole.
    const QStringList firstBefore = snapshot(first);
    second.ClearAndFreeObjects();
    second.Squeeze();
    EXPECT_EQ(snapshot(first), firstBefore);
    first.Release(alpha);
    first.ClearAndFreeObjects();
}

// Squeezed lists of equal entries share their references' counts too: a reference added to or
// dropped from one list, its entries unchanged, is that list's alone.
TEST_F(MibObjectListTest, AReferenceCountedInOneSqueezedListIsThatListsAlone)
{
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    TMibObjectList lists[2];
    TMibObject* alphas[2] = {};
    for (int i = 0; i < 2; ++i) {
        alphas[i] = lists[i].FindOrCreate(plain, "c-Alpha", FSpec);
        for (int row = 1; row <= 10; ++row)
            lists[i].FindOrCreateCell(plain, "c-Cell", {row}, FSpec);
        lists[i].Squeeze();
    }
    const QStringList before = NamesReferencesAndLookups(lists[0]);
    ASSERT_EQ(NamesReferencesAndLookups(lists[1]), before);
    const int at = lists[1].IndexOfObjectId("c-Alpha", alphas[1]->GetInstanceName());
    lists[1].Add(alphas[1]);
    EXPECT_EQ(lists[1].GetContainer(at).RefCount, 2);
    EXPECT_EQ(NamesReferencesAndLookups(lists[0]), before);
    EXPECT_FALSE(lists[1].Release(alphas[1]));
    lists[1].Squeeze();
    EXPECT_EQ(NamesReferencesAndLookups(lists[1]), before);
    // The last reference of one list's entry goes; the other list's entry stays.
    const QString alphaName = alphas[1]->GetInstanceName();
    lists[1].FreeMibObject(alphas[1]);
    EXPECT_EQ(lists[1].IndexOfObjectId("c-Alpha", alphaName), -1);
    EXPECT_EQ(NamesReferencesAndLookups(lists[0]), before);
    for (TMibObjectList& list : lists)
        list.ClearAndFreeObjects();
}

// A request's copy of a list is taken in one pass when the copy starts empty; it must come out as
// adding the entries one by one does (runs of a component reversed, duplicates chained), so that a
// request walks its objects, and finds and releases them, exactly as before.
TEST_F(MibObjectListTest, CopyingIntoAnEmptyListMatchesAddingOneByOne)
{
    TMibObjectList source;
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    std::vector<TMibObject*> cells;
    for (int row = 1; row <= 30; ++row)
        cells.push_back(source.FindOrCreateCell(plain, "c-Cell", {row}, FSpec));
    TMibObject* alpha = Make("c-Alpha", 1);
    TMibObject* twin = Make("c-Alpha", 2);
    source.Add(alpha);
    TMibObject* beta = Make("c-beta", 3);
    source.Add(beta);
    source.Add(twin, true);
    source.Add(alpha, true);
    source.Add(Make("c-Gamma"));
    source.Add(beta, true);
    for (int row = 2; row <= 30; row += 7)
        source.FreeMibObject(cells[static_cast<size_t>(row - 1)]);

    auto snapshot = [](const TMibObjectList& list) {
        QStringList entries;
        for (int i = 0; i < list.Count(); ++i) {
            const TMibObject* obj = list.GetMibObject(i);
            entries << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(obj->GetInstanceName().mid(kPrefix.size()))
                           .arg(quintptr(obj))
                           .arg(list.GetContainer(i).RefCount)
                           .arg(list.IndexOfObjectId(obj->GetSpec()->ComponentName, obj->GetInstanceName()))
                           .arg(quintptr(list.GetDataIdObject(i)));
        }
        return entries.join(QLatin1Char('\n')).toStdString();
    };
    const auto expectCopyLikeOneByOne = [&snapshot](const TMibObjectList& list, const char* when) {
        TMibObjectList oneByOne;
        for (int i = 0; i < list.Count(); ++i)
            oneByOne.Add(list.GetMibObject(i), true);
        TMibObjectList copied;
        copied.AddList(list, true);
        EXPECT_EQ(snapshot(copied), snapshot(oneByOne)) << when;
    };
    // A squeezed list's copies share one layout, made at the first: each change of the list,
    // or its being emptied and filled with other names, shows in the copies made after it.
    TMibObjectList squeezed;
    squeezed.AddList(source);
    squeezed.Squeeze();
    expectCopyLikeOneByOne(squeezed, "squeezed");
    expectCopyLikeOneByOne(squeezed, "squeezed, again");
    squeezed.Add(Make("c-Alpha", 4));
    expectCopyLikeOneByOne(squeezed, "grown after it was squeezed");
    squeezed.Squeeze();
    expectCopyLikeOneByOne(squeezed, "squeezed again");
    squeezed.Clear();
    for (const char* name : {"c-Gamma", "c-beta", "c-beta", "c-Alpha"})
        squeezed.Add(Make(name, 5), true);
    squeezed.Squeeze();
    expectCopyLikeOneByOne(squeezed, "filled afresh");

    TMibObjectList oneByOne;
    for (int i = 0; i < source.Count(); ++i)
        oneByOne.Add(source.GetMibObject(i), true);
    TMibObjectList copied;
    copied.AddList(source, true);
    ASSERT_EQ(copied.Count(), source.Count());
    EXPECT_EQ(snapshot(copied), snapshot(oneByOne));
    // A copy of the copy, as a recurring request hands its one-offs, too.
    TMibObjectList again;
    again.AddList(copied, true);
    TMibObjectList againOneByOne;
    for (int i = 0; i < copied.Count(); ++i)
        againOneByOne.Add(copied.GetMibObject(i), true);
    EXPECT_EQ(snapshot(again), snapshot(againOneByOne));

    // Releasing the duplicates steps back through their older entries alike, and the copy goes
    // on taking entries.
    TMibObject* gamma = Make("c-Gamma");
    for (TMibObjectList* list : {&copied, &oneByOne}) {
        EXPECT_TRUE(list->Release(alpha));
        EXPECT_TRUE(list->Release(beta));
        list->Add(gamma, true);
    }
    EXPECT_EQ(snapshot(copied), snapshot(oneByOne));

    for (TMibObject*& cell : cells)
        if (cell)
            source.FreeMibObject(cell);
}

TEST_F(MibObjectListTest, FindOrCreateSharesOneObjectUntilItsLastHolderFreesIt)
{
    TMibObjectList list;
    const TMibObjectClass& counted = MibObjectClassOf<TCountedObject>();
    TMibObject* page = list.FindOrCreate(counted, "C-ALPHA", FSpec);
    TMibObject* element = list.FindOrCreate(counted, "c-Alpha", FSpec);
    ASSERT_EQ(page, element);
    EXPECT_NE(dynamic_cast<TCountedObject*>(page), nullptr);
    EXPECT_EQ(list.GetContainer(0).RefCount, 2);

    list.FreeMibObject(page);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(TCountedObject::Destroyed, 0);
    list.FreeMibObject(element);
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(TCountedObject::Destroyed, 1);
    EXPECT_EQ(list.Count(), 0);

    TMibObject* cell = list.FindOrCreateCell(counted, "c-Cell", {4, 2}, FSpec);
    EXPECT_EQ(cell->GetInstanceName(), kPrefix + "5.1.2.4.2");
    list.FindOrCreate(counted, "c-Gamma", FSpec);
    list.ClearAndFreeObjects();
    EXPECT_EQ(TCountedObject::Destroyed, 3);

    EXPECT_THROW(list.FindOrCreate(counted, "c-Nothing", FSpec), EMibSpecError);
    EXPECT_THROW(list.FindOrCreateCell(counted, "c-Alpha", {1}, FSpec), EMibSpecError);
}

TEST_F(MibObjectListTest, SharedListOutlivesItsFirstHolderAndLeavesObjectsAlive)
{
    TMibObject* alpha = Make("c-Alpha", 5);
    TMibObjectListRef request = std::make_shared<TMibObjectList>();
    request->Add(alpha);
    TMibObjectListRef reply = request;
    request.reset();
    EXPECT_EQ(reply->GetMibObject(0), alpha);
    reply.reset();
    EXPECT_EQ(alpha->GetIntegerValue(), 5);
}

TEST_F(MibObjectListTest, SavedEntriesNameTheirComponentOnlyWhenItChanges)
{
    TMibObjectList list;
    TMibObject* rows[2] = {list.FindOrCreateCell(MibObjectClassOf<TMibObject>(), "c-Cell", {1}, FSpec),
                           list.FindOrCreateCell(MibObjectClassOf<TMibObject>(), "c-Cell", {2}, FSpec)};
    rows[0]->SetIntegerValue(0x01020304);
    TReader reader(Saved(list));
    EXPECT_EQ(reader.ReadIdent(), "TMibObjectList");
    reader.ReadListBegin();
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadString(), "c-Cell");
    EXPECT_EQ(reader.ReadString(), "5.1.2.2");
    // Unset: no value bytes.
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadString(), "5.1.2.1");
    EXPECT_EQ(reader.ReadInteger(), 4);
    EXPECT_EQ(reader.ReadBytes(4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_TRUE(reader.EndOfList());
    list.ClearAndFreeObjects();
}

TEST_F(MibObjectListTest, LoadingMatchesByPositionThenByNameAndReportsTheMissing)
{
    TMibObjectList saved;
    saved.Add(Make("c-Alpha", 11));
    saved.Add(Make("c-beta", 22));
    TMibObject* text = Make("c-Gamma");
    text->SetStringValue("volts");
    saved.Add(text);
    const QByteArray bytes = Saved(saved);

    // Gained c-Cell, which stands where c-beta stood; lost c-beta.
    TMibObjectList current;
    TMibObject* alpha = Make("c-Alpha");
    TMibObject* gamma = Make("c-Gamma");
    TMibObject* cell = current.FindOrCreateCell(MibObjectClassOf<TMibObject>(), "c-Cell", {1}, FSpec);
    current.Add(alpha);
    current.Add(gamma);
    TMibObjectList missing;
    Load(current, bytes, &missing);
    EXPECT_EQ(alpha->GetIntegerValue(), 11);
    EXPECT_EQ(gamma->GetStringValue(), "volts");
    ASSERT_EQ(missing.Count(), 1);
    EXPECT_EQ(missing.GetMibObject(0), cell);

    // The same list unchanged loads every entry in place.
    TMibObjectList same;
    TMibObject* values[3] = {Make("c-Alpha"), Make("c-beta"), Make("c-Gamma")};
    for (TMibObject* o : values)
        same.Add(o);
    missing.Clear();
    Load(same, bytes, &missing);
    EXPECT_EQ(values[1]->GetIntegerValue(), 22);
    EXPECT_EQ(missing.Count(), 0);
    current.FreeMibObject(cell);
}

TEST_F(MibObjectListTest, AnObjectSavedUnsetLoadsUnset)
{
    TMibObjectList list;
    TMibObject* alpha = Make("c-Alpha");
    list.Add(alpha);
    const QByteArray bytes = Saved(list);
    alpha->SetIntegerValue(7);
    Load(list, bytes);
    EXPECT_FALSE(alpha->GetValueIsSet());
}

TEST_F(MibObjectListTest, AnOversizedEntryIsSkippedAndANegativeSizeRefused)
{
    auto stream = [](int oversize) {
        QByteArray bytes;
        TWriter writer(bytes);
        writer.WriteIdent("TMibObjectList");
        writer.WriteListBegin();
        writer.WriteBoolean(false);
        writer.WriteString("c-Alpha");
        writer.WriteString("1.1.0");
        writer.WriteInteger(oversize);
        writer.Write(QByteArray(std::max(oversize, 0), 'x'));
        writer.WriteBoolean(false);
        writer.WriteString("c-beta");
        writer.WriteString("1.2.0");
        writer.WriteInteger(4);
        writer.Write(QByteArray("\x2a\0\0\0", 4));
        writer.WriteListEnd();
        return bytes;
    };
    TMibObjectList list;
    TMibObject* alpha = Make("c-Alpha", 3);
    TMibObject* beta = Make("c-beta");
    list.Add(alpha);
    list.Add(beta);
    TMibObjectList missing;
    Load(list, stream(513), &missing);
    EXPECT_EQ(alpha->GetIntegerValue(), 3);
    EXPECT_EQ(beta->GetIntegerValue(), 42);
    EXPECT_EQ(missing.Count(), 1);

    EXPECT_THROW(Load(list, stream(-1)), EReadError);
}

TEST_F(MibObjectListTest, AMergedSaveKeepsTheOldEntriesAndAddsTheNew)
{
    TMibObjectList old;
    old.Add(Make("c-Alpha", 1));
    old.Add(Make("c-beta", 2));
    TMibObjectList added;
    added.Add(Make("c-Gamma"));
    added.GetMibObject(0)->SetStringValue("new");

    QByteArray merged;
    {
        TReader reader(Saved(old));
        reader.ReadIdent();
        TWriter writer(merged);
        added.SaveMergedToWriter(reader, writer);
    }
    TMibObjectList all;
    TMibObject* values[3] = {Make("c-Alpha"), Make("c-beta"), Make("c-Gamma")};
    for (TMibObject* o : values)
        all.Add(o);
    TMibObjectList missing;
    Load(all, merged, &missing);
    EXPECT_EQ(values[0]->GetIntegerValue(), 1);
    EXPECT_EQ(values[1]->GetIntegerValue(), 2);
    EXPECT_EQ(values[2]->GetStringValue(), "new");
    EXPECT_EQ(missing.Count(), 0);
}

}  // namespace
}  // namespace ovd
