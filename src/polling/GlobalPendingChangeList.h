#pragma once
// Every pending change of every device, in entry order. The edit states write it (as the
// registry they know), it keeps each device's own list in step, and tells the open
// pending-change views.

#include "mib/PendingChangeOwners.h"

#include <cstddef>
#include <vector>

namespace ovd {

class IPendingChangeView;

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

    TEditableMibObject& GetItem(int index) const { return *FItems.at(static_cast<size_t>(index)); }
    int GetCount() const { return static_cast<int>(FItems.size()); }

    // A view learns nothing of the changes that exist when it registers: it reads them.
    void AddView(IPendingChangeView& view);
    void RemoveView(IPendingChangeView& view);

private:
    void TellViews(void (IPendingChangeView::*notification)(TEditableMibObject&), TEditableMibObject& object);

    std::vector<TEditableMibObject*> FItems;
    std::vector<IPendingChangeView*> FViews;
};

// Made on first use.
TGlobalPendingChangeList& GetGlobalPendingChangeList();
// At the application's end, and between tests.
void FreeGlobalPendingChangeList();

}  // namespace ovd
