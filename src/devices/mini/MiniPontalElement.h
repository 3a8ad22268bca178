#pragma once
// The element base of a Pontal member's elements: their editable objects belong to the device's
// Pontal when it has one, so that the Pontal's pages hear of their changes.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TEditableRealTimeObject;
class TMiniPontal;

class TMiniPontalElement : public TMiniElement {
public:
    explicit TMiniPontalElement(TMiniPontal& rps);

    void BindEditableObject(TEditableMibObject& obj) override;
    // The device's pending-change element writes them when the Pontal hands back their changes.
    void AddToPendingChanges(TMibObject* obj);
    void AddRealTimeToPendingChanges(TEditableRealTimeObject* pair);
    // Before the channel frees them; see TMiniPontalPendingChangeElement.
    void RemoveFromPendingChanges(TMibObject* obj, bool ownObject);
    void RemoveRealTimeFromPendingChanges(TEditableRealTimeObject* pair);

    TMiniPontal& Member;
};

}  // namespace ovd
