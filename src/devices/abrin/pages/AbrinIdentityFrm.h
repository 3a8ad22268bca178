#pragma once
// The "System Identification" page of an Abrin: what the controller reports about itself, when it
// was last reset and the version of its interface.

#include "app/pages/IdentityForm.h"
#include "devices/abrin/pages/AbrinFrm.h"

namespace ovd {

class TAbrinIdentityForm : public TIdentityFormOf<TAbrinForm> {
    Q_OBJECT
public:
    TAbrinIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    using TIdentityFormOf::FPanel;

protected:
    bool ValuesKnown() const override { return Device->Registered; }
};

}  // namespace ovd
