/*
 * Builds the list of item names for the Hesta's identity element. The shared identity names come
 * first and the Hesta's own are then written over them, with two of them chosen by whether the
 * interface grades alarms by severity.
 */
#include "devices/ryndo/hesta/HestaElements.h"

#include "devices/ryndo/hesta/HestaRps.h"

namespace ovd {

THestaSystem::THestaSystem(THesta& rps) : TRyndoSystem(rps), Hesta(rps) {}

TRyndoSystemNames THestaSystem::GetNames() const
{
    const bool severities = Hesta.UsesSeverities();
    // This has to precede the assignments below, since it fills the whole struct and would undo
    // them.
    TRyndoSystemNames names = IdentityReadWriteNames();
    names.RunUpDate = QStringLiteral("cIdentityReadWrite-Run-Up-Date");
    // Version 137 gives cIdentityReadWrite-Serial-Number, version 135 the shorter Serial-No; the
    // software version below switches on the same test.
    names.SerialNumber = severities ? QStringLiteral("cIdentityReadWrite-Serial-Number")
                                    : QStringLiteral("cIdentityReadWrite-Serial-No");
    names.ConfigurationName = QStringLiteral("cConfigItems2-Configuration-Name");
    names.SoftwareVersion = severities ? QStringLiteral("rIdentityReadOnly-Software-Version")
                                       : QStringLiteral("rIdentityReadOnly-SW-Version");
    names.HardwareVersion = QStringLiteral("cIdentityReadWrite-HW-Version");
    names.AuxTemperature = QStringLiteral("rDynamics-Auxiliary-Temperature");
    names.AccessLevel = QStringLiteral("r-Remote-Access-Level");
    names.LoginObject = QStringLiteral("r-Remote-Access-Login");
    return names;
}

}  // namespace ovd
