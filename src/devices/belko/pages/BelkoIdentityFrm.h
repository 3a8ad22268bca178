#pragma once
// The "System Identification" page of a Belko: what the device reports about itself, when it was
// last reset and the version of its interface.

#include "app/pages/IdentityForm.h"
#include "devices/belko/pages/BelkoFrm.h"

class QPushButton;

namespace ovd {

class TBelkoIdentityForm : public TIdentityFormOf<TBelkoForm> {
    Q_OBJECT
public:
    TBelkoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QWidget* BelkoIdPanel;
    QPushButton* GoToSystemSummary;

protected:
    bool ValuesKnown() const override { return Device->Registered; }
};

}  // namespace ovd
