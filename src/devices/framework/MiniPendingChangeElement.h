#pragma once
// The Mini family's pending-change element, as far as the device base needs it: it collects the
// device's editable objects and answers for the device's pending changes. Downloading them is not
// built yet: the list stays empty, nothing is written or cancelled and no rule is adopted.

#include "devices/framework/MiniElement.h"
#include "devices/framework/RpsPendingChangeList.h"

#include <vector>

namespace ovd {

class TEditableMibObject;

class TMiniPendingChangeElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;

    void DestroyMibObjects() override { EditableList.clear(); }

    // Every editable object the device's elements create.
    void AddEditableObject(TEditableMibObject& obj) { EditableList.push_back(&obj); }
    TRpsPendingChangeList& GetPendingChangeList() { return PendingChangeList; }
    void WritePendingChanges() {}
    bool IsWriting() const { return false; }
    bool IsWriteStarted() const { return false; }
    void CancelPendingChanges() {}
    void CancelWrite() {}
    // Hands the device's objects to the interface's rules.
    void AdoptRuleObjects() {}

    std::vector<TEditableMibObject*> EditableList;

private:
    TRpsPendingChangeList PendingChangeList;
};

}  // namespace ovd
