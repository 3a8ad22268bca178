#pragma once
// The page of a Morra's "Identification" node: the unit's serial numbers, location and versions,
// and its installer's and operator's notes, read-only.

#include "app/pages/IdentityPanel.h"
#include "devices/morra/pages/MorraFrm.h"

namespace ovd {

class TMorraIdentificationForm : public TMorraForm {
    Q_OBJECT
public:
    static constexpr int kHelp = 9010;

    TMorraIdentificationForm(QWidget* owner, TNode& node, QWidget* parentControl);

    const TIdentityPanel& Panel() const { return FPanel; }

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    TIdentityPanel FPanel;
};

}  // namespace ovd
