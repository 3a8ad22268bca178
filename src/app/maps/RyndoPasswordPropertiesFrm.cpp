/*
 * Adds a login password page for devices whose monitor type is registered, based on the general
 * device page, whose communication controls it hides. IsForRps tells from the registered types
 * whether the page fits a device. LoadPage shows the password from a copy of the node's
 * properties, UpdateCommsControls greys the page where a password cannot be used or changed, and
 * StorePage writes the password back through a newly fetched copy.
 */
#include "app/maps/RyndoPasswordPropertiesFrm.h"

#include "app/model/RpsRootNode.h"
#include "core/Translations.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/RpsIdentity.h"
#include "i18n/forms/HelpContext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSet>

namespace ovd {
namespace {

QSet<int>& PasswordModels()
{
    // Made on first use, so a model can register at any point of start-up; being a set, it takes
    // the same type twice without effect.
    static QSet<int> models;
    return models;
}

}  // namespace

void RegisterPasswordModel(TMonitorType monitorType)
{
    PasswordModels().insert(Ord(monitorType));
}

void ResetPasswordModels()
{
    PasswordModels().clear();
}

TRyndoPasswordPropertiesForm::TRyndoPasswordPropertiesForm(TRpsNode& node, QWidget* parent)
    : TRPSPropertiesForm(node, parent)
{
    setObjectName(QStringLiteral("RyndoPasswordPropertiesForm"));
    Label3->hide();
    CommsEnabledComboBox->hide();
    PasswordLabel = NewLabel(this, QStringLiteral("PasswordLabel"), QStringLiteral("Login &Password"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordLabel->setBuddy(PasswordEdit);
    // Empty until LoadPage, because the text names the model of the device.
    Label1 = NewLabel(this, QStringLiteral("Label1"), QString());
    Label1->setWordWrap(true);
    auto* grid = new QGridLayout;
    grid->addWidget(PasswordLabel, 0, 0);
    grid->addWidget(PasswordEdit, 0, 1);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch(1);
    connect(PasswordEdit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
}

bool TRyndoPasswordPropertiesForm::IsForRps(const TRps& rps)
{
    // A device without an identity has no monitor type to look up and does not get the page.
    return rps.Identity && PasswordModels().contains(Ord(rps.Identity->MonitorType));
}

void TRyndoPasswordPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

QString TRyndoPasswordPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Password"));
}

QString TRyndoPasswordPropertiesForm::ModelName() const
{
    const TRps* rps = Rps();
    return rps && rps->Identity ? TranslateText(MonitorTypeName(rps->Identity->MonitorType)) : QString();
}

void TRyndoPasswordPropertiesForm::LoadPage()
{
    const std::unique_ptr<TRpsNodeProperties> props = Node().GetProperties();
    // setText does not emit textEdited, so loading the password does not count as a change.
    PasswordEdit->setText(props && props->RpsProperties ? props->RpsProperties->Password : QString());
    Label1->setText(TranslateFormat(QStringLiteral("If the %s is using a password, that password must be entered here "
                                                   "before control processes and edits can be initiated via Ovidane."),
                                    {ModelName()}));
    TRPSPropertiesForm::LoadPage();
}

void TRyndoPasswordPropertiesForm::UpdateCommsControls()
{
    // The base goes first, so that the states set below are the last word on the password
    // controls.
    TRPSPropertiesForm::UpdateCommsControls();
    // A registered Gelvo of an old interface takes no password at all.
    const TRps* rps = Rps();
    // Only a registered device can rule the password out. For one that is not registered, or when
    // there is no device, the field stays open unless the page is read-only.
    const bool unsupported = rps && rps->Registered && !rps->SupportsPasswordSecurity();
    const bool enabled = !unsupported && !ReadOnly();
    for (QWidget* control : {static_cast<QWidget*>(PasswordEdit), static_cast<QWidget*>(PasswordLabel),
                             static_cast<QWidget*>(Label1)})
        control->setEnabled(enabled);
    PasswordEdit->setToolTip(
        unsupported ? TranslateFormat(QStringLiteral("This %s does not support password security."), {ModelName()})
                    : QString());
}

void TRyndoPasswordPropertiesForm::StorePage()
{
    // The properties are fetched anew and only the password is replaced, so the other values go
    // back as the node holds them now. Without device properties nothing is stored.
    std::unique_ptr<TRpsNodeProperties> props = Node().GetProperties();
    if (!props || !props->RpsProperties)
        return;
    props->RpsProperties->Password = PasswordEdit->text();
    Node().SetProperties(*props);
}

}  // namespace ovd
