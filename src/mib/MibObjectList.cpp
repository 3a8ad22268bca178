#include "mib/MibObjectList.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "mib/MibSpec.h"

#include <algorithm>
#include <optional>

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

}  // namespace

TMibObjectList::TMibObjectList() = default;

void TMibObjectList::ForgetDataIdOrder()
{
    if (FByDataIdMade) {
        std::vector<TDataIdEntry>().swap(FByDataId);
        FByDataIdMade = false;
    }
}

TMibObjectList::~TMibObjectList()
{
    Clear();
}

TMibObject* TMibObjectList::GetMibObject(int index) const
{
    return FSlots[FByName.at(static_cast<size_t>(index))].MibObject;
}

TMOContainer TMibObjectList::GetContainer(int index) const
{
    const TSlot& slot = FSlots[FByName.at(static_cast<size_t>(index))];
    return TMOContainer{slot.MibObject, slot.RefCount};
}

TMibObject* TMibObjectList::GetDataIdObject(int index) const
{
    return FSlots[ByDataId().at(static_cast<size_t>(index)).Slot].MibObject;
}

const std::vector<TMibObjectList::TDataIdEntry>& TMibObjectList::ByDataId() const
{
    if (!FByDataIdMade) {
        FByDataId.clear();
        FByDataId.reserve(FByName.size());
        for (std::uint32_t slot : FByName)
            FByDataId.push_back(TDataIdEntry{DataIdOf(*FSlots[slot].MibObject), slot});
        // One data id's entries stand newest first.
        std::sort(FByDataId.begin(), FByDataId.end(), [this](const TDataIdEntry& a, const TDataIdEntry& b) {
            const int order = CompareDataIds(a.DataId, b.DataId);
            return order != 0 ? order < 0 : FSlots[a.Slot].Sequence > FSlots[b.Slot].Sequence;
        });
        FByDataIdMade = true;
    }
    return FByDataId;
}

const QString& TMibObjectList::NameAt(std::uint32_t slot) const
{
    return ComponentNameOf(*FSlots[slot].MibObject);
}

bool TMibObjectList::FindComponent(const QString& componentName, int& index) const
{
    const auto at = std::lower_bound(FByName.begin(), FByName.end(), componentName,
                                     [this](std::uint32_t slot, const QString& k) { return CompareNames(NameAt(slot), k) < 0; });
    index = static_cast<int>(at - FByName.begin());
    return at != FByName.end() && CompareNames(NameAt(*at), componentName) == 0;
}

std::size_t TMibObjectList::BucketOf(const QString& componentName, const QString& instanceName) const
{
    return qHashMulti(0, componentName, instanceName) & (FIndex.size() - 1);
}

std::size_t TMibObjectList::BucketOfSlot(std::uint32_t slot) const
{
    const TMibObject& mibObject = *FSlots[slot].MibObject;
    return BucketOf(ComponentNameOf(mibObject), mibObject.GetInstanceName());
}

std::uint32_t TMibObjectList::FindInstance(const QString& componentName, const QString& instanceName) const
{
    if (FIndex.empty())
        return kNone;
    const std::size_t mask = FIndex.size() - 1;
    for (std::size_t bucket = BucketOf(componentName, instanceName);; bucket = (bucket + 1) & mask) {
        const std::uint32_t slot = FIndex[bucket];
        if (slot == kNone)
            return kNone;
        const TMibObject& held = *FSlots[slot].MibObject;
        if (held.GetInstanceName() == instanceName && ComponentNameOf(held) == componentName)
            return slot;
    }
}

// The slot's name is not indexed yet.
void TMibObjectList::IndexSlot(std::uint32_t slot)
{
    if (FIndex.size() * kIndexLoadNumerator < (FByName.size() + 1) * kIndexLoadDenominator)
        RebuildIndex(IndexSizeFor(FByName.size() + 1));
    const std::size_t mask = FIndex.size() - 1;
    std::size_t bucket = BucketOfSlot(slot);
    while (FIndex[bucket] != kNone)
        bucket = (bucket + 1) & mask;
    FIndex[bucket] = slot;
}

// Empties the bucket and moves back the entries that probed past it, so that no search stops
// short of them.
void TMibObjectList::UnindexBucket(std::size_t bucket)
{
    const std::size_t mask = FIndex.size() - 1;
    std::size_t hole = bucket;
    for (std::size_t next = (hole + 1) & mask; FIndex[next] != kNone; next = (next + 1) & mask) {
        const std::size_t home = BucketOfSlot(FIndex[next]);
        // The entry may fill the hole when its home does not lie cyclically in (hole, next].
        const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!homeBetween) {
            FIndex[hole] = FIndex[next];
            hole = next;
        }
    }
    FIndex[hole] = kNone;
}

