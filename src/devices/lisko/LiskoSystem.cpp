/*
 * Creates the controller's identity, float and default-configuration objects once the MIB
 * specification is available, and keeps their poll registrations in step with their lifetime. The
 * nine identity objects stay in the configuration poll until ConfigAvailable withdraws them, while
 * the float voltage and current stay in the real-time poll until teardown. ObjectsCreated and
 * IdentityRegistered record what teardown still has to undo. Restoring the defaults is a queued
 * write whose progress shows in SettingDefaults.
 */
#include "devices/lisko/LiskoSystem.h"

#include "core/Format.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoCommands.h"
#include "mib/MibObject.h"

#include <QDateTime>

namespace ovd {
namespace {

// The length of yyyyMMddHHmm: 4 + 2 + 2 + 2 + 2.
constexpr int kInstallationDateChars = 12;
const QString kDefaultConfigurationName = QStringLiteral("cd-Default-Configuration-Parameters");

}  // namespace

QString LiskoInstallationDateText(const QString& text)
{
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmm"));
    // Both tests must pass: "202403051430" becomes 5 March 2024, 14:30, while "202413011200" has
    // twelve characters but no month 13, so it gives "Invalid".
    if (text.size() != kInstallationDateChars || !when.isValid())
        return TranslateText(QStringLiteral("Invalid"));
    const TFormatSettings& settings = GetFormatSettings();
    return when.toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
}

TLiskoSystem::~TLiskoSystem()
{
    // Inside a destructor the virtual call runs this class's own version, so the polls let go of
    // the objects before the members free them.
    DestroyMibObjects();
}

std::vector<TMibObject*> TLiskoSystem::IdentityObjects() const
{
    // The pointers are borrowed and are read from the members at each call: null before
    // MibSpecAvailable, and dangling if kept past DestroyMibObjects.
    return {SerialNumber.get(), Model.get(),      SiteIdentity.get(), ExtraByte.get(),       Manufacturer.get(),
            Location.get(),     SiteId.get(),     CustomerCode.get(), InstallationDate.get()};
}

void TLiskoSystem::MibSpecAvailable()
{
    SiteId = NewConfigObject(QStringLiteral("csi-Site-Id"));
    ExtraByte = NewConfigObject(QStringLiteral("cp-Extra-Byte"));
    InstallationDate = NewConfigObject(QStringLiteral("cii-Installation-Date"));
    DefaultConfiguration = NewConfigObject(kDefaultConfigurationName);
    FloatVoltage = NewRealTimeObject(QStringLiteral("rana-Float-Voltage"));
    FloatCurrent = NewRealTimeObject(QStringLiteral("rana-Float-Current"));
    SerialNumber = NewConfigObject(QStringLiteral("cp-Serial-Number"));
    Manufacturer = NewConfigObject(QStringLiteral("cp-Manufacturer"));
    Model = NewConfigObject(QStringLiteral("cp-Model"));
    SiteIdentity = NewConfigObject(QStringLiteral("cp-Site-Id"));
    Location = NewConfigObject(QStringLiteral("csi-Location"));
    CustomerCode = NewConfigObject(QStringLiteral("cii-Customer-Code"));
    // Must follow the creation of all nine objects, since the list is taken from the members as
    // they are now.
    for (TMibObject* obj : IdentityObjects())
        RegisterPolledObject(kPollConfig1, obj);
    RegisterPolledObject(kPollRealTime1, FloatVoltage.get());
    RegisterPolledObject(kPollRealTime1, FloatCurrent.get());
    IdentityRegistered = true;
    ObjectsCreated = true;
}

void TLiskoSystem::ConfigAvailable()
{
    // The identity and site change only with the unit: once per binding is enough.
    if (!IdentityRegistered)
        return;
    // Only the polling ends here; the objects live on, so the pages can still show the values
    // already read.
    for (TMibObject* obj : IdentityObjects())
        UnregisterPolledObject(kPollConfig1, obj);
    IdentityRegistered = false;
}

void TLiskoSystem::SetDefaultConfiguration()
{
    if (!DefaultConfiguration)
        return;
    SettingDefaults = true;
    DefaultsHandle = QueueLiskoDefaultWrite(Rps, *NewDefaultObject(kDefaultConfigurationName), FLife.Watch(),
                                            [this] { DefaultsEnded(); });
}

void TLiskoSystem::DefaultsEnded()
{
    // Cleared before the notification, so that a listener asking IsSettingDefaults gets the
    // finished state.
    SettingDefaults = false;
    Rps.NotifyValuesChanged();
}

void TLiskoSystem::PollingDisabled()
{
    SettingDefaults = false;
}

void TLiskoSystem::DestroyMibObjects()
{
    // Makes a second call harmless, as when the destructor runs after an explicit teardown.
    if (!ObjectsCreated)
        return;
    // Skipped when ConfigAvailable has already withdrawn these objects. All unregistering comes
    // before the resets, while the pointers are still valid.
    if (IdentityRegistered) {
        for (TMibObject* obj : IdentityObjects())
            UnregisterPolledObject(kPollConfig1, obj);
        IdentityRegistered = false;
    }
    UnregisterPolledObject(kPollRealTime1, FloatVoltage.get());
    UnregisterPolledObject(kPollRealTime1, FloatCurrent.get());
    for (auto* obj : {&SiteId, &ExtraByte, &InstallationDate, &DefaultConfiguration, &FloatVoltage, &FloatCurrent,
                      &SerialNumber, &Manufacturer, &Model, &SiteIdentity, &Location, &CustomerCode})
        obj->reset();
    ObjectsCreated = false;
}

QString TLiskoSystem::GetInstallationDateText() const
{
    const bool read = InstallationDate && InstallationDate->GetValueIsSet();
    // An object that is missing or not read yet passes an empty text, which fails the length test
    // and so reads "Invalid".
    return LiskoInstallationDateText(read ? InstallationDate->GetValueAsString() : QString());
}

}  // namespace ovd
