/*
 * Fills the identity page from the bound device, using shared rows under this page's own value
 * names, then adds the button to the system summary. All of it happens once, in the constructor.
 */
#include "devices/belko/pages/BelkoIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/TarselPIdentityRows.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"

namespace ovd {
namespace {

constexpr TTarselPIdentityNames kValueNames = {
    "SystemType",      "SystemLocation",  "SystemSerialNumber", "BelkoAddress",
    "BaudRate",        "RunUpDate",       "LastResetOn",        "ConfigurationName",
    "CpuSerialNumber", "SoftwareVersion", "HardwareVersion",    "InterfaceVersion",
};

}  // namespace

TBelkoIdentityForm::TBelkoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl, TarselPIdentityDesign("BelkoIdPanel"))
{
    AddRows(TarselPIdentityRows(*Device, kValueNames, &TBelkoSystem::LastResetTime));
    AddGoToSystemSummary();
    // Copied only after the button has been added, so that both public members refer to finished
    // controls.
    BelkoIdPanel = FPanel.Panel;
    GoToSystemSummary = FPanel.GoToSystemSummary;
}

}  // namespace ovd
