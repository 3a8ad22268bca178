/*
 * Fills the identity pages of the four device families with rows of captions and values. Each row
 * carries a function that fetches its text from the device when called, so building the rows reads
 * no values. The Hesta, Kemba and Jarol share one row list through a template, while the Gelvo has
 * its own list over its own system element. Each form's constructor passes its panel name, size
 * and help number to the base, then adds its rows and the link to the system summary.
 */
#include "devices/ryndo/pages/RyndoIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/kemba/KembaElements.h"

namespace ovd {
namespace {

// The Gelvo's panel is 26 lower than the others' (327 against 353); its list has no memo rows.
constexpr QSize kGelvoPanel{557, 327};
constexpr QSize kIdPanel{553, 353};
constexpr int kGelvoIdentityHelp = 8010;
constexpr int kIdentityHelp = 10008010;
constexpr int kIdentityValueWidth = 140;

using TIdentityRowKind = TValueRow::TKind;
using TObjectField = TMibObject* TRyndoSystem::*;

// A date object that is missing and one that holds no value yet give the same "not available"
// text, so DateValueText is reached only with a set value.
QString RunUpDateText(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? DateValueText(obj) : NotAvailableText();
}

// The version comes from the device's Identity rather than its System element, so this row can
// show a number while the rows read from System have nothing to show. A Version of 3 gives "3".
QString InterfaceVersionText(const TRps& rps)
{
    return rps.Identity ? QString::number(rps.Identity->Version) : NotAvailableText();
}

// The Hesta, Kemba and Jarol name the same fields of their identity element; only the Gelvo's
// element is of its own kind.
template <class TDevice>
std::vector<TValueRow> IdentityRows(const TDevice& device)
{
    // Makes a row's text function from a pointer to a member. The inner lambda copies field, which
    // would otherwise dangle once this call returns, but refers to device, which must therefore
    // outlive the rows. System is tested each time the text is fetched, and a missing one passes a
    // null object on to RyndoObjectText.
    const auto text = [&device](TObjectField field) {
        return [&device, field] { return RyndoObjectText(device.System ? device.System->*field : nullptr); };
    };
    return {
        {"System Type", "SystemType", text(&TRyndoSystem::SystemType)},
        {"System Location", "SystemLocation", text(&TRyndoSystem::SystemLocation)},
        {"System Serial Number", "SystemSerialNumber", text(&TRyndoSystem::SystemSerialNumber)},
        {"Site Name", "SiteName", text(&TRyndoSystem::SiteName)},
        {"Site Address", "SiteAddress", text(&TRyndoSystem::SiteAddress)},
        {"Contact", "Contact", text(&TRyndoSystem::Contact), TIdentityRowKind::Memo},
        {"Site Notes", "SiteNotes", text(&TRyndoSystem::SiteNotes), TIdentityRowKind::Memo},
        {"Serial Number", "SerialNumber", text(&TRyndoSystem::SerialNumber)},
        {"Run Up Date", "RunUpDate", [&device] { return RunUpDateText(device.System ? device.System->RunUpDate : nullptr); }},
        {"Configuration Name", "ConfigurationName", text(&TRyndoSystem::ConfigurationName)},
        {"Software Version", "SoftwareVersion", text(&TRyndoSystem::SoftwareVersion)},
        {"Hardware Version", "HardwareVersion", text(&TRyndoSystem::HardwareVersion)},
        {"Interface Version", "InterfaceVersion", [&device] { return InterfaceVersionText(device); }},
    };
}

// Compared with the 13 rows of IdentityRows, this list drops the two memo rows, Contact and Site
// Notes, and adds Product Serial Number, Last Reset On and Serial Access, which makes 14.
std::vector<TValueRow> GelvoIdentityRows(const TGelvo& device)
{
    using TGelvoField = TMibObject* TGelvoSystem::*;
    // Works like the helper in IdentityRows, but takes members of TGelvoSystem, a different
    // pointer type, so the two cannot be exchanged.
    const auto text = [&device](TGelvoField field) {
        return [&device, field] { return RyndoObjectText(device.System ? device.System->*field : nullptr); };
    };
    // Last Reset On has no object holding a date: StartTimeText works it out from RunUpTime. It
    // needs its own test of System because it does not go through the text helper.
    return {
        {"System Type", "SystemType", text(&TGelvoSystem::SystemType)},
        {"System Location", "SystemLocation", text(&TGelvoSystem::SystemLocation)},
        {"System Serial Number", "SystemSerialNumber", text(&TGelvoSystem::SystemSerialNumber)},
        {"Site Name", "SiteName", text(&TGelvoSystem::SiteName)},
        {"Site Address", "SiteAddress", text(&TGelvoSystem::SiteAddress)},
        {"CPU Serial Number", "SerialNumber", text(&TGelvoSystem::SerialNumber)},
        {"Product Serial Number", "ProductSerialNumber", text(&TGelvoSystem::ProductSerialNumber)},
        {"Run Up Date", "RunUpDate", [&device] { return RunUpDateText(device.System ? device.System->RunUpDate : nullptr); }},
        {"Last Reset On", "LastResetOn",
         [&device] { return device.System ? StartTimeText(device.System->RunUpTime) : NotAvailableText(); }},
        {"Configuration Name", "ConfigurationName", text(&TGelvoSystem::ConfigurationName)},
        {"Software Version", "SoftwareVersion", text(&TGelvoSystem::SoftwareVersion)},
        {"Hardware Version", "HardwareVersion", text(&TGelvoSystem::HardwareVersion)},
        {"Interface Version", "InterfaceVersion", [&device] { return InterfaceVersionText(device); }},
        // The level the device was last read at stays while it is not registered.
        {"Serial Access", "SerialAccess", text(&TGelvoSystem::SerialAccessLevel), TIdentityRowKind::Kept},
    };
}

}  // namespace

// Device() can be used in the body because the base classes, which bind the page to its device,
// are complete by then.
TGelvoIdentityForm::TGelvoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoValuePageOf(owner, node, parentControl, "GelvoIdPanel", kGelvoPanel, kGelvoIdentityHelp, kIdentityValueWidth)
{
    AddRows(GelvoIdentityRows(Device()));
    AddGoToSystemSummary();
}

// IdentityRows takes its device type from Device(), so this body reads the same for the Hesta,
// Kemba and Jarol, and a row added there appears on all three pages.
THestaIdentityForm::THestaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoValuePageOf(owner, node, parentControl, "HestaIdPanel", kIdPanel, kIdentityHelp, kIdentityValueWidth)
{
    AddRows(IdentityRows(Device()));
    AddGoToSystemSummary();
}

TKembaIdentityForm::TKembaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoValuePageOf(owner, node, parentControl, "KembaIdPanel", kIdPanel, kIdentityHelp, kIdentityValueWidth)
{
    AddRows(IdentityRows(Device()));
    AddGoToSystemSummary();
}

TJarolIdentityForm::TJarolIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoValuePageOf(owner, node, parentControl, "JarolIdPanel", kIdPanel, kIdentityHelp, kIdentityValueWidth)
{
    AddRows(IdentityRows(Device()));
    AddGoToSystemSummary();
}

}  // namespace ovd
