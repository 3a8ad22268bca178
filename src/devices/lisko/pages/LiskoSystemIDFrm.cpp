/*
 * Shows a device's identity as a list of rows and offers a command to reset its system parameters.
 * LiskoIdentityRows gives each row a function that reads its value from the device when called,
 * and the identity base page displays them. The Default button is added below the rows; one check
 * decides both its state at a refresh and, after the operator has confirmed, whether the command
 * still goes out.
 */
#include "devices/lisko/pages/LiskoSystemIDFrm.h"

#include "app/pages/SchematicValues.h"
#include "app/pages/UserAction.h"
#include "core/Translations.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/LiskoSystem.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kHelp = 3310;

// The dictionary may name the voltage type by its enumeration name; without a text of its own
// there, the words an operator reads.
QString SystemVoltageText(TSystemVoltage voltage)
{
    // Anything other than sv48VSystem is shown as a 24 V system.
    const bool high = voltage == sv48VSystem;
    const QString name = high ? QStringLiteral("sv48VSystem") : QStringLiteral("sv24VSystem");
    const QString named = TranslateText(name);
    // A result equal to the name means that the dictionary has no text for it, so the plain
    // wording is translated instead.
    if (named != name)
        return named;
    return high ? TranslateText(QStringLiteral("48 V System")) : TranslateText(QStringLiteral("24 V System"));
}

// The rows capture the device by reference and read it later, so the device must outlive them. The
// second string of a row is the object name by which the form's constructor finds the value label.
std::vector<TValueRow> LiskoIdentityRows(const TLisko& lisko)
{
    // The page reads them only while the system element exists.
    const auto field = [&lisko](std::unique_ptr<TMibObject> TLiskoSystem::*member) {
        // System is dereferenced without a test, so these functions may run only when ValuesKnown
        // holds. The member pointer lets one lambda serve every plain text field.
        return [&lisko, member] { return ValueTextOf(((*lisko.System).*member).get()); };
    };
    return {
        {"Site ID", "SiteIDValue", field(&TLiskoSystem::SiteIdentity), TValueRow::TKind::Text, 3313},
        {"System Location", "LocationValue", field(&TLiskoSystem::Location), TValueRow::TKind::Text, 3314},
        {"Serial Number", "SerialNumberValue", field(&TLiskoSystem::SerialNumber), TValueRow::TKind::Text, 3316},
        {"Model", "ModelValue", field(&TLiskoSystem::Model), TValueRow::TKind::Text, 3315},
        {"System Voltage Type", "SystemVotlageTypeValue",
         [&lisko] { return SystemVoltageText(lisko.GetSystemVoltage()); },
         TValueRow::TKind::Text, 3317},
        {"Manufacturer", "ManufacturerValue", field(&TLiskoSystem::Manufacturer), TValueRow::TKind::Text, 3319},
        {"Installation Date", "InstallationDateValue", [&lisko] { return lisko.System->GetInstallationDateText(); },
         TValueRow::TKind::Text, 3322},
    };
}

}  // namespace

// Lack of comms is reported before a reset in progress, so an offline device shows the comms hint
// even if defaults were being set.
TCommandCheck LiskoDefaultCheck(bool online, bool settingDefaults)
{
    if (!online)
        return {false,
                TranslateText(QStringLiteral("Cannot set system configuration to default values until comms are established."))};
    if (settingDefaults)
        return {false, TranslateText(QStringLiteral("System defaults are being set."))};
    return {true, TranslateText(QStringLiteral("Set the system parameters to their default values."))};
}

TLiskoSystemIDForm::TLiskoSystemIDForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl,
                      {.PanelName = "LiskoScrollPanel", .Help = kHelp, .ValueChars = 30,
                       .GoToClick = "TLiskoSystemIDForm.GoToSystemSummaryClick", .GoToHelp = 3131})
{
    // The rows must be added before the lookups below, which search for the labels that they
    // create.
    AddRows(LiskoIdentityRows(*Device));
    // The names must match those in LiskoIdentityRows letter for letter, including the spelling of
    // SystemVotlageTypeValue.
    const auto value = [this](const char* name) { return FPanel.Value(QString::fromLatin1(name)); };
    SiteIDValue = value("SiteIDValue");
    LocationValue = value("LocationValue");
    SerialNumberValue = value("SerialNumberValue");
    ModelValue = value("ModelValue");
    SystemVotlageTypeValue = value("SystemVotlageTypeValue");
    ManufacturerValue = value("ManufacturerValue");
    InstallationDateValue = value("InstallationDateValue");

    DefaultPanel = new QWidget(FPanel.Panel);
    DefaultPanel->setObjectName(QStringLiteral("DefaultPanel"));
    auto* defaultRow = new QHBoxLayout(DefaultPanel);
    defaultRow->setContentsMargins(0, 0, 0, 0);
    DefaultButton = new QPushButton(QStringLiteral("&Default"), DefaultPanel);
    DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    defaultRow->addStretch(1);
    defaultRow->addWidget(DefaultButton);
    FPanel.Content()->addWidget(DefaultPanel);
    // Called after DefaultPanel is in the layout, and before the button's pointer is copied from
    // FPanel.
    AddGoToSystemSummary();
    GoToSystemSummary = FPanel.GoToSystemSummary;
    connect(DefaultButton, &QPushButton::clicked, this,
            [this] { RunGuarded("TLiskoSystemIDForm.DefaultButtonClick", [this] { DefaultButtonClick(); }); });
}

// Shared by the refresh and the click handler, so the button's state and the final decision follow
// the same rule. A missing System counts as not setting defaults.
TCommandCheck TLiskoSystemIDForm::DefaultCheck() const
{
    return LiskoDefaultCheck(Device->IsOnline(), Device->System && Device->System->IsSettingDefaults());
}

void TLiskoSystemIDForm::DefaultButtonClick()
{
    // The right, the refusal text and the question travel together to ConfirmUserAction. The
    // refusal is a function because it needs the user's id, which is supplied when it is called.
    const TUserAction action{
        .Right = ar_ConfigChanges,
        .Refusal =
            [](const QString& userId) {
                return TranslateFormat(QStringLiteral("Cannot set system configuration to default values because user "
                                                      "'%s' does not have configuration change access rights."),
                                       {userId});
            },
        .Question = TranslateText(QStringLiteral("Set 'system parameters' to their defaults values")) + QLatin1Char('?'),
    };
    if (!ConfirmUserAction(action, Dictionary()))
        return;
    // The device may have gone offline, or the defaults begun, while the question was open.
    if (DefaultCheck().Allowed && Device->System)
        Device->System->SetDefaultConfiguration();
}

// System is tested as well as registration, because the row functions dereference it.
bool TLiskoSystemIDForm::ValuesKnown() const
{
    return Device->Registered && Device->System;
}

void TLiskoSystemIDForm::SetHelpContexts()
{
    // The base sets its topics first, then the panel added by this page gets its own.
    TIdentityFormOf::SetHelpContexts();
    SetHelpContext(DefaultPanel, 3321);
}

void TLiskoSystemIDForm::UpdateDisplay()
{
    TIdentityFormOf::UpdateDisplay();
    // The button is refreshed even when the values are not known, so its hint can still say why it
    // is disabled.
    ShowCommandCheck(DefaultButton, DefaultCheck());
}

}  // namespace ovd
