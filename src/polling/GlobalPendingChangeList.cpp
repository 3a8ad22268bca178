#include "polling/GlobalPendingChangeList.h"

#include "polling/PendingChangeView.h"
#include "polling/RpsPendingChangeList.h"
#include "mib/EditableMibObject.h"

#include <algorithm>
#include <memory>

namespace ovd {

namespace {

std::unique_ptr<TGlobalPendingChangeList>& Instance()
{
    static std::unique_ptr<TGlobalPendingChangeList> instance;
    return instance;
}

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
    if (GetPendingChangeRegistry() == this)
        SetPendingChangeRegistry(nullptr);
}

void TGlobalPendingChangeList::Add(TEditableMibObject& object)
{
    FItems.push_back(&object);
    if (TRpsPendingChangeList* deviceList = DeviceListOf(object))
        deviceList->Add(object);
    TellViews(&IPendingChangeView::PendingChangeAdded, object);
}

void TGlobalPendingChangeList::Remove(TEditableMibObject& object)
{
    const auto it = std::find(FItems.begin(), FItems.end(), &object);
    if (it != FItems.end())
        FItems.erase(it);
    if (TRpsPendingChangeList* deviceList = DeviceListOf(object))
        deviceList->Remove(object);
    if (IEditableObjectOwner* rps = object.GetRps())
        rps->NotifyValuesChanged();
    TellViews(&IPendingChangeView::PendingChangeRemoved, object);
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

void FreeGlobalPendingChangeList()
{
    Instance().reset();
}

}  // namespace ovd
