#pragma once
// The Lisko's temperature compensation: the controller moves its float voltage by a slope (in
// millivolts a degree) times the battery temperature's distance from a reference, at most 10
// degrees either way. Temperatures stay in the device's unit (degrees Celsius); only the Display
// operations give them in the user's scale, as the pages show them.

#include "devices/lisko/LiskoControlElement.h"

#include <memory>

namespace ovd {

class TLiskoTemperatureCompensation : public TLiskoControlElement {
public:
    // How far from the reference the compensation follows the temperature.
    static constexpr float kMaxDeviation = 10.0f;

    using TLiskoControlElement::TLiskoControlElement;
    ~TLiskoTemperatureCompensation() override;

    bool IsActive() const override { return IsEnabled(); }
    // Active while enabled, else disabled.
    std::uint8_t GetControlState() const override { return IsEnabled() ? csActive : csDisabled; }
    QString GetProcessName() const override;

    void MibSpecAvailable() override;
    // Then the slope's range by the system voltage.
    void RpsRegistered() override;
    void DestroyMibObjects() override;

    // The reference temperature plus and minus 10, in the device's unit and in the user's scale.
    float TMax() const;
    float TMin() const;
    float DisplayTMax() const;
    float DisplayTMin() const;
    // Millivolts: the slope times the temperature's distance from the reference, that distance
    // held to 10 either way (a temperature that is not a number counts as 10 below).
    float CompensationVoltage(float temperature) const;

    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TFreeRangingEditableMibObject> Slope;
    std::unique_ptr<TEditableMibObject> ReferenceTemperature;
    std::unique_ptr<TEditableMibObject> AlarmTracking;

private:
    float Reference() const;
};

}  // namespace ovd
