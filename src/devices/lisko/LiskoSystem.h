#pragma once
// The controller's identity and site items for the system-identity page, read once per binding;
// the float voltage and current, read at every real-time poll and used by other elements and
// pages; and the command that restores the controller's default configuration.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class TLiskoSystem : public TLiskoElement {
public:
    using TLiskoElement::TLiskoElement;
    ~TLiskoSystem() override;

    void MibSpecAvailable() override;
    void ConfigAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // The installation date ("YYYYMMDDhhmm" on the device) in the computer's date and time format;
    // "Invalid" for any other text.
    QString GetInstallationDateText() const;
    // Writes the interface file's default of the default-configuration item.
    void SetDefaultConfiguration();
    bool IsSettingDefaults() const { return SettingDefaults; }

    std::unique_ptr<TMibObject> SiteId;
    std::unique_ptr<TMibObject> ExtraByte;
    std::unique_ptr<TMibObject> InstallationDate;
    bool IdentityRegistered = false;
    std::unique_ptr<TMibObject> DefaultConfiguration;
    TCommandHandle DefaultsHandle = 0;
    bool SettingDefaults = false;
    std::unique_ptr<TMibObject> FloatVoltage;
    std::unique_ptr<TMibObject> FloatCurrent;
    std::unique_ptr<TMibObject> SerialNumber;
    std::unique_ptr<TMibObject> Manufacturer;
    std::unique_ptr<TMibObject> Model;
    std::unique_ptr<TMibObject> SiteIdentity;
    std::unique_ptr<TMibObject> Location;
    std::unique_ptr<TMibObject> CustomerCode;

private:
    // The nine objects read once per binding, in the order they are registered.
    std::vector<TMibObject*> IdentityObjects() const;
    void DefaultsEnded();

    TLifeToken FLife;
};

// The text of an installation date, or "Invalid".
QString LiskoInstallationDateText(const QString& text);

}  // namespace ovd
