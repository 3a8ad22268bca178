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

// The first position whose key is not below key.
template <class Entry>
int LowerBound(const std::vector<Entry>& list, const QString& key, int (*compare)(const QString&, const QString&))
{
    auto at = std::lower_bound(list.begin(), list.end(), key,
                               [compare](const Entry& e, const QString& k) { return compare(e.Key, k) < 0; });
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

}  // namespace

TMibObjectList::TMibObjectList() = default;

TMibObjectList::~TMibObjectList()
{
    Clear();
}

TMibObject* TMibObjectList::GetMibObject(int index) const
{
    return GetContainer(index).MibObject;
}

const TMOContainer& TMibObjectList::GetContainer(int index) const
{
    return *FByName.at(static_cast<size_t>(index)).Container;
}

TMibObject* TMibObjectList::GetDataIdObject(int index) const
{
    return FByDataId.at(static_cast<size_t>(index)).MibObject;
}

bool TMibObjectList::FindComponent(const QString& componentName, int& index) const
{
    index = LowerBound(FByName, componentName, CompareNames);
    return index < Count() && CompareNames(FByName[static_cast<size_t>(index)].Key, componentName) == 0;
}

size_t TMibObjectList::TKeyHash::operator()(const TInstanceKey& key) const noexcept
{
    return qHashMulti(0, key.Component, key.Instance);
}

const TMibObjectList::TInstanceEntry* TMibObjectList::FindInstance(const QString& componentName,
                                                                 const QString& instanceName) const
{
    const auto it = FByInstance.find(TInstanceKey{componentName, instanceName});
    return it == FByInstance.end() ? nullptr : &it->second.Newest();
}

TMibObjectList::TInstanceEntry* TMibObjectList::FindInstance(const QString& componentName, const QString& instanceName)
{
    const auto it = FByInstance.find(TInstanceKey{componentName, instanceName});
    return it == FByInstance.end() ? nullptr : &it->second.Newest();
}

int TMibObjectList::PositionOf(const QString& componentName, std::uint64_t sequence) const
{
    int first = 0;
    FindComponent(componentName, first);
    auto end = std::upper_bound(FByName.begin() + first, FByName.end(), componentName,
                                [](const QString& k, const TNameEntry& e) { return CompareNames(k, e.Key) < 0; });
    auto at = std::lower_bound(FByName.begin() + first, end, sequence,
                               [](const TNameEntry& e, std::uint64_t s) { return e.Sequence > s; });
    return static_cast<int>(at - FByName.begin());
}

int TMibObjectList::IndexOfObjectId(const QString& componentName, const QString& objectId) const
{
    const TInstanceEntry* entry = FindInstance(componentName, objectId);
    return entry ? PositionOf(componentName, entry->Sequence) : -1;
}

int TMibObjectList::IndexOfDataId(int dataId, const QString& objectId) const
{
    for (int index = LowerBoundDataId(FByDataId, dataId);
         index < static_cast<int>(FByDataId.size()) && FByDataId[static_cast<size_t>(index)].DataId == dataId; ++index)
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
    TInstanceEntry* held =
        allowDuplicate ? nullptr : FindInstance(ComponentNameOf(*mibObject), mibObject->GetInstanceName());
    if (held)
        ++held->Container.RefCount;
    else
        AddEntry(mibObject);
}

// Before the entries of an equal key, so that one component's entries stand newest first.
void TMibObjectList::AddEntry(TMibObject* mibObject)
{
    const QString& name = ComponentNameOf(*mibObject);
    const std::uint64_t sequence = ++FSequence;
    auto [instance, first] = FByInstance.try_emplace(TInstanceKey{name, mibObject->GetInstanceName()});
    TInstanceEntry& entry =
        first ? instance->second.First : *instance->second.Later.emplace_back(std::make_unique<TInstanceEntry>());
    entry.Sequence = sequence;
    entry.Container.MibObject = mibObject;
    FByName.insert(FByName.begin() + LowerBound(FByName, name, CompareNames),
                   TNameEntry{name, &entry.Container, sequence});
    const int dataId = DataIdOf(*mibObject);
    FByDataId.insert(FByDataId.begin() + LowerBoundDataId(FByDataId, dataId), TDataIdEntry{dataId, mibObject});
}

void TMibObjectList::AddList(const TMibObjectList& list, bool allowDuplicate)
{
    for (int i = 0; i < list.Count(); ++i)
        Add(list.GetMibObject(i), allowDuplicate);
}

bool TMibObjectList::Release(const TMibObject* mibObject)
{
    int index = 0;
    if (!mibObject || !FindMibObject(*mibObject, index))
        return false;
    TNameEntry& entry = FByName[static_cast<size_t>(index)];
    if (--entry.Container->RefCount > 0)
        return false;
    const TMibObject* held = entry.Container->MibObject;
    const auto instance = FByInstance.find(TInstanceKey{entry.Key, held->GetInstanceName()});
    // The name entry goes first: its container goes with the instance entry.
    FByName.erase(FByName.begin() + index);
    if (instance->second.Later.empty())
        FByInstance.erase(instance);
    else
        instance->second.Later.pop_back();
    // The entry of the object held, which is not always the first of its instance name when
    // duplicates were allowed.
    const int dataId = DataIdOf(*held);
    for (auto it = FByDataId.begin() + LowerBoundDataId(FByDataId, dataId);
         it != FByDataId.end() && it->DataId == dataId; ++it) {
        if (it->MibObject == held) {
            FByDataId.erase(it);
            break;
        }
    }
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
    if (TInstanceEntry* held = FindInstance(spec.ComponentName, instanceName)) {
        ++held->Container.RefCount;
        return held->Container.MibObject;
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
    QString instanceName = columnSpec.ObjectId;
    for (int index : indices)
        instanceName += QLatin1Char('.') + QString::number(index);
    return FindOrCreateInstance(columnSpec, instanceName,
                                [&] { return mibObjectClass.CreateTableCell(columnSpec, indices); });
}

void TMibObjectList::Clear()
{
    FByName.clear();
    FByDataId.clear();
    FByInstance.clear();
}

void TMibObjectList::ClearAndFreeObjects()
{
    for (TNameEntry& entry : FByName)
        delete entry.Container->MibObject;
    Clear();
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
