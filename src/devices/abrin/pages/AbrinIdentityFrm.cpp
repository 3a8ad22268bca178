#include "devices/abrin/pages/AbrinIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/TarselPIdentityRows.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd {
namespace {

constexpr TTarselPIdentityNames kValueNames = {
    "SystemTypeValue",        "SystemLocationValue",  "SystemSerialNumberValue", "TarselPAddressValue",
    "BaudRateValue",          "RunUpDateValue",       "LastResetValue",          "ConfigurationNameValue",
    "CPUSerialNumberValue",   "SoftwareVersionValue", "HardwareVersionValue",    "InterfaceVersionValue",
};

}  // namespace

TAbrinIdentityForm::TAbrinIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinForm(owner, node, parentControl),
      FPanel(*this, TarselPIdentityDesign("AbrinIdPanel"), TarselPIdentityRows(*Device, kValueNames, &TAbrinSystem::RunUpTime))
{
}

void TAbrinIdentityForm::showEvent(QShowEvent* e)
{
    TAbrinForm::showEvent(e);
    // Translated captions may have changed their widths.
    FPanel.AlignLabels();
}

void TAbrinIdentityForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TAbrinIdentityForm::UpdateDisplay()
{
    FPanel.UpdateDisplay(Device->Registered);
}

}  // namespace ovd
