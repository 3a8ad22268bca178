#include "mib/MibObjectList.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "mib/MibSpec.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>
#include <unordered_map>

#include <charconv>
#include <string_view>

namespace ovd {

namespace {

const QString kListIdent = QStringLiteral("TMibObjectList");
// Every instance name begins with it; saved entries leave it out.
const QString kEnterprisePrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");

int CompareNames(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// Data ids compare as their decimal texts do, the order the list has always kept them in.
int CompareDataIds(int a, int b)
{
    char textA[16];
    char textB[16];
    const char* endA = std::to_chars(textA, textA + sizeof textA, a).ptr;
    const char* endB = std::to_chars(textB, textB + sizeof textB, b).ptr;
    return std::string_view(textA, static_cast<size_t>(endA - textA))
        .compare(std::string_view(textB, static_cast<size_t>(endB - textB)));
}

int DataIdOf(const TMibObject& mibObject)
{
    return mibObject.GetSpec()->DataId;
}

const QString& ComponentNameOf(const TMibObject& mibObject)
{
    return mibObject.GetSpec()->ComponentName;
}

// The first entry whose data id is not below dataId.
template <class Entry>
int LowerBoundDataId(const std::vector<Entry>& list, int dataId)
{
    auto at = std::lower_bound(list.begin(), list.end(), dataId,
                               [](const Entry& e, int id) { return CompareDataIds(e.DataId, id) < 0; });
    return static_cast<int>(at - list.begin());
}

struct TSavedEntry {
    QString ComponentName;
    QString InstanceName;
    QByteArray RawValue;
};

// Writes entries, naming a component only where it differs from the entry before.
class TEntryWriter {
public:
    explicit TEntryWriter(TWriter& writer) : FWriter(writer) {}

    void Write(const QString& componentName, const QString& instanceName, const QByteArray& rawValue)
    {
        const bool sameComponent = componentName == FLastName;
        FWriter.WriteBoolean(sameComponent);
        if (!sameComponent)
            FWriter.WriteString(componentName);
        FWriter.WriteString(instanceName.startsWith(kEnterprisePrefix) ? instanceName.mid(kEnterprisePrefix.size())
                                                                        : instanceName);
        FWriter.WriteInteger(static_cast<std::int32_t>(rawValue.size()));
        FWriter.Write(rawValue);
        FLastName = componentName;
    }

private:
    TWriter& FWriter;
    QString FLastName;
};

// Reads one entry; none for an entry whose value is longer than any object's, which is passed
// over. lastName carries the component name from entry to entry.
std::optional<TSavedEntry> ReadEntry(TReader& reader, QString& lastName)
{
    if (!reader.ReadBoolean())
        lastName = reader.ReadString();
    TSavedEntry entry{lastName, kEnterprisePrefix + reader.ReadString(), {}};
    const std::int32_t size = reader.ReadInteger();
    if (size > TMibObjectList::kMaxRawValueSize) {
        reader.ReadBytes(size);
        return std::nullopt;
    }
    entry.RawValue = reader.ReadBytes(size);
    return entry;
}

void GiveRawValue(TMibObject& mibObject, const QByteArray& rawValue)
{
    const TSysType type = mibObject.GetSpec()->GetSysType();
    const bool fixedSize = type == TSysType::stInteger || type == TSysType::stReal || type == TSysType::stBoolean;
    // An object saved while unset has no bytes; a number made of none would read as a set zero.
    if (rawValue.isEmpty() && fixedSize)
        mibObject.SetRawValue(nullptr, 0);
    else
        mibObject.SetRawValue(rawValue.constData(), static_cast<int>(rawValue.size()));
}

// The name index stays at most this full (numerator / denominator), so that probes stay short.
constexpr std::size_t kIndexLoadNumerator = 2;
constexpr std::size_t kIndexLoadDenominator = 3;
constexpr std::size_t kSmallestIndex = 8;

// The buckets for count entries: a power of two, loaded no more than the limit.
std::size_t IndexSizeFor(std::size_t count)
{
    std::size_t size = kSmallestIndex;
    while (size * kIndexLoadNumerator < (count + 1) * kIndexLoadDenominator)
        size *= 2;
    return size;
}

// A long-lived list gains a few entries after it was squeezed (objects a device registers on its
// first poll): it grows by a quarter, not by doubling.
template <class T>
void MakeRoomForOne(std::vector<T>& array)
{
    if (array.size() == array.capacity())
        array.reserve(array.size() + std::max<std::size_t>(array.size() / 4, 4));
}

// The layouts that lists share, each kept while a list holds it.
class TLayoutPool {
public:
    template <class Layout>
    std::shared_ptr<Layout> Share(std::shared_ptr<Layout> layout, std::size_t hash)
    {
        const std::lock_guard lock(FMutex);
        if (++FAddedSinceSweep >= kSweepEvery)
            Sweep();
        auto [first, last] = FLayouts.equal_range(hash);
        for (auto at = first; at != last; ++at)
            if (std::shared_ptr<const void> held = at->second.lock()) {
                const auto* equal = static_cast<const Layout*>(held.get());
                if (*equal == *layout)
                    return std::const_pointer_cast<Layout>(std::static_pointer_cast<const Layout>(held));
            }
        layout->Shared = true;
        FLayouts.emplace(hash, std::weak_ptr<const void>(layout));
        return layout;
    }

private:
    static constexpr int kSweepEvery = 256;

    void Sweep()
    {
        FAddedSinceSweep = 0;
        std::erase_if(FLayouts, [](const auto& entry) { return entry.second.expired(); });
    }

    std::mutex FMutex;
    std::unordered_multimap<std::size_t, std::weak_ptr<const void>> FLayouts;
    int FAddedSinceSweep = 0;
};

TLayoutPool& LayoutPool()
{
    // Never freed: lists may be squeezed while other static objects go.
    static TLayoutPool* const pool = new TLayoutPool;
    return *pool;
}

template <class T>
std::size_t HashOf(std::size_t seed, const std::vector<T>& values)
{
    return qHashRange(values.begin(), values.end(), seed);
}

}  // namespace

bool TMibObjectList::TLayout::operator==(const TLayout& other) const
{
    return FreeSlot == other.FreeSlot && LastSequence == other.LastSequence && ByName == other.ByName
           && Index == other.Index && Older == other.Older && Sequence == other.Sequence
           && RefCounts == other.RefCounts;
}

TMibObjectList::TMibObjectList() = default;

const TMibObjectList::TLayout& TMibObjectList::Layout() const
{
    static const TLayout kEmpty;
    return FLayout ? *FLayout : kEmpty;
}

TMibObjectList::TLayout& TMibObjectList::OwnLayout()
{
    if (!FLayout) {
        FLayout = std::make_shared<TLayout>();
    } else if (FLayout->Shared) {
        auto own = std::make_shared<TLayout>(*FLayout);
        own->Shared = false;
        FLayout = std::move(own);
    }
    // Whatever the caller changes, a copy made after it no longer looks like the ones before.
    FCopyLayout.reset();
    return *FLayout;
}

std::shared_ptr<TMibObjectList::TLayout> TMibObjectList::ShareLayout(std::shared_ptr<TLayout> layout)
{
    std::size_t hash = qHashMulti(0, layout->FreeSlot, layout->LastSequence);
    hash = HashOf(hash, layout->ByName);
    hash = HashOf(hash, layout->Index);
    hash = HashOf(hash, layout->Older);
    hash = HashOf(hash, layout->Sequence);
    hash = HashOf(hash, layout->RefCounts);
    return LayoutPool().Share(std::move(layout), hash);
}

void TMibObjectList::ForgetDerived()
{
    FByDataId.reset();
    FCopyLayout.reset();
}

TMibObjectList::~TMibObjectList()
{
    Clear();
}

TMibObject* TMibObjectList::GetMibObject(int index) const
{
    return FObjects[Layout().ByName.at(static_cast<size_t>(index))];
}

TMOContainer TMibObjectList::GetContainer(int index) const
{
    const std::uint32_t slot = Layout().ByName.at(static_cast<size_t>(index));
    return TMOContainer{FObjects[slot], Layout().RefCounts[slot]};
}

TMibObject* TMibObjectList::GetDataIdObject(int index) const
{
    return FObjects[ByDataId().at(static_cast<size_t>(index)).Slot];
}

const std::vector<TMibObjectList::TDataIdEntry>& TMibObjectList::ByDataId() const
{
    if (!FByDataId) {
        const TLayout& layout = Layout();
        auto order = std::make_unique<std::vector<TDataIdEntry>>();
        order->reserve(layout.ByName.size());
        for (std::uint32_t slot : layout.ByName)
            order->push_back(TDataIdEntry{DataIdOf(*FObjects[slot]), slot});
        // One data id's entries stand newest first.
        std::sort(order->begin(), order->end(), [&layout](const TDataIdEntry& a, const TDataIdEntry& b) {
            const int compared = CompareDataIds(a.DataId, b.DataId);
            return compared != 0 ? compared < 0 : layout.Sequence[a.Slot] > layout.Sequence[b.Slot];
        });
        FByDataId = std::move(order);
    }
    return *FByDataId;
}

const QString& TMibObjectList::NameAt(std::uint32_t slot) const
{
    return ComponentNameOf(*FObjects[slot]);
}

bool TMibObjectList::FindComponent(const QString& componentName, int& index) const
{
    const std::vector<std::uint32_t>& byName = Layout().ByName;
    const auto at = std::lower_bound(byName.begin(), byName.end(), componentName,
                                     [this](std::uint32_t slot, const QString& k) { return CompareNames(NameAt(slot), k) < 0; });
    index = static_cast<int>(at - byName.begin());
    return at != byName.end() && CompareNames(NameAt(*at), componentName) == 0;
}

namespace {

std::size_t BucketOf(const QString& componentName, const QString& instanceName, std::size_t buckets)
{
    return qHashMulti(0, componentName, instanceName) & (buckets - 1);
}

}  // namespace

std::size_t TMibObjectList::BucketOfSlot(const TLayout& layout, std::uint32_t slot) const
{
    const TMibObject& mibObject = *FObjects[slot];
    return BucketOf(ComponentNameOf(mibObject), mibObject.GetInstanceName(), layout.Index.size());
}

std::uint32_t TMibObjectList::FindInstance(const QString& componentName, const QString& instanceName) const
{
    const std::vector<std::uint32_t>& index = Layout().Index;
    if (index.empty())
        return kNone;
    const std::size_t mask = index.size() - 1;
    for (std::size_t bucket = BucketOf(componentName, instanceName, index.size());; bucket = (bucket + 1) & mask) {
        const std::uint32_t slot = index[bucket];
        if (slot == kNone)
            return kNone;
        const TMibObject& held = *FObjects[slot];
        if (held.GetInstanceName() == instanceName && ComponentNameOf(held) == componentName)
            return slot;
    }
}

// The slot's name is not indexed yet.
void TMibObjectList::IndexSlot(TLayout& layout, std::uint32_t slot)
{
    if (layout.Index.size() * kIndexLoadNumerator < (layout.ByName.size() + 1) * kIndexLoadDenominator)
        RebuildIndex(layout, IndexSizeFor(layout.ByName.size() + 1));
    const std::size_t mask = layout.Index.size() - 1;
    std::size_t bucket = BucketOfSlot(layout, slot);
    while (layout.Index[bucket] != kNone)
        bucket = (bucket + 1) & mask;
    layout.Index[bucket] = slot;
}

// Empties the bucket and moves back the entries that probed past it, so that no search stops
// short of them.
void TMibObjectList::UnindexBucket(TLayout& layout, std::size_t bucket)
{
    std::vector<std::uint32_t>& index = layout.Index;
    const std::size_t mask = index.size() - 1;
    std::size_t hole = bucket;
    for (std::size_t next = (hole + 1) & mask; index[next] != kNone; next = (next + 1) & mask) {
        const std::size_t home = BucketOfSlot(layout, index[next]);
        // The entry may fill the hole when its home does not lie cyclically in (hole, next].
        const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!homeBetween) {
            index[hole] = index[next];
            hole = next;
        }
    }
    index[hole] = kNone;
}

void TMibObjectList::RebuildIndex(TLayout& layout, std::size_t buckets)
{
    std::vector<std::uint32_t>& index = layout.Index;
    index = std::vector<std::uint32_t>(buckets, kNone);
    const std::size_t mask = buckets - 1;
    // Only the newest entry of a name is indexed: older duplicates are reached through it.
    for (std::uint32_t slot : layout.ByName) {
        std::size_t bucket = BucketOfSlot(layout, slot);
        bool older = false;
        while (index[bucket] != kNone) {
            const TMibObject& held = *FObjects[index[bucket]];
            const TMibObject& mine = *FObjects[slot];
            if (held.GetInstanceName() == mine.GetInstanceName() && ComponentNameOf(held) == ComponentNameOf(mine)) {
                if (layout.Sequence[slot] > layout.Sequence[index[bucket]])
                    index[bucket] = slot;
                older = true;
                break;
            }
            bucket = (bucket + 1) & mask;
        }
        if (!older)
            index[bucket] = slot;
    }
}

int TMibObjectList::PositionOf(const QString& componentName, std::uint64_t sequence) const
{
    const TLayout& layout = Layout();
    int first = 0;
    FindComponent(componentName, first);
    auto end = std::upper_bound(layout.ByName.begin() + first, layout.ByName.end(), componentName,
                                [this](const QString& k, std::uint32_t slot) { return CompareNames(k, NameAt(slot)) < 0; });
    auto at = std::lower_bound(layout.ByName.begin() + first, end, sequence,
                               [&layout](std::uint32_t slot, std::uint64_t s) { return layout.Sequence[slot] > s; });
    return static_cast<int>(at - layout.ByName.begin());
}

int TMibObjectList::IndexOfObjectId(const QString& componentName, const QString& objectId) const
{
    const std::uint32_t slot = FindInstance(componentName, objectId);
    return slot == kNone ? -1 : PositionOf(componentName, Layout().Sequence[slot]);
}

int TMibObjectList::IndexOfDataId(int dataId, const QString& objectId) const
{
    const std::vector<TDataIdEntry>& byDataId = ByDataId();
    for (int index = LowerBoundDataId(byDataId, dataId);
         index < static_cast<int>(byDataId.size()) && byDataId[static_cast<size_t>(index)].DataId == dataId; ++index)
        if (GetDataIdObject(index)->GetInstanceName() == objectId)
            return index;
    return -1;
}

bool TMibObjectList::FindMibObject(const TMibObject& mibObject, int& index) const
{
    index = IndexOfObjectId(ComponentNameOf(mibObject), mibObject.GetInstanceName());
    return index >= 0;
}

void TMibObjectList::Add(TMibObject* mibObject, bool allowDuplicate)
{
    const std::uint32_t held =
        allowDuplicate ? kNone : FindInstance(ComponentNameOf(*mibObject), mibObject->GetInstanceName());
    if (held != kNone)
        ++OwnLayout().RefCounts[held];
    else
        AddEntry(mibObject);
}

// Before the entries of an equal key, so that one component's entries stand newest first.
void TMibObjectList::AddEntry(TMibObject* mibObject)
{
    const QString& name = ComponentNameOf(*mibObject);
    const std::uint32_t older = FindInstance(name, mibObject->GetInstanceName());
    TLayout& layout = OwnLayout();
    std::uint32_t slot = layout.FreeSlot;
    if (slot != kNone) {
        layout.FreeSlot = layout.Older[slot];
    } else {
        slot = static_cast<std::uint32_t>(FObjects.size());
        FObjects.PushBack(nullptr);
        MakeRoomForOne(layout.RefCounts);
        layout.RefCounts.push_back(0);
        MakeRoomForOne(layout.Older);
        layout.Older.push_back(kNone);
        MakeRoomForOne(layout.Sequence);
        layout.Sequence.push_back(0);
    }
    FObjects.Set(slot, mibObject);
    layout.RefCounts[slot] = 1;
    layout.Older[slot] = older;
    layout.Sequence[slot] = ++layout.LastSequence;
    int position = 0;
    FindComponent(name, position);
    if (older == kNone) {
        IndexSlot(layout, slot);
    } else {
        // The newest entry of the name stands for it in the index.
        const std::size_t mask = layout.Index.size() - 1;
        std::size_t bucket = BucketOfSlot(layout, older);
        while (layout.Index[bucket] != older)
            bucket = (bucket + 1) & mask;
        layout.Index[bucket] = slot;
    }
    MakeRoomForOne(layout.ByName);
    layout.ByName.insert(layout.ByName.begin() + position, slot);
    ForgetDerived();
}

void TMibObjectList::AddList(const TMibObjectList& list, bool allowDuplicate)
{
    if (allowDuplicate && FObjects.empty() && &list != this) {
        CopyEntriesFrom(list);
        return;
    }
    for (int i = 0; i < list.Count(); ++i)
        Add(list.GetMibObject(i), allowDuplicate);
}

// Every request copies its caller's list, so an empty list takes a copy in one pass, hashing no
// name; the copies of a list whose layout is shared (a device's poll lists) share one layout too,
// made at the first copy.
void TMibObjectList::CopyEntriesFrom(const TMibObjectList& list)
{
    const TLayout& source = list.Layout();
    if (source.ByName.empty())
        return;
    FObjects.Reserve(source.ByName.size());
    for (std::uint32_t slot : source.ByName)
        FObjects.PushBack(list.FObjects[slot]);
    if (!source.Shared) {
        FLayout = list.LayoutOfCopy();
    } else {
        if (!list.FCopyLayout)
            list.FCopyLayout = ShareLayout(list.LayoutOfCopy());
        FLayout = list.FCopyLayout;
    }
    ForgetDerived();
}

// The layout that adding the entries one by one in their positions gives: the slots in that order
// of addition, each run of one component's entries reversed (each addition goes before its
// equals), and a name that stands twice chained to its earlier entry.
std::shared_ptr<TMibObjectList::TLayout> TMibObjectList::LayoutOfCopy() const
{
    const TLayout& source = Layout();
    const std::size_t count = source.ByName.size();
    auto copy = std::make_shared<TLayout>();
    TLayout& layout = *copy;
    // The copy's slot of each of the list's slots in use: its position here.
    std::vector<std::uint32_t> copyOf(FObjects.size(), kNone);
    layout.RefCounts.assign(count, 1);
    layout.Older.assign(count, kNone);
    layout.Sequence.resize(count);
    for (std::uint32_t position = 0; position < count; ++position) {
        copyOf[source.ByName[position]] = position;
        layout.Sequence[position] = position + 1;
    }
    layout.LastSequence = count;
    layout.ByName.resize(count);
    for (std::size_t first = 0; first < count;) {
        const QString& name = NameAt(source.ByName[first]);
        std::size_t end = first + 1;
        while (end < count) {
            const QString& next = NameAt(source.ByName[end]);
            // Entries of one item share its spec's name, so most runs end without comparing text.
            const bool same = (next.constData() == name.constData() && next.size() == name.size())
                              || CompareNames(next, name) == 0;
            if (!same)
                break;
            ++end;
        }
        for (std::size_t position = first; position < end; ++position)
            layout.ByName[position] = static_cast<std::uint32_t>(end - 1 - (position - first));
        first = end;
    }
    // A name's entries stand newest first in the list, so the copy adds them oldest last: its
    // chains run the other way, and the list's oldest entry of a name is the copy's newest.
    for (std::uint32_t slot : source.ByName)
        if (const std::uint32_t older = source.Older[slot]; older != kNone)
            layout.Older[copyOf[older]] = copyOf[slot];
    // The same names in buckets of the same size: the list's layout serves the copy.
    layout.Index.resize(source.Index.size());
    for (std::size_t bucket = 0; bucket < layout.Index.size(); ++bucket) {
        std::uint32_t slot = source.Index[bucket];
        if (slot != kNone)
            while (source.Older[slot] != kNone)
                slot = source.Older[slot];
        layout.Index[bucket] = slot == kNone ? kNone : copyOf[slot];
    }
    return copy;
}

bool TMibObjectList::Release(const TMibObject* mibObject)
{
    if (!mibObject)
        return false;
    const QString& name = ComponentNameOf(*mibObject);
    const std::uint32_t slot = FindInstance(name, mibObject->GetInstanceName());
    if (slot == kNone)
        return false;
    TLayout& layout = OwnLayout();
    if (--layout.RefCounts[slot] > 0)
        return false;
    layout.ByName.erase(layout.ByName.begin() + PositionOf(name, layout.Sequence[slot]));
    ForgetDerived();
    const std::size_t mask = layout.Index.size() - 1;
    std::size_t bucket = BucketOfSlot(layout, slot);
    while (layout.Index[bucket] != slot)
        bucket = (bucket + 1) & mask;
    if (layout.Older[slot] != kNone)
        layout.Index[bucket] = layout.Older[slot];
    else
        UnindexBucket(layout, bucket);
    FObjects.Set(slot, nullptr);
    layout.RefCounts[slot] = 0;
    layout.Older[slot] = layout.FreeSlot;
    layout.Sequence[slot] = 0;
    layout.FreeSlot = slot;
    return true;
}

void TMibObjectList::FreeMibObject(TMibObject*& mibObject)
{
    if (Release(mibObject))
        delete mibObject;
    mibObject = nullptr;
}

TMibObject* TMibObjectList::FindOrCreateInstance(const TMibObjectSpec& spec, const QString& instanceName,
                                                 const std::function<std::unique_ptr<TMibObject>()>& create)
{
    if (const std::uint32_t held = FindInstance(spec.ComponentName, instanceName); held != kNone) {
        ++OwnLayout().RefCounts[held];
        return FObjects[held];
    }
    // Owned from here on by its holders, through FreeMibObject.
    TMibObject* made = create().release();
    AddEntry(made);
    return made;
}

TMibObject* TMibObjectList::FindOrCreate(const TMibObjectClass& mibObjectClass, const QString& name,
                                         const TIMibSpec& mibSpec)
{
    return FindOrCreateForSpec(mibObjectClass, mibSpec.GetItemSpec(name));
}

TMibObject* TMibObjectList::FindOrCreateForSpec(const TMibObjectClass& mibObjectClass, TMibObjectSpec& spec)
{
    return FindOrCreateInstance(spec, spec.ScalarInstanceName(),
                                [&] { return mibObjectClass.Create(spec); });
}

TMibObject* TMibObjectList::FindOrCreateCell(const TMibObjectClass& mibObjectClass, const QString& columnName,
                                             const QList<int>& indices, const TIMibSpec& mibSpec)
{
    return FindOrCreateCellForSpec(mibObjectClass, mibSpec.GetColumnSpec(columnName), indices);
}

TMibObject* TMibObjectList::FindOrCreateCellForSpec(const TMibObjectClass& mibObjectClass, TMibObjectSpec& columnSpec,
                                                    const QList<int>& indices)
{
    const QString* shared = columnSpec.SharedCellInstanceName(indices);
    const QString own = shared ? QString() : columnSpec.CellInstanceName(indices);
    return FindOrCreateInstance(columnSpec, shared ? *shared : own,
                                [&] { return mibObjectClass.CreateTableCell(columnSpec, indices); });
}

void TMibObjectList::Clear()
{
    FObjects.Clear();
    FLayout.reset();
    ForgetDerived();
}

void TMibObjectList::ClearAndFreeObjects()
{
    for (std::uint32_t slot : Layout().ByName)
        delete FObjects[slot];
    Clear();
}

// The squeezed layout has its slots in the order of the positions and its sequences numbered from
// one in their old order, its index made afresh: lists that hold the same names in the same order
// come to equal layouts, whatever their slots went through.
void TMibObjectList::Squeeze()
{
    const std::size_t count = static_cast<std::size_t>(Count());
    if (count == 0) {
        FObjects.Release();
        FLayout.reset();
        ForgetDerived();
        return;
    }
    // Unchanged since it was squeezed.
    if (FLayout->Shared)
        return;
    const TLayout& old = *FLayout;
    std::vector<std::uint32_t> positionOf(FObjects.size(), kNone);
    for (std::uint32_t position = 0; position < count; ++position)
        positionOf[old.ByName[position]] = position;
    std::vector<std::uint32_t> byAge(count);
    std::iota(byAge.begin(), byAge.end(), 0u);
    std::sort(byAge.begin(), byAge.end(), [&old](std::uint32_t a, std::uint32_t b) {
        return old.Sequence[old.ByName[a]] < old.Sequence[old.ByName[b]];
    });
    auto layout = std::make_shared<TLayout>();
    layout->Sequence.resize(count);
    for (std::uint32_t age = 0; age < count; ++age)
        layout->Sequence[byAge[age]] = age + 1;
    layout->LastSequence = count;
    layout->Older.resize(count);
    layout->ByName.resize(count);
    TPackedObjectSlots objects;
    objects.Reserve(count);
    layout->RefCounts.resize(count);
    for (std::uint32_t position = 0; position < count; ++position) {
        const std::uint32_t slot = old.ByName[position];
        const std::uint32_t older = old.Older[slot];
        layout->Older[position] = older == kNone ? kNone : positionOf[older];
        layout->ByName[position] = position;
        objects.PushBack(FObjects[slot]);
        layout->RefCounts[position] = old.RefCounts[slot];
    }
    objects.Compact();
    FObjects = std::move(objects);
    RebuildIndex(*layout, IndexSizeFor(count));
    ForgetDerived();
    FLayout = ShareLayout(std::move(layout));
}

void TMibObjectList::WriteEntries(TWriter& writer) const
{
    TEntryWriter entries(writer);
    for (int i = 0; i < Count(); ++i) {
        const TMibObject& mibObject = *GetMibObject(i);
        entries.Write(ComponentNameOf(mibObject), mibObject.GetInstanceName(),
                      mibObject.GetRawValue().value_or(QByteArray()));
    }
}

void TMibObjectList::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kListIdent);
    writer.WriteListBegin();
    WriteEntries(writer);
    writer.WriteListEnd();
}

