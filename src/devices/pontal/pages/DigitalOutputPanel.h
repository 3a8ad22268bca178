#pragma once
// The channel panel of a digital output: a two-state output switches with its button, which offers
// the state the output is not in; a multi-state output chooses its state in a list and sends it
// with "Apply". Which of the two an output is shows once its channel is available.

#include "devices/pontal/pages/ChannelPanel.h"

class QPushButton;

namespace ovd {

class IMultiStateOutputChannel;
class TOurComboBox;

class TDigitalOutputPanel : public TChannelPanel {
public:
    enum TOutputKind { okUnknown, okTwoState, okMultiState };
    static constexpr int kButtonWidth = 79;
    static constexpr int kButtonHeight = 23;
    static constexpr int kStateListWidth = 110;
    // What the button carries before the output's state is known.
    static constexpr int kNoValue = -1;

    TDigitalOutputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6102; }
    TMibObject* GetMibObjectForControl(const QWidget* control) const override;

    TOutputKind OutputKind() const { return FOutputKind; }
    // The state the button writes.
    int ButtonValue() const { return FButtonValue; }

    QLabel* ActiveStateCaption = nullptr;
    QLabel* ActiveStateText = nullptr;
    QLabel* StateText = nullptr;
    TOurComboBox* StateList = nullptr;
    QPushButton* Button = nullptr;

protected:
    void UpdateVisibility() override;
    void UpdateEnabledState() override;
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;

private:
    void LayOutButton();

    TOutputKind FOutputKind = okUnknown;
    TOutputKind FLaidOutKind = okUnknown;
    int FButtonValue = kNoValue;
};

// Fills the state list with the output's selectable states and selects the pending or polled one,
// unless the user is choosing in it.
void FillMultiStateCombo(TRPSForm& page, TOurComboBox& combo, const IMultiStateOutputChannel& channel,
                         const TEditableMibObject& value);

}  // namespace ovd
