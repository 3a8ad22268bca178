/*
 * Builds and refreshes the controls of a digital output, which take one of two shapes: a state
 * text with a switching button, or a state list with an "Apply" button. UpdateVisibility settles
 * the shape by asking the live channel which interfaces it has and keeps the answer in
 * FOutputKind. UpdateEnabledState and ShowRealtimeView branch on that field, so an output of
 * unknown kind is handled as a two-state one. A click goes to the page's DOButtonClick, and
 * FButtonValue holds the value that belongs to a two-state button's caption.
 */
#include "devices/pontal/pages/DigitalOutputPanel.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/RPSFrm.h"
#include "core/Translations.h"
#include "devices/framework/PontalChannels.h"
#include "mib/EditableMibObject.h"

#include <QLabel>
#include <QPushButton>

namespace ovd {

void FillMultiStateCombo(TRPSForm& page, TOurComboBox& combo, const IMultiStateOutputChannel& channel,
                         const TEditableMibObject& value)
{
    if (!page.CanUpdateControl(&combo))
        return;
    QList<QPair<QString, int>> states;
    channel.FillStateChoices(states);
    // Outside the normal state the new value counts, not the polled one: with 2 polled and 3
    // pending, entry 3 is selected.
    const int wanted =
        value.GetState() != TEditableItemState::pcsNormal ? value.GetNewIntegerValue() : value.GetIntegerValue();
    {
        // Clearing, filling and selecting make the combo emit index changes; blocked here, a
        // refresh does not look like a choice by the user.
        const QSignalBlocker detached(&combo);
        combo.clear();
        int selected = -1;
        for (const auto& [text, state] : states) {
            // The count is read before addItem, so it is the index this entry is about to get.
            // With duplicate states the first one wins.
            if (selected < 0 && state == wanted)
                selected = combo.count();
            combo.addItem(text, state);
        }
        // Set even when it is -1: Qt selects the first item added to an empty combo, which would
        // show a state the output does not have.
        combo.setCurrentIndex(selected);
    }
    page.SetComboBoxStateColor(&combo, value);
    page.SetStateHint(&combo, value);
}

TDigitalOutputPanel::TDigitalOutputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    ActiveStateCaption = NewCaption("Active State", voConfiguration);
    ActiveStateText = NewValueText(voConfiguration);
    StateText = NewValueText(voRealtime);
    StateList = AddToRow(new TOurComboBox(this), voRealtime, 6);
    StateList->setEditable(false);
    StateList->setFixedWidth(kStateListWidth);
    Button = AddToRow(new QPushButton(this), voRealtime, kValueGap);
    Button->setFixedSize(kButtonWidth, kButtonHeight);
    QObject::connect(Button, &QPushButton::clicked, this, [this] { Page().DOButtonClick(Button); });
    LayOutButton();
}

// Records the kind it was called for in FLaidOutKind. "Apply" stays as set here, while
// ShowRealtimeView goes on to change the caption of a two-state button.
void TDigitalOutputPanel::LayOutButton()
{
    const bool multiState = FOutputKind == okMultiState;
    Button->setText(TranslateText(multiState ? QStringLiteral("Apply") : QStringLiteral("Activate")));
    FLaidOutKind = FOutputKind;
}

TMibObject* TDigitalOutputPanel::GetMibObjectForControl(const QWidget* control) const
{
    // The button and the list both stand for the output's value object; without a live channel
    // there is none.
    if (control == Button || control == StateList) {
        const auto* output = Live<IDigitalOutputChannel>();
        return output ? output->GetValueObject() : nullptr;
    }
    return TChannelPanel::GetMibObjectForControl(control);
}

void TDigitalOutputPanel::UpdateVisibility()
{
    // Kept once known: the output's kind comes with its model.
    if (FOutputKind == okUnknown && Live<IDigitalOutputChannel>())
        FOutputKind = Live<IMultiStateOutputChannel>() ? okMultiState : okTwoState;
    // Done on a change of kind alone: at every pass it would put "Activate" over a "Deactivate"
    // that ShowRealtimeView has set.
    if (FOutputKind != FLaidOutKind)
        LayOutButton();
    const bool multiState = FOutputKind == okMultiState;
    SetViewOf(StateList, multiState ? voRealtime : voNever);
    SetViewOf(StateText, multiState ? voNever : voRealtime);
    TChannelPanel::UpdateVisibility();
}

void TDigitalOutputPanel::UpdateEnabledState()
{
    TChannelPanel::UpdateEnabledState();
    const auto* output = Live<IDigitalOutputChannel>();
    const auto* value = output ? dynamic_cast<const TEditableMibObject*>(output->GetValueObject()) : nullptr;
    // A non-null value implies a non-null output, so testing value is enough before output is
    // used.
    const bool allowed = CanEditChannel() && value && value->GetValueIsSet() && output->CanControl();
    const bool pending = value && value->GetState() == TEditableItemState::pcsPending;
    if (FOutputKind == okMultiState) {
        StateList->setEnabled(allowed);
        // "Apply" sends a state chosen earlier, so it also needs a pending one; a two-state button
        // brings its own value.
        Button->setEnabled(allowed && pending);
    } else {
        Button->setEnabled(allowed);
    }
}

void TDigitalOutputPanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    QString text = QStringLiteral("?");
    if (const auto* output = Live<IDigitalOutputChannel>())
        output->GetActiveStateText(text);
    ActiveStateText->setText(text);
}

void TDigitalOutputPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* output = Live<IDigitalOutputChannel>();
    if (!output) {
        StateText->setText(QStringLiteral("?"));
        return;
    }
    const auto* value = dynamic_cast<const TEditableMibObject*>(output->GetValueObject());
    const bool set = value && value->GetValueIsSet();
    if (FOutputKind == okMultiState) {
        const auto* states = Live<IMultiStateOutputChannel>();
        if (set && states)
            FillMultiStateCombo(Form(), *StateList, *states, *value);
        else if (Form().CanUpdateControl(StateList)) {
            // The list held states: emptied, it takes the one unknown item.
            if (StateList->count() > 1 || StateList->itemText(0) != QStringLiteral("?"))
                StateList->clear();
            Form().ShowUnknownInComboBox(StateList);
        }
        return;
    }
    const auto* twoState = Live<ITwoStateDigitalOutputChannel>();
    if (!set || !twoState) {
        StateText->setText(QStringLiteral("?"));
        Button->setText(TranslateText(QStringLiteral("Activate")));
        FButtonValue = kNoValue;
        return;
    }
    Form().ShowMibObjectInStaticText(StateText, *value);
    // The pending value while a change is pending.
    if (value->GetIntegerValue() == twoState->GetActiveValue()) {
        // With active value 1 and inactive value 2, an output at 1 gets "Deactivate" and
        // FButtonValue 2; at any value other than 1 it gets "Activate" and 1.
        Button->setText(TranslateText(QStringLiteral("Deactivate")));
        FButtonValue = twoState->GetInactiveValue();
    } else {
        Button->setText(TranslateText(QStringLiteral("Activate")));
        FButtonValue = twoState->GetActiveValue();
    }
}

}  // namespace ovd
