#pragma once
// The "System Identification" page of an Abrin: what the controller reports about itself, when it
// was last reset and the version of its interface.

#include "app/pages/IdentityPanel.h"
#include "devices/abrin/pages/AbrinFrm.h"

namespace ovd {

class TAbrinIdentityForm : public TAbrinForm {
    Q_OBJECT
public:
    TAbrinIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TIdentityPanel FPanel;

protected:
    void SetHelpContexts() override { FPanel.SetHelpContexts(); }
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void showEvent(QShowEvent* e) override;
};

}  // namespace ovd
