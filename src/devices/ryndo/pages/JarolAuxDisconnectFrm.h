#pragma once
// The Jarol's "Auxiliary Temperature Disconnect" page: the disconnect's enables, recognition period
// and turn-off and turn-on thresholds, edited in place, with its state, the two LVDs' states, the
// rectifier shutdown state and the auxiliary temperature.

#include "devices/ryndo/pages/RyndoSettingsFrm.h"

namespace ovd {

class TJarolAuxDisconnectForm : public TRyndoProcessFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolAuxDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;
    bool HasEditedConfigItems() const override { return FPanel.Edits.AnyEdited(); }

    TOurComboBox* LVD1Combo;
    TOurComboBox* LVD2Combo;
    TOurComboBox* RectShutdownCombo;
    QLineEdit* RecognitionPeriodValue;
    QLineEdit* highOffValue;
    QLineEdit* HighOnValue;
    QLineEdit* LowOffValue;
    QLineEdit* LowOnValue;
    QLabel* LVD1StateValue;
    QLabel* LVD2StateValue;
    QLabel* ShutdownStateValue;
    QLabel* AuxTempValue;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

// The disconnect state's display state: 8 disconnected (2), 7 connected (1), otherwise 1.
std::uint8_t JarolAuxDisconnectDisplayState(int state);

}  // namespace ovd
