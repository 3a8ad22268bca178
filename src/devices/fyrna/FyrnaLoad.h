#pragma once
// The Fyrna load element: the load current.

#include "devices/fyrna/FyrnaElement.h"

namespace ovd {

class TFyrnaLoad : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override { LoadCurrent = nullptr; }

    // "rana-Load-Current"; null before the interface is loaded.
    TMibObject* LoadCurrent = nullptr;
};

}  // namespace ovd
