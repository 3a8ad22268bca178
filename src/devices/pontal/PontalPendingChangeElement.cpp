/*
 * Holds the edits made to member channels and deals them out on a download. The pending list is
 * sorted into one list per owning device id, then each member that is a channel source gets the
 * list under its own id. Nothing is taken off the pending list here.
 */
#include "devices/pontal/PontalPendingChangeElement.h"

#include "devices/framework/PontalChannels.h"
#include "devices/pontal/PontalParts.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectList.h"
#include "polling/RpsPendingChangeList.h"

#include <map>

namespace ovd {

TPontalPendingChangeElement::TPontalPendingChangeElement(TPontalParts& pontal)
    : TPontalElement(pontal), PendingChanges(std::make_unique<TRpsPendingChangeList>())
{
}

TPontalPendingChangeElement::~TPontalPendingChangeElement() = default;

void TPontalPendingChangeElement::SendPendingChanges()
{
    if (PendingChanges->GetCount() == 0)
        return;
    // One list per owning device, in the pending list's order.
    std::map<int, std::unique_ptr<TMibObjectList>> byOwner;
    for (int i = 0; i < PendingChanges->GetCount(); ++i) {
        TEditableMibObject& obj = PendingChanges->GetItem(i);
        // The first object of a device creates its empty entry, which the test below then fills.
        std::unique_ptr<TMibObjectList>& list = byOwner[obj.GetRpsId()];
        if (!list)
            list = std::make_unique<TMibObjectList>();
        list->Add(&obj);
    }
    for (int i = 0; i < Pontal.GetMemberCount(); ++i) {
        IPontalChannelSource* source = Pontal.GetMemberSource(i);
        // A member without a source gets the end iterator, so it is skipped just like a member
        // with no changes.
        auto it = source ? byOwner.find(Pontal.GetMember(i)->RpsId) : byOwner.end();
        if (it != byOwner.end())
            source->AddPendingChanges(*it->second);
    }
}

bool TPontalPendingChangeElement::IsSendingPendingChanges() const
{
    for (int i = 0; i < Pontal.GetMemberCount(); ++i)
        if (Pontal.GetMemberSource(i) && Pontal.GetMember(i)->IsSendingPendingChanges())
            return true;
    return false;
}

}  // namespace ovd
