#pragma once
// The Pontal's pending changes: the editable objects of member channels edited on its pages. A
// download hands each member its own changes, in member order; the member's pending-change
// element writes them to its device.

#include "devices/pontal/PontalElement.h"

#include <memory>

namespace ovd {

class TRpsPendingChangeList;

class TPontalPendingChangeElement : public TPontalElement {
public:
    explicit TPontalPendingChangeElement(TPontalParts& pontal);
    ~TPontalPendingChangeElement() override;

    TRpsPendingChangeList& GetPendingChangeList() const { return *PendingChanges; }
    // Changes of devices that are no longer members stay unsent.
    void SendPendingChanges();
    // Some member is writing.
    bool IsSendingPendingChanges() const;

private:
    std::unique_ptr<TRpsPendingChangeList> PendingChanges;
};

}  // namespace ovd
