#pragma once
// The Fyrna batteries element: cells per string and capacity, battery current and temperature,
// the controller's internal values 1 and 2, and the discharged condition.

#include "devices/fyrna/FyrnaElement.h"

#include <array>

namespace ovd {

class TFyrnaBatteries : public TFyrnaElement {
public:
    enum TObject {
        boCellsPerString,
        boTotalCapacity,
        boBatteryCurrent,
        boBatteryTemperature,
        boInternalValue1,
        boInternalValue2,
        boDischargedCondition,
        boCount
    };

    using TFyrnaElement::TFyrnaElement;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override { Objects.fill(nullptr); }

    TMibObject* Object(TObject which) const { return Objects[which]; }

private:
    std::array<TMibObject*, boCount> Objects{};
};

}  // namespace ovd
