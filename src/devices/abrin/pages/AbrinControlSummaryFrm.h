#pragma once
// The "Control Processes" page of an Abrin: the shared control summary with the Abrin's five
// process buttons.

#include "app/pages/ControlSummaryPanel.h"
#include "devices/abrin/pages/AbrinFrm.h"

namespace ovd {

class TAbrinControlSummaryForm : public TAbrinForm {
    Q_OBJECT
public:
    TAbrinControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override { FPanel.FixDegreeSigns(); }

    TControlSummaryPanel FPanel;

protected:
    void Initialise() override;
    void SetHelpContexts() override { FPanel.SetHelpContexts(); }
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;
};

}  // namespace ovd