void TMibObjectList::RebuildIndex(std::size_t buckets)
{
    FIndex = std::vector<std::uint32_t>(buckets, kNone);
    const std::size_t mask = buckets - 1;
    // Only the newest entry of a name is indexed: older duplicates are reached through it.
    for (std::uint32_t slot : FByName) {
        std::size_t bucket = BucketOfSlot(slot);
        bool older = false;
        while (FIndex[bucket] != kNone) {
            const TMibObject& held = *FSlots[FIndex[bucket]].MibObject;
            const TMibObject& mine = *FSlots[slot].MibObject;
            if (held.GetInstanceName() == mine.GetInstanceName() && ComponentNameOf(held) == ComponentNameOf(mine)) {
                if (FSlots[slot].Sequence > FSlots[FIndex[bucket]].Sequence)
                    FIndex[bucket] = slot;
                older = true;
                break;
            }
            bucket = (bucket + 1) & mask;
        }
        if (!older)
            FIndex[bucket] = slot;
    }
}

int TMibObjectList::PositionOf(const QString& componentName, std::uint64_t sequence) const
{
    int first = 0;
    FindComponent(componentName, first);
    auto end = std::upper_bound(FByName.begin() + first, FByName.end(), componentName,
                                [this](const QString& k, std::uint32_t slot) { return CompareNames(k, NameAt(slot)) < 0; });
    auto at = std::lower_bound(FByName.begin() + first, end, sequence,
                               [this](std::uint32_t slot, std::uint64_t s) { return FSlots[slot].Sequence > s; });
    return static_cast<int>(at - FByName.begin());
}

int TMibObjectList::IndexOfObjectId(const QString& componentName, const QString& objectId) const
{
    const std::uint32_t slot = FindInstance(componentName, objectId);
    return slot == kNone ? -1 : PositionOf(componentName, FSlots[slot].Sequence);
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
        ++FSlots[held].RefCount;
    else
        AddEntry(mibObject);
}

// Before the entries of an equal key, so that one component's entries stand newest first.
void TMibObjectList::AddEntry(TMibObject* mibObject)
{
    const QString& name = ComponentNameOf(*mibObject);
    const std::uint32_t older = FindInstance(name, mibObject->GetInstanceName());
    std::uint32_t slot = FFreeSlot;
    if (slot != kNone) {
        FFreeSlot = FSlots[slot].Older;
    } else {
        slot = static_cast<std::uint32_t>(FSlots.size());
        MakeRoomForOne(FSlots);
        FSlots.emplace_back();
    }
    FSlots[slot] = TSlot{mibObject, 1, older, ++FSequence};
    int position = 0;
    FindComponent(name, position);
    if (older == kNone) {
        IndexSlot(slot);
    } else {
        // The newest entry of the name stands for it in the index.
        const std::size_t mask = FIndex.size() - 1;
        std::size_t bucket = BucketOfSlot(older);
        while (FIndex[bucket] != older)
            bucket = (bucket + 1) & mask;
        FIndex[bucket] = slot;
    }
    MakeRoomForOne(FByName);
    FByName.insert(FByName.begin() + position, slot);
    ForgetDataIdOrder();
}

void TMibObjectList::AddList(const TMibObjectList& list, bool allowDuplicate)
{
    if (allowDuplicate && FSlots.empty() && &list != this) {
        CopyEntriesFrom(list);
        return;
    }
    for (int i = 0; i < list.Count(); ++i)
        Add(list.GetMibObject(i), allowDuplicate);
}