void TMibObjectList::SaveMergedToWriter(TReader& reader, TWriter& writer) const
{
    writer.WriteIdent(kListIdent);
    writer.WriteListBegin();
    TEntryWriter copied(writer);
    QString lastName;
    reader.ReadListBegin();
    while (!reader.EndOfList())
        if (const auto entry = ReadEntry(reader, lastName))
            copied.Write(entry->ComponentName, entry->InstanceName, entry->RawValue);
    reader.ReadListEnd();
    WriteEntries(writer);
    writer.WriteListEnd();
}

void TMibObjectList::LoadFromReader(TReader& reader, TMibObjectList* missingList)
{
    std::vector<bool> loaded(static_cast<size_t>(Count()), false);
    bool positional = Count() > 0;
    int j = 0;
    QString lastName;
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const auto entry = ReadEntry(reader, lastName);
        if (!entry)
            continue;
        if (positional && GetMibObject(j)->GetInstanceName() != entry->InstanceName)
            positional = false;
        if (!positional)
            j = IndexOfObjectId(entry->ComponentName, entry->InstanceName);
        if (j < 0)
            continue;
        GiveRawValue(*GetMibObject(j), entry->RawValue);
        loaded[static_cast<size_t>(j)] = true;
        ++j;
        positional = positional && j < Count();
    }
    reader.ReadListEnd();
    if (!missingList)
        return;
    for (int i = 0; i < Count(); ++i)
        if (!loaded[static_cast<size_t>(i)])
            missingList->Add(GetMibObject(i), false);
}

}  // namespace ovd
