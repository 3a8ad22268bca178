#include "devices/ryndo/hesta/HestaElements.h"

#include "devices/ryndo/hesta/HestaRps.h"

namespace ovd {

THestaSystem::THestaSystem(THesta& rps) : TRyndoSystem(rps), Hesta(rps) {}

TRyndoSystemNames THestaSystem::GetNames() const
{
    const bool severities = Hesta.UsesSeverities();
    return {
        .SystemType = QStringLiteral("cIdentityReadWrite-System-Type"),
        .SystemSerialNumber = QStringLiteral("cIdentityReadWrite-System-Serial-Number"),
        .SystemLocation = QStringLiteral("cIdentityReadWrite-System-Location"),
        .SiteName = QStringLiteral("cIdentityReadWrite-Site-Name"),
        .SiteAddress = QStringLiteral("cIdentityReadWrite-Site-Address"),
        .Contact = QStringLiteral("c-Contact"),
        .SiteNotes = QStringLiteral("c-Site-Notes"),
        .RunUpDate = QStringLiteral("cIdentityReadWrite-Run-Up-Date"),
        .SerialNumber = severities ? QStringLiteral("cIdentityReadWrite-Serial-Number")
                                   : QStringLiteral("cIdentityReadWrite-Serial-No"),
        .ConfigurationName = QStringLiteral("cConfigItems2-Configuration-Name"),
        .SoftwareVersion = severities ? QStringLiteral("rIdentityReadOnly-Software-Version")
                                      : QStringLiteral("rIdentityReadOnly-SW-Version"),
        .HardwareVersion = QStringLiteral("cIdentityReadWrite-HW-Version"),
        .AuxTemperature = QStringLiteral("rDynamics-Auxiliary-Temperature"),
        .AccessLevel = QStringLiteral("r-Remote-Access-Level"),
        .AccessLevelPolled = false,
        .LoginObject = QStringLiteral("r-Remote-Access-Login"),
        .SecondsOn = {},
    };
}

}  // namespace ovd
