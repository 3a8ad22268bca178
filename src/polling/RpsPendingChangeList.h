#pragma once
// One device's pending changes, in the order they were entered. The global pending-change list is
// its only writer; the device's pending-change element downloads from it.

#include <cstddef>
#include <vector>

namespace ovd {

class TEditableMibObject;

class TRpsPendingChangeList {
public:
    // The global list comes into being with the first device list, so that the edit states of
    // the device's objects find it.
    TRpsPendingChangeList();
    // Frees the list, not the objects; changes still listed leave the global list, so that
    // nothing reaches this list through them.
    ~TRpsPendingChangeList();
    TRpsPendingChangeList(const TRpsPendingChangeList&) = delete;
    TRpsPendingChangeList& operator=(const TRpsPendingChangeList&) = delete;

    void Add(TEditableMibObject& item);
    // An object that is not listed is a fault of the caller: it is reported, the list stays.
    void Remove(TEditableMibObject& item);
    TEditableMibObject& GetItem(int index) const { return *FItems.at(static_cast<size_t>(index)); }
    int GetCount() const { return static_cast<int>(FItems.size()); }
    bool Contains(const TEditableMibObject& item) const;
    // The list's owner is going: its changes leave this list and the global one and are normal
    // again (the objects stay), and the views hear of each.
    void ReleaseChanges() noexcept;

private:
    std::vector<TEditableMibObject*> FItems;
};

}  // namespace ovd
