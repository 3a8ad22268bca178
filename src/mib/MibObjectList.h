#pragma once
// The list that carries MIB objects through the program: poll requests, replies, pages, elements
// and database items. One object is often wanted by several holders, so adding an object the list
// holds already only counts one more reference, and the find-or-create operations hand out the one
// shared instance of an item or cell. The list itself is shared through TMibObjectListRef.
//
// The list never owns its objects, except that FreeMibObject and ClearAndFreeObjects free them:
// objects made by the find-or-create operations are freed that way by their last holder.

#include "mib/MibObject.h"
#include "mib/PackedObjectSlots.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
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

    int Count() const { return FLayout ? static_cast<int>(FLayout->ByName.size()) : 0; }
    // Positions follow the component names, ignoring case; entries of one component stand in
    // reverse order of addition.
    TMibObject* GetMibObject(int index) const;
    TMOContainer GetContainer(int index) const;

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
    // Gives back the room kept for growth, once a list that lives long is complete, and shares the
    // list's layout with the lists whose layout is the same; cheap when nothing changed since.
    void Squeeze();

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
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Where the entries stand, apart from the objects: slots, orders and the name index. A device's
    // long-lived lists hold thousands of entries, and every device of one interface holds the same
    // names in the same order, so a squeezed list shares its layout with every list that has an
    // equal one; a shared layout is never changed again, and a list that changes takes its own copy.
    // One entry per addition, by slot; a released slot is reused by the next addition.
    struct TLayout {
        // The entry of the same component and instance name added before this one; for a free
        // slot, the next free one.
        std::vector<std::uint32_t> Older;
        // Order of addition: one component's entries stand in falling order of it.
        std::vector<std::uint64_t> Sequence;
        // Slots in the order of the positions: component names ignoring case, then newest first.
        std::vector<std::uint32_t> ByName;
        // The name index: open addressing on the hash of component and instance name, each bucket
        // the slot of the newest entry of its name (older duplicates hang off it) or kNone.
        std::vector<std::uint32_t> Index;
        // The references to each slot's object: every device's lists hold theirs alike, so they
        // are shared with the layout.
        std::vector<std::int32_t> RefCounts;
        std::uint32_t FreeSlot = kNone;
        std::uint64_t LastSequence = 0;
        // Shared through the pool of layouts: read only.
        bool Shared = false;

        bool operator==(const TLayout& other) const;
    };
    // In the order of the data ids' decimal texts.
    struct TDataIdEntry {
        std::int32_t DataId;
        std::uint32_t Slot;
    };

    const TLayout& Layout() const;
    // The layout, made or copied first when there is none or it is shared.
    TLayout& OwnLayout();
    static std::shared_ptr<TLayout> ShareLayout(std::shared_ptr<TLayout> layout);

    TMibObject* FindOrCreateInstance(const TMibObjectSpec& spec, const QString& instanceName,
                                     const std::function<std::unique_ptr<TMibObject>()>& create);
    void AddEntry(TMibObject* mibObject);
    // AddList with duplicates kept, into a list with no slots.
    void CopyEntriesFrom(const TMibObjectList& list);
    std::shared_ptr<TLayout> LayoutOfCopy() const;
    // The slot of the newest entry of that component (its own spelling) and instance name, or kNone.
    std::uint32_t FindInstance(const QString& componentName, const QString& instanceName) const;
    // The position of the entry added as sequence among componentName's entries.
    int PositionOf(const QString& componentName, std::uint64_t sequence) const;
    const QString& NameAt(std::uint32_t slot) const;

    std::size_t BucketOfSlot(const TLayout& layout, std::uint32_t slot) const;
    void IndexSlot(TLayout& layout, std::uint32_t slot);
    void UnindexBucket(TLayout& layout, std::size_t bucket);
    void RebuildIndex(TLayout& layout, std::size_t buckets);

    // The data-id order, made when first asked for after a change: nothing in the program walks
    // it on the way of a poll, so a device's lists do not keep it.
    const std::vector<TDataIdEntry>& ByDataId() const;
    // Drops what is derived from the entries, once they changed.
    void ForgetDerived();

    // What is the device's own, by slot: the object (null in a free slot).
    TPackedObjectSlots FObjects;
    // Null while the list never held an entry.
    std::shared_ptr<TLayout> FLayout;
    // Null until asked for: a device holds many lists that are never walked in that order.
    mutable std::unique_ptr<std::vector<TDataIdEntry>> FByDataId;
    // The layout of this list's copies while its own is shared, made at the first copy: every
    // request copies a device's poll list.
    mutable std::shared_ptr<TLayout> FCopyLayout;
};

using TMibObjectListRef = std::shared_ptr<TMibObjectList>;

}  // namespace ovd
