#pragma once
// The "Manual Equalise" page: the process's settings, its state, how long it has run and by how
// much it lifts the float voltage, and the Start and Stop commands with the reason each is refused.

#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaManualEqualiseForm : public TFyrnaProcessForm, public TEqualiseControls {
    Q_OBJECT
public:
    TFyrnaManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanStart() const;
    TFyrnaCommandCheck CanStop() const;

    TOurComboBox* MECombo;
    QLabel* ElapsedTimeValue;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void StartButtonClick();
    void StopButtonClick();
};

}  // namespace ovd
