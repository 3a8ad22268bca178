/*
 * Binds a model's identity items to the fields under the names GetNames gives, and works out the
 * power-on time from the seconds-on count. MibSpecAvailable has to come first; after that a
 * real-time group 2 event updates PowerOnTime from the count's latest value.
 */
#include "devices/ryndo/common/RyndoSystem.h"

#include "mib/MibObject.h"

namespace ovd {

TDateTime PowerOnTimeAt(TDateTime now, const TMibObject& secondsOn)
{
    constexpr double kSecondsPerDay = 86400;
    // The count is unsigned on the device: a value past 2^31 is not a negative one.
    const std::uint32_t seconds = secondsOn.GetCardinalValue();
    // A TDateTime counts in days: 43200 seconds give 0.5, so the result is twelve hours before
    // now.
    return now - seconds / kSecondsPerDay;
}

TRyndoSystemNames IdentityReadWriteNames()
{
    // Fields not set here stay empty for the model to fill in, such as the access level and the
    // log-in object.
    TRyndoSystemNames names;
    names.SystemType = QStringLiteral("cIdentityReadWrite-System-Type");
    names.SystemSerialNumber = QStringLiteral("cIdentityReadWrite-System-Serial-Number");
    names.SystemLocation = QStringLiteral("cIdentityReadWrite-System-Location");
    names.SiteName = QStringLiteral("cIdentityReadWrite-Site-Name");
    names.SiteAddress = QStringLiteral("cIdentityReadWrite-Site-Address");
    names.Contact = QStringLiteral("c-Contact");
    names.SiteNotes = QStringLiteral("c-Site-Notes");
    return names;
}

void TRyndoSystem::MibSpecAvailable()
{
    // The table below points into this local copy, so it has to stay alive through the loop.
    const TRyndoSystemNames names = GetNames();
    // Every identity item is a configuration object, the read-only ones too.
    const std::pair<TMibObject**, const QString*> identity[] = {
        {&SystemType, &names.SystemType},
        {&SystemSerialNumber, &names.SystemSerialNumber},
        {&SystemLocation, &names.SystemLocation},
        {&SiteName, &names.SiteName},
        {&SiteAddress, &names.SiteAddress},
        {&Contact, &names.Contact},
        {&SiteNotes, &names.SiteNotes},
        {&RunUpDate, &names.RunUpDate},
        {&SerialNumber, &names.SerialNumber},
        {&ConfigurationName, &names.ConfigurationName},
        {&SoftwareVersion, &names.SoftwareVersion},
        {&HardwareVersion, &names.HardwareVersion},
    };
    for (const auto& [field, name] : identity)
        BindConfig(*field, *name);
    if (!names.AuxTemperature.isEmpty())
        BindRealTime2(AuxTemperature, names.AuxTemperature);
    if (names.AccessLevelPolled)
        BindRealTime2(AccessLevel, names.AccessLevel);
    else
        BindRealTime(AccessLevel, names.AccessLevel);
    BindRealTime(LoginObject, names.LoginObject);
    if (!names.SecondsOn.isEmpty())
        BindRealTime1(SecondsOn, names.SecondsOn);
}

void TRyndoSystem::UpdatePowerOnTime()
{
    // Without a value the last power-on time stays as it is, or 0 if there was none.
    if (SecondsOn && SecondsOn->GetValueIsSet())
        PowerOnTime = PowerOnTimeAt(Now(), *SecondsOn);
}

}  // namespace ovd
