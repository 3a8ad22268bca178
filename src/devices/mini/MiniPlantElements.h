#pragma once
// The system-wide voltages and the load current of a Mini-family controller, under the same item
// names on the Belko and the Abrin, each bound while the device's interface is known.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TMiniVoltages : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TMiniVoltages() override { TMiniVoltages::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* MaxSystemVoltage = nullptr;
    TMibObject* MinSystemVoltage = nullptr;
    TMibObject* FloatVoltage = nullptr;
    TMibObject* OperatingVoltage = nullptr;
    TMibObject* TargetVoltage = nullptr;
    TMibObject* ControlVoltage = nullptr;
    TMibObject* BusVoltage = nullptr;
};

class TMiniLoad : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TMiniLoad() override { TMiniLoad::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* LoadCurrent = nullptr;
};

}  // namespace ovd
