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
    : TBelkoForm(owner, node, parentControl),
      FPanel(*this, TarselPIdentityDesign("BelkoIdPanel"),
             TarselPIdentityRows(*Device, kValueNames, &TBelkoSystem::LastResetTime))
{
    BelkoIdPanel = FPanel.Panel;
    GoToSystemSummary = FPanel.GoToSystemSummary;
}

void TBelkoIdentityForm::showEvent(QShowEvent* e)
{
    TBelkoForm::showEvent(e);
    // Translated captions may have changed their widths.
    FPanel.AlignLabels();
}

void TBelkoIdentityForm::SetHelpContexts()
{
    FPanel.SetHelpContexts();
}

void TBelkoIdentityForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TBelkoIdentityForm::UpdateDisplay()
{
    FPanel.UpdateDisplay(Device->Registered);
}

}  // namespace ovd
