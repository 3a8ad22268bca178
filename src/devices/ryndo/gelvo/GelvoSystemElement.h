#pragma once
// The Gelvo family's identity element: identity and system texts, the log-in and serial access
// level the device logs in with, the power-on time, and the rewrite of an empty or duplicate
// product serial number that [Polling] "Duplicate Serial Number Fix" asks for.

#include "core/DateTime.h"
#include "devices/ryndo/common/RyndoElement.h"

#include <functional>

namespace ovd {

class TGelvo;

class TGelvoSystem : public TRyndoElement {
public:
    explicit TGelvoSystem(TGelvo& rps);

    void MibSpecAvailable() override;
    // The serial-number fix.
    void Config2Available() override;
    void RealTime2Available() override { RealTime2Changed(); }
    void RealTime2Changed() override;

    TGelvo& Gelvo;
    // 0 until a real-time group 2 read with a seconds-on count.
    TDateTime RunUpTime = 0;
    TMibObject* SystemType = nullptr;
    TMibObject* SystemLocation = nullptr;
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* SiteName = nullptr;
    TMibObject* SiteAddress = nullptr;
    TMibObject* ProductSerialNumber = nullptr;
    TMibObject* SerialNumber = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* RunUpDate = nullptr;
    TMibObject* SecondsOn = nullptr;
    TMibObject* SerialAccessLevel = nullptr;
    // Null without password security.
    TMibObject* Login = nullptr;
    // Null unless the device has an auxiliary temperature input.
    TMibObject* AuxTemperature = nullptr;
    // The clock of the run-up time; tests set their own.
    std::function<TDateTime()> Now = NowDateTime;
};

}  // namespace ovd
