#pragma once
// The "System Identification" page of a Caspe device: the identity texts the controller reports,
// when it was last reset, its software and hardware and the version of its interface.

#include "app/pages/IdentityPanel.h"
#include "devices/caspe/pages/CaspeFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

class TCaspeIdentityForm : public TCaspeForm {
    Q_OBJECT
public:
    static constexpr int kHelp = 7010;

    TCaspeIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The value texts in the order of the page.
    const std::vector<QLabel*>& Values() const { return FPanel.Values(); }

    QWidget* CaspeIdPanel;
    QPushButton* GoToSystemSummary;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    TIdentityPanel FPanel;
};

}  // namespace ovd
