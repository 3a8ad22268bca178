/*
 * Builds a read-only page of captioned values for one Morra. Each row pairs a caption and a name
 * with a small function that fetches the text on demand, so the constructor can set up the rows
 * before the unit has been read. ValuesKnown tells whether those functions may run, because most
 * of them go through the parameters element.
 */
#include "devices/morra/pages/MorraIdentificationFrm.h"

#include "app/pages/SchematicValues.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/framework/RpsIdentity.h"
#include "i18n/forms/HelpContext.h"

namespace ovd {
namespace {

// The rows in page order; read only while the parameters element exists.
std::vector<TValueRow> MorraIdentityRows(const TMorra& morra)
{
    // The element is looked up at each call, so a row follows a parameters element made later; the
    // device must outlive the rows, which keep a reference to it.
    const auto field = [&morra](TMibObject* TMorraSystemParameters::*member) {
        return [&morra, member] { return ValueTextOf(morra.SystemParameters.get()->*member); };
    };
    using TKind = TValueRow::TKind;
    // Interface Version alone comes from the identity, and reads 0 without one.
    return {
        {"CPU Serial Number", "CpuSerialNumber", field(&TMorraSystemParameters::MorraSerialNumber)},
        {"System Serial Number", "SystemSerialNumber", field(&TMorraSystemParameters::SystemSerialNumber)},
        {"System Location", "SystemLocation", field(&TMorraSystemParameters::SystemLocation)},
        {"Software Version", "SoftwareVersion", field(&TMorraSystemParameters::SoftwareVersion)},
        {"Hardware Version", "HardwareVersion", field(&TMorraSystemParameters::HardwareVersion)},
        {"Interface Version", "InterfaceVersion",
         [&morra] { return QString::number(morra.Identity ? morra.Identity->Version : 0); }},
        {"Installer Notes", "InstallerNotes", field(&TMorraSystemParameters::InstallerNotes), TKind::Memo},
        {"Operator Notes", "OperatorNotes", field(&TMorraSystemParameters::OperatorNotes), TKind::Memo},
    };
}

}  // namespace

TMorraIdentificationForm::TMorraIdentificationForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl,
                      {.PanelName = "MorraIdPanel",
                       .Help = kHelp,
                       .PageHelp = true,
                       .ValueChars = 30,
                       .MemoPanelSize = {640, 240},
                       .GoToClick = "TMorraIdentificationForm.GoToSystemSummaryClick"})
{
    AddRows(MorraIdentityRows(*Device));
    AddGoToSystemSummary();
    setObjectName(QStringLiteral("MorraIdentificationForm"));
    // The values read "Unknown" until the page is first shown.
    for (QLabel* value : FPanel.Values())
        value->setText(QStringLiteral("Unknown"));
}

bool TMorraIdentificationForm::ValuesKnown() const
{
    // Both tests are needed: valid data alone does not rule out a null SystemParameters, which the
    // rows dereference.
    return Device->IsDataValid() && Device->SystemParameters;
}

void TMorraIdentificationForm::SetHelpContexts()
{
    TIdentityFormOf::SetHelpContexts();
    SetHelpContext(ScrollPanel, kHelp);
}

}  // namespace ovd
