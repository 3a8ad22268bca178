/*
 * Supplies the object names from which the Kemba's system element reads its identity, access level
 * and login.
 */
#include "devices/ryndo/kemba/KembaElements.h"

namespace ovd {

TRyndoSystemNames TKembaSystem::GetNames() const
{
    // Has to come first: it sets the whole struct, and the lines below then add or replace single
    // names.
    TRyndoSystemNames names = IdentityReadWriteNames();
    names.RunUpDate = QStringLiteral("rIdentityReadOnly-Run-Up-Date");
    names.SerialNumber = QStringLiteral("rIdentityReadOnly-Serial-Number");
    names.ConfigurationName = QStringLiteral("cConfig2-Configuration-Name");
    names.SoftwareVersion = QStringLiteral("rIdentityReadOnly-Software-Version");
    names.HardwareVersion = QStringLiteral("rIdentityReadOnly-Hardware-Version");
    names.AccessLevel = QStringLiteral("r-Remote-Access-Level");
    names.LoginObject = QStringLiteral("r-Remote-Access-Login");
    return names;
}

}  // namespace ovd
