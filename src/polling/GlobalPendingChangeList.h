#pragma once
// Every pending change of every device, in entry order. The edit states write it (as the
// registry they know), it keeps each device's own list in step, and tells the open
// pending-change views. An object that is destroyed, or whose device list is freed, leaves it.

#include "mib/PendingChangeOwners.h"

#include <cstddef>
#include <vector>

namespace ovd {

class IPendingChangeView;
class TRpsPendingChangeList;

class TGlobalPendingChangeList : public IPendingChangeRegistry {
public:
    // Registers itself with the edit states.
    TGlobalPendingChangeList();
    ~TGlobalPendingChangeList() override;
    TGlobalPendingChangeList(const TGlobalPendingChangeList&) = delete;
    TGlobalPendingChangeList& operator=(const TGlobalPendingChangeList&) = delete;

    // Also into the device's list; then the views.
    void Add(TEditableMibObject& object) override;
    // Out of both lists; the device repaints before any view hears of it.
    void Remove(TEditableMibObject& object) override;
    void ItemChanged(TEditableMibObject& object) override;
    // Out of both lists, then the views; the device is not asked, as it may be going too.
    void Forget(TEditableMibObject& object) override;
    // A device list being freed: its objects leave this list, normal again, and the views hear
    // of each. The objects themselves may live on.
    void DeviceListFreed(const TRpsPendingChangeList& deviceList);

    TEditableMibObject& GetItem(int index) const { return *FItems.at(static_cast<size_t>(index)).Object; }
    int GetCount() const { return static_cast<int>(FItems.size()); }

    // A view learns nothing of the changes that exist when it registers: it reads them.
    void AddView(IPendingChangeView& view);
    void RemoveView(IPendingChangeView& view);

private:
    // The device list an object joined, kept so that it can leave it without asking its device.
    struct TEntry {
        TEditableMibObject* Object;
        TRpsPendingChangeList* DeviceList;
    };

    std::vector<TEntry>::iterator Find(const TEditableMibObject& object);
    void TellViews(void (IPendingChangeView::*notification)(TEditableMibObject&), TEditableMibObject& object);

    std::vector<TEntry> FItems;
    std::vector<IPendingChangeView*> FViews;
};

// Made on first use.
TGlobalPendingChangeList& GetGlobalPendingChangeList();
// The instance if there is one, without making it.
TGlobalPendingChangeList* FindGlobalPendingChangeList();
// At the application's end, and between tests.
void FreeGlobalPendingChangeList();

}  // namespace ovd
