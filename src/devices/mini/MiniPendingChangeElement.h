#pragma once
// The Mini family's pending-change element: the device's pending changes, the rules over its
// editable objects (from the device's interface), and their download.

#include "devices/mini/MiniElement.h"
#include "polling/PendingChangeWriter.h"

namespace ovd {

class TMiniPendingChangeElement : public TWriterPendingChangeElement<TMiniElement> {
public:
    explicit TMiniPendingChangeElement(TMiniRps& rps);
    void MibSpecAvailable() override;
};

}  // namespace ovd
