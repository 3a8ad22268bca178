#pragma once
// Converts MIB objects to and from the data of device commands. An item travels alone, as one of
// the items of a multi-item command, or as one cell of a block column whose rows all travel
// together. Subclasses code one value in their protocol's byte order.

#include "comms/base/CommException.h"
#include "core/ByteString.h"

#include <QString>
#include <span>
#include <utility>
#include <vector>

namespace ovd {

class TMibObject;
class TMibObjectList;
class TMibTableColumnSpec;

// Orders positions and row indexes as their "%.4d" texts sort: by number from 0 to 9999, which
// is every real command and table, without making a text for each key.
struct TItemKeyOrder {
    bool operator()(int a, int b) const;
};

// Objects of one command or block column, keyed by position or row index, in TItemKeyOrder. One
// sorted array: a reply's members are collected at every frame, so they take one allocation, not
// one for each member.
class TCollectedItems {
public:
    using value_type = std::pair<int, TMibObject*>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using const_reverse_iterator = std::vector<value_type>::const_reverse_iterator;

    // As a map's: false, and nothing added, when the key is held already.
    std::pair<const_iterator, bool> emplace(int key, TMibObject* object);
    const_iterator erase(const_iterator at) { return FItems.erase(at); }
    void clear() { FItems.clear(); }
    void reserve(std::size_t count) { FItems.reserve(count); }

    std::size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    const_iterator begin() const { return FItems.begin(); }
    const_iterator end() const { return FItems.end(); }
    const_reverse_iterator rbegin() const { return FItems.rbegin(); }
    const_reverse_iterator rend() const { return FItems.rend(); }

private:
    std::vector<value_type> FItems;
};

// The name and data id that a coded error quotes for an object.
TCodedItemRef ItemRefOf(const TMibObject& item);

// A list's positions by data id, made once for a request's list: the members of each command it
// carries are then found among the objects of that data id, not by walking the whole list again.
class TDataIdPositions {
public:
    // Forgets the positions; the next Of makes them anew from its list (as it does when the list's
    // count changed).
    void Clear() { FMade = false; }
    // Clear, and the room of the positions goes too.
    void Release()
    {
        std::vector<std::pair<int, int>>().swap(FEntries);
        FMade = false;
    }
    // The positions of list's objects with that data id, lowest first.
    std::span<const std::pair<int, int>> Of(int dataId, const TMibObjectList& list);

private:
    // (data id, position), in that order.
    std::vector<std::pair<int, int>> FEntries;
    int FCount = 0;
    bool FMade = false;
};

class TItemTranslator {
public:
    explicit TItemTranslator(TCodedRaiser raise) : FRaise(raise) {}
    virtual ~TItemTranslator() = default;
    TItemTranslator(const TItemTranslator&) = delete;
    TItemTranslator& operator=(const TItemTranslator&) = delete;

    virtual TByteString ToBytes(const TMibObject& item) const = 0;
    virtual void FromBytes(TMibObject& item, const TByteString& bytes) const = 0;
    virtual void DecodeBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const;
    virtual void DecodeCommand(const TCollectedItems& items, const TByteString& bytes) const;
    virtual void CheckBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const;
    virtual void CheckCommand(const TCollectedItems& items, const TByteString& bytes) const;
    virtual int MinSize(const TMibObject& item) const;
    virtual int MaxSize(const TMibObject& item) const;
    virtual int Offset(const TMibObject& item) const;
    // Puts a per-cell column cell's index values in front of bytes.
    virtual void AppendIndex(const TMibObject& item, TByteString& bytes) const {}

    static bool IsTableColumn(const TMibObject& item);
    static bool IsBlockColumnCell(const TMibObject& item);
    static bool IsPerCellColumnCell(const TMibObject& item);
    static bool IsCommandMember(const TMibObject& item);
    // A type without a size is one bit of a command or block column.
    static bool IsBitItem(const TMibObject& item);
    static bool SameCommandInstance(const TMibObject& a, const TMibObject& b);
    static int RowIndex(const QString& instanceName);
    // The lowest row index of the column's table: 1 unless its last index column has a range.
    static int FirstRowIndex(const TMibTableColumnSpec& column);

    // Both refuse two objects for one key.
    TCollectedItems CollectBlockCells(const TMibObject& item, const TMibObjectList& list) const;
    TCollectedItems CollectCommandItems(const TMibObject& item, const TMibObjectList& list) const;
    // The same, looking only at the list's objects of item's data id.
    TCollectedItems CollectCommandItems(const TMibObject& item, const TMibObjectList& list,
                                        TDataIdPositions& positions) const;
    // The block column's cells or the command's items that travel with item; none for an item
    // that travels alone.
    TCollectedItems CollectTogether(const TMibObject& item, const TMibObjectList& list) const;
    TCollectedItems CollectTogether(const TMibObject& item, const TMibObjectList& list,
                                    TDataIdPositions& positions) const;
    bool AllBlockCellsPresent(const TMibObject& item, const TMibObjectList& list) const;
    bool AllCommandItemsPresent(const TMibObject& item, const TMibObjectList& list) const;

    // Request bodies of a write.
    TByteString Encode(const TMibObject& item) const { return ToBytes(item); }
    TByteString EncodeBlockColumn(const TMibObject& item, const TMibObjectList& list) const;
    TByteString EncodeCommand(const TMibObject& item, const TMibObjectList& list) const;

    // Overwrite, in data read from the device, what the list's objects cover. Data too short for
    // them raises 101 and stays as it was.
    void PatchBlockColumn(const TMibObject& item, const TMibObjectList& list, TByteString& data) const;
    void PatchCommand(const TMibObject& item, const TMibObjectList& list, TByteString& data) const;

    // Validates a reply before it is held; nothing is written into an object.
    void Check(const TMibObject& item, const TByteString& data, const TMibObjectList& list) const;
    // Writes a held reply into its objects.
    void Decode(TMibObject& item, const TByteString& data, const TMibObjectList& list) const;
    // Both, with what CollectTogether found for item in the list, so that a request's reply does
    // not walk the list again.
    void Check(const TMibObject& item, const TByteString& data, const TCollectedItems& together) const;
    void Decode(TMibObject& item, const TByteString& data, const TCollectedItems& together) const;

    // Raises code at item in the translator's exception class.
    [[noreturn]] void Raise(int code, const TMibObject& item) const;

private:
    TCodedRaiser FRaise;
};

}  // namespace ovd
