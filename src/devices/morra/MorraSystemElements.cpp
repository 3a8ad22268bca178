/*
 * Ties named MIB entries of the unit to member pointers of two elements and works out the
 * battery's ratings from them. MibSpecAvailable fills the pointers and DestroyMibObjects hands the
 * same set back, so each pair of lists must stay in step. The parameters are configuration
 * objects, while the summary's are real-time ones, and each kind has its own release function.
 */
#include "devices/morra/MorraSystemElements.h"

#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"

#include <utility>

namespace ovd {

void TMorraSystemParameters::MibSpecAvailable()
{
    // Each pair holds the address of a field, so the assignment in the loop sets the member
    // itself. A field left out here stays null.
    for (auto [obj, name] : {std::pair{&SystemSerialNumber, "cid-System-Serial-Number"},
                             std::pair{&SystemLocation, "cid-System-Location"},
                             std::pair{&MorraSerialNumber, "cid-Morra-Serial-Number"},
                             std::pair{&TarselAddress, "cid-Morra-TarselP-Address"},
                             std::pair{&SoftwareVersion, "csys-Software-Version"},
                             std::pair{&HardwareVersion, "csys-Hardware-Version"},
                             std::pair{&ConfigurationName, "ci-Configuration-Name"},
                             std::pair{&InstallerNotes, "csp-Installer-Notes"},
                             std::pair{&OperatorNotes, "csp-Operator-Notes"},
                             std::pair{&RatedBlocCapacity, "csp-Rated-Bloc-Capacity"},
                             std::pair{&BlocType, "csp-Bloc-Type"}})
        *obj = CreateConfigObject(QString::fromLatin1(name));
}

void TMorraSystemParameters::DestroyMibObjects()
{
    // Goes through the field addresses, not their values; a field added to MibSpecAvailable
    // belongs here too.
    ReleaseConfig2Objects(*this, {&SystemSerialNumber, &SystemLocation, &MorraSerialNumber, &TarselAddress,
                                  &SoftwareVersion, &HardwareVersion, &ConfigurationName, &InstallerNotes,
                                  &OperatorNotes, &RatedBlocCapacity, &BlocType});
}

int TMorraSystemParameters::GetRatedBlocCapacity() const
{
    // Gives 0 before MibSpecAvailable has made the object, so callers need no null check of their
    // own.
    return RatedBlocCapacity ? RatedBlocCapacity->GetIntegerValue() : 0;
}

int TMorraSystemParameters::GetRatedBatteryCapacity() const
{
    // Parallel strings add their capacity: blocs of 100 Ah in 4 strings give 400 Ah. The result is
    // 0 when the rating or the string count is 0.
    return GetRatedBlocCapacity() * Morra.GetNumberOfStrings();
}

void TMorraSummary::MibSpecAvailable()
{
    MakeRealTime2Objects(*this, {{&AmbientTemperature, QStringLiteral("rana-Ambient-Temperature")},
                                 {&SecondsOn, QStringLiteral("rsv-Seconds-On")},
                                 {&EstimatedCapacity, QStringLiteral("rsb-Battery-Estimated-Capacity")},
                                 {&PreciseCapacity, QStringLiteral("rsb-Battery-Precise-Capacity")},
                                 {&StateOfHealth, QStringLiteral("rsb-Battery-State-Of-Health")},
                                 {&ReserveCharge, QStringLiteral("rsb-Battery-Reserve-Charge")},
                                 {&ReserveTime, QStringLiteral("rsb-Battery-Reserve-Time")}});
}

void TMorraSummary::DestroyMibObjects()
{
    ReleaseRealTime2Objects(*this, {&AmbientTemperature, &SecondsOn, &EstimatedCapacity, &PreciseCapacity,
                                    &StateOfHealth, &ReserveCharge, &ReserveTime});
}

}  // namespace ovd