// Every request copies its caller's list, so an empty list takes a copy in one pass, hashing no
// name. The result is the one that adding the entries one by one in their positions gives: the
// slots in that order of addition, each run of one component's entries reversed (each addition
// goes before its equals), and a name that stands twice chained to its earlier entry.
void TMibObjectList::CopyEntriesFrom(const TMibObjectList& list)
{
    const std::size_t count = list.FByName.size();
    if (count == 0)
        return;
    // The copy's slot of each of the list's slots in use: its position there.
    std::vector<std::uint32_t> copyOf(list.FSlots.size(), kNone);
    FSlots.reserve(count);
    for (std::uint32_t source : list.FByName) {
        copyOf[source] = static_cast<std::uint32_t>(FSlots.size());
        FSlots.push_back(TSlot{list.FSlots[source].MibObject, 1, kNone, ++FSequence});
    }
    FByName.resize(count);
    for (std::size_t first = 0; first < count;) {
        const QString& name = NameAt(static_cast<std::uint32_t>(first));
        std::size_t end = first + 1;
        while (end < count) {
            const QString& next = NameAt(static_cast<std::uint32_t>(end));
            // Entries of one item share its spec's name, so most runs end without comparing text.
            const bool same = (next.constData() == name.constData() && next.size() == name.size())
                              || CompareNames(next, name) == 0;
            if (!same)
                break;
            ++end;
        }
        for (std::size_t position = first; position < end; ++position)
            FByName[position] = static_cast<std::uint32_t>(end - 1 - (position - first));
        first = end;
    }
    // A name's entries stand newest first in the list, so the copy adds them oldest last: its
    // chains run the other way, and the list's oldest entry of a name is the copy's newest.
    for (std::uint32_t source : list.FByName)
        if (const std::uint32_t older = list.FSlots[source].Older; older != kNone)
            FSlots[copyOf[older]].Older = copyOf[source];
    // The same names in buckets of the same size: the list's layout serves the copy.
    FIndex.resize(list.FIndex.size());
    for (std::size_t bucket = 0; bucket < FIndex.size(); ++bucket) {
        std::uint32_t slot = list.FIndex[bucket];
        if (slot != kNone)
            while (list.FSlots[slot].Older != kNone)
                slot = list.FSlots[slot].Older;
        FIndex[bucket] = slot == kNone ? kNone : copyOf[slot];
    }
    ForgetDataIdOrder();
}

bool TMibObjectList::Release(const TMibObject* mibObject)
{
    if (!mibObject)
        return false;
    const QString& name = ComponentNameOf(*mibObject);
    const std::uint32_t slot = FindInstance(name, mibObject->GetInstanceName());
    if (slot == kNone)
        return false;
    TSlot& entry = FSlots[slot];
    if (--entry.RefCount > 0)
        return false;
    FByName.erase(FByName.begin() + PositionOf(name, entry.Sequence));
    ForgetDataIdOrder();
    const std::size_t mask = FIndex.size() - 1;
    std::size_t bucket = BucketOfSlot(slot);
    while (FIndex[bucket] != slot)
        bucket = (bucket + 1) & mask;
    if (entry.Older != kNone)
        FIndex[bucket] = entry.Older;
    else
        UnindexBucket(bucket);
    entry = TSlot{nullptr, 0, FFreeSlot, 0};
    FFreeSlot = slot;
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
        ++FSlots[held].RefCount;
        return FSlots[held].MibObject;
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
    FSlots.clear();
    FFreeSlot = kNone;
    FByName.clear();
    ForgetDataIdOrder();
    FIndex.clear();
}

void TMibObjectList::ClearAndFreeObjects()
{
    for (std::uint32_t slot : FByName)
        delete FSlots[slot].MibObject;
    Clear();
}

void TMibObjectList::Squeeze()
{
    // Already tight: nothing to give back, and the index is as a rebuild would size it.
    if (FFreeSlot == kNone && FSlots.size() == FSlots.capacity() && FByName.size() == FByName.capacity()
        && FIndex.size() == (FByName.empty() ? 0 : IndexSizeFor(FByName.size())))
        return;
    if (FFreeSlot != kNone) {
        // Renumbers the slots in use, in their old order.
        std::vector<std::uint32_t> renumbered(FSlots.size(), kNone);
        std::vector<TSlot> kept;
        kept.reserve(FByName.size());
        for (std::uint32_t slot = 0; slot < FSlots.size(); ++slot) {
            if (FSlots[slot].MibObject) {
                renumbered[slot] = static_cast<std::uint32_t>(kept.size());
                kept.push_back(FSlots[slot]);
            }
        }
        for (TSlot& slot : kept)
            if (slot.Older != kNone)
                slot.Older = renumbered[slot.Older];
        for (std::uint32_t& slot : FByName)
            slot = renumbered[slot];
        ForgetDataIdOrder();
        FSlots = std::move(kept);
        FFreeSlot = kNone;
    }
    FSlots.shrink_to_fit();
    FByName.shrink_to_fit();
    if (FByName.empty()) {
        std::vector<std::uint32_t>().swap(FIndex);
        return;
    }
    RebuildIndex(IndexSizeFor(FByName.size()));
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
