#pragma once
// The "System Identification" page of a Caspe device: the identity texts the controller reports,
// when it was last reset, its software and hardware and the version of its interface.

#include "app/pages/IdentityForm.h"
#include "devices/caspe/pages/CaspeFrm.h"

class QPushButton;

namespace ovd {

class TCaspeIdentityForm : public TIdentityFormOf<TCaspeForm> {
    Q_OBJECT
public:
    static constexpr int kHelp = 7010;

    TCaspeIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QWidget* CaspeIdPanel;
    QPushButton* GoToSystemSummary;

protected:
    bool ValuesKnown() const override;
};

}  // namespace ovd
