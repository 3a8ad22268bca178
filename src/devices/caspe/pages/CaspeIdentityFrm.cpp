/*
 * Fills the identification page with caption, name and text-function rows for one Caspe. The
 * constructor builds the rows once, and each row's function fetches its text anew when it is
 * called. ValuesKnown decides whether the values may be read at all, which the functions depend on
 * because they use the system element without testing it.
 */
#include "devices/caspe/pages/CaspeIdentityFrm.h"

#include "app/pages/SchematicValues.h"
#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeRps.h"

namespace ovd {
namespace {

// The rows in page order.
std::vector<TValueRow> CaspeIdentityRows(const TCaspe& caspe)
{
    // The page reads them only while the system element exists.
    const auto field = [&caspe](TMibObject* TCaspeSystem::*member) {
        // The element is looked up at each call, not when the row is built. member is captured by
        // value because it is a parameter that is gone by then; caspe is a reference to the
        // device, which must outlive the rows.
        return [&caspe, member] { return ValueTextOf(caspe.System.get()->*member); };
    };
    return {
        {"System Type", "SystemType", field(&TCaspeSystem::SystemType)},
        {"System Location", "SystemLocation", field(&TCaspeSystem::Location)},
        {"System Serial Number", "SystemSerialNumber", field(&TCaspeSystem::SystemSerialNumber)},
        {"CPU Serial Number", "CpuSerialNumber", field(&TCaspeSystem::SerialNumber)},
        {"TarselP Address", "TarselPAddress", field(&TCaspeSystem::Address)},
        {"Baud Rate", "BaudRate", field(&TCaspeSystem::BaudRate)},
        {"Run Up Date", "RunUpDate", [&caspe] { return DateValueText(caspe.System->RunUpDate); }},
        {"Last Reset On", "LastResetOn", [&caspe] { return StartTimeText(caspe.System->GetStartTime()); }},
        {"Configuration Name", "ConfigurationName", field(&TCaspeSystem::ConfigurationName)},
        {"Software Version", "SoftwareVersion", field(&TCaspeSystem::SoftwareVersion)},
        {"Hardware Version", "HardwareVersion", field(&TCaspeSystem::HardwareVersion)},
        {"Interface Version", "InterfaceVersion",
         [&caspe] { return QString::number(caspe.Identity ? caspe.Identity->Version : 0); }},
    };
}

}  // namespace

TCaspeIdentityForm::TCaspeIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl,
                      {.PanelName = "CaspeIdPanel",
                       .Help = kHelp,
                       .ValueChars = 30,
                       .GoToClick = "TCaspeIdentityForm.GoToSystemSummaryClick"})
{
    // The rows go in before the button, and the two public pointers are copied from FPanel only
    // after both calls have filled it.
    AddRows(CaspeIdentityRows(*Device));
    AddGoToSystemSummary();
    CaspeIdPanel = FPanel.Panel;
    GoToSystemSummary = FPanel.GoToSystemSummary;
}

bool TCaspeIdentityForm::ValuesKnown() const
{
    // The System test guards the row functions: without it they would dereference a null pointer
    // on a device whose elements are not created.
    return Device->Registered && Device->System;
}

}  // namespace ovd
