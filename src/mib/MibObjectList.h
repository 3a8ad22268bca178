#pragma once
// The list that carries MIB objects through the program: poll requests, replies, pages, elements
// and database items. One object is often wanted by several holders, so adding an object the list
// holds already only counts one more reference, and the find-or-create operations hand out the one
// shared instance of an item or cell. The list itself is shared through TMibObjectListRef.
//
// The list never owns its objects, except that FreeMibObject and ClearAndFreeObjects free them:
// objects made by the find-or-create operations are freed that way by their last holder.

#include "mib/MibObject.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ovd {

class TIMibSpec;
class TReader;
class TWriter;

struct TMOContainer {
    TMibObject* MibObject = nullptr;
    int RefCount = 1;
};

class TMibObjectList {
public:
    // Saved raw values are never longer; a longer saved entry is skipped.
    static constexpr int kMaxRawValueSize = 512;

    TMibObjectList();
    // The objects survive.
    ~TMibObjectList();
    TMibObjectList(const TMibObjectList&) = delete;
    TMibObjectList& operator=(const TMibObjectList&) = delete;

    int Count() const { return static_cast<int>(FByName.size()); }
    // Positions follow the component names, ignoring case; entries of one component stand in
    // reverse order of addition.
    TMibObject* GetMibObject(int index) const;
    const TMOContainer& GetContainer(int index) const;

    // The first position of componentName's entries.
    bool FindComponent(const QString& componentName, int& index) const;
    // The position of the entry of componentName (its own spelling) with that instance name, or -1.
    int IndexOfObjectId(const QString& componentName, const QString& objectId) const;
    // The same, as a position among the data-id entries.
    int IndexOfDataId(int dataId, const QString& objectId) const;
    TMibObject* GetDataIdObject(int index) const;
    bool FindMibObject(const TMibObject& mibObject, int& index) const;

    // Unless allowDuplicate, an object held already (same component and instance name) only counts
    // one more reference.
    void Add(TMibObject* mibObject, bool allowDuplicate = false);
    void AddList(const TMibObjectList& list, bool allowDuplicate = false);
    // Drops one reference; true when the last one went and the entry with it.
    bool Release(const TMibObject* mibObject);
    bool Remove(const TMibObject* mibObject) { return Release(mibObject); }
    // Release, and free the object when its last reference went; mibObject becomes empty.
    void FreeMibObject(TMibObject*& mibObject);

    // The held object of the item (or cell), one more reference counted; made by the class's
    // constructor and added when not held. The name must be an item (column) of mibSpec:
    // EMibSpecError otherwise.
    TMibObject* FindOrCreate(const TMibObjectClass& mibObjectClass, const QString& name, const TIMibSpec& mibSpec);
    TMibObject* FindOrCreateForSpec(const TMibObjectClass& mibObjectClass, TMibObjectSpec& spec);
    TMibObject* FindOrCreateCell(const TMibObjectClass& mibObjectClass, const QString& columnName,
                                 const QList<int>& indices, const TIMibSpec& mibSpec);
    TMibObject* FindOrCreateCellForSpec(const TMibObjectClass& mibObjectClass, TMibObjectSpec& columnSpec,
                                        const QList<int>& indices);

    // Forgets every entry; the objects survive.
    void Clear();
    void ClearAndFreeObjects();

    // The raw values of the objects, as the polled-value cache keeps them.
    void SaveToWriter(TWriter& writer) const;
    void WriteEntries(TWriter& writer) const;
    // Copies the saved list that reader stands at, then appends this list's entries.
    void SaveMergedToWriter(TReader& reader, TWriter& writer) const;
    // Gives the saved values to the objects of this list (reader at the list's begin marker);
    // objects that received none go to missingList when one is given. Entries for objects the list
    // no longer holds are skipped.
    void LoadFromReader(TReader& reader, TMibObjectList* missingList = nullptr);

private:
    struct TNameEntry {
        QString Key;
        // Held by the entry's instance in FByInstance, whose nodes stay where they are.
        TMOContainer* Container;
        // Order of addition: one component's entries stand in falling order of it.
        std::uint64_t Sequence;
    };
    struct TInstanceEntry {
        std::uint64_t Sequence = 0;
        TMOContainer Container;
    };
    // The entries of one component and instance name. Nearly always there is one, kept in the map's
    // node: a list holds thousands of entries for each device, and an allocation of its own for each
    // entry's container and for a one-entry array cost more than the entry itself.
    struct TInstances {
        TInstanceEntry First;
        // Duplicates added later, oldest first; they leave newest first.
        std::vector<std::unique_ptr<TInstanceEntry>> Later;
        TInstanceEntry& Newest() { return Later.empty() ? First : *Later.back(); }
        const TInstanceEntry& Newest() const { return Later.empty() ? First : *Later.back(); }
    };
    // The component's and the instance's names, each sharing the text it was made from (the interface item's,
    // the object's), so that an entry costs no text of its own.
    struct TInstanceKey {
        QString Component;
        QString Instance;
        bool operator==(const TInstanceKey& other) const
        {
            return Component == other.Component && Instance == other.Instance;
        }
    };
    struct TKeyHash {
        size_t operator()(const TInstanceKey& key) const noexcept;
    };
    // In the order of the data ids' decimal texts.
    struct TDataIdEntry {
        int DataId;
        TMibObject* MibObject;
    };

    TMibObject* FindOrCreateInstance(const TMibObjectSpec& spec, const QString& instanceName,
                                     const std::function<std::unique_ptr<TMibObject>()>& create);
    void AddEntry(TMibObject* mibObject);
    // The newest entry of that component (its own spelling) and instance name, or null.
    const TInstanceEntry* FindInstance(const QString& componentName, const QString& instanceName) const;
    TInstanceEntry* FindInstance(const QString& componentName, const QString& instanceName);
    // The position of the entry added as sequence among componentName's entries.
    int PositionOf(const QString& componentName, std::uint64_t sequence) const;

    std::vector<TNameEntry> FByName;
    std::vector<TDataIdEntry> FByDataId;
    // The entries by component and instance name, oldest first, kept in step with FByName: lists
    // of many thousand cells are filled and searched without walking them.
    std::unordered_map<TInstanceKey, TInstances, TKeyHash> FByInstance;
    std::uint64_t FSequence = 0;
};

using TMibObjectListRef = std::shared_ptr<TMibObjectList>;

}  // namespace ovd
