#include "devices/ryndo/kemba/KembaElements.h"

namespace ovd {

TRyndoSystemNames TKembaSystem::GetNames() const
{
    return {
        .SystemType = QStringLiteral("cIdentityReadWrite-System-Type"),
        .SystemSerialNumber = QStringLiteral("cIdentityReadWrite-System-Serial-Number"),
        .SystemLocation = QStringLiteral("cIdentityReadWrite-System-Location"),
        .SiteName = QStringLiteral("cIdentityReadWrite-Site-Name"),
        .SiteAddress = QStringLiteral("cIdentityReadWrite-Site-Address"),
        .Contact = QStringLiteral("c-Contact"),
        .SiteNotes = QStringLiteral("c-Site-Notes"),
        .RunUpDate = QStringLiteral("rIdentityReadOnly-Run-Up-Date"),
        .SerialNumber = QStringLiteral("rIdentityReadOnly-Serial-Number"),
        .ConfigurationName = QStringLiteral("cConfig2-Configuration-Name"),
        .SoftwareVersion = QStringLiteral("rIdentityReadOnly-Software-Version"),
        .HardwareVersion = QStringLiteral("rIdentityReadOnly-Hardware-Version"),
        .AuxTemperature = {},
        .AccessLevel = QStringLiteral("r-Remote-Access-Level"),
        .AccessLevelPolled = false,
        .LoginObject = QStringLiteral("r-Remote-Access-Login"),
        .SecondsOn = {},
    };
}

}  // namespace ovd
