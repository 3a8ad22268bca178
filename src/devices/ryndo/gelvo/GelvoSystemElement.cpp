/*
 * Binds the identity, log-in and run-up values of a Gelvo device and, when configured, writes a
 * replacement product serial number to it. MibSpecAvailable binds the fields, some of them only if
 * the device supports them. Real-time group 2 reads refresh RunUpTime from the seconds-on count.
 * Once configuration group 2 has arrived, Config2Available decides by the configured fix whether
 * to queue a write through the device's command queue.
 */
#include "devices/ryndo/gelvo/GelvoSystemElement.h"

#include "core/AppConfig.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

#include <QRandomGenerator>

namespace ovd {
namespace {

// [Polling] "Duplicate Serial Number Fix": copy the serial number into an empty product serial
// number; a random one into an empty one; a random one at every configuration read.
constexpr int kFixCopySerial = 10;
constexpr int kFixRandomWhenEmpty = 20;
constexpr int kFixRandomAlways = 30;

}  // namespace

TGelvoSystem::TGelvoSystem(TGelvo& rps) : TRyndoElement(rps), Gelvo(rps) {}

void TGelvoSystem::MibSpecAvailable()
{
    // Each row pairs the address of a member pointer with its name in the interface, so that one
    // loop can fill every member.
    const std::pair<TMibObject**, const char*> identity[] = {
        {&SystemType, "cid-System-Type"},
        {&SystemLocation, "cid-System-Location"},
        {&SystemSerialNumber, "cid-System-Serial-Number"},
        {&SiteName, "cid-System-Site-Name"},
        {&SiteAddress, "cid-System-Site-Address"},
        {&ProductSerialNumber, "cid-Product-Serial-Number"},
        {&SerialNumber, "cid-Serial-Number"},
        {&ConfigurationName, "ci-Configuration-Name"},
        {&SoftwareVersion, "cid-Software-Version"},
        {&HardwareVersion, "cid-Hardware-Version"},
        {&RunUpDate, "csys-Run-Up-Date"},
    };
    for (const auto& [field, name] : identity)
        BindConfig(*field, QString::fromLatin1(name));
    BindRealTime1(SecondsOn, QStringLiteral("rsv-Seconds-On"));
    BindRealTime2(SerialAccessLevel, QStringLiteral("rac-Serial-Access-Level"));
    if (Gelvo.SupportsPasswordSecurity())
        BindRealTime(Login, QStringLiteral("rac-Login"));
    if (Gelvo.HasAuxTemperature())
        BindRealTime1(AuxTemperature, QStringLiteral("rana-Auxiliary-Temperature"));
}

void TGelvoSystem::RealTime2Changed()
{
    // The count is bound in real-time group 1 but evaluated on group 2 events. While it has no
    // value, RunUpTime keeps its last result.
    if (SecondsOn && SecondsOn->GetValueIsSet())
        RunUpTime = PowerOnTimeAt(Now(), *SecondsOn);
}

void TGelvoSystem::Config2Available()
{
    const int fix = GetAppConfig().DuplicateSerialNumberFix();
    if (fix != kFixCopySerial && fix != kFixRandomWhenEmpty && fix != kFixRandomAlways)
        return;
    // With 10 or 20 a product serial number that is already filled in, such as "123", is kept;
    // with 30 it is replaced even so.
    if (fix != kFixRandomAlways && !ProductSerialNumber->GetValueAsString().isEmpty())
        return;
    // The new text goes into a clone, so the bound object keeps showing what was read from the
    // device while the command is pending.
    std::unique_ptr<TMibObject> value = TMibObject::CreateClone(*ProductSerialNumber);
    if (fix == kFixCopySerial) {
        value->SetValueAsString(SerialNumber->GetValueAsString());
    } else {
        // 0 <= n < 2^31 - 1.
        value->SetValueAsString(QString::number(QRandomGenerator::global()->bounded(0x7FFFFFFF)));
    }
    auto command = std::make_unique<TCSetConfigMibObject>(ProductSerialNumber, std::move(value));
    command->SessionKind = skAnySession;
    // The callback captures the device and not this element, so the device has to outlive the
    // command.
    command->SetOnSuccess([&rps = Gelvo](TCommandHandle) { rps.NotifyValuesChanged(); });
    Gelvo.AddCommand(std::move(command));
}

}  // namespace ovd
