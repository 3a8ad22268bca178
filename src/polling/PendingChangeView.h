#pragma once
// What the global pending-change list tells an open pending-change view; the view implements it
// and registers itself while it is open.

namespace ovd {

class TEditableMibObject;

class IPendingChangeView {
public:
    virtual ~IPendingChangeView() = default;
    // The view adds the change when it belongs to one of its devices.
    virtual void PendingChangeAdded(TEditableMibObject& change) = 0;
    // The change's state or attributes changed.
    virtual void PendingChangeChanged(TEditableMibObject& change) = 0;
    virtual void PendingChangeRemoved(TEditableMibObject& change) = 0;
};

}  // namespace ovd
