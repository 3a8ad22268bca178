#pragma once
// What an editable object needs of the subsystems above it: the device that owns it and the
// application-wide list of pending changes. The device framework implements and registers them.

namespace ovd {

class TEditableMibObject;
// The device's own list of its pending changes, defined by the device framework.
class TRpsPendingChangeList;

// The device that owns an editable object (the RPS base implements it).
class IEditableObjectOwner {
public:
    virtual ~IEditableObjectOwner() = default;
    // None for a device that keeps no pending changes.
    virtual TRpsPendingChangeList* GetPendingChangeList() = 0;
    // The device's pages repaint from its values.
    virtual void NotifyValuesChanged() = 0;
    // True while a download of the device's pending changes is queued or running.
    virtual bool IsSendingPendingChanges() const = 0;
};

// The application-wide list of every object that carries a pending change. Only the edit states
// write it, and an object's end: an object is a member exactly while its state is not the normal
// one and it exists.
class IPendingChangeRegistry {
public:
    virtual ~IPendingChangeRegistry() = default;
    virtual void Add(TEditableMibObject& object) = 0;
    virtual void Remove(TEditableMibObject& object) = 0;
    // The object's state or attributes changed.
    virtual void ItemChanged(TEditableMibObject& object) = 0;
    // The object is being destroyed, whatever its state: nothing may keep it. Its device may be
    // going too, so it is not asked for anything.
    virtual void Forget(TEditableMibObject& object) = 0;
};

// The global pending-change list registers itself when it is made and unregisters when freed;
// without one the edit states keep no list.
void SetPendingChangeRegistry(IPendingChangeRegistry* registry);
IPendingChangeRegistry* GetPendingChangeRegistry();

}  // namespace ovd
