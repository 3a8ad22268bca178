#pragma once
// The Fyrna voltages element: the voltage limits, the system voltage and the rectifiers' power,
// utilisation and capacity as the controller reports them or as they follow from current and
// voltage.

#include "devices/fyrna/FyrnaElement.h"

#include <array>

namespace ovd {

class TFyrnaBatteries;
class TFyrnaLoad;

class TFyrnaVoltages : public TFyrnaElement {
public:
    enum TObject {
        voMaxVoltage,
        voMinVoltage,
        voFloatVoltage,
        voSystemVoltage,
        voInternalValue5,
        voRectifierPower,
        voRectifierUtilisation,
        voCount
    };

    // The load and batteries elements supply the currents.
    TFyrnaVoltages(IFyrnaDevice& device, const TFyrnaLoad& load, const TFyrnaBatteries& batteries);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override { Objects.fill(nullptr); }

    TMibObject* Object(TObject which) const { return Objects[which]; }
    // Volts; 0 when not finite.
    float GetSystemVoltage() const;
    // Load plus battery current, each non-finite value counting as 0.
    float GetRectifierCurrent() const;
    // Kilowatts.
    float GetRectifierPower() const;
    // Percent of the capacity.
    float GetRectifierUtilisation() const;
    // Kilowatts.
    float GetRectifierCapacity() const;

private:
    const TFyrnaLoad& FLoad;
    const TFyrnaBatteries& FBatteries;
    std::array<TMibObject*, voCount> Objects{};
};

// The object's real value; 0 when it is missing, unset or not finite.
float FiniteValue(const TMibObject* obj);

}  // namespace ovd
