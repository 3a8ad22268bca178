#pragma once
// The "Fast Charge" page: the conditions under which the controller starts and stops a fast charge,
// the battery values it decides by, the state, elapsed time and offset of a charge, and a Stop
// command.

#include "app/pages/FastChargeRows.h"
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaFastChargeForm : public TFyrnaProcessForm, public TFastChargeRows {
    Q_OBJECT
public:
    TFyrnaFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanStop() const;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void StopButtonClick();
};

}  // namespace ovd
