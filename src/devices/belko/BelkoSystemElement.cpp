/*
 * Fetches the MIB objects for the Belko's identity and system values, and works out when the
 * controller last started. Once the MIB spec is available the objects are split into a
 * configuration group and real-time group 2; each arrival or change of the second group recomputes
 * the start time. DestroyMibObjects walks the two lists in the header, so an object fetched here
 * must also stand in the list of its group.
 */
#include "devices/belko/BelkoSystemElement.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

void TBelkoSystem::MibSpecAvailable()
{
    Location = CreateConfigObject(QStringLiteral("cid-System-Location"));
    SerialNumber = CreateConfigObject(QStringLiteral("cid-Belko-Serial-Number"));
    Address = CreateConfigObject(QStringLiteral("cid-Belko-Address"));
    ConfigurationName = CreateConfigObject(QStringLiteral("ci-Configuration-Name"));
    BaudRate = CreateConfigObject(QStringLiteral("cid-Baud-Rate"));
    HostData = CreateEditableObject(QStringLiteral("csys-Host-Data"));
    // Each pair holds the address of a member and its MIB name, so one loop can fill the members
    // and register them for polling.
    for (auto [obj, name] : {std::pair{&SystemType, "cid-System-Type"},
                             std::pair{&SystemSerialNumber, "cid-System-Serial-Number"},
                             std::pair{&SoftwareVersion, "csys-Software-Version"},
                             std::pair{&HardwareVersion, "csys-Hardware-Version"},
                             std::pair{&RunUpDate, "csys-Run-Up-Date"}, std::pair{&AuxTemperature, "rana-Aux-Temp"},
                             std::pair{&SecondsOn, "rsv-Seconds-On"},
                             std::pair{&OperatingMode, "rsv-Operating-Mode"}}) {
        // The identity items are taken from the device's list and polled with the live values.
        *obj = GetMibObject(MibObjectClassOf<TMibObject>(), QString::fromLatin1(name));
        RegisterRealTime2Object(*obj);
    }
}

void TBelkoSystem::DestroyMibObjects()
{
    for (TMibObject** obj : ConfigObjects()) {
        // The lists hold addresses of members, and a member may still be null if the spec never
        // became available. Only objects that exist are unregistered, and that happens before
        // their release.
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    for (TMibObject** obj : RealTimeObjects()) {
        if (*obj)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
}

void TBelkoSystem::ComputeLastResetTime()
{
    // TDateTime counts in days, so the seconds are divided by 86400: 43200 seconds on puts the
    // start half a day before now. While seconds-on is unread, the earlier result stays, at first
    // 0.
    if (SecondsOn && SecondsOn->GetValueIsSet())
        LastResetTime = NowDateTime() - SecondsOn->GetCardinalValue() / kSecondsPerDay;
}

}  // namespace ovd
