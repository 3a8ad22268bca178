#pragma once
// What the framework's Fyrna elements need of the Fyrna model, which lives above the framework:
// the device behind a narrow interface that the Fyrna device implements, and the element base of
// every Fyrna element with the model's two configuration notifications.

#include "devices/framework/ModelElement.h"

namespace ovd {

class TIMibSpec;
class TRps;

class IFyrnaDevice {
public:
    virtual ~IFyrnaDevice() = default;
    virtual TRps& AsRps() = 0;
    // The loaded configuration interface; null before the identity is known.
    virtual TIMibSpec* GetConfigMibSpec() const = 0;
};

class TFyrnaElement : public TModelElement {
public:
    explicit TFyrnaElement(IFyrnaDevice& device);
    TFyrnaElement(const TFyrnaElement&) = delete;
    TFyrnaElement& operator=(const TFyrnaElement&) = delete;

    // Configuration group 2 was read for the first time, and read again changed.
    virtual void Config2Available() {}
    virtual void Config2Changed() {}

    IFyrnaDevice& Device;
    TRps& Rps;
};

}  // namespace ovd
