#pragma once
// The identity element of the Hesta, Kemba and Jarol models: the same fields under each model's
// item names. The Jarol also reads its seconds-on count and keeps the power-on time from it.

#include "core/DateTime.h"
#include "devices/ryndo/common/RyndoElement.h"

#include <functional>

namespace ovd {

// The moment the device was switched on: now less its seconds-on count (read as unsigned).
TDateTime PowerOnTimeAt(TDateTime now, const TMibObject& secondsOn);

// A model's item names; an empty name binds nothing and leaves the field null.
struct TRyndoSystemNames {
    QString SystemType;
    QString SystemSerialNumber;
    QString SystemLocation;
    QString SiteName;
    QString SiteAddress;
    QString Contact;
    QString SiteNotes;
    QString RunUpDate;
    QString SerialNumber;
    QString ConfigurationName;
    QString SoftwareVersion;
    QString HardwareVersion;
    QString AuxTemperature;
    QString AccessLevel;
    // The access level is polled in real-time group 2, else read only by the log-in.
    bool AccessLevelPolled = false;
    QString LoginObject;
    QString SecondsOn;
};

// The identity texts the Hesta and the Kemba name alike (system type to site notes); the rest empty.
TRyndoSystemNames IdentityReadWriteNames();

class TRyndoSystem : public TRyndoElement {
public:
    explicit TRyndoSystem(TMiniRps& rps) : TRyndoElement(rps) {}

    void MibSpecAvailable() override;
    void RealTime2Available() override { UpdatePowerOnTime(); }
    void RealTime2Changed() override { UpdatePowerOnTime(); }

    // The names for the device's interface as it is loaded now.
    virtual TRyndoSystemNames GetNames() const = 0;

    TMibObject* SystemType = nullptr;
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* SystemLocation = nullptr;
    TMibObject* SiteName = nullptr;
    TMibObject* SiteAddress = nullptr;
    TMibObject* Contact = nullptr;
    TMibObject* SiteNotes = nullptr;
    TMibObject* RunUpDate = nullptr;
    TMibObject* SerialNumber = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* AuxTemperature = nullptr;
    TMibObject* AccessLevel = nullptr;
    TMibObject* LoginObject = nullptr;
    TMibObject* SecondsOn = nullptr;
    // 0 until a real-time group 2 read with a seconds-on count.
    TDateTime PowerOnTime = 0;
    // The clock of the power-on time; tests set their own.
    std::function<TDateTime()> Now = NowDateTime;

private:
    void UpdatePowerOnTime();
};

}  // namespace ovd
