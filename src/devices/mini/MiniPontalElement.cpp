/*
 * Connects a channel element's editable objects to two places: the owner that hears of their
 * changes, and the pending-change element that writes them to the device.
 */
#include "devices/mini/MiniPontalElement.h"

#include "devices/mini/MiniPontal.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"
#include "mib/EditableMibObject.h"

namespace ovd {

TMiniPontalElement::TMiniPontalElement(TMiniPontal& rps) : TMiniElement(rps), Member(rps) {}

void TMiniPontalElement::BindEditableObject(TEditableMibObject& obj)
{
    // The owner is chosen at the moment of the call. The RpsId below is the member's in both
    // cases, so a change held by the Pontal still tells which device it is for.
    if (Member.Pontal)
        obj.SetRps(Member.Pontal->GetEditableOwner());
    else
        obj.SetRps(&Member);
    obj.SetRpsId(Member.RpsId);
}

void TMiniPontalElement::AddToPendingChanges(TMibObject* obj)
{
    // Does nothing for a null object or before the pending-change element exists, so callers can
    // pass optional objects unchecked.
    if (TMiniPontalPendingChangeElement* element = Member.PontalPendingChange(); element && obj)
        element->AddChannelObject(*obj);
}

void TMiniPontalElement::AddRealTimeToPendingChanges(TEditableRealTimeObject* pair)
{
    if (TMiniPontalPendingChangeElement* element = Member.PontalPendingChange(); element && pair)
        element->AddRealTimeObject(*pair);
}

void TMiniPontalElement::RemoveFromPendingChanges(TMibObject* obj, bool ownObject)
{
    if (TMiniPontalPendingChangeElement* element = Member.PontalPendingChange(); element && obj)
        element->ForgetChannelObject(*obj, ownObject);
}

void TMiniPontalElement::RemoveRealTimeFromPendingChanges(TEditableRealTimeObject* pair)
{
    if (TMiniPontalPendingChangeElement* element = Member.PontalPendingChange(); element && pair)
        element->RemoveRealTimeObject(*pair);
}

}  // namespace ovd
