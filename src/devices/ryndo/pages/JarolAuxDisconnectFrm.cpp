/*
 * Shows and edits the settings that disconnect loads or shut down rectifiers by auxiliary
 * temperature. The constructor lays out the rows and ties each setting to a field of the device's
 * AuxTempDisconnect element; Initialise then puts the temperature unit into the captions.
 * UpdateDisplay fills in the status, settings and state texts when the device is registered and
 * has that element, and shows unknown values otherwise. The LVD states come from the device's own
 * LVD1 and LVD2, the rest mostly from the element.
 */
#include "devices/ryndo/pages/JarolAuxDisconnectFrm.h"

#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QLayout>
#include <QLineEdit>

namespace ovd {
namespace {

constexpr int kJarolAuxDisconnectHelp = 10008050;

using TAuxSettingOf = TMibObject* TJarolAuxTempDisconnect::*;

// Returns a function that looks the element up at each call, so a row may be built before the
// element exists; until then the function gives null.
auto AuxDisconnectSetting(TAuxSettingOf field)
{
    return [field](TJarol& d) { return d.AuxTempDisconnect ? d.AuxTempDisconnect->*field : nullptr; };
}

// " state " while the LVD function is enabled, " N/A " otherwise.
QString AuxDisconnectLvdText(const TRyndoLvd* lvd)
{
    const QString text = lvd && lvd->IsEnabled() ? RyndoValueText(lvd->StateObject) : NotAvailableText();
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}

}  // namespace

// Translates the device's state into the number that ShowStatus expects: 2 becomes 8, 1 becomes 7,
// and anything else becomes 1, including the -1 that UpdateDisplay passes for a state not yet
// read.
std::uint8_t JarolAuxDisconnectDisplayState(int state)
{
    if (state == 2)
        return 8;
    if (state == 1)
        return 7;
    return 1;
}

TJarolAuxDisconnectForm::TJarolAuxDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessFormOf(owner, node, parentControl, "AuxDisconnectPanel")
{
    FPanel.AddStatus();
    LVD1Combo = AddCombo("LVD1 Temp Disconnect", "LVD1Combo", AuxDisconnectSetting(&TJarolAuxTempDisconnect::LVD1Enable));
    LVD2Combo = AddCombo("LVD2 Temp Disconnect", "LVD2Combo", AuxDisconnectSetting(&TJarolAuxTempDisconnect::LVD2Enable));
    RectShutdownCombo = AddCombo("Rectifier Temp Shutdown", "RectShutdownCombo",
                                 AuxDisconnectSetting(&TJarolAuxTempDisconnect::RectifierShutdownEnable));
    RecognitionPeriodValue = AddEdit("Recognition Period (s)", "RecognitionPeriodValue",
                                     AuxDisconnectSetting(&TJarolAuxTempDisconnect::RecognitionPeriod));
    // Both groups use the same two captions, so the group title is what tells high thresholds from
    // low ones.
    FPanel.Rows.BeginGroup("High Temperature");
    highOffValue = AddEdit("Turn Off Threshold (dC)", "highOffValue",
                           AuxDisconnectSetting(&TJarolAuxTempDisconnect::HighTurnOffThreshold));
    HighOnValue = AddEdit("Turn On Threshold (dC)", "HighOnValue",
                          AuxDisconnectSetting(&TJarolAuxTempDisconnect::HighTurnOnThreshold));
    FPanel.Rows.EndGroup();
    FPanel.Rows.BeginGroup("Low Temperature");
    LowOffValue = AddEdit("Turn Off Threshold (dC)", "LowOffValue",
                          AuxDisconnectSetting(&TJarolAuxTempDisconnect::LowTurnOffThreshold));
    LowOnValue = AddEdit("Turn On Threshold (dC)", "LowOnValue",
                         AuxDisconnectSetting(&TJarolAuxTempDisconnect::LowTurnOnThreshold));
    FPanel.Rows.EndGroup();
    LVD1StateValue = AddValue("LVD1 State", "LVD1StateValue");
    LVD2StateValue = AddValue("LVD2 State", "LVD2StateValue");
    // The two captions as the device's users have always seen them.
    ShutdownStateValue = AddValue("Shudown State", "ShutdownStateValue");
    AuxTempValue = AddValue("AuxiliaryTemperature (dC)", "AuxTempValue");
}

// The captions already exist, made by the constructor; their units are put in after the base class
// has finished its own set-up.
void TJarolAuxDisconnectForm::Initialise()
{
    TRyndoProcessFormOf::Initialise();
    FixDegreeSigns();
}

void TJarolAuxDisconnectForm::SetHelpContexts()
{
    SetHelpContext(this, kJarolAuxDisconnectHelp);
    SetHelpContext(ContentPanel(), kJarolAuxDisconnectHelp);
}

void TJarolAuxDisconnectForm::FixDegreeSigns()
{
    // The casts give the list one element type, as edits and value labels are different widget
    // classes. A control without a caption is skipped.
    for (const QWidget* control : {static_cast<QWidget*>(highOffValue), static_cast<QWidget*>(HighOnValue),
                                   static_cast<QWidget*>(LowOffValue), static_cast<QWidget*>(LowOnValue),
                                   static_cast<QWidget*>(AuxTempValue)})
        if (QLabel* caption = CaptionOf(control))
            caption->setText(FixDegreeSign(WithTemperatureUnit(caption->text())));
}

void TJarolAuxDisconnectForm::UpdateDisplay()
{
    TJarol& device = Device();
    const TJarolAuxTempDisconnect* aux = device.AuxTempDisconnect;
    // Registration alone is not enough, as the element is dereferenced below.
    if (device.Registered && aux) {
        const TMibObject* state = aux->DisconnectState;
        // An absent or unread state is passed as -1, which the translation maps to 1.
        FPanel.ShowStatus(
            JarolAuxDisconnectDisplayState(state && state->GetValueIsSet() ? state->GetIntegerValue() : -1));
        FPanel.ShowSettings();
        // These texts combine the LVD's enabled flag with its state, so they are composed here
        // instead of being shown straight from one object as the next two are.
        SetStaticText(LVD1StateValue, AuxDisconnectLvdText(device.LVD1));
        SetStaticText(LVD2StateValue, AuxDisconnectLvdText(device.LVD2));
        ShowValue(ShutdownStateValue, aux->RectifierShutdownState);
        ShowValue(AuxTempValue, device.System ? device.System->AuxTemperature : nullptr);
    } else {
        // The LVD labels are filled by this method and not from a bound object, so their unknown
        // text is set here as well.
        FPanel.ShowUnknown();
        for (QLabel* lvdState : {LVD1StateValue, LVD2StateValue})
            SetStaticText(lvdState, QStringLiteral("?     "));
    }
    FPanel.Edits.EnableByRight();
    // A long translated state widens the page; the scroll bars follow.
    if (QLayout* layout = ContentPanel()->layout())
        layout->activate();
    // The order matters: activating the layout first applies the new text widths at once,
    // adjustSize then takes the size from them, and the scroll bars are worked out from the
    // result.
    ScrollPanel->adjustSize();
    UpdateScrollBars();
}

}  // namespace ovd
