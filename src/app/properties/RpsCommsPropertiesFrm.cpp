/*
 * Edits a device's connection on a private copy and puts it on the node only when the dialog
 * stores. Loading fills the frame from FProperties, validation has the frame write its values back
 * there, and storing lays those comms settings over freshly read node properties. Validation must
 * therefore run before storing; it is also the step that makes a polling device stop first.
 * FSettingsEdited, raised by the frame's change callback, decides whether that stop is needed.
 */
#include "app/properties/RpsCommsPropertiesFrm.h"

#include "app/model/RpsRootNode.h"
#include "app/properties/CommsSettingsFrme.h"
#include "core/DisplayTexts.h"
#include "core/MonitorType.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "devices/morra/MorraStandalone.h"
#include "devices/framework/IpPort.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsIdentity.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <map>

namespace ovd {

namespace {

constexpr int kDefaultCommsHelpContext = 9925;

struct TModelComms {
    std::vector<TCommProtocol> Protocols;
    int HelpContext;
};

// Null for a model without an entry; the constructor then keeps the default help topic and does
// not set the frame's protocols. The table is static, so a returned pointer stays valid after the
// call.
const TModelComms* ModelComms(TMonitorType model)
{
    const std::vector<TCommProtocol> serial{cpTarselP, cpTarselPPassthrough};
    static const std::map<TMonitorType, TModelComms> table{
        {TMonitorType::Fyrna, {{cpSNMP, cpTarselP, cpTarselPPassthrough}, 9941}},
        {TMonitorType::Lisko, {{cpLisko}, 9945}},
        {TMonitorType::Morra, {serial, 9946}},
        {TMonitorType::Abrin, {serial, 9943}},
        {TMonitorType::Belko, {serial, 9942}},
        {TMonitorType::Gelvo, {serial, 9951}},
        {TMonitorType::Caspe, {serial, 9944}},
        {TMonitorType::Dumar, {serial, 9950}},
        {TMonitorType::Eskel, {serial, 10009950}},
        {TMonitorType::Hesta, {serial, 10009951}},
        {TMonitorType::Kemba, {serial, 10009951}},
        {TMonitorType::Jarol, {serial, 9925}},
        {TMonitorType::Eskel_00c, {serial, 9950}},
    };
    const auto found = table.find(model);
    return found == table.end() ? nullptr : &found->second;
}

// A node without a device, or a device without an Identity, counts as a Fyrna, so the page still
// gets a caption, protocols and a help topic.
TMonitorType ModelOf(const TRps* rps)
{
    return rps && rps->Identity ? rps->Identity->MonitorType : TMonitorType::Fyrna;
}

}  // namespace

TRPSCommsPropertiesForm::TRPSCommsPropertiesForm(TRpsNode& node, QWidget* parent)
    : TRPSPropertiesForm(node, parent), FProperties(node.GetProperties())
{
    setObjectName(QStringLiteral("RPSCommsPropertiesForm"));
    CSFrame = new TCommsSettingsFrame(this);
    Body()->addWidget(CSFrame, 1);
    FyrnaAttachedToMorraCB = new QCheckBox(QStringLiteral("This Morra is attached to a Monitor "), this);
    FyrnaAttachedToMorraCB->setObjectName(QStringLiteral("FyrnaAttachedToMorraCB"));
    FyrnaAttachedToMorraCB->setToolTip(QStringLiteral(
        "If checked Ovidane will not update the Morra's clock because the \r\nmonitor will always update the clock on "
        "an attached Morra."));
    // Hidden first, because a model without a table entry never reaches the setVisible call below.
    FyrnaAttachedToMorraCB->hide();
    Body()->addWidget(FyrnaAttachedToMorraCB);
    const TMonitorType model = ModelOf(Rps());
    FHelpContext = kDefaultCommsHelpContext;
    if (const TModelComms* comms = ModelComms(model)) {
        CSFrame->NetworkOffered = true;
        CSFrame->SetProtocols(comms->Protocols);
        CSFrame->SetShowSerialNumber(true);
        FHelpContext = comms->HelpContext;
        FyrnaAttachedToMorraCB->setVisible(model == TMonitorType::Morra);
    }
    // Only edits made through the frame set FSettingsEdited. The attachment box is connected
    // straight to ChangeMade, so ticking it alone does not make a polling device stop before the
    // page is stored.
    CSFrame->OnSettingsChanged = [this] {
        FSettingsEdited = true;
        ChangeMade();
    };
    connect(FyrnaAttachedToMorraCB, &QCheckBox::clicked, this, &TPropertiesPageForm::ChangeMade);
}

TRPSCommsPropertiesForm::~TRPSCommsPropertiesForm() = default;

void TRPSCommsPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, FHelpContext);
}

