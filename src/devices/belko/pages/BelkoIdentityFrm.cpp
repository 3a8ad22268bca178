#include "devices/belko/pages/BelkoIdentityFrm.h"

#include "app/pages/SchematicValues.h"
#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"

namespace ovd {
namespace {

template <TMibObject* TBelkoSystem::*Member>
QString SystemText(const TBelko& belko)
{
    return ValueTextOf(belko.System ? belko.System.get()->*Member : nullptr);
}

QString LastResetText(const TBelko& belko)
{
    // Not known until seconds-on has been read.
    if (!belko.System || belko.System->LastResetTime == 0)
        return TUnknownValueTexts::Unknown();
    return DateTimeToStr(belko.System->LastResetTime);
}

QString InterfaceVersionText(const TBelko& belko)
{
    return belko.Identity ? QString::number(belko.Identity->Version) : TUnknownValueTexts::Unknown();
}

std::vector<TIdentityPanel::TRow> BelkoIdentityRows(const TBelko& belko)
{
    const auto text = [&belko](QString (*read)(const TBelko&)) { return [&belko, read] { return read(belko); }; };
    return {
        {"System Type", "SystemType", 2312, text(&SystemText<&TBelkoSystem::SystemType>)},
        {"System Location", "SystemLocation", 2314, text(&SystemText<&TBelkoSystem::Location>)},
        {"System Serial Number", "SystemSerialNumber", 2316, text(&SystemText<&TBelkoSystem::SystemSerialNumber>)},
        {"TarselP Address", "BelkoAddress", 2318, text(&SystemText<&TBelkoSystem::Address>)},
        {"Baud Rate", "BaudRate", 2320, text(&SystemText<&TBelkoSystem::BaudRate>)},
        {"Run Up Date", "RunUpDate", 2322, text(&SystemText<&TBelkoSystem::RunUpDate>)},
        {"Last Reset On", "LastResetOn", 2323, text(&LastResetText)},
        {"Configuration Name", "ConfigurationName", 2324, text(&SystemText<&TBelkoSystem::ConfigurationName>)},
        {"CPU Serial Number", "CpuSerialNumber", 2325, text(&SystemText<&TBelkoSystem::SerialNumber>)},
        {"Software Version", "SoftwareVersion", 2326, text(&SystemText<&TBelkoSystem::SoftwareVersion>)},
        {"Hardware Version", "HardwareVersion", 2327, text(&SystemText<&TBelkoSystem::HardwareVersion>)},
        {"Interface Version", "InterfaceVersion", 2328, text(&InterfaceVersionText)},
    };
}

}  // namespace

TBelkoIdentityForm::TBelkoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoForm(owner, node, parentControl), FPanel(*this, "BelkoIdPanel", BelkoIdentityRows(*Device))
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
