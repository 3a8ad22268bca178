/*
 * Builds the identification page from the shared TarselP design and rows, reading the values from
 * this page's device and the run-up time from TAbrinSystem. The link to the system summary is
 * added after the rows.
 */
#include "devices/abrin/pages/AbrinIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/TarselPIdentityRows.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd {
namespace {

// The entries are matched by position to the members of TTarselPIdentityNames, so reordering them
// would give values each other's names.
constexpr TTarselPIdentityNames kValueNames = {
    "SystemTypeValue",        "SystemLocationValue",  "SystemSerialNumberValue", "TarselPAddressValue",
    "BaudRateValue",          "RunUpDateValue",       "LastResetValue",          "ConfigurationNameValue",
    "CPUSerialNumberValue",   "SoftwareVersionValue", "HardwareVersionValue",    "InterfaceVersionValue",
};

}  // namespace

TAbrinIdentityForm::TAbrinIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl, TarselPIdentityDesign("AbrinIdPanel"))
{
    AddRows(TarselPIdentityRows(*Device, kValueNames, &TAbrinSystem::RunUpTime));
    AddGoToSystemSummary();
}

}  // namespace ovd
