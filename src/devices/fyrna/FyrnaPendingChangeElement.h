#pragma once
// The Fyrna model's pending-change element: the device's pending changes, the rules over its
// editable objects (from the device's configuration interface), and their download.

#include "devices/fyrna/FyrnaElement.h"
#include "polling/PendingChangeWriter.h"

namespace ovd {

class TFyrnaPendingChangeElement : public TWriterPendingChangeElement<TFyrnaElement> {
public:
    explicit TFyrnaPendingChangeElement(IFyrnaDevice& device);
    void MibSpecAvailable() override;
};

}  // namespace ovd
