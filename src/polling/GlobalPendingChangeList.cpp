/*
 * Pairs every object that has a pending change with the device list it joined, and passes
 * additions and removals on to that list and to the registered views. Both lists are updated
 * before the views are told, so a view that reads them back finds the new state. Entries and views
 * are raw pointers that this list does not own: an object has to leave before it is destroyed, and
 * a view has to call RemoveView.
 */
#include "polling/GlobalPendingChangeList.h"

#include "polling/PendingChangeView.h"
#include "polling/RpsPendingChangeList.h"
#include "mib/EditableMibObject.h"

#include <algorithm>
#include <memory>

namespace ovd {

namespace {

// The pointer is handed out by reference so that the three functions at the end of the file can
// make, look up and reset the same one.
std::unique_ptr<TGlobalPendingChangeList>& Instance()
{
    static std::unique_ptr<TGlobalPendingChangeList> instance;
    return instance;
}

// Null when the object has no device; callers then skip the device's list.
TRpsPendingChangeList* DeviceListOf(const TEditableMibObject& object)
{
    IEditableObjectOwner* rps = object.GetRps();
    return rps ? rps->GetPendingChangeList() : nullptr;
}

}  // namespace

TGlobalPendingChangeList::TGlobalPendingChangeList()
{
    SetPendingChangeRegistry(this);
}

TGlobalPendingChangeList::~TGlobalPendingChangeList()
{
    // If another list has registered since, its registration is left in place.
    if (GetPendingChangeRegistry() == this)
        SetPendingChangeRegistry(nullptr);
}

std::vector<TGlobalPendingChangeList::TEntry>::iterator TGlobalPendingChangeList::Find(const TEditableMibObject& object)
{
    return std::find_if(FItems.begin(), FItems.end(), [&object](const TEntry& e) { return e.Object == &object; });
}

void TGlobalPendingChangeList::Add(TEditableMibObject& object)
{
    TRpsPendingChangeList* deviceList = DeviceListOf(object);
    FItems.push_back({&object, deviceList});
    if (deviceList)
        deviceList->Add(object);
    TellViews(&IPendingChangeView::PendingChangeAdded, object);
}

// The device list recorded by Add is used where there is an entry; the device is asked for its
// list only when there is none. The views are told in both cases, whereas Forget stays silent
// about an object that is not listed.
void TGlobalPendingChangeList::Remove(TEditableMibObject& object)
{
    TRpsPendingChangeList* deviceList = nullptr;
    if (const auto it = Find(object); it != FItems.end()) {
        deviceList = it->DeviceList;
        FItems.erase(it);
    } else {
        deviceList = DeviceListOf(object);
    }
    if (deviceList)
        deviceList->Remove(object);
    if (IEditableObjectOwner* rps = object.GetRps())
        rps->NotifyValuesChanged();
    TellViews(&IPendingChangeView::PendingChangeRemoved, object);
}

void TGlobalPendingChangeList::Forget(TEditableMibObject& object)
{
    const auto it = Find(object);
    if (it == FItems.end())
        return;
    // Copied out first, because the erase invalidates the iterator.
    TRpsPendingChangeList* deviceList = it->DeviceList;
    FItems.erase(it);
    if (deviceList)
        deviceList->Remove(object);
    TellViews(&IPendingChangeView::PendingChangeRemoved, object);
}

// Entries are matched by the list's address as recorded in Add. The list being freed is not called
// to drop the objects.
void TGlobalPendingChangeList::DeviceListFreed(const TRpsPendingChangeList& deviceList)
{
    std::vector<TEditableMibObject*> leaving;
    std::erase_if(FItems, [&](const TEntry& e) {
        if (e.DeviceList != &deviceList)
            return false;
        leaving.push_back(e.Object);
        return true;
    });
    // The list is gone before any view hears of it, so that what a view does reaches a list
    // without those objects.
    for (TEditableMibObject* object : leaving) {
        object->ResetState();
        TellViews(&IPendingChangeView::PendingChangeRemoved, *object);
    }
}

void TGlobalPendingChangeList::ItemChanged(TEditableMibObject& object)
{
    TellViews(&IPendingChangeView::PendingChangeChanged, object);
}

void TGlobalPendingChangeList::TellViews(void (IPendingChangeView::*notification)(TEditableMibObject&),
                                         TEditableMibObject& object)
{
    // By position: a view that closes while it is told leaves the list without a dangling entry.
    for (size_t i = 0; i < FViews.size(); ++i)
        (FViews[i]->*notification)(object);
}

void TGlobalPendingChangeList::AddView(IPendingChangeView& view)
{
    FViews.push_back(&view);
}

void TGlobalPendingChangeList::RemoveView(IPendingChangeView& view)
{
    const auto it = std::find(FViews.begin(), FViews.end(), &view);
    if (it != FViews.end())
        FViews.erase(it);
}

TGlobalPendingChangeList& GetGlobalPendingChangeList()
{
    if (!Instance())
        Instance() = std::make_unique<TGlobalPendingChangeList>();
    return *Instance();
}

TGlobalPendingChangeList* FindGlobalPendingChangeList()
{
    return Instance().get();
}

void FreeGlobalPendingChangeList()
{
    // reset empties the pointer before it deletes the list, so FindGlobalPendingChangeList already
    // returns null while the destructor runs. A later GetGlobalPendingChangeList makes a new list,
    // without items or views.
    Instance().reset();
}

}  // namespace ovd
