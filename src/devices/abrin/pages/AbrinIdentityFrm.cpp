#include "devices/abrin/pages/AbrinIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/SchematicValues.h"
#include "core/DateTime.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd {
namespace {

std::vector<TIdentityPanel::TRow> AbrinIdentityRows(const TAbrin& abrin)
{
    const auto system = [&abrin](TMibObject* TAbrinSystem::*member) {
        return [&abrin, member] { return ValueTextOf(abrin.System ? abrin.System.get()->*member : nullptr); };
    };
    return {
        {"System Type", "SystemTypeValue", 2312, system(&TAbrinSystem::SystemType)},
        {"System Location", "SystemLocationValue", 2314, system(&TAbrinSystem::Location)},
        {"System Serial Number", "SystemSerialNumberValue", 2316, system(&TAbrinSystem::SystemSerialNumber)},
        {"TarselP Address", "TarselPAddressValue", 2318, system(&TAbrinSystem::Address)},
        {"Baud Rate", "BaudRateValue", 2320, system(&TAbrinSystem::BaudRate)},
        {"Run Up Date", "RunUpDateValue", 2322, system(&TAbrinSystem::RunUpDate)},
        {"Last Reset On", "LastResetValue", 2323,
         [&abrin] {
             // Not known until the seconds on have been read.
             if (!abrin.System || abrin.System->RunUpTime == 0)
                 return TUnknownValueTexts::Unknown();
             return DateTimeToStr(abrin.System->RunUpTime);
         }},
        {"Configuration Name", "ConfigurationNameValue", 2324, system(&TAbrinSystem::ConfigurationName)},
        {"CPU Serial Number", "CPUSerialNumberValue", 2325, system(&TAbrinSystem::SerialNumber)},
        {"Software Version", "SoftwareVersionValue", 2326, system(&TAbrinSystem::SoftwareVersion)},
        {"Hardware Version", "HardwareVersionValue", 2327, system(&TAbrinSystem::HardwareVersion)},
        {"Interface Version", "InterfaceVersionValue", 2328,
         [&abrin] {
             return abrin.Identity ? QString::number(abrin.Identity->Version) : TUnknownValueTexts::Unknown();
         }},
    };
}

}  // namespace

TAbrinIdentityForm::TAbrinIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinForm(owner, node, parentControl), FPanel(*this, "AbrinIdPanel", AbrinIdentityRows(*Device))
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
