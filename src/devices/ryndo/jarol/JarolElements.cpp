/*
 * Tells the shared system element which MIB objects hold the Jarol's identity, versions, access
 * level, login and running time.
 */
#include "devices/ryndo/jarol/JarolElements.h"

namespace ovd {

TRyndoSystemNames TJarolSystem::GetNames() const
{
    // The access level is marked as polled. SecondsOn names the running-time object that
    // JarolNextStartText combines with the power-on time, so the battery test and equalise texts
    // depend on it too.
    return {
        .SystemType = QStringLiteral("cSystemId-System-Type"),
        .SystemSerialNumber = QStringLiteral("cSystemId-System-Serial-Number"),
        .SystemLocation = QStringLiteral("cSystemId-System-Location"),
        .SiteName = QStringLiteral("cSystemId-Site-Name"),
        .SiteAddress = QStringLiteral("cSystemId-Site-Address"),
        .Contact = QStringLiteral("c-Contact"),
        .SiteNotes = QStringLiteral("c-Site-Notes"),
        .RunUpDate = QStringLiteral("r-Run-Up-Date"),
        .SerialNumber = QStringLiteral("r-Serial-Number"),
        .ConfigurationName = QStringLiteral("c-Configuration-Name"),
        .SoftwareVersion = QStringLiteral("r-Software-Version"),
        .HardwareVersion = QStringLiteral("r-Hardware-Version"),
        .AuxTemperature = QStringLiteral("rSystemAnalogs-Auxiliary-Temperature"),
        .AccessLevel = QStringLiteral("r-Serial-Access-Level"),
        .AccessLevelPolled = true,
        .LoginObject = QStringLiteral("r-Login"),
        .SecondsOn = QStringLiteral("r-Seconds-On"),
    };
}

}  // namespace ovd