QString TRPSCommsPropertiesForm::GetPageCaption() const
{
    const TMonitorType model = ModelOf(Rps());
    return TranslateEnumName(MonitorTypeEnumName(model), MonitorTypeName(model));
}

void TRPSCommsPropertiesForm::LoadPage()
{
    CSFrame->NetworkOffered = true;
    CSFrame->SetShowSerialNumber(true);
    if (FProperties->RpsProperties)
        CSFrame->LoadSettings(FProperties->RpsProperties->CommsSettings);
    // The box shows the opposite of the standalone flag: a standalone Morra leaves it unticked.
    // For a device of another kind the cast gives null and the box is left as it is.
    if (const auto* morra = dynamic_cast<const IMorraStandalone*>(Rps()))
        FyrnaAttachedToMorraCB->setChecked(!morra->GetStandalone());
    TRPSPropertiesForm::LoadPage();
    // Cleared after the controls are filled, so that a change reported during loading does not
    // count as the user's edit.
    FSettingsEdited = false;
}

// Takes everything but the comms settings from the node as it is now, so that values stored
// elsewhere since this page was made are not overwritten with old ones. When either side has no
// RpsProperties, the fresh set is returned unchanged.
std::unique_ptr<TRpsNodeProperties> TRPSCommsPropertiesForm::FreshWithKeptSettings() const
{
    std::unique_ptr<TRpsNodeProperties> fresh = Node().GetProperties();
    if (fresh->RpsProperties && FProperties->RpsProperties)
        fresh->RpsProperties->CommsSettings = FProperties->RpsProperties->CommsSettings;
    return fresh;
}

bool TRPSCommsPropertiesForm::ValidatePage()
{
    // The frame's values must reach FProperties first, since the set checked below is built from
    // it.
    if (!CSFrame->StoreSettings())
        return false;
    std::unique_ptr<TRpsNodeProperties> fresh = FreshWithKeptSettings();
    if (!Node().ValidateProperties(*fresh)) {
        // The port is refused where it was typed, ready to be corrected.
        QLineEdit* port = CSFrame->WinsockPortEdit;
        // isVisibleTo asks whether the field would show if the frame did, so the test also works
        // while another tab is in front. Settings refused for another reason leave the focus where
        // it was.
        if (port->isVisibleTo(CSFrame) && !IsValidIpPort(port->text())) {
            port->setFocus();
            port->selectAll();
        }
        return false;
    }
    // The checks normalise what they accept (plain decimal addresses, a trimmed host).
    if (fresh->RpsProperties && FProperties->RpsProperties)
        FProperties->RpsProperties->CommsSettings = fresh->RpsProperties->CommsSettings;
    if (!TRPSPropertiesForm::ValidatePage())
        return false;
    // New settings for a device that is still polling wait until it has stopped: its requests are
    // found by the line they were queued on. Left enabled, it starts again on them once they are
    // stored, so that a new line or a cleared serial number is polled at once, not at the next
    // time its comms are turned off and on.
    const TRps* rps = Rps();
    // A device that is already disabled and stopped passes straight through, as does an unedited
    // connection. Otherwise the page is refused until the stop is complete; FSettingsEdited stays
    // set, so the next OK or Apply makes the same check again.
    if (FSettingsEdited && rps && (rps->CommsEnabled || rps->Stopping)
        && !DisableCommsBeforeStoring()) {
        GetUserMessageSink()->ShowModalMessage(
            TranslateText(QStringLiteral("The device is stopping its communications. Its new comms settings can be "
                                         "stored once it has stopped: press OK or Apply again then.")),
            TUserMessageKind::Information);
        return false;
    }
    return true;
}

void TRPSCommsPropertiesForm::StorePage()
{
    if (auto* morra = dynamic_cast<IMorraStandalone*>(Rps()))
        morra->SetStandalone(!FyrnaAttachedToMorraCB->isChecked());
    // The properties are read again here instead of reusing the set from validation, so that this
    // call carries the node's latest other values.
    Node().SetProperties(*FreshWithKeptSettings());
    // The stored connection is the new starting point: another Apply without further edits does
    // not stop the device.
    FSettingsEdited = false;
}

void TRPSCommsPropertiesForm::UpdateCommsControls()
{
    TRPSPropertiesForm::UpdateCommsControls();
    // The frame locks and unlocks with the rule in CanChangeSettings, so choosing comms enabled,
    // or a device that is still stopping, keeps its fields closed.
    CSFrame->SetEnabled(CanChangeSettings());
}

}  // namespace ovd
